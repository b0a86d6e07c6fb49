// ctest-label: sat-mfe
#include "devices/sat_mfe/gerar_xml_mfe.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "devices/sat_mfe/retorno_sat.h"
#include "emission/signer/executar_assinador.h"
#include "support/temp_dir.h"
#include "tools/integrador_standin.h"

using namespace devices::sat_mfe;
namespace fs = std::filesystem;
namespace comando = bindings::integrador::comando;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The key goes into the lote that Troca writes, and is looked for again in the decoded envelope to
// show that the document came through whole.
const std::string kChave = "23261212345678000195650010000001231123456780";

// Decodes the text in one block. EVP_DecodeBlock counts padding as output: "QQ==" gives 3 bytes,
// 'A' and two zeros, so the trailing zeros are stripped afterwards. That suits the XML decoded
// here; binary data ending in zero bytes would lose them.
std::string DeBase64(const std::string& texto) {
    std::vector<unsigned char> saida(texto.size() + 1);
    const int n = EVP_DecodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                  static_cast<int>(texto.size()));
    // A negative count means the input was not valid base64. It becomes an empty string, so the
    // caller's search for a tag fails instead of a bad length reaching the constructor.
    std::string r(reinterpret_cast<char*>(saida.data()), n < 0 ? 0 : n);
    while (!r.empty() && r.back() == '\0') r.pop_back();
    return r;
}

// The folders of one exchange, a short wait, and a lote file.
struct Troca {
    // Declared first because the three paths below are initialised from it, and members are
    // initialised in declaration order.
    TempDir dir;
    fs::path entrada = dir / "entrada";
    fs::path saida = dir / "saida";
    fs::path lote = dir / "XML_LOTE123_1.XML";
    // The settings of TGerarXMLMFE are static and outlive a test, so each Troca sets again the
    // ones these tests change. A test that needs another value must assign it after building its
    // Troca.
    Troca() {
        fs::create_directories(entrada);
        fs::create_directories(saida);
        TGerarXMLMFE::PastaEntrada = entrada.string();
        TGerarXMLMFE::PastaSaida = saida.string();
        TGerarXMLMFE::TipoResposta = 0;
        // With the interval below, an unanswered exchange waits about 4 x 300 ms = 1.2 s.
        TGerarXMLMFE::RodadasEspera = 4;
        TGerarXMLMFE::IntervaloEsperaMs = 300;
        WriteFile(lote, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                        "versao=\"3.10\"><idLote>1</idLote><NFe><infNFe Id=\"NFe" +
                            kChave + "\"/></NFe></enviNFe>");
    }
    // Builds the command for one session. The session number goes in twice, as the Identificador
    // by which an answer is matched and as the parameter numeroSessao. The lote is read and
    // encoded at this call, so it must exist by then.
    comando::TXMLIntegradorType Comando(const std::string& sessao) const {
        comando::TXMLIntegradorType c = comando::NewIntegrador();
        c.Identificador().SetValor(sessao);
        c.Componente().SetNome("NFCE");
        c.Componente().Metodo().SetNome("NfeAutorizacaoLote12");
        TGerarXMLMFE::AdicionarParametroIntegrador(c, "numeroSessao", sessao);
        TGerarXMLMFE::AdicionarParametroIntegrador(c, "dados", TGerarXMLMFE::CarregarEnvelopeBase64(lote.string()));
        return c;
    }
    void Cenario(const std::string& texto) const { WriteFile(dir / "cenario.txt", texto); }
    std::vector<std::string> Saida() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(saida)) nomes.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets a test compare the whole list.
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
};

TEST(GerarXMLMFE, EnvelopeCarriesTheDocumentInBase64OnOneLine) {
    Troca t;
    const std::string envelope = TGerarXMLMFE::MontarEnvelopeSoap(ReadFile(t.lote));
    // An XML declaration may stand only at the start of a document, so the one of the lote must go
    // before enviNFe is placed inside the envelope.
    EXPECT_EQ(envelope.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(envelope.find("<soap:Envelope xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao\" "
                            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header><nfe:nfeCabecMsg>"
                            "<nfe:versaoDados>3.10</nfe:versaoDados><nfe:cUF>23</nfe:cUF></nfe:nfeCabecMsg>"
                            "</soap:Header><soap:Body><nfe:nfeDadosMsg><enviNFe "),
              std::string::npos);
    const std::string dados = TGerarXMLMFE::CarregarEnvelopeBase64(t.lote.string());
    // Checked before decoding, because DeBase64 takes the text as one block and cannot read across
    // a line break in the middle.
    EXPECT_EQ(dados.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(DeBase64(dados).find("<infNFe Id=\"NFe" + kChave + "\""), std::string::npos);
    // An empty lote must raise an error and not yield an envelope without a document. The kind of
    // exception is left open.
    WriteFile(t.dir / "vazio.xml", "");
    EXPECT_ANY_THROW(TGerarXMLMFE::CarregarEnvelopeBase64((t.dir / "vazio.xml").string()));
}

TEST(GerarXMLMFE, TheAnswerOfTheSessionComesBackAndStrayFilesStay) {
    Troca t;
    // One stray file, one answer of another session and the real answer, so the wait has to choose
    // by content and not take the first file it meets.
    t.Cenario("* lixo\n* outra-sessao\n* rejeita 539");
    // Declared after t, so it is destroyed before the temporary folders it works in.
    testtools::IntegradorStandin standin(t.entrada, t.saida, t.dir / "cenario.txt");
    ASSERT_TRUE(standin.Iniciado());
    const std::string resposta = TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("4711"), true);
    const auto campos = SepararRetornoSAT(resposta);
    // The checks below index up to campos[4]; stopping here on a short answer avoids reading past
    // the end.
    ASSERT_GE(campos.size(), 5u) << resposta;
    EXPECT_EQ(campos[0], "4711");
    EXPECT_EQ(campos[1], "06000");
    // The fifth field carries SEFAZ's answer in base64, so the status can be seen only after
    // decoding.
    EXPECT_NE(DeBase64(campos[4]).find("<cStat>539</cStat>"), std::string::npos);
    // the unreadable file and the other session's answer were passed over and stay; ours was deleted
    EXPECT_EQ(t.Saida(), (std::vector<std::string>{"4712-resposta.xml", "lixo.xml"}));
}

// A point-of-sale worker whose wait the transmission window stopped waits
// no longer for the Integrador than for a signer: stopped before the
// exchange it writes no command; stopped while it waits it takes one last
// look and gives up, the command left for the Integrador as at a time-out.
TEST(GerarXMLMFE, AStoppedWorkerGivesUpItsWaitForTheIntegrador) {
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "stopped before the exchange" : "stopped while it waits");
        Troca t;  // nobody answers
        TGerarXMLMFE::RodadasEspera = 100;  // 30 s
        emission::ParadaAssinador parada;
        std::string resposta;
        const auto inicio = std::chrono::steady_clock::now();
        std::thread trabalhador([&] {
            // The scope is opened inside the worker's own thread, before the exchange, so that the
            // wait made there finds this stop request.
            emission::ScopedParadaAssinador escopo(parada);
            // Asked on the worker's thread ahead of the call, so the stop surely precedes the
            // exchange, with no timing involved.
            if (antes) parada.Pedir();
            resposta = TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("10"), true);
        });
        if (!antes) {
            // 400 ms is longer than one 300 ms interval, which gives the worker time to write its
            // command and begin waiting before the stop is asked.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            parada.Pedir();
        }
        // Join before reading resposta: the worker writes it through a reference, and only after
        // the join is the value complete and visible here.
        trabalhador.join();
        const auto decorrido = std::chrono::steady_clock::now() - inicio;
        // Half of the full 30 s: wide enough for a slow machine, yet out of reach for a wait that
        // ignored the stop.
        EXPECT_LT(decorrido, std::chrono::seconds(15)) << "the wait ran its whole course";
        if (antes) {
            // Nothing new is sent once the stop is asked.
            EXPECT_EQ(resposta, TGerarXMLMFE::kInterrompido);
            EXPECT_FALSE(fs::exists(t.entrada / "ComandoMFe.xml"));
        } else {
            EXPECT_EQ(resposta, TGerarXMLMFE::kSemRetorno);
            EXPECT_TRUE(fs::exists(t.entrada / "ComandoMFe.xml"));
        }
    }
}

TEST(GerarXMLMFE, AnExchangeThatGetsNothingSaysSo) {
    {
        Troca t;  // nobody answers
        EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("10"), true), TGerarXMLMFE::kSemRetorno);
        EXPECT_TRUE(fs::exists(t.entrada / "ComandoMFe.xml"));  // left for the Integrador
    }
    {
        Troca t;  // the command cannot be written
        // Set after Troca's constructor, which would otherwise put the valid folder back.
        TGerarXMLMFE::PastaEntrada = (t.dir / "nao-existe").string();
        EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("11"), true), TGerarXMLMFE::kComandoNaoGravado);
    }
}

std::string Resposta(const std::string& sessao, const std::string& resposta) {
    return "<?xml version=\"1.0\"?><Integrador><Identificador><Valor>" + sessao +
           "</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo><Valor>Processado</Valor>"
           "</IntegradorResposta><Resposta>" +
           resposta + "</Resposta></Integrador>";
}

TEST(GerarXMLMFE, AnswerKindsFillTheAnswerDetails) {
    Troca t;
    TGerarXMLMFE::TipoResposta = 2;
    // The answer already lies there when the command is sent. Its file name is free, since the
    // session 21 inside it makes the match.
    WriteFile(t.saida / "r.xml", Resposta("21", "<CodigoAutorizacao>A1</CodigoAutorizacao><InstituicaoFinanceira>Banco"
                                                "</InstituicaoFinanceira><CodigoPagamento>9</CodigoPagamento>"
                                                "<ValorPagamento>10.50</ValorPagamento><IdFila>31</IdFila><Tipo>1</Tipo>"));
    EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("21"), true), "AP - Processado");
    // For kind 2 the returned id comes from IdFila.
    EXPECT_EQ(TGerarXMLMFE::DadosResposta.IdRetorno, 31);
    EXPECT_DOUBLE_EQ(TGerarXMLMFE::DadosResposta.ValorPagamento, 10.5);
    EXPECT_EQ(TGerarXMLMFE::DadosResposta.CodigoAutorizacao, "A1");
    EXPECT_EQ(TGerarXMLMFE::DadosResposta.CodigoPagamento, 9);
    EXPECT_FALSE(fs::exists(t.saida / "r.xml"));

    TGerarXMLMFE::TipoResposta = 3;
    WriteFile(t.saida / "r.xml", Resposta("22", "<retorno>0</retorno>"));
    EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("22"), false), "AP - Processado");
    // The 31 of the previous exchange must not linger in the shared DadosResposta.
    EXPECT_EQ(TGerarXMLMFE::DadosResposta.IdRetorno, 0);
    EXPECT_TRUE(fs::exists(t.saida / "r.xml"));  // kept when not asked to delete

    TGerarXMLMFE::TipoResposta = 1;
    // The r.xml of session 22 is still in the folder, so this exchange must also pass over it.
    // Kind 1 returns the Mensagem text instead of code and value, and takes the id from
    // IdPagamento.
    WriteFile(t.saida / "p.xml", Resposta("23", "<IdPagamento>77</IdPagamento><Mensagem>Pago</Mensagem>"));
    EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("23"), true), "Pago");
    EXPECT_EQ(TGerarXMLMFE::DadosResposta.IdRetorno, 77);

    // a detail that fails on its read (no payment value): the command file
    // goes, the answer already taken stands
    TGerarXMLMFE::TipoResposta = 2;
    WriteFile(t.saida / "v.xml", Resposta("24", "<IdFila>1</IdFila>"));
    EXPECT_EQ(TGerarXMLMFE::EnviarComandoIntegrador(t.Comando("24"), true), "AP - Processado");
    EXPECT_FALSE(fs::exists(t.entrada / "ComandoMFe.xml"));
}

}  // namespace
