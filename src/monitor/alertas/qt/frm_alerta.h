#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace monitor::qt {

// The tray notification: a small window that stays on top above the task
// bar, tells what went wrong, offers to open the monitor and closes itself
// when its countdown (one tick a second) runs out. At most one exists.
class TFrmAlerta : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarguraCliente = 226;
    static constexpr int kAlturaCliente = 95;

    // `abrirMonitor` shows the main window ("Abrir Monitor").
    explicit TFrmAlerta(std::function<void()> abrirMonitor, QWidget* parent = nullptr);

    QLabel* LbMensagem;
    QPushButton* btAbrirMonitor;
    QPushButton* BtFechar;
    QTimer* Timer;

    void IniciarContagem(int ticks);
    int Contagem() const { return FContagem; }
    void TimerTimer();
    void Fechar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> abrirMonitor_;
    int FContagem = 0;
};

// The notification now shown, if any.
TFrmAlerta* AlertaBandejaAtual();

// Places and shows the notification (an existing one is reused: moved,
// given the new text and a new countdown).
TFrmAlerta* ExibirAlertaBandejaQt(QWidget* principal, const std::string& mensagem, int ticks,
                                  std::function<void()> abrirMonitor);

// Registers the notification as the tray notification of the monitor,
// owned by `principal`, whose window "Abrir Monitor" shows.
void RegistrarAlertaBandejaQt(QWidget* principal);

}  // namespace monitor::qt
