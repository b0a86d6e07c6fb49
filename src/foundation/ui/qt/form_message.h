#pragma once
#include <QDialog>

#include "foundation/ui/user_interface.h"

class QLabel;
class QPushButton;
class QWidget;

namespace foundation::ui::qt {

// The system's message box: a fixed frame with a picture of the kind of
// message, the text in bold and either "F4 - &Ok" or "&Sim - F4" /
// "&Não - F5". F4 answers OK or Yes, F5 answers No; the close box
// answers 2. Esc does nothing.
class TFFormMessage : public QDialog {
    Q_OBJECT
public:
    explicit TFFormMessage(QWidget* parent = nullptr);

    // Designed client size; a longer text makes the form grow, never shrink.
    static constexpr int kLarguraProjetada = 178;
    static constexpr int kAlturaProjetada = 81;
    // The form grows when the text plus 70 pixels across or 100 pixels down
    // no longer fits in the whole window, caption and borders included;
    // these are the caption and borders of the designed frame.
    static constexpr int kMolduraLargura = 8;
    static constexpr int kMolduraAltura = 34;

    // Text, title and picture of the kind, and the button set.
    void Preparar(const QString& mensagem, TipoMensagem tipo, BotoesMensagem botoes);

    QLabel* ImgErro;
    QLabel* ImgAlerta;
    QLabel* ImgInformacao;
    QLabel* ImgConfirmation;
    QLabel* VpLabel;
    QPushButton* BtOk;
    QWidget* PanelSimNao;
    QPushButton* btSim;
    QPushButton* btCanc;

public slots:
    void reject() override;  // the close box

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PosicionarBotoes();
};

}  // namespace foundation::ui::qt
