// The window's body and settings dialog until the note list and the
// settings dialog are built: an empty area, and a dialog that is cancelled.
#include <QLabel>
#include <QVBoxLayout>

#include "monitor/qt/corpo_tarvimel.h"
#include "monitor/qt/ftarvimel.h"

namespace monitor::qt {

namespace {

class CorpoVazio : public CorpoTarvimel {
public:
    explicit CorpoVazio(QWidget* pai) : CorpoTarvimel(pai) {
        auto* layout = new QVBoxLayout(this);
        auto* aviso = new QLabel(QString::fromUtf8("Notas em contingência"), this);
        aviso->setAlignment(Qt::AlignCenter);
        layout->addWidget(aviso);
    }
    void CarregarNotas() override {}
    void AtualizarRotulos() override {}
};

}  // namespace

CorpoTarvimel* CriarCorpoTarvimel(TFTarvimel& janela) { return new CorpoVazio(&janela); }

bool AbrirConfiguracoes(QWidget* /*pai*/) { return false; }

}  // namespace monitor::qt
