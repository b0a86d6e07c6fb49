// The settings dialog as the main window opens it: one dialog for the
// whole run, filled from the monitor settings when first made.
#include <QCoreApplication>
#include <QPointer>

#include "foundation/ui/user_interface.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/configurar/contexto_filial.h"
#include "monitor/configurar/qt/fconfigurar.h"
#include "monitor/qt/corpo_tarvimel.h"
#include "monitor/qt/ftarvimel.h"

namespace monitor::qt {
namespace {

QPointer<TFConfigurar>& Dialogo() {
    static QPointer<TFConfigurar> dialogo;
    return dialogo;
}

TDadosConfiguracao DadosAtuais() {
    const TParamMonitor& p = ParamMonitor();
    TDadosConfiguracao d;
    d.Filial = p.Filial;
    d.Intervalo = p.Intervalo;
    d.GerarAlertas = p.GerarAlertas;
    d.TempoAposEmissao = p.TempoAposEmissao;
    d.EmailAlerta = p.EmailAlerta;
    d.Certificado = p.Certificado;
    return d;
}

// OK: the settings, the transmission timer with the new interval, the
// saved settings and the branch context built again from them.
bool Salvar(QPointer<QWidget> pai, const TDadosConfiguracao& d) {
    TParamMonitor& p = ParamMonitor();
    p.Filial = d.Filial;
    p.Intervalo = d.Intervalo;
    p.GerarAlertas = d.GerarAlertas;
    p.TempoAposEmissao = d.TempoAposEmissao;
    p.EmailAlerta = d.EmailAlerta;
    p.Certificado = d.Certificado;
    if (auto* janela = qobject_cast<TFTarvimel*>(pai.data())) janela->AjustarTimerTransmissao(p.Intervalo);
    if (!GravarConfiguracoesMonitor(p)) return false;
    ReconstruirContextoFilial();
    return true;
}

}  // namespace

bool AbrirConfiguracoes(QWidget* pai) {
    if (!Dialogo()) {
        QPointer<QWidget> dono(pai);
        AmbienteConfigurar ambiente;
        ambiente.filiais = [] {
            try {
                return ListarFiliais(GetConexaoMonitor().Conexao());
            } catch (const std::exception& e) {
                foundation::ui::GetUserInterface()->ShowStandardMessage(e.what(), foundation::ui::TipoMensagem::Erro);
                return std::vector<std::pair<std::string, std::string>>{};
            }
        };
        ambiente.salvar = [dono](const TDadosConfiguracao& d) { return Salvar(dono, d); };
        ambiente.arquivoConfiguracao = [] { return ArquivoIniMonitor(); };
        // The program ends in order, as on a signal: the start-up stops
        // after the dialog, or the event loop ends. A quit would first ask
        // the main window to close, which it refuses where it stands in
        // for the tray.
        ambiente.encerrar = [dono] {
            if (auto* janela = qobject_cast<TFTarvimel*>(dono.data()))
                janela->Encerrar("Cancelar");
            else
                QCoreApplication::exit(0);
        };
        Dialogo() = new TFConfigurar(DadosAtuais(), std::move(ambiente), pai);
    }
    return Dialogo()->exec() == QDialog::Accepted;
}

}  // namespace monitor::qt
