#pragma once
#include <QDialog>

#include "foundation/ui/liberacao_supervisor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace foundation::ui::qt {

// The supervisor release dialog ("Liberação"): the release page with the
// point-of-sale release password, and over it the manager page with a
// manager's login. Its rules live in TLiberacaoSupervisor; this window
// only shows them. Enter moves to the next control; Esc goes back from the
// manager page, else cancels.
class TFSenhaLib : public QDialog {
    Q_OBJECT
public:
    explicit TFSenhaLib(QWidget* parent = nullptr);

    // Optional inputs, before showing: the record that receives the
    // authorisation (the caller's) and the discount to be covered.
    void SetAutorizacao(TAutorizacao* autorizacao) { regras_.SetAutorizacao(autorizacao); }
    void SetPercentualDesconto(double percentual) { regras_.SetPercentualDesconto(percentual); }

    // Shows the dialog modally; true when a supervisor released.
    bool Executar();

    // Release page.
    QWidget* PnlLiberacao;
    QLineEdit* EdtSenha;
    QPushButton* BtnOk;
    QPushButton* BtnCancelar;
    QPushButton* BtnSenhaAlcada;
    // Manager page.
    QWidget* PnlAlcada;
    QLineEdit* EdtUsuario;
    QLineEdit* EdtSenhaAlcada;
    QPushButton* BtnOkAlcada;
    QPushButton* BtnVoltar;

public slots:
    void reject() override;  // the close box

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Boxes into the rules, the action, then everything back.
    template <class Acao>
    void Aplicar(Acao acao);
    void Mostrar();

    TLiberacaoSupervisor regras_;
};

}  // namespace foundation::ui::qt
