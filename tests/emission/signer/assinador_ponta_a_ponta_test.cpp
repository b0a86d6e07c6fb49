// ctest-label: signer
// The signer stand-in driven the way the engine drives the signer program:
// command lines of the program folder's signer, runs through PExecutarWs,
// the answer waits, the answer readers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/documents/ret_envi_nfe.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/redirected_execute.h"
#include "foundation/logging/logs.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/xml_schema.h"

namespace fs = std::filesystem;
using namespace emission;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kChave = "23240112345678000195650010000001239123456789";
const std::string kUrlQr = "https://www.sefaz.ce.gov.br/nfce/consulta";

class PontaAPontaTest : public ::testing::Test {
protected:
    testsupport::ProgramFolderGuard programa;
    // Built from the folder of `programa`, so it must stay declared after it: members are
    // initialised in declaration order.
    testsupport::SignerStandIn assinador{programa.path()};
    testsupport::TempDir xml;
    std::string pasta = xml.path().string();  // stored without the final separator

    void SetUp() override { foundation::ResetLogsForTests(); }
    void TearDown() override { foundation::ResetLogsForTests(); }

    // Signs the generated note as the generation does and fills in the QR code.
    std::string AssinarNota() {
        WriteFile(ArquivoXmlNFCe(pasta, foundation::TIdentidadeNota("01", "123", "1")),
                  ReadFile(fs::path(NFCE_SOURCE_DIR) / "tests/fixtures/signer/nfce_65_minima.xml"));
        std::string saida, erro;
        EXPECT_TRUE(RedirectedExecute(ComandoAssinaNota(pasta, foundation::TIdentidadeNota("01", "123", "1")), saida,
                                      erro, "", "N", false, 3600000));
        EXPECT_EQ(saida.find("Erro Fatal"), std::string::npos) << saida;
        const std::string assinada = ArquivoNFeAssinada(pasta, foundation::TIdentidadeNota("01", "123", "1"));
        // Verified before the placeholders are filled in. The replacements below change only the
        // returned text, and the file on disk stays as signed.
        EXPECT_TRUE(Verifica(assinada)) << "the signature of infNFe does not verify";
        std::string nota = ReadFile(assinada);
        const std::string qr = kUrlQr + "?p=" + kChave + "|2|2|15|10.00|" + std::string(56, 'a') + "|1|" + std::string(40, 'b');
        // The counts 9 and 8 are the lengths of the two placeholders and must change with them. If
        // a placeholder is absent, find gives npos and replace throws std::out_of_range, so the
        // test fails here and not later at the schema.
        nota.replace(nota.find("&QR-CODE&"), 9, qr);
        nota.replace(nota.find("*URL-QR*"), 8, kUrlQr);
        return nota;
    }

    // xmlsec1's own verdict on the signed file, trusting only the stand-in's certificate.
    bool Verifica(const std::string& arquivo) {
        std::string saida, erro;
        CommandLine comando("/bin/sh");
        // After the script of `sh -c` the first word becomes $0, here "sh", and the next three
        // become $1 to $3: certificate, element name, file. Passing the paths as parameters and
        // not inside the script text keeps blanks and quotes in them from being read as shell
        // syntax.
        comando.Word("-c")
            .Word("xmlsec1 --verify --trusted-pem \"$1\" --id-attr:Id \"$2\" \"$3\" >/dev/null 2>&1 && echo VERIFICADA")
            .Word("sh")
            .Word(assinador.certificate().certificate.string())
            .Word(std::string(kNamespaceNFe) + ":infNFe")
            .Word(arquivo);
        RedirectedExecute(comando, saida, erro, "", "N", false, 60000);
        // The output of xmlsec1 is discarded, so `saida` holds the word only if it exited with
        // zero. A rejected signature and an absent xmlsec1 both leave it empty and give false.
        return saida == "VERIFICADA\n";
    }

    // The batch as the transmission writes it, then envia and its wait.
    std::string Enviar(const std::string& nota, bool sincrono) {
        const std::string lote = MontarEnviNFe("4.00", 42, sincrono) + nota + "\r\n</enviNFe>\r\n";
        EXPECT_EQ(testsupport::ValidateAgainstSchema(lote, "enviNFe_v4.00.xsd"), "");
        WriteFile(ArquivoLote(pasta, foundation::TIdentidadeNota("01", "123", "1")), lote);
        // Gives back an empty text when the answer file arrived, otherwise the failure text, which
        // the tests compare as it is. The answer file name must be the one ComandoEnvia derives,
        // as the wait looks nowhere else.
        return ExecutarEAguardarRetorno(ComandoEnvia("https://nfce.sefaz.example/envia", "23", "4.00", pasta,
                                                     foundation::TIdentidadeNota("01", "123", "1")),
                                        ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1")), false,
                                        true, [](const std::string& a) { return AguardarArquivo(a, 30); });
    }

    // The answer as the program left it: schema-valid, no fatal report beside it.
    std::string Resposta(const std::string& arquivo, const std::string& schema) {
        const std::string texto = ReadFile(arquivo);
        EXPECT_EQ(testsupport::ValidateAgainstSchema(texto, schema), "") << arquivo;
        EXPECT_EQ(AvaliarRetornoExec(arquivo), "") << arquivo;
        return texto;
    }
};

TEST_F(PontaAPontaTest, SignSendAsynchronouslyThenAskTheResult) {
    const std::string nota = AssinarNota();
    ASSERT_EQ(Enviar(nota, false), "");
    Resposta(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1")), "retEnviNFe_v4.00.xsd");
    const TXMLTRetEnviNFe envio = LoadretEnviNFe(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1")));
    EXPECT_EQ(envio.cStat(), "103");
    const std::string nRec = envio.infRec().nRec();
    // Fatal to the test, as the consultation below is built from this number.
    ASSERT_EQ(nRec.size(), 15u);

    const std::string pedido = ArquivoConsLote(pasta, foundation::TIdentidadeNota("01", "123", "1"));
    MontarConsReciNFe(pedido, nRec, "2", "4.00", AguardarArquivoRetornoNFe);
    EXPECT_EQ(testsupport::ValidateAgainstSchema(ReadFile(pedido), "consReciNFe_v4.00.xsd"), "");
    const std::string retorno = ArquivoRetStatus(pasta, foundation::TIdentidadeNota("01", "123", "1"));
    ASSERT_EQ(ExecutarEAguardarRetorno(ComandoResultado("https://nfce.sefaz.example/ret", "23", "4.00", pasta,
                                                        foundation::TIdentidadeNota("01", "123", "1")),
                                       retorno, false, false,
                                       [](const std::string& a) { return AguardarArquivoRetorno(a, false); }),
              "");
    Resposta(retorno, "retConsReciNFe_v4.00.xsd");
    const TXMLTRetConsReciNFe resultado = LoadretConsReciNFe(retorno);
    EXPECT_EQ(resultado.cStat(), "104");
    EXPECT_EQ(resultado.nRec(), nRec);
    ASSERT_EQ(resultado.protNFe().Count(), 1);
    EXPECT_EQ(resultado.protNFe().Item(0).infProt().chNFe(), kChave);
    EXPECT_EQ(resultado.protNFe().Item(0).infProt().cStat(), "100");

    // The program saw exactly the engine's command lines.
    const auto chamadas = assinador.Invocations();
    // Signing, sending and asking make three. The signature check runs /bin/sh and so does not
    // count.
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[1],
              (std::vector<std::string>{"envia", "https://nfce.sefaz.example/envia", "23;4.00",
                                        ArquivoLote(pasta, foundation::TIdentidadeNota("01", "123", "1")),
                                        ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1"))}));
    EXPECT_EQ(chamadas[2].at(0), "resultado");
}

TEST_F(PontaAPontaTest, SignAndSendSynchronously) {
    const std::string nota = AssinarNota();
    ASSERT_EQ(Enviar(nota, true), "");
    Resposta(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1")), "retEnviNFe_v4.00.xsd");
    const TXMLTRetEnviNFe envio = LoadretEnviNFe(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1")));
    EXPECT_EQ(envio.cStat(), "104");
    // The synchronous answer carries the protocol itself, so no second request follows; the
    // asynchronous test reads it from the consultation's list.
    EXPECT_EQ(envio.protNFe().infProt().chNFe(), kChave);
    EXPECT_EQ(envio.protNFe().infProt().cStat(), "100");
    EXPECT_EQ(envio.protNFe().infProt().nProt().size(), 15u);

    // The kept copy begins with the command line, as the log of a run does.
    const std::string copia =
        ReadFile(ArquivoSaidaAssinador(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1"))));
    // rfind with start 0 can match only at the beginning, so the result 0 means that the copy
    // starts with this text.
    EXPECT_EQ(copia.rfind(ProgramaAssinador() + " envia \"https://nfce.sefaz.example/envia\" \"23;4.00\" \"", 0), 0u)
        << copia;
}

TEST_F(PontaAPontaTest, ARejectedBatchAndAFatalFailureComeBackAsTexts) {
    const std::string nota = AssinarNota();
    assinador.SetScenario("* envia lote 656 Rejeicao: Consumo Indevido\n");
    ASSERT_EQ(Enviar(nota, true), "");  // SEFAZ answered: the answer says what happened
    EXPECT_EQ(LoadretEnviNFe(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1"))).cStat(), "656");

    // The submission wait has no early stop: it runs its whole time (here on
    // a clock that moves only when the wait sleeps) before the report is read.
    assinador.SetScenario("* envia erro-fatal Falha na comunicação com a SEFAZ\n");
    std::chrono::steady_clock::time_point agora{};
    TempoAssinador tempo;
    tempo.agora = [&agora] { return agora; };
    tempo.dormir = [&agora](std::chrono::milliseconds ms) { agora += ms; };
    // Installed after the sends that run on real time and in force until the test ends; `agora` is
    // declared earlier because the functions refer to it.
    ScopedTempoAssinador escopo(tempo);
    EXPECT_EQ(Enviar(nota, true), "Falha na comunicação com a SEFAZ");
    // Polls come 300 ms apart: 100 of them make 30000 ms, which does not yet exceed 30 s, so the
    // 101st pause ends the wait at 30300 ms.
    EXPECT_EQ(agora.time_since_epoch(), std::chrono::milliseconds(30300));
    EXPECT_FALSE(fs::exists(
        ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "123", "1"))));  // the earlier answer is gone
}

}  // namespace
