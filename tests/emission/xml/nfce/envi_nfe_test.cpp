// ctest-label: generation
// The batch envelope: its head, and a signed note joined into it whatever
// the signer put in front of the document.
#include <gtest/gtest.h>

#include "emission/documents/envi_nfe.h"
#include "emission/documents/no_xml.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/redirected_execute.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "emission/xml/nfce/gravar_nfce_assinada.h"
#include "geracao_fixture.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/xml_schema.h"

using namespace emission;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Spelled out here, so a change in the generated declaration shows up as a failure. The same text
// also serves as input to be stripped.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

TEST(MontarEnviNFe, BatchNumberPaddedTo15DigitsAndSynchronousFlag) {
    std::string cabecalho;
    TClassGerarXmlNFCe::MontarEnviNFe("4.00", 42, false, cabecalho);
    // The enviNFe element is left open on purpose of the format: the note follows the head and
    // MontarLoteNFe adds the closing tag. Batch 42 becomes thirteen zeros and 42.
    EXPECT_EQ(cabecalho, kDecl + "<enviNFe xmlns=\"" + kNs +
                             "\" versao=\"4.00\"><idLote>000000000000042</idLote><indSinc>0</indSinc>");
    // The same string is passed again, and the full comparison below shows that the head replaces
    // the earlier text instead of being added to it.
    TClassGerarXmlNFCe::MontarEnviNFe("4.00", 42, true, cabecalho);
    EXPECT_NE(cabecalho.find("<idLote>000000000000042</idLote><indSinc>1</indSinc>"), std::string::npos);
    // The request texts use the same head.
    EXPECT_EQ(cabecalho, MontarEnviNFe("4.00", 42, true));
}

TEST(DocumentoParaLote, DropsByteOrderMarkDeclarationAndSurroundingBlanks) {
    // Blanks are dropped on both sides of the declaration, but those inside the note, as in " x ",
    // stay: changing signed content would break its signature. An empty text stays empty.
    const std::pair<std::string, std::string> casos[] = {
        {"<NFe/>", "<NFe/>"},
        {"<NFe/>\r\n", "<NFe/>"},
        {kDecl + "<NFe/>", "<NFe/>"},
        {kDecl + "\r\n<NFe/>\r\n", "<NFe/>"},
        {"\xEF\xBB\xBF<NFe/>", "<NFe/>"},
        {"\xEF\xBB\xBF" + kDecl + "\n  <NFe/>", "<NFe/>"},
        {"  \r\n" + kDecl + "<NFe><a> x </a></NFe>", "<NFe><a> x </a></NFe>"},
        {"", ""},
    };
    for (const auto& [assinada, esperado] : casos) {
        EXPECT_EQ(DocumentoParaLote(assinada), esperado) << assinada;
        // The batch builder strips the document itself, so callers may hand it the file's text as
        // read. With an empty note only the head and the closing tag remain.
        EXPECT_EQ(MontarLoteNFe("<h>", assinada), "<h>" + esperado + "\r\n</enviNFe>\r\n") << assinada;
    }
}

// A note signed by the stand-in, QR code filled in, put in a batch after
// its file gained a BOM and a declaration: the batch is schema-valid and
// the signature inside it still verifies.
TEST(MontarLoteNFe, SignedNoteWithDeclarationMakesAValidBatchWhoseSignatureVerifies) {
    testsupport::ProgramFolderGuard programa;
    testsupport::SignerStandIn assinador(programa.path());
    testsupport::TempDir xml;
    const std::string pasta = xml.path().string();
    // The command names its files from the same folder and note identity, so the note must be
    // stored under exactly this name before signing.
    WriteFile(ArquivoXmlNFCe(pasta, foundation::TIdentidadeNota("01", "123", "1")),
              ReadFile(std::string(NFCE_SOURCE_DIR) + "/tests/fixtures/signer/nfce_65_minima.xml"));
    std::string saida, erro;
    ASSERT_TRUE(RedirectedExecute(ComandoAssinaNota(pasta, foundation::TIdentidadeNota("01", "123", "1")), saida, erro,
                                  "", "N", false, 600000));
    const std::string chave = "23240112345678000195650010000001239123456789";
    // The runs of 56 and 40 repeated letters are filler with a length the schema accepts.
    const std::string qr = "https://www.sefaz.ce.gov.br/nfce/consulta?p=" + chave + "|2|2|15|10.00|" +
                           std::string(56, 'a') + "|1|" + std::string(40, 'b');
    // The markers are filled after signing. This does not upset the signature, which covers
    // infNFe, while the QR code sits beside it in infNFeSupl.
    const std::string assinada =
        PreencherMarcadoresQRCode(ReadFile(ArquivoNFeAssinada(pasta, foundation::TIdentidadeNota("01", "123", "1"))),
                                  qr, "https://www.sefaz.ce.gov.br/nfce/consulta", true);

    const std::string lote = MontarLoteNFe(MontarEnviNFe("4.00", 42, true), "\xEF\xBB\xBF" + kDecl + "\r\n" + assinada);
    EXPECT_EQ(testsupport::ValidateAgainstSchema(lote, "enviNFe_v4.00.xsd"), "");
    EXPECT_EQ(lote.rfind(kDecl, 0), 0u);
    // The search starts at 1 to skip the opening declaration, since XML allows one only at the
    // very start.
    EXPECT_EQ(lote.find(kDecl, 1), std::string::npos) << "a second declaration inside the batch";

    WriteFile(xml.path() / "lote.xml", lote);
    // Inside the batch infNFe inherits the namespaces of enviNFe, and these enter its canonical
    // form. An extra prefix declared on the envelope could therefore make a good signature fail
    // here.
    EXPECT_TRUE(testgeracao::AssinaturaConfere(assinador.certificate().certificate, (xml.path() / "lote.xml").string()));
}

}  // namespace
