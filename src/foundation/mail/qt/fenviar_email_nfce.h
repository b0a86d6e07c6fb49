#pragma once
#include <QDialog>
#include <memory>

#include "foundation/mail/enviar_email_nfce.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace foundation::mail {

// "Formulário de Configuração e Envio de E-mails": the dialog in which the
// user keeps the e-mail settings and tries them, over a TEnviarEmailNFCe
// (its own, or the caller's, whose settings it then edits).
class TfEnviarEmailNFCe : public QDialog {
    Q_OBJECT
public:
    // Loads the settings; a broken ConfigMail.ini raises and no dialog is made.
    explicit TfEnviarEmailNFCe(QWidget* parent = nullptr);
    explicit TfEnviarEmailNFCe(TEnviarEmailNFCe& envio, QWidget* parent = nullptr);
    ~TfEnviarEmailNFCe() override;

    TEnviarEmailNFCe& Envio() { return *envio_; }
    // Shows the dialog modally as the settings dialog.
    void ExibirConfiguracao();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Montar();
    void CarregarCampos();  // core -> fields
    void LerCampos();       // fields -> core
    void AtualizarRotuloDe();
    void AoEscolherRota(bool mapi);
    void AoMarcarAutenticado(bool marcado);
    void Salvar();
    void Limpar();
    void TestarEnvio();
    void EscolherAnexo();
    void AoMudarPagina(int pagina);
    bool VerificarCampo(CampoEmail campo);
    void Falha(CampoEmail campo, const std::string& texto);
    QWidget* Controle(CampoEmail campo) const;

    std::unique_ptr<TEnviarEmailNFCe> proprio_;
    TEnviarEmailNFCe* envio_;
    bool mudando_pagina_ = false;

    QTabWidget* pgcEmail_{};
    QWidget* tbsConfiguracao_{};
    QWidget* tbsEnvio_{};
    QLineEdit* edtNomeEmpresa_{};
    QLineEdit* edtDe_{};
    QLineEdit* edtSMTP_{};
    QLineEdit* edtPorta_{};
    QLineEdit* edtUsuario_{};
    QLineEdit* edtSenha_{};
    QCheckBox* chkAutenticado_{};
    QCheckBox* chkSSL_{};
    QRadioButton* rbSmtp_{};
    QRadioButton* rbMapi_{};
    QLabel* lblDe_{};
    QLineEdit* edtPara_{};
    QLineEdit* edtAssunto_{};
    QPlainTextEdit* mmMensagem_{};
    QLabel* lblAnexo_{};
    QLabel* lblWait_{};
    QPushButton* btnSalvar_{};
    QPushButton* btnLimpar_{};
    QPushButton* btnTestar_{};
    QPushButton* btnSair_{};
};

// Registers this dialog as the e-mail service's settings dialog. The
// program calls it at start-up (the message boxes come from the program's
// user interface).
void RegistrarInteracaoEmailQt();

}  // namespace foundation::mail
