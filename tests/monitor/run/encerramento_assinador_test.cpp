// ctest-label: monitor-run
// ctest-needs: firebird
// The program is asked to end (a signal, "Sair") from the message loop
// while a run waits on a signer that hangs: the run ends within seconds,
// the note waits for the next start and no signer is left running. Once
// the end is asked nothing starts the signer any more, and what would
// have started it (the run, the regeneration, the settings' certificate)
// records and shows nothing; a transmission whose submission already ran
// ends as an interrupted one, its consumer e-mail owed. The end request lasts for the rest of the
// process: a program of its own, each test taking it back at its end.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "emission/flows/internet_conectada.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "foundation/ui/pending_events.h"
#include "monitor/configurar/validacoes_configurar.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/lista/nota_contingencia.h"
#include "monitor/regeneracao/regerar_xml.h"
#include "monitor/run/loja_monitor.h"
#include "monitor/transmissao/caixa_saida_email.h"

using namespace testrun;
using namespace std::chrono_literals;

namespace {

// The note's key before it went into contingency (emission type 1).
const std::string kChaveOriginal = "23240112345678000195650010000001231123456780";

class EncerramentoAssinador : public LojaMonitor {
protected:
    ~EncerramentoAssinador() override {
        foundation::ui::SetProcessPendingEvents({});
        foundation::ui::ResetEndForTests();
    }
    // Asks for the end as the program's signal handler and "Sair" do.
    void PedirEncerramento() {
        estado_.FEncerrando = true;
        foundation::ui::RequestEnd();
    }
    // The next start after an end: the consultation finds note 123
    // authorised; it is settled and its e-mail sent once, nothing left owed.
    void ProximoInicioAutorizaComUmEmail() {
        estado_.FEncerrando = false;
        foundation::ui::ResetEndForTests();
        loja_.assinador_.SetScenario("* consultanota autoriza\n");
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        dispositivo_.clear();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        EXPECT_EQ(loja_.Coluna("STATUS"), "A");
        EXPECT_EQ(std::count_if(dispositivo_.begin(), dispositivo_.end(),
                                [](const std::string& d) { return d.rfind("email 123", 0) == 0; }),
                  1)
            << testing::PrintToString(dispositivo_);
        EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
    }
    int Publicacoes() {
        const std::string log = Log(), linha = "Iniciando execução de Thread de sincronização de notas.";
        int n = 0;
        for (size_t p = log.find(linha); p != std::string::npos; p = log.find(linha, p + 1)) ++n;
        return n;
    }
};

TEST_F(EncerramentoAssinador, AnEndAskedDuringAHungSignerEndsTheRunAndLeavesTheNoteWaiting) {
    loja_.assinador_.SetScenario("* consultanota trava 120\n");
    const size_t antes = loja_.assinador_.Invocations().size();
    using Relogio = std::chrono::steady_clock;
    Relogio::time_point ultimaVolta = Relogio::now(), pedido{};
    Relogio::duration maiorIntervalo{};
    int voltasNaConsulta = 0;
    foundation::ui::SetProcessPendingEvents([&] {
        const auto agora = Relogio::now();
        maiorIntervalo = std::max(maiorIntervalo, agora - ultimaVolta);
        ultimaVolta = agora;
        if (pedido != Relogio::time_point{} || VerbosDesde(antes).empty()) return;
        // A moment into the hang, the program is asked to end, as its
        // signal handler does.
        if (++voltasNaConsulta == 5) {
            pedido = agora;
            estado_.FEncerrando = true;
            foundation::ui::RequestEnd();
        }
    });
    const auto inicio = Relogio::now();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    const auto fim = Relogio::now();
    foundation::ui::SetProcessPendingEvents({});

    ASSERT_NE(pedido, Relogio::time_point{}) << "the loop did not turn while the signer hung";
    std::cout << "the run ended " << std::chrono::duration_cast<std::chrono::milliseconds>(fim - pedido).count()
              << " ms after the end request; the longest time without a turn of the loop was "
              << std::chrono::duration_cast<std::chrono::milliseconds>(maiorIntervalo).count() << " ms\n";
    EXPECT_LT(fim - pedido, 20s);  // about half a second on an idle machine
    EXPECT_LT(maiorIntervalo, 1s);
    EXPECT_LT(fim - inicio, 60s);
    EXPECT_EQ(VerbosDesde(antes), std::vector<std::string>{"consultanota"}) << "a signer was started after the end";
    EXPECT_EQ(loja_.assinador_.Running(), 0) << "the hung signer was left running";
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_FALSE(estado_.Ocupado());
    EXPECT_NE(ReadFile(foundation::GetLogArquivo().NomeArquivo()).find("finalizado: o programa está sendo encerrado."),
              std::string::npos);
}

// The end is asked a few turns of the loop into a consultation that hangs,
// by the note's original key or by its contingency key, or once both
// consultations are done, as the transmission checks the connection: the
// consultations that ran count against the hour's limit, what comes after
// never starts (a consultation is not counted, the note is not sent), and
// nothing else happens to the note: no attempt recorded, no e-mail owed,
// nothing listed, told or published. It waits as it was for the next start.
TEST_F(EncerramentoAssinador, AnEndAskedDuringANoteRecordsOnlyTheConsultationsThatRan) {
    struct Caso {
        const char* nome;
        std::string travada;              // the key whose consultation hangs; none: asked at the connection check
        std::vector<std::string> verbos;  // the signer's runs
        std::string consultas;            // CONTACONSULTA after the run (only type-9 keys count)
    };
    const std::vector<Caso> casos = {
        {"hung by the original key", kChaveOriginal, {"consultanota"}, "<null>"},
        {"hung by the contingency key", kChave, {"consultanota", "consultanota"}, "1"},
        {"asked before the submission", "", {"consultanota", "consultanota"}, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Last tried an hour ago, not consulted since.
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', CONTACONSULTA = NULL, DATAHORACONSULTA = NULL, "
                       "ULTIMATRANSMISSAO = '2024-03-05 13:00:00', ULTIMORETORNOSEFAZ = 'Rejeição: 999' "
                       "WHERE NUMNFCE = '123'");
        fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
        loja_.assinador_.SetScenario(c.travada.empty() ? "" : c.travada + " consultanota trava 120\n");
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        janela_.linhas[0].ChaveAcessoOriginal = kChaveOriginal;
        const size_t antes = loja_.assinador_.Invocations().size();
        const int publicacoes = Publicacoes();
        const std::string ultima = loja_.Coluna("ULTIMATRANSMISSAO"), retorno = loja_.Coluna("ULTIMORETORNOSEFAZ");
        bool pedido = false;
        int voltasNaTrava = 0;
        emission::DefinirTesteInternet([&] {
            if (c.travada.empty() && !pedido) {
                pedido = true;
                PedirEncerramento();
            }
            return true;
        });
        foundation::ui::SetProcessPendingEvents([&] {
            if (pedido || c.travada.empty()) return;
            const auto runs = loja_.assinador_.Invocations();
            const bool travou = std::any_of(runs.begin() + static_cast<std::ptrdiff_t>(antes), runs.end(),
                                            [&](const std::vector<std::string>& r) {
                                                return !r.empty() &&
                                                       r.back().find("RetConsulta" + c.travada) != std::string::npos;
                                            });
            if (travou && ++voltasNaTrava == 3) {
                pedido = true;
                PedirEncerramento();
            }
        });
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        foundation::ui::SetProcessPendingEvents({});
        emission::DefinirTesteInternet([this] { return loja_.online_; });

        ASSERT_TRUE(pedido) << "the end was not asked";
        EXPECT_EQ(VerbosDesde(antes), c.verbos);
        EXPECT_EQ(loja_.assinador_.Running(), 0) << "the hung signer was left running";
        EXPECT_EQ(loja_.Coluna("CONTACONSULTA"), c.consultas);
        EXPECT_EQ(loja_.Coluna("STATUS"), "T");
        EXPECT_EQ(loja_.Coluna("ULTIMATRANSMISSAO"), ultima);
        EXPECT_EQ(loja_.Coluna("ULTIMORETORNOSEFAZ"), retorno);
        EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty()) << "an e-mail owed for a note never sent";
        EXPECT_EQ(janela_.alertas, std::vector<std::string>{});
        EXPECT_EQ(janela_.bandeja, std::vector<std::string>{});
        EXPECT_EQ(Publicacoes(), publicacoes) << "the publication started during the end";
        EXPECT_FALSE(estado_.Ocupado());

        estado_.FEncerrando = false;
        foundation::ui::ResetEndForTests();
    }
}

// The end is asked at the first turn of the loop once the submission's
// answer is on disk (the submission ran: SEFAZ may hold the note), with
// real-time waits. Whatever step comes next (the asynchronous result, the
// re-reading of a batch in processing, the rescue consultation after a
// duplicate), it starts no signer and waits no more: the run ends within
// moments, the note waits with what SEFAZ answered recorded, and its
// consumer e-mail stays owed. The next run finds the note authorised and
// sends the e-mail, once.
TEST_F(EncerramentoAssinador, AnEndAskedAfterTheSubmissionKeepsTheEmailOwed) {
    struct Caso {
        const char* nome;
        std::string cenario;
        std::string tipoTransmissao;
        std::string retorno;  // ULTIMORETORNOSEFAZ after the interrupted run
    };
    const std::vector<Caso> casos = {
        {"103, asynchronous: the result never asked", "", "N", "Foi esperado o arquivo de retorno pela SEFAZ"},
        {"105, synchronous: the batch in processing", "* envia sincrono\n* envia lote 105\n", "S",
         "Lote em processamento"},
        {"204, synchronous: the rescue consultation never started", "* envia sincrono\n* envia lote 204\n", "S",
         "Duplicidade de NF-e"},
    };
    // Real-time waits; what is slept after the end request is counted: no
    // wait goes on once the end is asked (a slice of it at most).
    using Relogio = std::chrono::steady_clock;
    Relogio::time_point pedido{};
    std::chrono::milliseconds dormidoAposPedido{};
    emission::TempoAssinador tempoReal;
    tempoReal.dormir = [&](std::chrono::milliseconds fatia) {
        if (pedido != Relogio::time_point{}) dormidoAposPedido += fatia;
        std::this_thread::sleep_for(fatia);
    };
    emission::ScopedTempoAssinador escopoTempo{tempoReal};
    const std::string retEnvio = emission::ArquivoRetEnvio(loja_.Pasta(), foundation::TIdentidadeNota("01", "123", "1"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = NULL, "
                       "DATAHORACONSULTA = NULL, ULTIMORETORNOSEFAZ = NULL WHERE NUMNFCE = '123'");
        loja_.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = '" + c.tipoTransmissao + "' WHERE CODEMPRESA = '01'");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
        fs::remove(retEnvio);
        loja_.assinador_.SetScenario(c.cenario);
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        dispositivo_.clear();
        const size_t antes = loja_.assinador_.Invocations().size();
        pedido = {};
        dormidoAposPedido = {};
        foundation::ui::SetProcessPendingEvents([&] {
            if (pedido == Relogio::time_point{} && fs::exists(retEnvio)) {
                pedido = Relogio::now();
                PedirEncerramento();
            }
        });
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        const auto fim = Relogio::now();
        foundation::ui::SetProcessPendingEvents({});

        ASSERT_NE(pedido, Relogio::time_point{}) << "the end was not asked";
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fim - pedido).count();
        std::cout << c.nome << ": the run ended " << ms << " ms after the end request\n";
        EXPECT_LT(fim - pedido, 6s) << "the run went on waiting after the end request";
        EXPECT_LT(dormidoAposPedido, 1s) << "a wait went on after the end request";
        EXPECT_EQ(VerbosDesde(antes), (std::vector<std::string>{"consultanota", "envia"}))
            << "a signer was started after the end";
        EXPECT_EQ(loja_.assinador_.Running(), 0);
        EXPECT_EQ(loja_.Coluna("STATUS"), "T");
        EXPECT_NE(loja_.Coluna("ULTIMORETORNOSEFAZ").find(c.retorno), std::string::npos)
            << loja_.Coluna("ULTIMORETORNOSEFAZ");
        const auto pendentes = monitor::CaixaSaidaEmail::Pendentes();
        EXPECT_EQ(pendentes.size(), 1u) << "the consumer e-mail of a note SEFAZ may hold was dropped";
        if (!pendentes.empty()) {
            EXPECT_EQ(pendentes[0].nota.Numero(), "123");
        }
        EXPECT_FALSE(estado_.Ocupado());

        ProximoInicioAutorizaComUmEmail();
    }
}

// An entry an earlier run left in the outbox (the note's submission ran
// then, and SEFAZ may hold it), and the end asked at this run's connection
// check, before the note is sent again: the entry is not this run's to
// take back. The run that finds the note authorised sends its e-mail, once.
TEST_F(EncerramentoAssinador, AnEntryAnEarlierRunLeftStaysOwedWhenTheEndComesBeforeTheResubmission) {
    loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', CONTACONSULTA = NULL, DATAHORACONSULTA = NULL, "
                   "ULTIMATRANSMISSAO = '2024-03-05 13:00:00' WHERE NUMNFCE = '123'");
    fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
    monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", "123", "1"), "");
    loja_.assinador_.SetScenario("");
    const size_t antes = loja_.assinador_.Invocations().size();
    bool pedido = false;
    emission::DefinirTesteInternet([&] {
        if (!pedido) {
            pedido = true;
            PedirEncerramento();
        }
        return true;
    });
    foundation::ui::SetProcessPendingEvents([] {});  // this thread runs the loop, as the window's does
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    foundation::ui::SetProcessPendingEvents({});
    emission::DefinirTesteInternet([this] { return loja_.online_; });
    ASSERT_TRUE(pedido) << "the end was not asked";
    EXPECT_EQ(VerbosDesde(antes), (std::vector<std::string>{"consultanota"})) << "the note was sent after the end";
    EXPECT_EQ(monitor::CaixaSaidaEmail::Pendentes().size(), 1u) << "the earlier run's entry was taken back";

    ProximoInicioAutorizaComUmEmail();
}

// With the end asked, the regeneration starts no signer and returns at
// once: no message, and the note keeps its status.
TEST_F(EncerramentoAssinador, TheRegenerationReturnsAtOnceOnceTheEndIsAsked) {
    // The signer the build ships, which the support-file installer puts beside the program.
    fs::create_directories(loja_.programa_.path() / "data");
    fs::create_symlink(testsupport::SignerStandIn::Executable(), loja_.programa_.path() / "data" / "Zyn_Assinatura_NFC-e");
    // A rejected note of the sample sale 000123/01, with its consumer.
    loja_.Executar("UPDATE COMPLNFCE SET NUMNFCE = '000123', STATUS = 'R', CPFCNPJ = '11144477735', "
                   "NOME = 'CONSUMIDOR TESTE' WHERE NUMNFCE = '123'");
    monitor::TCamposNota campos{};
    campos.CodEmpresa = "01";
    campos.NumeroNF = "000123";
    campos.SerieNota = "01";
    campos.Serie = "01";
    campos.IndStatus = "R";
    campos.ChaveAcesso = kChave;
    std::vector<monitor::TNotaContingencia> notas = {monitor::TNotaContingencia(campos)};
    notas[0].Marcar(true);
    const size_t antes = loja_.assinador_.Invocations().size();
    foundation::ui::SetProcessPendingEvents([] {});  // this thread runs the loop, as the window's does
    PedirEncerramento();
    std::vector<monitor::FimRegeneracao> fins;
    const auto fim = monitor::RegerarXML(loja_.conexao_, monitor::ConfigNFCe(), notas, monitor::GravarStatusNota, {},
                                         {}, [&](monitor::FimRegeneracao f) { fins.push_back(f); });
    EXPECT_EQ(fim, monitor::FimRegeneracao::Interrompida);
    EXPECT_EQ(fins, std::vector<monitor::FimRegeneracao>{monitor::FimRegeneracao::Interrompida});
    EXPECT_EQ(VerbosDesde(antes), std::vector<std::string>{});
    EXPECT_TRUE(ui_->Chamadas().empty()) << ui_->Chamadas().front().texto;
    EXPECT_EQ(testemissao::ColunaComplnfce(loja_.conexao_, "STATUS", "000123"), "R");
}

// With the end asked, the settings' call of the signer for the certificate
// starts nothing (the signer's own window would stay open after the end)
// and reads no certificate.
TEST_F(EncerramentoAssinador, TheCertificateCallStartsNoSignerOnceTheEndIsAsked) {
    loja_.assinador_.SetScenario("* config trava 2\n");
    const size_t antes = loja_.assinador_.Invocations().size();
    foundation::ui::SetProcessPendingEvents([] {});  // this thread runs the loop, as the dialog's does
    PedirEncerramento();
    EXPECT_FALSE(monitor::ObterCertificado().has_value());
    EXPECT_EQ(loja_.assinador_.Running(), 0) << "the signer's settings window was left open";
    EXPECT_EQ(VerbosDesde(antes), std::vector<std::string>{});
    EXPECT_TRUE(ui_->Chamadas().empty());
}

}  // namespace
