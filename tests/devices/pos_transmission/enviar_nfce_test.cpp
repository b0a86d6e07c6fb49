// ctest-label: pos-transmission
// ctest-needs: firebird
// The transmission window's outcomes, with each worker on a database
// connection of its own from the point-of-sale configuration.
#include <gtest/gtest.h>

#include <set>

#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "devices/nfce/enviar_nfce.h"
#include "foundation/database/conexao.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/recording_user_interface.h"
#include "sefaz_falsa.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace {

using foundation::ui::RecordingUserInterface;
using testpos::Assinador;
using testpos::Roteiro;
using testpos::SefazFalsa;
using testpos::VisaoGravada;

// Prefix that the window puts before a transmission failure. The cases expect the bare reason as
// the result and this prefix plus the reason in the message box.
const std::string kProblema = "Ocorreu o seguinte problema na transmissão do XML da NFC-e:\r\n";
// Expected in two places when a connection is refused: as the text handed to the thread-failure
// callback and, for a transmission or a cancellation, as the result itself.
const std::string kSemConexao = "Não foi possível conectar ao banco de dados no diretório informado!";

// Shares one test database, one open main connection and one point-of-sale configuration among the
// tests. A test scripts a SefazFalsa, calls Ligar to give it real worker connections, builds the
// window from sefaz.Motor() and runs it through Emitir. Cancellation skips Ligar and Emitir and
// calls the window directly.
class EnviarNFCETest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::ResetLogsForTests();
        conexao_.Open();
        auto pdv = std::make_shared<devices::TConfigPDV>();
        pdv->CaminhoBancoPDV = db_.path().string();
        pdv->UsuarioBancoPDV = db_.user();
        pdv->SenhaBancoPDV = db_.password();
        // The fixture keeps the same object it registers, so a test can change the database path
        // later and affect the connections that are opened after the change.
        pdv_ = pdv;
        devices::SetConfigPDV(pdv);
        // The lock is there because the callback reports failures of thread connections and so may
        // run outside the test's own thread.
        foundation::SetFalhaConexaoThread([this](const std::string& m) {
            std::lock_guard lock(mutex_);
            falhas_.push_back(m);
        });
        config_.CodEmpresa = "01";
    }
    void TearDown() override {
        // The callback captures the fixture by pointer, so it is removed before the fixture is
        // destroyed.
        foundation::SetFalhaConexaoThread(nullptr);
        devices::LimparContextoPDV();
        foundation::ResetLogsForTests();
    }

    // The worker connections are the real ones; each tags the journal with
    // its attachment.
    void Ligar(SefazFalsa& sefaz) {
        // Only the two connection hooks are taken from the real engine; the scripted steps of the
        // fake stay as they are. The tests call this before sefaz.Motor(), so that the window is
        // built with these hooks.
        const auto padrao = devices::MotorEnviarNFCE::Padrao();
        sefaz.criarConexao = padrao.CriarConexao;
        sefaz.conectada = padrao.Conectada;
        // A step long enough for a worker on the engine to finish well
        // within the ten steps of the shortest countdown.
        sefaz.passo = std::chrono::milliseconds(100);
        // Returns a suffix such as " @42", where 42 is the attachment number Firebird gives this
        // connection. The connection test searches the journal for " @" to find the worker
        // entries.
        sefaz.usarConexao = [](foundation::SqlConnection& c) {
            foundation::SqlQuery q(c, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
            q.Open();
            return " @" + q.FieldByName("ID").AsString();
        };
    }

    std::string Emitir(devices::TFEnviarNFCE& janela, const std::string& numero = "00000123") {
        // Starts as "?" because an empty result means success here; a run that never wrote a
        // result would otherwise look like an authorisation.
        std::string resultado = "?";
        janela.ProcessarEmissao(config_, conexao_, numero, "1", resultado);
        return resultado;
    }

    std::string IdPrincipal() {
        foundation::SqlQuery q(conexao_, "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
        q.Open();
        return q.FieldByName("ID").AsString();
    }

    testsupport::ProgramFolderGuard programa_;
    testsupport::TestDatabase db_;
    // Must stay declared after db_, whose path it reads while being initialised. Members are
    // destroyed in reverse order, so the connection also goes before the database it uses.
    foundation::SqlConnection conexao_{foundation::ConnectionParams{db_.path().string(), "SYSDBA", "masterkey", ""}};
    std::shared_ptr<devices::TConfigPDV> pdv_;
    emission::TConfigECF config_;
    std::mutex mutex_;
    std::vector<std::string> falhas_;
};

// One row of the Outcomes table. Rows are filled by position, so the order of the fields matters.
struct Caso {
    const char* nome;
    Roteiro roteiro;
    std::string esperado;
    // Compared as a whole list, so an empty one asserts that no message box appeared at all.
    std::vector<std::string> caixas;  // message boxes, in order
    std::vector<std::string> houve;   // journal entries that must be there
    std::vector<std::string> nunca;   // and those that must not
    // A row that needs gravado must spell this answer out too, since gravado comes after it; the
    // two denial rows do so with the default value.
    int respostaExcesso = foundation::ui::mrSim;
    std::string gravado = {};  // the note's status as the transmission recorded it ("" no record)
};

// Lets a row state only how it differs from the default script. With nothing changed, the run ends
// authorised with an empty result, as the first row shows.
Roteiro R(std::function<void(Roteiro&)> f) {
    Roteiro r;
    f(r);
    return r;
}

TEST_F(EnviarNFCETest, Outcomes) {
    // Must match the box exactly, including the bare \r breaks and the number and series just as
    // Emitir passes them: 00000123 and 1.
    const std::string perguntaExcesso =
        "Identificamos um número excessivo de uma mesma rejeição para a NFC-e número 00000123 série 1.\r"
        "Caso continue tentando transmitir sem corrigir o problema, sua empresa pode ser bloqueada para emissão "
        "de novas NFC-es na SEFAZ.\rDeseja realmente continuar?";
    const std::vector<Caso> casos = {
        {"authorised early", R([](Roteiro&) {}), "", {}, {"transmitir-fim", "limpar-rejeicoes 00000123"},
         {"parar-assinador", "consultar-inicio", "contingencia"}},
        {"time-out, consultation finds it authorised",
         R([](Roteiro& r) {
             // The signer never answers, so the countdown runs out and the window stops it and
             // consults the note by its key. Status 150 counts as authorised: the result is empty
             // and the reply text below is not reported.
             r.transmissao = Assinador::Nunca;
             r.respostaTransmissao = "Arquivo de retorno X não encontrado no diretório.";
             r.statusConsulta = "150";
         }),
         "", {}, {"parar-assinador", "consultar-inicio " + testpos::kChave, "aplicar-consulta 00000123", "limpar-rejeicoes"},
         {"contingencia"}},
        {"time-out, consultation without authorisation: contingency, no box",
         R([](Roteiro& r) {
             // Same time-out, but status 217 is no authorisation, so the window turns to
             // contingency and returns "CONTINGENCIA" without showing a box.
             r.transmissao = Assinador::Nunca;
             r.respostaTransmissao = "Arquivo de retorno X não encontrado no diretório.";
             r.statusConsulta = "217";
         }),
         "CONTINGENCIA", {}, {"consultar-inicio", "contingencia"}, {"aplicar-consulta", "limpar-rejeicoes"}},
        {"time-out, company not in contingency: the transmission's failure, never an authorisation",
         R([](Roteiro& r) {
             r.transmissao = Assinador::Nunca;
             r.respostaTransmissao = "Arquivo de retorno X não encontrado no diretório.";
             // The contingency step is still tried, as the journal entry required below proves,
             // but it yields nothing. The result then falls back to the transmission's own reply,
             // which is also shown in a box.
             r.contingencia = "";
         }),
         "Arquivo de retorno X não encontrado no diretório.",
         {kProblema + "Arquivo de retorno X não encontrado no diretório."}, {"contingencia"}, {"limpar-rejeicoes"}},
        {"denial", R([](Roteiro& r) { r.respostaTransmissao = "Rejeição 301: Uso Denegado [chNFe:1]"; }),
         devices::kTextoNFCeDenegada, {kProblema + devices::kTextoNFCeDenegada}, {}, {"limpar-rejeicoes"},
         foundation::ui::mrSim, "D"},
        {"a reason of denial on a note recorded rejected (302): told as it is",
         R([](Roteiro& r) { r.respostaTransmissao = " Status: 302 - Uso Denegado: Irregularidade fiscal do destinatário"; }),
         " Status: 302 - Uso Denegado: Irregularidade fiscal do destinatário",
         {kProblema + " Status: 302 - Uso Denegado: Irregularidade fiscal do destinatário"}, {}, {"limpar-rejeicoes"},
         foundation::ui::mrSim, "R"},
        {"other failure", R([](Roteiro& r) { r.respostaTransmissao = "Rejeição 225: Falha no Schema XML"; }),
         "Rejeição 225: Falha no Schema XML", {kProblema + "Rejeição 225: Falha no Schema XML"}, {}, {}},
        {"CONTINGENCIA from the transmission: no box", R([](Roteiro& r) { r.respostaTransmissao = "CONTINGENCIA"; }),
         "CONTINGENCIA", {}, {}, {"limpar-rejeicoes", "consultar-inicio"}},
        {"generation error", R([](Roteiro& r) { r.erroGeracao = "Produto sem NCM"; }), "Produto sem NCM",
         {"Ocorreu o seguinte erro ao gerar o XML da NFC-e:\r\nProduto sem NCM"}, {"gerar"}, {"conexao", "transmitir"}},
        {"blocked by SEFAZ", R([](Roteiro& r) { r.bloqueada = true; }), "LIMITE ATINGIDO.",
         {"O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até 02/01/2030 03:04:05.\r"
          "Por favor, aguarde este prazo para tentar novamente."},
         {}, {"gerar"}},
        {"excessive rejections, operator declines", R([](Roteiro& r) { r.excesso = true; }), "LIMITE ATINGIDO.",
         {perguntaExcesso}, {}, {"gerar"}, foundation::ui::mrNao},
        {"excessive rejections, operator goes on", R([](Roteiro& r) { r.excesso = true; }), "", {perguntaExcesso},
         {"gerar", "limpar-rejeicoes"}, {}, foundation::ui::mrSim},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every row uses the same note number, so a status recorded for an earlier row has to be
        // removed or it would still be there for the next one.
        foundation::SqlQuery(conexao_, "DELETE FROM COMPLNFCE WHERE NUMNFCE = '00000123'").ExecSQL();
        if (!c.gravado.empty())
            foundation::SqlQuery(conexao_, "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', "
                                           "'00000123', '01', '" + c.gravado + "')")
                .ExecSQL();
        // Created anew for each row, so the calls compared below belong to this row alone.
        foundation::ui::ScopedRecordingUserInterface ui;
        ui->Responder(c.respostaExcesso);
        SefazFalsa sefaz(c.roteiro);
        Ligar(sefaz);
        auto visao = std::make_unique<VisaoGravada>();
        // Taken before the pointer is moved into the window. It is valid only while the window
        // lives, which is why the checks stay inside the inner block.
        VisaoGravada* v = visao.get();
        {
            devices::TFEnviarNFCE janela(false, sefaz.Motor(), std::move(visao));
            EXPECT_EQ(Emitir(janela), c.esperado);
            std::vector<std::string> caixas;
            // Keeps just the two kinds of message call, in order; other recorded interface calls
            // do not affect the comparison.
            for (const auto& chamada : ui->Chamadas())
                if (chamada.tipo == RecordingUserInterface::Tipo::Mensagem ||
                    chamada.tipo == RecordingUserInterface::Tipo::MensagemPadrao)
                    caixas.push_back(chamada.texto);
            EXPECT_EQ(caixas, c.caixas);
            for (const auto& e : c.houve) EXPECT_TRUE(sefaz.Houve(e)) << e;
            for (const auto& e : c.nunca) EXPECT_FALSE(sefaz.Houve(e)) << e;
            EXPECT_FALSE(v->foraDaPrincipal);
        }
    }
}

// Checks the limits directly, where 5 becomes 10 and 9999 becomes 600, and then runs a window to
// show that the countdown uses the clamped value and not the raw setting.
TEST_F(EnviarNFCETest, TheTimeOutIsClampedTo10To600Seconds) {
    const std::vector<std::pair<int, int>> casos = {{0, 10}, {5, 10}, {10, 10}, {45, 45}, {600, 600}, {9999, 600}};
    for (auto [configurado, esperado] : casos) {
        SCOPED_TRACE(configurado);
        EXPECT_EQ(devices::TFEnviarNFCE::TempoLimite(configurado), esperado);
    }
    // A configured 0 counts down from 10 in the window itself.
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    // With a signer that never answers, the countdown must run to its end, so each of its messages
    // is produced.
    r.transmissao = Assinador::Nunca;
    r.statusConsulta = "100";
    SefazFalsa sefaz(r);
    Ligar(sefaz);
    auto visao = std::make_unique<VisaoGravada>();
    VisaoGravada* v = visao.get();
    devices::TFEnviarNFCE janela(false, sefaz.Motor(), std::move(visao));
    config_.TempoLimiteTransmissao = 0;
    EXPECT_EQ(Emitir(janela), "");
    std::vector<std::string> contagem;
    // rfind with position 0 matches only at the start of the text, so this picks out the countdown
    // messages and skips the others.
    for (const auto& m : v->mensagens)
        if (m.rfind("Transmitindo XML. (", 0) == 0) contagem.push_back(m);
    // Ten steps give the numbers 9 down to 0, one message each; at 100 ms a step that takes about
    // a second. ASSERT stops the test here on a wrong count, since front and back need a non-empty
    // list.
    ASSERT_EQ(contagem.size(), 10u);
    EXPECT_EQ(contagem.front(), "Transmitindo XML. (9)");
    EXPECT_EQ(contagem.back(), "Transmitindo XML. (0)");
}

TEST_F(EnviarNFCETest, EveryWorkerHasAFreshConnectionOfItsOwn) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    // A time-out forces a consultation after the transmission, so a single run needs two workers.
    // Status 100 then ends it as authorised and "falhou" never reaches the result.
    r.transmissao = Assinador::Nunca;
    r.respostaTransmissao = "falhou";
    r.statusConsulta = "100";
    SefazFalsa sefaz(r);
    Ligar(sefaz);
    devices::TFEnviarNFCE janela(false, sefaz.Motor(), std::make_unique<VisaoGravada>());
    EXPECT_EQ(Emitir(janela, "00000123"), "");
    EXPECT_EQ(janela.ThreadTransmissao, nullptr);  // consumed by the run
    // Runs the same window again on another note, to show that the second run opens new
    // connections and does not reuse those of the first.
    EXPECT_EQ(Emitir(janela, "00000124"), "");

    std::set<std::string> ids{IdPrincipal()};
    int workers = 0;
    for (const auto& e : sefaz.Eventos()) {
        const auto arroba = e.find(" @");
        if (arroba == std::string::npos) continue;
        ++workers;
        // insert reports false for a value already in the set, so two workers sharing an
        // attachment number fail here.
        EXPECT_TRUE(ids.insert(e.substr(arroba)).second) << e;
    }
    // Also keeps the loop above from passing on an empty journal, where there would be nothing to
    // compare.
    EXPECT_EQ(workers, 4);  // two transmissions and two consultations
    // The order matters: within each run the transmission connects first and the consultation
    // follows. Comparing the full list also rules out extra connections.
    const std::vector<std::string> nomes = {"conexao CnThreadTrans", "conexao CnThreadCons", "conexao CnThreadTrans",
                                            "conexao CnThreadCons"};
    std::vector<std::string> conexoes;
    for (const auto& e : sefaz.Eventos())
        if (e.rfind("conexao ", 0) == 0) conexoes.push_back(e);
    EXPECT_EQ(conexoes, nomes);
}

TEST_F(EnviarNFCETest, ARefusedWorkerConnection) {
    // Affects only connections opened from now on; the fixture's main connection is already open.
    pdv_->CaminhoBancoPDV = (programa_.path() / "nao_existe.fdb").string();
    struct Caso {
        const char* nome;
        Assinador transmissao;
        std::string esperado;
        std::vector<std::string> houve;
    };
    // Without its connection the transmission is not attempted; after a
    // time-out a consultation without one leads to contingency.
    for (const auto& c : {Caso{"transmission", Assinador::Rapido, kSemConexao, {}},
                          Caso{"consultation", Assinador::Nunca, "CONTINGENCIA", {"contingencia"}}}) {
        SCOPED_TRACE(c.nome);
        foundation::ui::ScopedRecordingUserInterface ui;
        // The list belongs to the fixture and outlives each case, while the check below expects
        // exactly one failure per case.
        falhas_.clear();
        Roteiro r;
        r.transmissao = c.transmissao;
        r.respostaTransmissao = "falhou";
        SefazFalsa sefaz(r);
        Ligar(sefaz);
        if (c.transmissao == Assinador::Nunca) {
            // The transmission connects; only the consultation is refused.
            auto real = sefaz.criarConexao;
            // The real factory is held by value in a separate copy, so replacing the hook does not
            // make it call itself. The path is switched just before each real call, chosen by the
            // connection's name.
            sefaz.criarConexao = [this, real](const std::string& nome) {
                // The else branch is needed as well, because the path was already pointed at the
                // missing file at the start of the test.
                if (nome == "CnThreadCons") pdv_->CaminhoBancoPDV = (programa_.path() / "nao_existe.fdb").string();
                else pdv_->CaminhoBancoPDV = db_.path().string();
                return real(nome);
            };
        }
        devices::TFEnviarNFCE janela(false, sefaz.Motor(), std::make_unique<VisaoGravada>());
        EXPECT_EQ(Emitir(janela), c.esperado);
        // One refused connection must be reported exactly once, in both cases.
        EXPECT_EQ(falhas_, std::vector<std::string>{kSemConexao});
        // Holds in both cases for different reasons: the first never gets past the transmission,
        // and in the second the consultation has no connection to start with.
        EXPECT_FALSE(sefaz.Houve("consultar-inicio"));
        for (const auto& e : c.houve) EXPECT_TRUE(sefaz.Houve(e)) << e;
    }
}

// A cancellation works with the data module's connection, so the cases vary the scripted reply and
// whether a module is registered. An empty reply means the cancellation was accepted.
TEST_F(EnviarNFCETest, Cancellation) {
    struct Caso {
        const char* nome;
        bool comDm;
        std::string resposta, esperado;
        std::vector<std::string> caixas;
    };
    const std::string recusa = "Rejeição 501: Prazo de cancelamento superior";
    const std::vector<Caso> casos = {
        {"done", true, "", "", {}},
        {"refused", true, recusa, recusa,
         {"Não foi possível efetuar o cancelamento da NFC-e pelo seguinte motivo:\r\n" + recusa}},
        {"no point-of-sale data module", false, "", kSemConexao, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        foundation::ui::ScopedRecordingUserInterface ui;
        auto dm = std::make_shared<testdevices::FakeDmPDV>();
        dm->conexao = &conexao_;
        // Registering null replaces the module left by the previous case; the expected outcome is
        // then the connection error as the result, with no box.
        devices::SetDmPDV(c.comDm ? dm : nullptr);
        Roteiro r;
        r.respostaTransmissao = c.resposta;
        SefazFalsa sefaz(r);
        devices::TFEnviarNFCE janela(true, sefaz.Motor(), std::make_unique<VisaoGravada>());
        std::string resultado = "?";
        janela.CancelarNFCe("01", "123", "1", "Cliente desistiu da compra", config_, resultado);
        EXPECT_EQ(resultado, c.esperado);
        // The request must be made whenever there is a module, even if it is then refused, and
        // must not be made without one.
        EXPECT_EQ(sefaz.Houve("cancelar 123"), c.comDm);
        std::vector<std::string> caixas;
        // Nothing is filtered by kind here, so any recorded interface call beyond the expected box
        // fails the case.
        for (const auto& chamada : ui->Chamadas()) caixas.push_back(chamada.texto);
        EXPECT_EQ(caixas, c.caixas);
    }
}

}  // namespace
