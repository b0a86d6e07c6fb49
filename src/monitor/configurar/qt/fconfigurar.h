#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/configurar/validacoes_configurar.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace monitor::qt {

// What the settings dialog needs of the monitor around it.
struct AmbienteConfigurar {
    // Branches (code, name) for the branch combo.
    std::function<std::vector<std::pair<std::string, std::string>>()> filiais;
    // Takes the settings the user confirmed: applies and saves them; true when saved.
    std::function<bool(const TDadosConfiguracao&)> salvar;
    // The settings file whose absence means the monitor was never configured.
    std::function<std::filesystem::path()> arquivoConfiguracao;
    // Ends the program (Cancel at the first start, confirmed).
    std::function<void()> encerrar;
};

// "Configurações": branch, interval of automatic runs, deadline alerts and
// their recipient on one page, the certificate obtained from the signer on
// the other. OK saves only when every field passes and a test e-mail to the
// alert recipient went out.
class TFConfigurar : public QDialog {
    Q_OBJECT
public:
    TFConfigurar(const TDadosConfiguracao& dados, AmbienteConfigurar ambiente, QWidget* parent = nullptr);

    QTabWidget* pgcConfig;
    QWidget* tbsGerais;
    QWidget* tbsCertificado;
    QLineEdit* edtFilial;
    QComboBox* MostraFilial;
    QLineEdit* edtIntervalo;
    QCheckBox* ckbGerarAlertas;
    QGroupBox* gbAlertas;
    QLabel* lblTempoAlerta;
    QLineEdit* edtTempoAposEmisConting;
    QLabel* lblmensagem;
    QLabel* lblEmail;
    QLineEdit* edtEmail;
    QPlainTextEdit* mmCertificado;
    QPushButton* btnObterCert;
    QPushButton* BtOK;
    QPushButton* BtCancelar;
    QPushButton* btEnvioEmail;
    QLabel* lblEnviando;  // shown in place of btEnvioEmail while the test e-mail is sent

    int UltimaTecla() const { return FUltimaTecla; }
    // The certificate text as the signer wrote it (line ends kept); the memo shows it.
    const std::string& Certificado() const { return certificado_; }
    void DefinirCertificado(const std::string& texto);

    // Handlers.
    void BtOKClick();
    void BtCancelarClick();
    void btnObterCertClick();
    void btEnvioEmailClick();
    void ckbGerarAlertasClick();
    void edtFilialChange();
    void MostraFilialClick();
    // The exit checks of the fields (they run only after Enter).
    bool edtFilialExit();
    bool edtIntervaloExit();
    bool edtTempoAposEmisContingExit();
    bool edtEmailExit();
    bool MostraFilialExit();
    // The test e-mail of OK is under way.
    bool EnviandoTeste() const { return enviandoTeste_; }

    // While the test e-mail is under way, closing the dialog (Escape, the
    // title bar) stops the test e-mail instead.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* event) override;

private:
    void Montar();
    void CarregarFiliais();
    bool Aplicar(const std::optional<RecusaConfiguracao>& recusa);
    QWidget* Controle(CampoConfiguracao campo) const;
    bool FilialExiste(const std::string& codigo) const;
    // Sends the test e-mail with the dialog showing it and only "Cancelar"
    // live, which stops it; true when it went.
    bool EnviarTeste();

    AmbienteConfigurar ambiente_;
    std::string certificado_;
    int FUltimaTecla = 0;
    bool verificandoSaida_ = false;
    bool enviandoTeste_ = false;
    bool cancelarTeste_ = false;
};

}  // namespace monitor::qt
