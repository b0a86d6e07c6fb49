#pragma once
#include <QWidget>

#include <string>
#include <vector>

#include "monitor/transmissao/transmissao_notas.h"

namespace monitor {
class TFTarvimel;
}

namespace monitor::qt {

// The body of the main window: the note list with its buttons, labels and
// denial panel. The window calls it at start-up, on activation, on the
// reload timer and after a run.
class CorpoTarvimel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~CorpoTarvimel() override = default;
    virtual void CarregarNotas() = 0;
    // The last CarregarNotas failed (its error was shown): the list is not
    // the database's until one succeeds.
    virtual bool RecargaFalhou() const { return false; }
    virtual void AtualizarRotulos() = 0;

    // What a transmission run needs of the list, its controls and the
    // alerts list (see JanelaTransmissao).
    virtual std::vector<LinhaNota> LinhasNotas() { return {}; }
    virtual void MarcarTransmitindo(const std::string& /*numero*/, const std::string& /*serie*/) {}
    // Every action and the next-attempt labels anew from `estado` and the
    // marks (see AcoesMonitor).
    virtual void AtualizarAcoes(const EstadoMonitor& /*estado*/) {}
    virtual void AdicionarAlerta(const std::string& /*numero*/, const std::string& /*serie*/,
                                 const std::string& /*mensagem*/) {}
    virtual void ExibirAlertas() {}
    // The tray notification after a failed transmission.
    virtual void ExibirAlertaBandeja(const std::string& /*texto*/, int /*ticks*/) {}
};

// Makes the body of `janela` (the note list).
CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela);

// The settings dialog, shown modally over `pai`; true when the user saved.
bool AbrirConfiguracoes(QWidget* pai);

}  // namespace monitor::qt
