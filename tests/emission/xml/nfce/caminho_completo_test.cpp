// ctest-label: generation
// ctest-needs: firebird
// The first full road of a note: a stored sample sale is generated, signed
// through the signer stand-in, given its QR code, stored and batched, then
// transmitted through the stand-in acting as SEFAZ until its authorisation
// and nfeProc are recorded; and the regenerations of a stored note (with
// and without a 704 rejection) that go the same way.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "emission/flows/internet_conectada.h"
#include "emission/flows/loja_transmissao.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/install/atualizar_nfe.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "geracao_fixture.h"
#include "support/xml_schema.h"

using namespace emission;
using namespace testgeracao;
using testsupport::ReadFile;

namespace {

bool DigitoConfere(const std::string& chave) {
    return chave.size() == 44 && TClassGerarXmlNfe::DigitoVerificadorChave(chave.substr(0, 43)) == chave.substr(43);
}

// The sample cash sale 000310 of branch 01 (walk-in consumer, no document,
// order and billing in the samples), with the state's QR, consultation and
// authorisation addresses set; the machine is online, the waits for the
// stand-in's answer files take no time and the publication thread gets no
// database.
class CaminhoCompletoTest : public GeracaoTest {
protected:
    static void SetUpTestSuite() { testtransmissao::SemBancoNaPublicacao(); }

    CaminhoCompletoTest() {
        DefinirTesteInternet([] { return true; });
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')");
        for (const char* tipo : {"2", "3", "6"})
            Executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") +
                     tipo + "', '2', '4.00', 'https://sefaz.example/SP/" + tipo + "')");
        foundation::TParametrosBO::DestroyInstancia();
    }
    ~CaminhoCompletoTest() override { DefinirTesteInternet({}); }

    // Key of the sample sale (SP, May 2024, branch CNPJ) with the tpEmis given.
    static std::string ChaveVenda(char tipoEmissao) {
        return TClassGerarXmlNfe::RecalcularChave("3524051122233300018165001000000310087654321" "0",
                                                  std::string(1, tipoEmissao));
    }

    std::string Gerar(bool regerar, bool rejeitada704) {
        std::string erro = "anterior";
        TClassGerarXmlNFCe::GerarXMLNFe(conexao_, "000310", "01", config_, numeros_, series_, chaves_, regerar,
                                        rejeitada704, erro);
        return erro;
    }
    std::string Transmitir() {
        return FTransmitirXML(conexao_, "01", NotasLote{numeros_, series_, chaves_}, config_);
    }
    std::string Coluna310(const std::string& coluna) { return Coluna(coluna, "000310", "01"); }

    // The stored note: schema-valid, signed, QR code and address filled in;
    // its batch schema-valid, its signature intact.
    void ConferirNotaArmazenada(const std::string& chave, const std::string& tpEmis) {
        const std::string nota = Coluna310("NFCEASSINADAXML");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "");
        EXPECT_TRUE(TextoAssinadoConfere(nota));
        EXPECT_NE(nota.find("Id=\"NFe" + chave + "\""), std::string::npos);
        EXPECT_NE(nota.find("<tpEmis>" + tpEmis + "</tpEmis>"), std::string::npos);
        EXPECT_EQ(nota.find("&QR-CODE&"), std::string::npos);
        EXPECT_EQ(nota.find("*URL-QR*"), std::string::npos);
        EXPECT_NE(nota.find("<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave>"),
                  std::string::npos);
        EXPECT_EQ(Coluna310("QRCODE").rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave, 0), 0u)
            << Coluna310("QRCODE");
        const std::string lote = ReadFile(ArquivoLote(pasta_, foundation::TIdentidadeNota("01", "000310", "01")));
        EXPECT_EQ(testsupport::ValidateAgainstSchema(lote, "enviNFe_v4.00.xsd"), "");
        EXPECT_TRUE(TextoAssinadoConfere(lote));
        EXPECT_EQ(Coluna310("XMLLOTE"), lote);
    }

    // The authorisation as the transmission records it: status A, the
    // protocol with its moment, and the nfeProc of this key, schema-valid,
    // whose note still carries a valid signature.
    void ConferirAutorizada(const std::string& chave) {
        EXPECT_EQ(Coluna310("STATUS"), "A");
        EXPECT_EQ(Coluna310("STATUSPROC"), "100");
        const std::string protocolo = Coluna310("PROTOCOLO");
        EXPECT_EQ(protocolo.size(), 15u) << protocolo;
        EXPECT_NE(Coluna310("DATAHORAPROTOCOLO"), "<null>");
        const std::string proc = Coluna310("PROTNFEASSINADAXML");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(proc, "procNFe_v4.00.xsd"), "") << proc;
        EXPECT_TRUE(TextoAssinadoConfere(proc));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(proc.c_str()));
        const auto inf = doc.child("nfeProc").child("protNFe").child("infProt");
        EXPECT_EQ(std::string(inf.child_value("chNFe")), chave);
        EXPECT_EQ(std::string(inf.child_value("nProt")), protocolo);
        EXPECT_EQ(std::string(inf.child_value("cStat")), "100");
        EXPECT_EQ(std::string(doc.child("nfeProc").child("NFe").child("infNFe").attribute("Id").value()),
                  "NFe" + chave);
    }

    std::vector<std::string> numeros_, series_, chaves_;
};

TEST_F(CaminhoCompletoTest, ASaleBecomesASignedNoteThatSefazAuthorises) {
    ASSERT_EQ(Gerar(false, false), "");
    ASSERT_EQ(chaves_.size(), 1u);
    const std::string chave = chaves_[0];
    EXPECT_EQ(numeros_, std::vector<std::string>{"000310"});
    EXPECT_EQ(chave[34], '9');  // no stored key: offline contingency
    EXPECT_TRUE(DigitoConfere(chave));
    EXPECT_EQ(chave.substr(0, 20), "35240511222333000181");
    EXPECT_EQ(chave.substr(20, 14), "65001000000310");
    EXPECT_EQ(Coluna310("STATUS"), "I");
    EXPECT_EQ(Coluna310("CHAVEACESSO"), chave);
    ConferirNotaArmazenada(chave, "9");
    EXPECT_TRUE(ui_->Chamadas().empty()) << ui_->Chamadas().front().texto;

    // The batch as written goes to SEFAZ (synchronous, as ParaNFCe asks).
    EXPECT_EQ(Transmitir(), "");
    ConferirAutorizada(chave);
    EXPECT_EQ(Coluna310("CHAVEACESSO"), chave);
}

TEST_F(CaminhoCompletoTest, RegenerationWithout704KeepsTheStoredKeyByteForByte) {
    const std::string armazenada = ChaveVenda('1');
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '000310', '01', "
             "'R', '" + armazenada + "')");
    ASSERT_EQ(Gerar(true, false), "");
    EXPECT_EQ(chaves_, std::vector<std::string>{armazenada});
    EXPECT_EQ(Coluna310("CHAVEACESSO"), armazenada);
    EXPECT_EQ(Coluna310("STATUS"), "R");  // the monitor sets "T" itself
    ConferirNotaArmazenada(armazenada, "1");
}

TEST_F(CaminhoCompletoTest, RegenerationWith704GivesTpEmis9ANewCheckDigitAndIsAuthorised) {
    const std::string armazenada = ChaveVenda('1');
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '000310', '01', "
             "'R', '" + armazenada + "')");
    ASSERT_EQ(Gerar(true, true), "");
    const std::string nova = ChaveVenda('9');
    EXPECT_EQ(chaves_, std::vector<std::string>{nova});
    EXPECT_NE(nova.substr(43), armazenada.substr(43));
    EXPECT_EQ(Coluna310("CHAVEACESSO"), nova);
    EXPECT_EQ(Coluna310("CHAVEACESSOORIGINAL"), armazenada);
    EXPECT_EQ(Coluna310("STATUS"), "R");
    ConferirNotaArmazenada(nova, "9");

    // The monitor queues the regenerated note again; SEFAZ authorises the new key.
    Executar("UPDATE COMPLNFCE SET STATUS = 'T' WHERE CODEMPRESA = '01' AND NUMNFCE = '000310'");
    EXPECT_EQ(Transmitir(), "");
    ConferirAutorizada(nova);
    EXPECT_EQ(Coluna310("CHAVEACESSOORIGINAL"), armazenada);
}

// With an A3 certificate the generation leaves the note unsigned; the
// transmission signs it, stores it as the generation would (QR code in the
// note and in QRCODE), builds the batch from it and SEFAZ takes it.
// A shop's program folder beside the data folder the build stages: the
// shop's own signer (here the stand-in under its name, with a version of
// its own) signs the note and its regeneration, and is left as it was.
TEST_F(CaminhoCompletoTest, TheShopsSignerIsLeftAsItWasByAGenerationAndARegeneration) {
    namespace fs = std::filesystem;
    const fs::path dados = programa_.path() / "data";
    fs::remove_all(dados);
    fs::create_directory_symlink(fs::path(NFCE_BINARY_DIR) / "data", dados);
    const fs::path assinador = assinador_.program();
    testsupport::WriteFile(programa_.path() / "Zyn_Assinatura_NFC-e.version", "2.5.0.0\n");

    ASSERT_EQ(Gerar(false, false), "");
    ASSERT_EQ(Gerar(true, false), "");
    ASSERT_TRUE(fs::is_symlink(assinador)) << TAtualizarNFe::VersaoArquivo(assinador);
    EXPECT_EQ(fs::read_symlink(assinador), testsupport::SignerStandIn::Executable());
    EXPECT_EQ(TAtualizarNFe::VersaoArquivo(assinador), "2.5.0.0");
    EXPECT_EQ(Coluna310("STATUS"), "I");
    EXPECT_TRUE(TextoAssinadoConfere(Coluna310("NFCEASSINADAXML")));
}

TEST_F(CaminhoCompletoTest, A3NoteSignedAtTransmissionCarriesItsQrCode) {
    Executar("UPDATE PARANFCE SET UTILIZACERTIFICADOA3 = 'S' WHERE CODEMPRESA = '01'");
    config_.UtilizaCertificadoA3 = true;
    ASSERT_EQ(Gerar(false, false), "");
    const std::string chave = chaves_.at(0);
    EXPECT_EQ(Coluna310("STATUS"), "I");
    EXPECT_TRUE(std::filesystem::exists(ArquivoXmlNFCe(pasta_, foundation::TIdentidadeNota("01", "000310", "01"))));
    EXPECT_FALSE(
        std::filesystem::exists(ArquivoNFeAssinada(pasta_, foundation::TIdentidadeNota("01", "000310", "01"))));
    EXPECT_FALSE(std::filesystem::exists(ArquivoLote(pasta_, foundation::TIdentidadeNota("01", "000310", "01"))));
    Executar("UPDATE COMPLNFCE SET STATUS = 'T' WHERE CODEMPRESA = '01' AND NUMNFCE = '000310'");

    ASSERT_EQ(Transmitir(), "");
    ConferirAutorizada(chave);
    const std::string nota = Coluna310("NFCEASSINADAXML");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "");
    EXPECT_TRUE(TextoAssinadoConfere(nota));
    EXPECT_EQ(nota.find("&QR-CODE&"), std::string::npos);
    EXPECT_EQ(nota.find("*URL-QR*"), std::string::npos);
    EXPECT_EQ(Coluna310("QRCODE").rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave, 0), 0u)
        << Coluna310("QRCODE");
    const std::string lote = ReadFile(ArquivoLote(pasta_, foundation::TIdentidadeNota("01", "000310", "01")));
    EXPECT_EQ(testsupport::ValidateAgainstSchema(lote, "enviNFe_v4.00.xsd"), "");
    EXPECT_EQ(lote.find("&QR-CODE&"), std::string::npos);
}

// A signing failure the signer reports only in its own copy beside the
// signed file (NFE_ASSINADA<n>_<s>.txt) reaches the user with its reason.
TEST_F(CaminhoCompletoTest, SigningFailureGivesTheSignersReason) {
    assinador_.SetScenario("* assina erro-fatal Certificado digital vencido\n");
    EXPECT_EQ(Gerar(false, false), "Não foi possível assinar o XML. Motivo: \rCertificado digital vencido");
}

}  // namespace
