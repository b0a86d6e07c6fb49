/*
 * Builds and runs the settings dialog: the constructor creates the widgets, fills them from the
 * given record and loads the branch combo through the callbacks in ambiente_. Field text goes
 * through the Validar functions, one field at a time when it is left with Enter, or all in order
 * on OK, and Aplicar turns a refusal into a warning and a focused field. OK then sends a test
 * e-mail; Cancel stays live meanwhile, so enviandoTeste_ and cancelarTeste_ tell the handlers that
 * a send is running. Only when it succeeds are the values handed to ambiente_.salvar.
 */
#include "monitor/configurar/qt/fconfigurar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/rest/thread_data_analytics_rest.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/texto.h"

namespace monitor::qt {
namespace {

// QString and std::string are converted as UTF-8 in both directions, so accented text survives the
// round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// Montar has to run first, because the lines after it use the widgets it creates.
TFConfigurar::TFConfigurar(const TDadosConfiguracao& dados, AmbienteConfigurar ambiente, QWidget* parent)
    : QDialog(parent), ambiente_(std::move(ambiente)) {
    setObjectName("FConfigurar");
    setWindowTitle(QStringLiteral("Configurações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(447, 257);
    Montar();
    edtFilial->setText(Q(dados.Filial));
    // Zero stands for "not set" and leaves the field empty: 45 shows "45", 0 shows nothing.
    // ValidarIntervalo then answers "not informed" and not "out of range".
    edtIntervalo->setText(dados.Intervalo ? QString::number(dados.Intervalo) : QString());
    edtTempoAposEmisConting->setText(dados.TempoAposEmissao ? QString::number(dados.TempoAposEmissao) : QString());
    edtEmail->setText(Q(dados.EmailAlerta));
    DefinirCertificado(dados.Certificado);
    // The combo needs its items before edtFilialChange can select the one matching the branch
    // code. The call is made by hand because setText does not emit textEdited.
    CarregarFiliais();
    edtFilialChange();
}

// Creates both pages and the button row, then connects the signals. Parents and layouts give Qt
// the ownership, so the raw pointers are not deleted here.
void TFConfigurar::Montar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName("pgcConfig");

    tbsGerais = new QWidget(pgcConfig);
    tbsGerais->setObjectName("tbsGerais");
    auto* gerais = new QVBoxLayout(tbsGerais);
    gerais->setContentsMargins(8, 6, 8, 4);
    auto* linhaFilial = new QHBoxLayout;
    linhaFilial->addWidget(new QLabel(QStringLiteral("Filial"), tbsGerais));
    edtFilial = new QLineEdit(tbsGerais);
    edtFilial->setObjectName("edtFilial");
    edtFilial->setFixedWidth(33);
    // The pattern also accepts an empty text, so a missing branch is left for ValidarFilial to
    // refuse.
    edtFilial->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtFilial));
    MostraFilial = new QComboBox(tbsGerais);
    MostraFilial->setObjectName("MostraFilial");
    linhaFilial->addWidget(edtFilial);
    linhaFilial->addWidget(MostraFilial, 1);
    gerais->addLayout(linhaFilial);

    auto* linhaIntervalo = new QHBoxLayout;
    linhaIntervalo->addWidget(new QLabel(QStringLiteral("Intervalo de tentativas em minutos"), tbsGerais));
    edtIntervalo = new QLineEdit(tbsGerais);
    edtIntervalo->setObjectName("edtIntervalo");
    edtIntervalo->setFixedWidth(40);
    linhaIntervalo->addWidget(edtIntervalo);
    linhaIntervalo->addStretch(1);
    gerais->addLayout(linhaIntervalo);

    ckbGerarAlertas = new QCheckBox(QStringLiteral("Gerar alertas por e-mail "), tbsGerais);
    ckbGerarAlertas->setObjectName("ckbGerarAlertas");
    // Checked and disabled, so the user cannot clear it; the checks that receive isChecked() then
    // require the deadline and the recipient.
    ckbGerarAlertas->setChecked(true);
    ckbGerarAlertas->setEnabled(false);
    gerais->addWidget(ckbGerarAlertas);

    gbAlertas = new QGroupBox(QStringLiteral("Alertas"), tbsGerais);
    gbAlertas->setObjectName("gbAlertas");
    auto* alertas = new QVBoxLayout(gbAlertas);
    auto* linhaTempo = new QHBoxLayout;
    lblTempoAlerta = new QLabel(QStringLiteral("Alertar a partir de"), gbAlertas);
    edtTempoAposEmisConting = new QLineEdit(gbAlertas);
    edtTempoAposEmisConting->setObjectName("edtTempoAposEmisConting");
    edtTempoAposEmisConting->setFixedWidth(33);
    lblmensagem = new QLabel(QStringLiteral("hora(s) da emissão em contingência."), gbAlertas);
    linhaTempo->addWidget(lblTempoAlerta);
    linhaTempo->addWidget(edtTempoAposEmisConting);
    linhaTempo->addWidget(lblmensagem);
    linhaTempo->addStretch(1);
    alertas->addLayout(linhaTempo);
    auto* linhaEmail = new QHBoxLayout;
    lblEmail = new QLabel(QStringLiteral("E-mail"), gbAlertas);
    edtEmail = new QLineEdit(gbAlertas);
    edtEmail->setObjectName("edtEmail");
    linhaEmail->addWidget(lblEmail);
    linhaEmail->addWidget(edtEmail, 1);
    alertas->addLayout(linhaEmail);
    gerais->addWidget(gbAlertas);
    gerais->addStretch(1);
    pgcConfig->addTab(tbsGerais, QStringLiteral("Configurações Gerais"));

    tbsCertificado = new QWidget(pgcConfig);
    tbsCertificado->setObjectName("tbsCertificado");
    auto* certificado = new QVBoxLayout(tbsCertificado);
    certificado->setContentsMargins(8, 6, 8, 4);
    mmCertificado = new QPlainTextEdit(tbsCertificado);
    mmCertificado->setObjectName("mmCertificado");
    // Not editable, but legible: the user reads which certificate was chosen.
    mmCertificado->setReadOnly(true);
    // Keeps the read-only memo out of the focus chain, so moving between fields does not stop in
    // it.
    mmCertificado->setFocusPolicy(Qt::NoFocus);
    mmCertificado->setLineWrapMode(QPlainTextEdit::NoWrap);
    certificado->addWidget(mmCertificado, 1);
    btnObterCert = new QPushButton(QStringLiteral("O&bter certificado digital"), tbsCertificado);
    btnObterCert->setObjectName("btnObterCert");
    auto* linhaObter = new QHBoxLayout;
    linhaObter->addStretch(1);
    linhaObter->addWidget(btnObterCert);
    certificado->addLayout(linhaObter);
    pgcConfig->addTab(tbsCertificado, QStringLiteral("Certificado Digital"));
    layout->addWidget(pgcConfig, 1);

    auto* botoes = new QHBoxLayout;
    btEnvioEmail = new QPushButton(QStringLiteral("&Configurar envio e-mail"), this);
    btEnvioEmail->setObjectName("btEnvioEmail");
    BtOK = new QPushButton(QStringLiteral("&OK"), this);
    BtOK->setObjectName("BtOK");
    BtCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    BtCancelar->setObjectName("BtCancelar");
    BtCancelar->setToolTip(QStringLiteral("Cancelar Todo o PDV"));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a field
    // could then click one. Here Enter has to move to the next field, as eventFilter does.
    for (auto* b : {BtOK, BtCancelar}) b->setAutoDefault(false);
    btEnvioEmail->setAutoDefault(false);
    btnObterCert->setAutoDefault(false);
    lblEnviando = new QLabel(QString::fromUtf8(foundation::mail::kAguardeEnviando), this);
    lblEnviando->setObjectName("lblEnviando");
    lblEnviando->hide();
    botoes->addWidget(btEnvioEmail);
    botoes->addWidget(lblEnviando);
    botoes->addStretch(1);
    botoes->addWidget(BtOK);
    botoes->addWidget(BtCancelar);
    layout->addLayout(botoes);

    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(btnObterCert, &QPushButton::clicked, this, [this] { btnObterCertClick(); });
    connect(btEnvioEmail, &QPushButton::clicked, this, [this] { btEnvioEmailClick(); });
    connect(ckbGerarAlertas, &QCheckBox::clicked, this, [this] { ckbGerarAlertasClick(); });
    // textEdited and activated fire only for the user's own actions, not for setText or
    // setCurrentIndex. The edit and the combo can therefore update each other without calling back
    // in a loop.
    connect(edtFilial, &QLineEdit::textEdited, this, [this] { edtFilialChange(); });
    connect(MostraFilial, qOverload<int>(&QComboBox::activated), this, [this] { MostraFilialClick(); });
    // The list type is spelled out because the pointers have different classes and could not be
    // deduced. A new input field must be added here, or Enter neither advances from it nor
    // triggers its exit check.
    for (QWidget* w : std::initializer_list<QWidget*>{edtFilial, MostraFilial, edtIntervalo, edtTempoAposEmisConting,
                                                     edtEmail, BtOK, BtCancelar, btEnvioEmail, btnObterCert})
        w->installEventFilter(this);
}

// Each item shows "code - name" and carries the code alone as its data, which is what the searches
// compare. Without a callback the combo stays empty and FilialExiste finds nothing.
void TFConfigurar::CarregarFiliais() {
    MostraFilial->clear();
    if (!ambiente_.filiais) return;
    for (const auto& [codigo, nome] : ambiente_.filiais())
        MostraFilial->addItem(Q(codigo + " - " + nome), Q(codigo));
    // Qt selects the first item added to an empty combo; -1 undoes that, so no branch looks chosen
    // before the code is matched.
    MostraFilial->setCurrentIndex(-1);
}

// The whole code is compared, so "1" does not find "01". ValidarFilial pads the text before it
// calls this.
bool TFConfigurar::FilialExiste(const std::string& codigo) const {
    return MostraFilial->findData(Q(codigo)) >= 0;
}

// Translates the field named by a refusal into its widget, which keeps the validations free of Qt.
// A new CampoConfiguracao value needs a case here, otherwise its refusal warns without moving the
// focus.
QWidget* TFConfigurar::Controle(CampoConfiguracao campo) const {
    switch (campo) {
        case CampoConfiguracao::Filial: return edtFilial;
        case CampoConfiguracao::MostraFilial: return MostraFilial;
        case CampoConfiguracao::Intervalo: return edtIntervalo;
        case CampoConfiguracao::TempoAposEmissao: return edtTempoAposEmisConting;
        case CampoConfiguracao::Email: return edtEmail;
        case CampoConfiguracao::ObterCertificado: return btnObterCert;
    }
    return nullptr;
}

// Shows a refusal: the warning, its page in front, the field focused.
bool TFConfigurar::Aplicar(const std::optional<RecusaConfiguracao>& recusa) {
    if (!recusa) return true;
    foundation::TMessageUtil::Alerta(recusa->mensagem);
    // The page is raised before the focus is set, so the field is visible when it receives the
    // keyboard.
    pgcConfig->setCurrentWidget(recusa->paginaCertificado ? tbsCertificado : tbsGerais);
    if (QWidget* campo = Controle(recusa->campo)) campo->setFocus();
    return false;
}

// findData gives -1 for an unknown code and setCurrentIndex takes -1 as no selection. While "01"
// is being typed, the combo is blank at "0" unless a branch has that very code.
void TFConfigurar::edtFilialChange() {
    const int indice = MostraFilial->findData(edtFilial->text());
    MostraFilial->setCurrentIndex(indice);
}

void TFConfigurar::MostraFilialClick() {
    // The guard keeps a combo without a selection from wiping the typed code.
    if (MostraFilial->currentIndex() >= 0) edtFilial->setText(MostraFilial->currentData().toString());
}

// Softer than the check made by OK: no existence test is passed, and an empty code is refused only
// if the focus has gone to BtOK. The normalised text is written back, and the combo is matched
// again by hand.
bool TFConfigurar::edtFilialExit() {
    std::string texto = S(edtFilial->text());
    const bool ok = Aplicar(ValidarFilial(texto, BtOK->hasFocus()));
    edtFilial->setText(Q(texto));
    edtFilialChange();
    return ok;
}

// The text is written back even after a refusal, because the validation may already have padded
// it: "5" is refused as out of range and the field shows "05".
bool TFConfigurar::edtIntervaloExit() {
    std::string texto = S(edtIntervalo->text());
    const bool ok = Aplicar(ValidarIntervalo(texto));
    edtIntervalo->setText(Q(texto));
    return ok;
}

// With alerts off, neither an empty nor an out-of-range value is refused; the padding is still
// shown.
bool TFConfigurar::edtTempoAposEmisContingExit() {
    std::string texto = S(edtTempoAposEmisConting->text());
    const bool ok = Aplicar(ValidarTempoAposEmissao(texto, ckbGerarAlertas->isChecked()));
    edtTempoAposEmisConting->setText(Q(texto));
    return ok;
}

bool TFConfigurar::edtEmailExit() {
    // Only a blank recipient is refused here; the address itself is first used by the test e-mail
    // of OK.
    return Aplicar(ValidarEmail(S(edtEmail->text()), ckbGerarAlertas->isChecked()));
}

bool TFConfigurar::MostraFilialExit() { return Aplicar(ValidarFilialConfigurada(MostraFilial->currentIndex() >= 0)); }

// Makes the alert fields and their labels follow the check box. showEvent calls it too, so the
// state is right before any click.
void TFConfigurar::ckbGerarAlertasClick() {
    const bool ativo = ckbGerarAlertas->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblTempoAlerta, edtTempoAposEmisConting, lblEmail, edtEmail})
        w->setEnabled(ativo);
}

bool TFConfigurar::EnviarTeste() {
    enviandoTeste_ = true;
    // Cleared for each send; a "Cancelar" from an earlier attempt would otherwise stop this one at
    // once.
    cancelarTeste_ = false;
    pgcConfig->setEnabled(false);
    BtOK->setEnabled(false);
    btEnvioEmail->hide();
    lblEnviando->show();
    // The button that had the focus was just disabled, so "Cancelar" takes it and the keyboard can
    // stop the send.
    BtCancelar->setFocus();
    bool enviado = false;
    std::string falha;
    try {
        // The lambda reads the member each time it is called, so it sees the flag that
        // BtCancelarClick or reject sets during the send.
        enviado = EnviarEmailTeste(S(edtEmail->text()), [this] { return cancelarTeste_; });
    } catch (const std::exception& e) {
        // The message is only kept here, so that the flag and the controls are restored before any
        // error is shown.
        falha = e.what();
    }
    enviandoTeste_ = false;
    lblEnviando->hide();
    btEnvioEmail->show();
    pgcConfig->setEnabled(true);
    BtOK->setEnabled(true);
    // Stopped by "Cancelar": nothing to report, the dialog stays as it was.
    if (!falha.empty() && !cancelarTeste_)
        foundation::ui::GetUserInterface()->ShowStandardMessage(falha, foundation::ui::TipoMensagem::Erro);
    return enviado;
}

// Checks the fields in screen order and stops at the first refusal, so one warning appears at a
// time. Each normalised text goes back to its field as soon as it passes.
void TFConfigurar::BtOKClick() {
    if (enviandoTeste_) return;
    std::string filial = S(edtFilial->text());
    // Passing true refuses an empty code wherever the focus is, and the callback requires the
    // padded code to be among the combo's branches.
    if (!Aplicar(ValidarFilial(filial, true, [this](const std::string& c) { return FilialExiste(c); })))
        return;
    edtFilial->setText(Q(filial));
    std::string intervalo = S(edtIntervalo->text());
    if (!Aplicar(ValidarIntervalo(intervalo))) return;
    edtIntervalo->setText(Q(intervalo));
    std::string tempo = S(edtTempoAposEmisConting->text());
    if (!Aplicar(ValidarTempoAposEmissao(tempo, ckbGerarAlertas->isChecked()))) return;
    edtTempoAposEmisConting->setText(Q(tempo));
    if (!Aplicar(ValidarEmail(S(edtEmail->text()), ckbGerarAlertas->isChecked()))) return;
    if (!Aplicar(ValidarCertificado(certificado_))) return;
    // Runs last because it is the one slow step with an outside effect. If it fails or is stopped,
    // nothing has been saved and the dialog stays open.
    if (!EnviarTeste()) return;

    TDadosConfiguracao dados;
    dados.Filial = filial;
    // The text was already validated, so "45" gives 45. The fallback of 0 serves the deadline,
    // which may be empty when alerts are off.
    dados.Intervalo = foundation::TextoParaInteiroOpcional(intervalo).value_or(0);
    dados.GerarAlertas = ckbGerarAlertas->isChecked();
    dados.TempoAposEmissao = foundation::TextoParaInteiroOpcional(tempo).value_or(0);
    dados.EmailAlerta = S(edtEmail->text());
    dados.Certificado = certificado_;
    // The dialog closes only after a successful save; if salvar returns false, the user keeps the
    // typed values.
    if (ambiente_.salvar && ambiente_.salvar(dados)) accept();
}

void TFConfigurar::reject() {
    if (enviandoTeste_) {
        // Only raises the flag: EnviarTeste is still on the call stack and restores the controls
        // when the send returns.
        cancelarTeste_ = true;
        return;
    }
    QDialog::reject();
}

void TFConfigurar::BtCancelarClick() {
    // During the test e-mail "Cancelar" stops it and leaves the dialog open.
    if (enviandoTeste_) {
        cancelarTeste_ = true;
        return;
    }
    // With a settings file there is a configuration to go on with, so cancelling just closes the
    // dialog. Without one, cancelling ends the program and is confirmed first.
    if (ambiente_.arquivoConfiguracao && std::filesystem::exists(ambiente_.arquivoConfiguracao())) {
        reject();
        return;
    }
    const int resposta = foundation::ExibirMensagem(kPerguntaCancelar, foundation::ui::TipoMensagem::Confirmacao,
                                                    foundation::ui::BotoesMensagem::SimNao);
    if (resposta != foundation::ui::mrSim) return;
    // The dialog is closed before encerrar, so its own exec loop is already finishing when the
    // program is told to end.
    reject();
    if (ambiente_.encerrar) ambiente_.encerrar();
}

void TFConfigurar::btnObterCertClick() {
    // An empty result leaves the current certificate in place; ObterCertificado has shown its own
    // warning where there was one to give.
    if (auto certificado = ObterCertificado()) DefinirCertificado(*certificado);
}

void TFConfigurar::DefinirCertificado(const std::string& texto) {
    // This copy is what OK validates and saves; the memo is for display only.
    certificado_ = texto;
    mmCertificado->setPlainText(Q(texto));
}

void TFConfigurar::btEnvioEmailClick() {
    foundation::mail::TEnviarEmailNFCe email;
    email.ExibirConfiguracao();
}

// Enter is remembered in FUltimaTecla and moves the focus; the FocusOut this causes then finds 13
// and runs the field's check. Leaving with Tab stores another key code, so no check runs.
bool TFConfigurar::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Both Enter keys are stored as 13; other keys keep their Qt code.
        FUltimaTecla = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) ? 13 : tecla->key();
        if (FUltimaTecla == 13 && objeto != BtOK && objeto != BtCancelar && objeto != btEnvioEmail &&
            objeto != btnObterCert) {
            // The event is consumed afterwards, so the dialog does not also react to Enter. The
            // four buttons are excluded and receive the key themselves.
            focusNextChild();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && FUltimaTecla == 13 && !verificandoSaida_) {
        // The exit checks run only when the field is left with Enter.
        verificandoSaida_ = true;
        // Forgets the Enter, so that leaving a later field with the mouse does not trigger a
        // check. verificandoSaida_ covers the focus changes that the warning and setFocus cause
        // while a check is running.
        FUltimaTecla = 0;
        if (objeto == edtFilial) edtFilialExit();
        else if (objeto == edtIntervalo) edtIntervaloExit();
        else if (objeto == edtTempoAposEmisConting) edtTempoAposEmisContingExit();
        else if (objeto == edtEmail) edtEmailExit();
        else if (objeto == MostraFilial) MostraFilialExit();
        verificandoSaida_ = false;
    }
    return QDialog::eventFilter(objeto, evento);
}

// The same dialog object can be shown many times, so each showing goes back to the general page
// and refreshes the alert fields.
void TFConfigurar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    foundation::TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
    pgcConfig->setCurrentWidget(tbsGerais);
    ckbGerarAlertasClick();
}

}  // namespace monitor::qt
