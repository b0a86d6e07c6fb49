/*
 * Binds the alert e-mails to the monitor's settings, copied from ParamMonitor() at each call, and
 * to its shared connection. The deadline path tests the switch before it touches the connection.
 */
#include "monitor/alertas/alertas_monitor.h"

#include "foundation/ui/user_interface.h"
#include "monitor/alertas/email_alerta.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"

namespace monitor {
namespace {

ConfiguracaoAlertas ConfiguracaoAtual() {
    const TParamMonitor& p = ParamMonitor();
    ConfiguracaoAlertas c;
    c.Filial = p.Filial;
    c.GerarAlertas = p.GerarAlertas;
    c.TempoAposEmissao = p.TempoAposEmissao;
    c.EmailAlerta = p.EmailAlerta;
    return c;
}

}  // namespace

void VerificarPrazoEnvioMonitor() {
    const ConfiguracaoAlertas config = ConfiguracaoAtual();
    if (!config.GerarAlertas) return;
    try {
        // Inside the try, so an exception from the availability test or from opening the
        // connection also ends in the dialog instead of reaching the timer's caller.
        if (!GetConexaoMonitor().BancoDisponivel()) return;
        VerificarPrazoEnvio(GetConexaoMonitor().Conexao(), config);
    } catch (const std::exception& e) {
        foundation::ui::GetUserInterface()->ShowStandardMessage(e.what(), foundation::ui::TipoMensagem::Erro);
    }
}

void EnviarEmailCertificadoMonitor(const std::string& mensagem) { EnviarEmailCertificado(ConfiguracaoAtual(), mensagem); }

}  // namespace monitor
