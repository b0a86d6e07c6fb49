// The note list as the main window's body, wired to the monitor: its
// connection, settings, next-attempt time, heartbeat timer, settings
// dialog, regeneration and alert windows.
#include "foundation/ui/user_interface.h"
#include "monitor/alertas/qt/frm_alerta.h"
#include "monitor/alertas/qt/frm_alerta_informacao.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/regeneracao/qt/regerar_notas.h"

namespace monitor::qt {

// Fills a ContextoLista with callbacks, gives it to a new TPainelNotas parented to the window,
// then connects the panel's signals and returns it. The callbacks ask for the settings, the
// connection and the state at each call, so the panel holds no copies of them. Several lambdas
// capture the window by reference, so the panel must not be used once the window is gone.
CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela) {
    ContextoLista contexto;
    contexto.conexao = []() -> foundation::SqlConnection& { return GetConexaoMonitor().Conexao(); };
    contexto.filial = [] { return ParamMonitor().Filial; };
    contexto.intervalo = [] { return ParamMonitor().Intervalo; };
    contexto.transmissaoPermitida = [] { return TransmissaoPermitida(); };
    // The explicit return type matters: without it the lambda would return a copy, and the panel
    // would plan the next run outside the window's state.
    contexto.proximaTentativa = [&janela]() -> foundation::DateTime& { return janela.Estado().FProximaTentativa; };
    contexto.estado = [&janela]() -> const EstadoMonitor& { return janela.Estado(); };
    auto* painel = new TPainelNotas(std::move(contexto), &janela);
    painel->DefinirTimerAtividade(&janela.tmrAtividade());
    painel->DefinirAcaoConfigurar([&janela] {
        janela.AbrirConfiguracoes();
        CarregarConfiguracoesMonitor();
    });
    // The panel is also the context object of both connections, so Qt drops them when it is
    // destroyed.
    QObject::connect(painel, &TPainelNotas::transmitirSolicitado, painel, [&janela] { janela.btTransmissaoClick(); });
    QObject::connect(painel, &TPainelNotas::regerarSolicitado, painel,
                     [painel, &janela] { btRegerarClick(*painel, janela); });
    RegistrarJanelaAlertasQt(&janela);
    RegistrarAlertaBandejaQt(&janela);
    return painel;
}

}  // namespace monitor::qt
