#pragma once
#include <QWidget>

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
};

// Makes the body of `janela` (defined by the note list; until it exists an
// empty body answers).
CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela);

// The settings dialog, shown modally over `pai`; true when the user saved.
// Until the dialog exists this answers "cancelled".
bool AbrirConfiguracoes(QWidget* pai);

}  // namespace monitor::qt
