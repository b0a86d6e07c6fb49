// ctest-label: monitor-startup
// ctest-needs: firebird
// The monitor against a real Firebird server on loopback, as on a shop's
// machine: the start-up waits while the server is down and goes on once it
// runs; after the server is stopped and started again the next
// availability test reconnects and the next heartbeat writes.
#include "monitor/monitor_fixture.h"
#include "monitor/servidor_firebird.h"
#include "monitor/temporizadores/atividade.h"

#include "foundation/util/date_time.h"

using namespace testmonitor;
using foundation::DateTime;

namespace {

class SemJanela : public monitor::JanelaInicio {
public:
    void DefinirTitulo(const std::string&) override {}
    bool AbrirConfiguracoes() override { return false; }
    void CarregarNotas() override {}
    void AtualizarRotulos() override {}
    void IniciarTimerTransmissao(int) override {}
    void Ocultar() override {}
};

TEST_F(MonitorTest, AServerRestartIsSurvivedByTheNextHeartbeat) {
    ServidorFirebird servidor;
    const fs::path banco = servidor.pasta() / "ERP.FDB";
    fs::copy_file(db_.path(), banco);
    EscreverCaminhoDir(servidor.Caminho(banco));
    testsupport::WriteFile(programa_.path() / "tarvimel.ini", "[CONFIG]\r\nFILIAL=01\r\n");

    // Start-up: the server is not running yet; it starts during the second wait.
    int esperas = 0;
    monitor::SondasInicio sondas;
    sondas.servidorAtivo = [&servidor] { return servidor.Ativo(); };
    sondas.dormir = [&](std::chrono::milliseconds ms) {
        EXPECT_EQ(ms.count(), 5000);
        if (++esperas == 2) servidor.Iniciar();
    };
    SemJanela janela;
    monitor::EstadoMonitor estado;
    ASSERT_EQ(monitor::InicioMonitor(janela, estado, sondas).Executar(), monitor::ResultadoInicio::Pronto)
        << (Mensagens().empty() ? "" : Mensagens().front());
    EXPECT_EQ(esperas, 2);
    EXPECT_EQ(monitor::GetConexaoMonitor().Parametros().database, servidor.Caminho(banco));

    // The point of sale's view of the heartbeat, through the server.
    auto flagMonitor = [&] {
        foundation::SqlConnection pdv({servidor.Caminho(banco), "SYSDBA", monitor::kSenhaPadraoMonitor, ""});
        foundation::SqlQuery q(pdv, "SELECT FLAGMONITOR FROM PARANFCE WHERE CODEMPRESA = '01'");
        q.Open();
        return q.FieldByName("FLAGMONITOR").AsString();
    };
    auto batimento = [] {
        return monitor::GetConexaoMonitor().BancoDisponivel() &&
               monitor::GravarAtividade(monitor::GetConexaoMonitor().Conexao(), "01");
    };
    foundation::ScopedClock relogio(DateTime::FromParts(2024, 5, 10, 10, 0, 0));
    ASSERT_TRUE(batimento());
    EXPECT_EQ(flagMonitor(), "30/12/1899 10:00:00");

    // The server goes away: the heartbeat fails and the link counts as lost.
    servidor.Parar();
    relogio.SetNow(DateTime::FromParts(2024, 5, 10, 10, 1, 0));
    EXPECT_FALSE(batimento());
    EXPECT_FALSE(monitor::GetConexaoMonitor().Conectada());
    EXPECT_FALSE(monitor::GetConexaoMonitor().BancoDisponivel());

    // It comes back: the next minute reconnects and writes.
    servidor.Iniciar();
    relogio.SetNow(DateTime::FromParts(2024, 5, 10, 10, 2, 0));
    EXPECT_TRUE(batimento());
    EXPECT_TRUE(monitor::GetConexaoMonitor().Conectada());
    EXPECT_EQ(flagMonitor(), "30/12/1899 10:02:00");
}

}  // namespace
