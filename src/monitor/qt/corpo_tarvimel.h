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
    // A regeneration works on a copy of the rows: no reload on activation meanwhile.
    virtual bool Ocupado() const { return false; }
};

// Makes the body of `janela` (the note list).
CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela);

// The settings dialog, shown modally over `pai`; true when the user saved.
bool AbrirConfiguracoes(QWidget* pai);

}  // namespace monitor::qt
