#pragma once
#include <QDialog>

#include "devices/nfce/enviar_nfce_visao.h"

class QLabel;
class QTimer;

namespace devices::qt {

// The transmission window as the operator sees it: borderless, 338 by 175
// pixels, centred on the screen, a background picture and the progress
// line along the bottom.
class TFEnviarNFCEJanela : public QDialog, public VisaoEnviarNFCE {
    Q_OBJECT
public:
    explicit TFEnviarNFCEJanela(QWidget* parent = nullptr);

    bool Visivel() const override { return isVisible(); }
    void ExibirModal(std::function<void()> aoExibir) override;
    void Fechar() override;
    void DefinirMensagem(const std::string& texto) override;
    std::string Mensagem() const override;
    void ProcessarEventos() override;

    QLabel* LbMensagem() const { return lbMensagem_; }

    // The object of that name among `dono`'s children, searched depth
    // first through each child's own children; null when there is none.
    static QObject* LocalizarComponente(QObject* dono, const QString& nome);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QLabel* imgFundo_;
    QLabel* lbMensagem_;
    QTimer* tmrProcessar_;
    std::function<void()> aoExibir_;
};

// Makes new transmission windows Qt windows (the point of sale's start-up,
// on the thread of the application's event loop, once the QApplication
// exists). The window keeps that loop turning while it counts down, through
// the pending-events hooks (foundation/ui/pending_events.h), which turn the
// loop of the thread that set them: unless this thread already turns its
// loop through them, the registration sets them to this thread's Qt loop
// (taking them from another thread that set them), so nothing more is
// asked of the host.
void RegistrarJanelaEnviarNFCE();

}  // namespace devices::qt
