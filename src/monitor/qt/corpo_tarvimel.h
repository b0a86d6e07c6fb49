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
    virtual void AtualizarRotulos() = 0;

    // What a transmission run needs of the list, its controls and the
    // alerts list (see JanelaTransmissao).
    virtual std::vector<LinhaNota> LinhasNotas() { return {}; }
    virtual void MarcarTransmitindo(const std::string& /*numero*/, const std::string& /*serie*/) {}
    virtual void Habilitar(JanelaTransmissao::Controle /*controle*/, bool /*habilitado*/) {}
    virtual void AdicionarAlerta(const std::string& /*numero*/, const std::string& /*serie*/,
                                 const std::string& /*mensagem*/) {}
    virtual void ExibirAlertas() {}
    // The tray notification after a failed transmission.
    virtual void ExibirAlertaBandeja(const std::string& /*texto*/, int /*ticks*/) {}
    // A regeneration works on a copy of the rows: no reload on activation meanwhile.
    virtual bool Ocupado() const { return false; }
    // While an operation outside a run waits (an alert e-mail), the buttons
    // that start one are off (true); then they come back as they were (false).
    virtual void SuspenderAcoes(bool /*suspender*/) {}
};

// Makes the body of `janela` (the note list).
CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela);

// The settings dialog, shown modally over `pai`; true when the user saved.
bool AbrirConfiguracoes(QWidget* pai);

}  // namespace monitor::qt
