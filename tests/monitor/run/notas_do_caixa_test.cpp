// ctest-label: monitor-run
// ctest-needs: firebird
// What the point of sale leaves in the database for the monitor, which
// usually runs on another machine: a sale goes through the transmission
// window (the real engine and the signer stand-in, or in Ceará the MFE
// Integrador stand-in) on the shop's database, and then the monitor's next
// run finds what the window left: the consumer's e-mail still owed, a note
// SEFAZ already holds.
#include <algorithm>
#include <chrono>
#include <thread>

#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/nfce/enviar_nfce.h"
#include "devices/sat_mfe/gerar_xml_mfe.h"
#include "devices/sat_mfe/mfe.h"
#include "devices/pos_transmission/sefaz_falsa.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/run/loja_monitor.h"
#include "monitor/transmissao/caixa_saida_email.h"
#include "support/smtp_test_server.h"
#include "tools/integrador_standin.h"

using namespace testrun;

namespace {

const char* kUsuario = "loja@exemplo.com.br";
const char* kSenha = "s3nha";

// The sale's device at the point of sale: its DANFE is a file of the name
// the DANFE export gives it, nothing is drawn.
class DispositivoCaixa : public devices::TControleNFCe {
public:
    explicit DispositivoCaixa(std::string pasta) : pasta_(std::move(pasta)) { DefinirNumeroNota(123); }
    bool ImprimirDanfe(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota, const std::string&, bool,
                       bool, bool, bool, bool) override {
        testsupport::WriteFile(fs::path(pasta_) / devices::danfe::NomeArquivoPdfDanfe(nota), "%PDF-1.4 danfe");
        return true;
    }

private:
    std::string pasta_;
};

class NotasDoCaixa : public LojaMonitor {
protected:
    NotasDoCaixa() {
        pdv_->CodEmpresa = "01";
        pdv_->DiretorioXML = loja_.Pasta();
        pdv_->CaminhoBancoPDV = loja_.db_.path().string();
        pdv_->UsuarioBancoPDV = loja_.db_.user();
        pdv_->SenhaBancoPDV = loja_.db_.password();
        pdv_->ImprimirSemPerguntar = true;
        devices::SetConfigPDV(pdv_);
        NumerarComoOCaixa();
        // The countdown ends once the worker hands back: long enough for
        // any answer on a loaded machine.
        loja_.config_.TempoLimiteTransmissao = 600;
    }
    ~NotasDoCaixa() override {
        devices::FEnviarNFCE().reset();
        devices::LimparContextoPDV();
        foundation::mail::DefinirOpcoesSmtp({});
    }

    // The shop's note and its sale numbered as the point of sale numbers
    // them (8 digits), with the batch file under that name.
    void NumerarComoOCaixa() {
        loja_.Executar("UPDATE COMPLNFCE SET NUMNFCE = '00000123' WHERE NUMNFCE = '123'");
        loja_.Executar("UPDATE NFSAIDC SET NUMNF = '00000123' WHERE CODEMPRESA = '01' AND NUMNF = '000123'");
        fs::copy_file(emission::ArquivoLote(loja_.Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
                      emission::ArquivoLote(loja_.Pasta(), nota_));
    }
    std::string Coluna(const std::string& coluna) {
        return testemissao::ColunaComplnfce(loja_.conexao_, coluna, "00000123");
    }

    // The real engine of the point of sale but for the generation: the
    // note is already signed and batched.
    static devices::MotorEnviarNFCE PontoDeVenda() {
        auto motor = devices::MotorEnviarNFCE::Padrao();
        motor.GerarXML = [](foundation::SqlConnection&, const std::string&, const std::string&, emission::TConfigECF&,
                            emission::NotasLote& notas, std::string&) {
            notas = emission::NotasLote{{"00000123"}, {"1"}, {kChave}};
        };
        return motor;
    }

    // The consumer e-mails the monitor's device sent for the note.
    long Emails(const std::string& numero) const {
        return std::count_if(dispositivo_.begin(), dispositivo_.end(),
                             [&](const std::string& d) { return d.rfind("email " + numero + " ", 0) == 0; });
    }

    // The rows of the monitor's list as its window hands them to a run.
    std::vector<monitor::LinhaNota> ListaDoMonitor() {
        std::vector<monitor::LinhaNota> linhas;
        for (const auto& nota : monitor::CarregarNotas(loja_.conexao_, "01")) linhas.push_back(monitor::LinhaDaNota(nota));
        return linhas;
    }

    // The monitor's next automatic run, over what its list shows then.
    void ProximaExecucaoDoMonitor() {
        janela_ = JanelaGravadora{};
        janela_.linhas = ListaDoMonitor();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    }

    const foundation::TIdentidadeNota nota_{"01", "00000123", "1"};
    std::shared_ptr<devices::TConfigPDV> pdv_ = std::make_shared<devices::TConfigPDV>();
};

// The window's worker sent the note (the submission's answer came: SEFAZ
// holds it) and then hung on the batch's result; the window stopped it, the
// consultation hung too, and the note went to contingency, its e-mail
// owed in its row. The monitor's next run finds it authorised by
// consultation, sends nothing to SEFAZ and the consumer's e-mail once; the
// run after sends nothing more.
TEST_F(NotasDoCaixa, ANoteHandedOverAfterItsSubmissionIsEmailedOnceAuthorised) {
    loja_.assinador_.SetScenario("* resultado trava 3600\n* consultanota trava 3600\n");
    loja_.config_.Contingencia = true;
    // The countdown's steps hurry once the phase's signer hangs: only a
    // hung signer runs it out.
    auto motor = PontoDeVenda();
    devices::TFEnviarNFCE* janela = nullptr;
    motor.Aguardar = [this, &janela] {
        const std::string fase = janela->Consultando ? "consultanota" : "resultado";
        const auto verbos = loja_.Verbos();
        const bool preso = !verbos.empty() && verbos.back() == fase;
        std::this_thread::sleep_for(std::chrono::milliseconds(preso ? 1 : 200));
    };
    devices::TFEnviarNFCE caixa(false, motor, std::make_unique<testpos::VisaoGravada>());
    janela = &caixa;
    std::string resultado = "?";
    caixa.ProcessarEmissao(loja_.config_, loja_.conexao_, "00000123", "1", resultado);
    ASSERT_EQ(resultado, devices::kContingencia);
    EXPECT_EQ(loja_.Vezes("envia"), 1);
    EXPECT_EQ(loja_.Vezes("resultado"), 1);
    EXPECT_EQ(Coluna("STATUS"), "T");
    EXPECT_EQ(Coluna("EMAILPENDENTE"), "S");
    EXPECT_EQ(loja_.assinador_.Running(), 0);

    loja_.assinador_.SetScenario("* consultanota autoriza\n");
    ProximaExecucaoDoMonitor();
    EXPECT_EQ(loja_.Vezes("envia"), 1) << "the monitor sent a note SEFAZ holds";
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Emails("00000123"), 1) << testing::PrintToString(dispositivo_);
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
    EXPECT_EQ(Coluna("EMAILPENDENTE"), "<null>");

    ProximaExecucaoDoMonitor();
    EXPECT_EQ(Emails("00000123"), 1) << testing::PrintToString(dispositivo_);
}

// The point of sale authorises the note and sends its e-mail itself: the
// monitor owes nothing and sends none. When the point of sale's e-mail does
// not go (no mail server answers), the monitor sends it, once.
TEST_F(NotasDoCaixa, ANoteTheTillAuthorisedOwesTheMonitorOnlyTheEmailTheTillCouldNotSend) {
    testsupport::SmtpTestServer servidor(kUsuario, kSenha);
    foundation::mail::OpcoesSmtp opcoes;
    opcoes.tempo_limite_ms = 10000;
    opcoes.arquivo_ca = servidor.certificate().string();
    foundation::mail::DefinirOpcoesSmtp(opcoes);
    const struct {
        const char* nome;
        bool servidorNoAr;
        size_t emailsDoCaixa;
        long emailsDoMonitor;
    } casos[] = {
        {"the till's e-mail went", true, 1, 0},
        {"no mail server answered the till", false, 0, 1},
    };
    auto dm = std::make_shared<testdevices::FakeDmPDV>();
    dm->conexao = &loja_.conexao_;
    devices::SetDmPDV(dm);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, "
                       "EMAILPENDENTE = NULL WHERE NUMNFCE = '00000123'");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
        dispositivo_.clear();
        const int porta = c.servidorNoAr ? servidor.port() : testsupport::FreeLoopbackPort();
        foundation::mail::GravarConfigEmail({"Loja Modelo", kUsuario, "127.0.0.1", std::to_string(porta), true, true,
                                             foundation::mail::kEnvioSmtp, kUsuario, kSenha});
        const size_t antes = servidor.Accepted();

        auto dispositivo = std::make_shared<DispositivoCaixa>(loja_.Pasta());
        dispositivo->ConfigurarConexao(&loja_.conexao_, &loja_.config_);
        dispositivo->DefinirSerieNota("1");
        dispositivo->EmailClienteVenda = "cliente@example.com";
        devices::SetDispositivoPDV(dispositivo);
        devices::FEnviarNFCE() = std::make_unique<devices::TFEnviarNFCE>(false, PontoDeVenda(),
                                                                          std::make_unique<testpos::VisaoGravada>());
        bool solicitada = true, denegada = true;
        EXPECT_TRUE(dispositivo->EmitirNFCe(solicitada, denegada));
        EXPECT_EQ(Coluna("STATUS"), "A");
        EXPECT_EQ(servidor.Accepted() - antes, c.emailsDoCaixa);

        ProximaExecucaoDoMonitor();
        EXPECT_EQ(Emails("00000123"), c.emailsDoMonitor) << testing::PrintToString(dispositivo_);
        EXPECT_EQ(Coluna("EMAILPENDENTE"), "<null>");
        EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
        ProximaExecucaoDoMonitor();
        EXPECT_EQ(Emails("00000123"), c.emailsDoMonitor) << testing::PrintToString(dispositivo_);
    }
}

// An older database whose COMPLNFCE lacks the column that keeps the e-mail
// owed: the sale goes through as before, and neither the point of sale nor
// the monitor's runs log an error for the missing column.
TEST_F(NotasDoCaixa, AnOlderDatabaseWithoutTheColumnHoldsUpNoSaleAndLogsNoErrorPerRun) {
    loja_.Executar("DROP INDEX IDX_COMPLNFCE_EMAILPENDENTE");
    loja_.Executar("ALTER TABLE COMPLNFCE DROP EMAILPENDENTE");
    const auto errosDoCaixa = [] {
        const auto arquivo = foundation::GetLogECF().NomeArquivo();
        const std::string log = fs::exists(arquivo) ? ReadFile(arquivo) : "";
        long n = 0;
        for (size_t p = log.find("ERRO"); p != std::string::npos; p = log.find("ERRO", p + 1)) ++n;
        return n;
    };
    const long antesDoCaixa = errosDoCaixa();
    devices::TFEnviarNFCE caixa(false, PontoDeVenda(), std::make_unique<testpos::VisaoGravada>());
    std::string resultado = "?";
    caixa.ProcessarEmissao(loja_.config_, loja_.conexao_, "00000123", "1", resultado);
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(errosDoCaixa() - antesDoCaixa, 0);

    const int erros = Linhas("ERRO");
    ProximaExecucaoDoMonitor();
    ProximaExecucaoDoMonitor();
    EXPECT_EQ(Linhas("ERRO") - erros, 0) << Log();
}

// In Ceará a sale sent online goes through the MFE Integrador; SEFAZ
// answers that it already holds the note (204). The note waits among the
// notes the monitor consults, and the monitor's next run records it
// authorised with the protocol SEFAZ holds, and sends its e-mail.
TEST_F(NotasDoCaixa, AnOnlineMfeSaleSefazHoldsAlreadyIsSettledByTheMonitor) {
    // A sale sent online, not in contingency.
    loja_.Executar("UPDATE COMPLNFCE SET STATUSCONTINGENCIA = NULL WHERE NUMNFCE = '00000123'");
    testsupport::TempDir mfe;
    fs::create_directories(mfe.path() / "entrada");
    fs::create_directories(mfe.path() / "saida");
    devices::sat_mfe::TGerarXMLMFE::PastaEntrada = (mfe.path() / "entrada").string();
    devices::sat_mfe::TGerarXMLMFE::PastaSaida = (mfe.path() / "saida").string();
    devices::sat_mfe::TGerarXMLMFE::Ambiente = 2;
    // The stand-in is a process of its own: the wait ends once its answer is there.
    devices::sat_mfe::TGerarXMLMFE::RodadasEspera = 600;
    devices::sat_mfe::TGerarXMLMFE::IntervaloEsperaMs = 100;
    pdv_->Estado = "CE";
    pdv_->SeriePDV = "01";
    pdv_->NumeroPDV = "0001";
    pdv_->OpcaoRespostaMFE = true;
    auto dispositivo = std::make_shared<DispositivoCaixa>(loja_.Pasta());
    dispositivo->MFE = std::make_shared<devices::sat_mfe::TMFE>("1", &loja_.conexao_);
    devices::SetDispositivoPDV(dispositivo);
    testsupport::WriteFile(mfe.path() / "cenario.txt", "* rejeita 204 Duplicidade de NF-e [nRec:123456789012345]\n");
    {
        testtools::IntegradorStandin integrador(mfe.path() / "entrada", mfe.path() / "saida", mfe.path() / "cenario.txt");
        ASSERT_TRUE(integrador.Iniciado());
        devices::TFEnviarNFCE caixa(false, PontoDeVenda(), std::make_unique<testpos::VisaoGravada>());
        std::string resultado;
        caixa.ProcessarEmissao(loja_.config_, loja_.conexao_, "00000123", "1", resultado);
        EXPECT_NE(resultado.find("Duplicidade de NF-e"), std::string::npos) << resultado;
    }
    EXPECT_EQ(loja_.Verbos(), std::vector<std::string>{}) << "the sale went through the signer";
    EXPECT_EQ(Coluna("STATUS"), "T");
    EXPECT_EQ(Coluna("PROTOCOLO"), "<null>");

    loja_.assinador_.SetScenario("* consultanota autoriza\n");
    const auto lista = ListaDoMonitor();
    ASSERT_EQ(lista.size(), 1u) << "the monitor's list does not show the note";
    EXPECT_EQ(lista[0].Nota, nota_);
    ProximaExecucaoDoMonitor();
    EXPECT_EQ(loja_.Vezes("envia"), 0) << "the monitor sent a note SEFAZ holds";
    EXPECT_EQ(Coluna("STATUS"), "A");
    const std::string protocolo = Coluna("PROTOCOLO");
    EXPECT_EQ(protocolo.size(), 15u) << protocolo;
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<nProt>" + protocolo + "</nProt>"), std::string::npos);
    EXPECT_EQ(Emails("00000123"), 1) << testing::PrintToString(dispositivo_);
    EXPECT_TRUE(ListaDoMonitor().empty());
}

}  // namespace
