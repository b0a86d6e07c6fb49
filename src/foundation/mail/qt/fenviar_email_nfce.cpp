/*
 * Builds the settings and test-send dialog and moves values between its widgets and a
 * TEnviarEmailNFCe, which does the validating, saving and sending. CarregarCampos fills the
 * widgets from the sender, and LerCampos writes the settings back before a check, a save or a
 * test. While the dialog lives it receives the sender's progress texts in lblWait_. Until a
 * settings file exists, changing page checks the main fields and returns to the first bad one;
 * Enter checks the field being left in the same way.
 */
#include "foundation/mail/qt/fenviar_email_nfce.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/mail/interacao_email.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/modulo.h"

namespace foundation::mail {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

void Aviso(const std::string& texto) { ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Alerta); }

}  // namespace

void RegistrarInteracaoEmailQt() {
    // The dialog lives only for this call: ExibirConfiguracao blocks until it closes, and its
    // destructor then detaches it from the sender.
    DefinirExibidorConfiguracaoEmail([](TEnviarEmailNFCe& envio) {
        TfEnviarEmailNFCe dialogo(envio, QApplication::activeWindow());
        dialogo.ExibirConfiguracao();
    });
}

TfEnviarEmailNFCe::TfEnviarEmailNFCe(QWidget* parent)
    : QDialog(parent), proprio_(std::make_unique<TEnviarEmailNFCe>()), envio_(proprio_.get()) {
    Montar();
}

// The sender is borrowed and must outlive the dialog, whose destructor still writes to it.
TfEnviarEmailNFCe::TfEnviarEmailNFCe(TEnviarEmailNFCe& envio, QWidget* parent) : QDialog(parent), envio_(&envio) {
    Montar();
}

// The callback captures this dialog, so it has to go before a borrowed sender reports progress
// again. The body runs before the members are destroyed, so an owned sender is still alive here.
TfEnviarEmailNFCe::~TfEnviarEmailNFCe() { envio_->AoAvisar = nullptr; }

// Both constructors end here, with envio_ already set. The widgets come first, then the signals
// and the progress callback, and the values are loaded last, so the sender label already follows
// the text being set.
void TfEnviarEmailNFCe::Montar() {
    setObjectName("fEnviarEmailNFCe");
    setWindowTitle("Formulário de Configuração e Envio de E-mails");

    // Returns the widget it was given, with its own type, so creating, naming and storing fit in
    // one expression.
    auto nomear = [](auto* w, const char* nome) {
        w->setObjectName(nome);
        return w;
    };
    pgcEmail_ = nomear(new QTabWidget(this), "pgcEmail");

    // Settings page.
    tbsConfiguracao_ = nomear(new QWidget, "tbsConfiguracao");
    auto* rota = new QGroupBox("Opção de envio");
    rbSmtp_ = nomear(new QRadioButton("Via Componente Nativo"), "rbSmtp");
    rbMapi_ = nomear(new QRadioButton("Via MS - Outlook"), "rbMapi");
    rbMapi_->setToolTip("Entrega a mensagem ao programa de e-mail da área de trabalho (xdg-email).");
    auto* rotaLayout = new QHBoxLayout(rota);
    rotaLayout->addWidget(rbSmtp_);
    rotaLayout->addWidget(rbMapi_);
    edtNomeEmpresa_ = nomear(new QLineEdit, "edtNomeEmpresa");
    edtDe_ = nomear(new QLineEdit, "edtDe");
    edtSMTP_ = nomear(new QLineEdit, "edtSMTP");
    edtPorta_ = nomear(new QLineEdit, "edtPorta");
    // The pattern also accepts an empty text and dots, so it is no proof of a usable port number;
    // TestarEnvio still has to catch the conversion error.
    edtPorta_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtPorta_));
    chkAutenticado_ = nomear(new QCheckBox("Autenticado"), "chkAutenticado");
    chkSSL_ = nomear(new QCheckBox("SSL"), "chkSSL");
    edtUsuario_ = nomear(new QLineEdit, "edtUsuario");
    edtSenha_ = nomear(new QLineEdit, "edtSenha");
    edtSenha_->setEchoMode(QLineEdit::Password);
    lblDe_ = nomear(new QLabel, "lblDe");
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(chkAutenticado_);
    marcas->addWidget(chkSSL_);
    marcas->addStretch();
    auto* form = new QFormLayout;
    form->addRow(rota);
    form->addRow("Nome do remetente:", edtNomeEmpresa_);
    form->addRow("E-mail:", edtDe_);
    form->addRow("Servidor SMTP:", edtSMTP_);
    form->addRow("Porta:", edtPorta_);
    form->addRow(marcas);
    form->addRow("Usuário:", edtUsuario_);
    form->addRow("Senha:", edtSenha_);
    form->addRow(lblDe_);
    tbsConfiguracao_->setLayout(form);

    // Sending page.
    tbsEnvio_ = nomear(new QWidget, "tbsEnvio");
    edtPara_ = nomear(new QLineEdit, "edtPara");
    edtAssunto_ = nomear(new QLineEdit, "edtAssunto");
    mmMensagem_ = nomear(new QPlainTextEdit, "mmMensagem");
    mmMensagem_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* btnAnexo = nomear(new QPushButton("Anexar arquivo..."), "btnAnexo");
    lblAnexo_ = nomear(new QLabel, "lblAnexo");
    auto* anexo = new QHBoxLayout;
    anexo->addWidget(btnAnexo);
    anexo->addWidget(lblAnexo_, 1);
    auto* formEnvio = new QFormLayout;
    formEnvio->addRow("Para:", edtPara_);
    formEnvio->addRow("Assunto:", edtAssunto_);
    formEnvio->addRow("Mensagem:", mmMensagem_);
    formEnvio->addRow(anexo);
    tbsEnvio_->setLayout(formEnvio);

    pgcEmail_->addTab(tbsConfiguracao_, "Configuração");
    pgcEmail_->addTab(tbsEnvio_, "Envio");

    lblWait_ = nomear(new QLabel, "lblWait");
    lblWait_->setVisible(false);
    btnSalvar_ = nomear(new QPushButton("&Salvar configurações"), "btnSalvar");
    btnLimpar_ = nomear(new QPushButton("&Limpar"), "btnLimpar");
    btnTestar_ = nomear(new QPushButton("&Testar Envio"), "btnTestar");
    btnSair_ = nomear(new QPushButton("S&air"), "btnSair");
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblWait_, 1);
    for (auto* b : {btnSalvar_, btnLimpar_, btnTestar_, btnSair_}) {
        b->setAutoDefault(false);  // Enter moves between fields
        botoes->addWidget(b);
    }
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(pgcEmail_);
    principal->addLayout(botoes);

    // The casts give the braced list a single element type, which the loop needs to deduce it. A
    // new input needs an entry here, or Enter and Up will not move the focus from it.
    for (QWidget* w : {static_cast<QWidget*>(edtNomeEmpresa_), static_cast<QWidget*>(edtDe_),
                       static_cast<QWidget*>(edtSMTP_), static_cast<QWidget*>(edtPorta_),
                       static_cast<QWidget*>(edtUsuario_), static_cast<QWidget*>(edtSenha_),
                       static_cast<QWidget*>(edtPara_), static_cast<QWidget*>(edtAssunto_),
                       static_cast<QWidget*>(chkAutenticado_), static_cast<QWidget*>(chkSSL_),
                       static_cast<QWidget*>(rbSmtp_), static_cast<QWidget*>(rbMapi_),
                       static_cast<QWidget*>(mmMensagem_)}) {
        w->installEventFilter(this);
    }

    // clicked comes from the user only, not from setChecked. Loading the settings therefore does
    // not run AoEscolherRota, which would wipe the server and the login.
    connect(rbSmtp_, &QRadioButton::clicked, this, [this] { AoEscolherRota(false); });
    connect(rbMapi_, &QRadioButton::clicked, this, [this] { AoEscolherRota(true); });
    connect(chkAutenticado_, &QCheckBox::clicked, this, &TfEnviarEmailNFCe::AoMarcarAutenticado);
    connect(edtNomeEmpresa_, &QLineEdit::textChanged, this, &TfEnviarEmailNFCe::AtualizarRotuloDe);
    connect(edtDe_, &QLineEdit::textChanged, this, &TfEnviarEmailNFCe::AtualizarRotuloDe);
    connect(btnSalvar_, &QPushButton::clicked, this, &TfEnviarEmailNFCe::Salvar);
    connect(btnLimpar_, &QPushButton::clicked, this, &TfEnviarEmailNFCe::Limpar);
    connect(btnTestar_, &QPushButton::clicked, this, &TfEnviarEmailNFCe::TestarEnvio);
    connect(btnSair_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAnexo, &QPushButton::clicked, this, &TfEnviarEmailNFCe::EscolherAnexo);
    // Connected after the addTab calls, because adding the first tab already changes the current
    // page and would start the field checks on an unfinished dialog.
    connect(pgcEmail_, &QTabWidget::currentChanged, this, &TfEnviarEmailNFCe::AoMudarPagina);

    // Replaces any callback a borrowed sender had. The pending events are processed so that the
    // label is painted before the send blocks this thread.
    envio_->AoAvisar = [this](const std::string& texto) {
        lblWait_->setText(Q(texto));
        lblWait_->setVisible(!texto.empty());
        foundation::ui::ProcessPendingEvents();
    };

    CarregarCampos();
    resize(560, 420);
}

void TfEnviarEmailNFCe::CarregarCampos() {
    const ConfigEmail& c = envio_->config;
    edtNomeEmpresa_->setText(Q(c.nome_empresa));
    edtDe_->setText(Q(c.de));
    edtSMTP_->setText(Q(c.servidor_smtp));
    edtPorta_->setText(Q(c.porta));
    chkAutenticado_->setChecked(c.autenticado);
    chkSSL_->setChecked(c.ssl);
    // The route decides which widgets are enabled. This repeats the enabling part of
    // AoEscolherRota without its clearing, so the loaded values stay.
    const bool mapi = c.opcao_envio == kEnvioProgramaEmail;
    (mapi ? rbMapi_ : rbSmtp_)->setChecked(true);
    edtSMTP_->setEnabled(!mapi);
    chkAutenticado_->setEnabled(!mapi);
    chkSSL_->setEnabled(!mapi);
    edtUsuario_->setText(Q(c.usuario));
    edtSenha_->setText(Q(c.senha));
    // Must follow the two setText calls above: without authentication, or on the mail program
    // route, it clears the login just loaded and disables its fields.
    AoMarcarAutenticado(c.autenticado && !mapi);
    AtualizarRotuloDe();
    edtPara_->setText(Q(envio_->Para));
    edtAssunto_->setText(Q(envio_->Assunto));
    mmMensagem_->setPlainText(Q(envio_->Mensagem));
    // Only the single attachment is shown; the Anexos list has no widget here.
    lblAnexo_->setText(Q(envio_->Anexo));
    if (!envio_->ArquivoExiste()) pgcEmail_->setCurrentWidget(tbsConfiguracao_);
}

void TfEnviarEmailNFCe::LerCampos() {
    // Writes straight into the sender's config, so a borrowed sender holds the typed values even
    // before they are saved. Recipient, subject, body and attachment are not read here;
    // TestarEnvio copies those.
    ConfigEmail& c = envio_->config;
    c.nome_empresa = S(edtNomeEmpresa_->text());
    c.de = S(edtDe_->text());
    c.servidor_smtp = S(edtSMTP_->text());
    c.porta = S(edtPorta_->text());
    c.autenticado = chkAutenticado_->isChecked();
    c.ssl = chkSSL_->isChecked();
    c.opcao_envio = rbMapi_->isChecked() ? kEnvioProgramaEmail : kEnvioSmtp;
    c.usuario = S(edtUsuario_->text());
    c.senha = S(edtSenha_->text());
}

void TfEnviarEmailNFCe::AtualizarRotuloDe() { lblDe_->setText(edtNomeEmpresa_->text() + " - " + edtDe_->text()); }

// Runs when the user picks a route. The mail program needs no server, login or SSL, so those are
// emptied and locked; going back to SMTP unlocks them with authentication on and SSL off, but does
// not bring back the cleared texts.
void TfEnviarEmailNFCe::AoEscolherRota(bool mapi) {
    if (mapi) {
        edtSMTP_->clear();
        edtSMTP_->setEnabled(false);
        chkAutenticado_->setChecked(false);
        chkAutenticado_->setEnabled(false);
        // Called directly because setChecked does not emit clicked, and the login fields would
        // otherwise keep their text and stay enabled.
        AoMarcarAutenticado(false);
        chkSSL_->setChecked(false);
        chkSSL_->setEnabled(false);
    } else {
        edtSMTP_->setEnabled(true);
        chkAutenticado_->setEnabled(true);
        chkAutenticado_->setChecked(true);
        AoMarcarAutenticado(true);
        chkSSL_->setEnabled(true);
        chkSSL_->setChecked(false);
    }
}

// Clearing as well as disabling keeps an old user name and password from being read back by
// LerCampos while the box is off.
void TfEnviarEmailNFCe::AoMarcarAutenticado(bool marcado) {
    if (!marcado) {
        edtUsuario_->clear();
        edtSenha_->clear();
    }
    edtUsuario_->setEnabled(marcado);
    edtSenha_->setEnabled(marcado);
}

void TfEnviarEmailNFCe::Salvar() {
    LerCampos();
    auto r = envio_->SalvarConfiguracao();
    // The sender has already shown the message; what is left is to lead the user to the field. The
    // page changes first so that the field is visible when it gets the focus.
    if (r.falha) {
        pgcEmail_->setCurrentWidget(tbsConfiguracao_);
        if (QWidget* w = Controle(r.falha->campo)) w->setFocus();
        return;
    }
    // Reloading shows the settings as they were read back from the file. After blank settings
    // deleted the file, or after a failed write, the widgets stay as they are.
    if (r.ok && envio_->ArquivoExiste()) CarregarCampos();
}

void TfEnviarEmailNFCe::Limpar() {
    // Only widgets are emptied: the route and the check boxes keep their state, and the settings
    // file is not touched until Salvar.
    for (QLineEdit* e : {edtNomeEmpresa_, edtDe_, edtSMTP_, edtPorta_, edtUsuario_, edtSenha_, edtPara_, edtAssunto_}) {
        e->clear();
    }
    mmMensagem_->clear();
    lblAnexo_->clear();
    // Comes after the loop because clearing the name and the address fires AtualizarRotuloDe,
    // which would leave " - " in the label.
    lblDe_->clear();
    pgcEmail_->setCurrentWidget(tbsConfiguracao_);
    edtNomeEmpresa_->setFocus();
}

void TfEnviarEmailNFCe::TestarEnvio() {
    // The test uses the settings as typed, saved or not.
    LerCampos();
    envio_->Para = S(edtPara_->text());
    envio_->Assunto = S(edtAssunto_->text());
    envio_->Mensagem = S(mmMensagem_->toPlainText());
    // The label's text is the attachment path itself, so a shortened or decorated text there would
    // break the attachment.
    envio_->Anexo = S(lblAnexo_->text());
    bool enviado = false;
    try {
        enviado = envio_->EnviarEmail(false);
    } catch (const std::exception& e) {  // a port that is no number
        Aviso(e.what());
        return;
    }
    // EnviarEmail has cleared Anexo by now, so this empties the label, and the file must be chosen
    // again for another test.
    lblAnexo_->setText(Q(envio_->Anexo));
    if (enviado) {
        // Leaves the success text up for half a second. With the label as context, the timer does
        // nothing if the dialog is destroyed first.
        QTimer::singleShot(500, lblWait_, [w = lblWait_] { w->setVisible(false); });
        return;
    }
    // A failure at the connection stage points to the settings; one at the sending stage leaves
    // the user on the current page, near the recipient.
    if (envio_->EtapaUltimaFalha() == EtapaSmtp::Conexao) pgcEmail_->setCurrentWidget(tbsConfiguracao_);
    // In the monitor a failure is only logged: the person who asked for the
    // test sees it here.
    if (CodigoModulo() == "KDX" && !envio_->UltimaFalha().empty()) Aviso(envio_->UltimaFalha());
}

void TfEnviarEmailNFCe::EscolherAnexo() {
    QString arquivo = QFileDialog::getOpenFileName(this, "Anexo");
    // A cancelled file dialog returns an empty name, which keeps the earlier attachment.
    if (!arquivo.isEmpty()) lblAnexo_->setText(arquivo);
}

void TfEnviarEmailNFCe::ExibirConfiguracao() {
    pgcEmail_->setCurrentWidget(tbsConfiguracao_);
    exec();
}

QWidget* TfEnviarEmailNFCe::Controle(CampoEmail campo) const {
    switch (campo) {
        case CampoEmail::Nome: return edtNomeEmpresa_;
        case CampoEmail::De: return edtDe_;
        case CampoEmail::Servidor: return edtSMTP_;
        case CampoEmail::Porta: return edtPorta_;
        case CampoEmail::Usuario: return edtUsuario_;
        case CampoEmail::Senha: return edtSenha_;
        case CampoEmail::Para: return edtPara_;
        case CampoEmail::Assunto: return edtAssunto_;
    }
    // Reached only by a value outside the cases above; callers test for null before setting the
    // focus.
    return nullptr;
}

void TfEnviarEmailNFCe::Falha(CampoEmail campo, const std::string& texto) {
    Aviso(texto);
    // The recipient is the one checked field on the sending page, so it needs no page change.
    if (campo != CampoEmail::Para) {
        // setCurrentWidget emits currentChanged at once, which would enter AoMudarPagina again and
        // repeat the warning; the flag makes that nested call return.
        mudando_pagina_ = true;
        pgcEmail_->setCurrentWidget(tbsConfiguracao_);
        mudando_pagina_ = false;
    }
    if (QWidget* w = Controle(campo)) w->setFocus();
}

bool TfEnviarEmailNFCe::VerificarCampo(CampoEmail campo) {
    // The check works on the sender's config, not on the widgets, so the typed values must be read
    // first. The recipient is no setting and is passed apart.
    LerCampos();
    if (auto texto = VerificarCampoEmail(campo, envio_->config, S(edtPara_->text()))) {
        Falha(campo, *texto);
        return false;
    }
    return true;
}

void TfEnviarEmailNFCe::AoMudarPagina(int) {
    // Once a settings file exists, pages change freely. The signal arrives after the change, so a
    // failed check does not prevent it: Falha goes back to the settings page.
    if (mudando_pagina_ || envio_->ArquivoExiste()) return;
    // SMTP with authentication gives Nome, De, Servidor, Usuario and Senha; the mail program route
    // with the box off gives only Nome and De. The port is not among them.
    std::vector<CampoEmail> campos = {CampoEmail::Nome, CampoEmail::De};
    if (!rbMapi_->isChecked()) campos.push_back(CampoEmail::Servidor);
    if (chkAutenticado_->isChecked()) campos.insert(campos.end(), {CampoEmail::Usuario, CampoEmail::Senha});
    for (CampoEmail campo : campos) {
        // Stops at the first failure, so one page change gives at most one warning.
        if (!VerificarCampo(campo)) return;
    }
}

// Returning true consumes the key and returning false hands it on to the widget. Enter is consumed
// even when the check fails, so it does not reach the dialog's own key handling.
bool TfEnviarEmailNFCe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (watched == mmMensagem_) return false;  // the body keeps Enter and Up for itself
    if (tecla->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    // Stays empty for the subject, the check boxes and the route buttons: Enter there moves on
    // without a check.
    std::optional<CampoEmail> campo;
    if (watched == edtNomeEmpresa_) campo = CampoEmail::Nome;
    else if (watched == edtDe_) campo = CampoEmail::De;
    else if (watched == edtSMTP_) campo = CampoEmail::Servidor;
    else if (watched == edtPorta_) campo = CampoEmail::Porta;
    else if (watched == edtUsuario_) campo = CampoEmail::Usuario;
    else if (watched == edtSenha_) campo = CampoEmail::Senha;
    else if (watched == edtPara_) campo = CampoEmail::Para;
    // Falha has already put the focus on the offending field, so moving on here would undo it.
    if (campo && !VerificarCampo(*campo)) return true;
    focusNextChild();
    return true;
}

}  // namespace foundation::mail
