/*
 * Builds one small fixed-size window with two panels laid over each other and drives it from a
 * rules object, regras_. Button clicks and Esc go through Aplicar, which copies the boxes into
 * regras_, runs one action on it, redraws with Mostrar and ends the dialog once there is a modal
 * result. Showing the window resets nothing here by itself: it calls AoMostrar and draws what that
 * leaves. The close box arrives through reject, which takes the same path after stepping back a
 * page.
 */
#include "foundation/ui/qt/fsenha_lib.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace foundation::ui::qt {
namespace {

// The new box belongs to pai, which deletes it. Passwords are upper-cased as well, so regras_
// receives typed letters as capitals.
QLineEdit* NovaCaixa(QWidget* pai, int y, bool senha) {
    auto* caixa = new QLineEdit(pai);
    caixa->setGeometry(70, y, 150, 21);
    if (senha) caixa->setEchoMode(QLineEdit::Password);  // shown as "*" by the style
    // Upper-case input.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            // setText moves the cursor to the end, so it is saved and put back. Typing "b" inside
            // "AC" gives "AbC" with the cursor at 2; without the restore it would jump to 3.
            // setText does not emit textEdited, so this handler does not call itself.
            const int cursor = caixa->cursorPosition();
            caixa->setText(maiusculo);
            caixa->setCursorPosition(cursor);
        }
    });
    return caixa;
}

QPushButton* NovoBotao(QWidget* pai, const char* texto, int x) {
    auto* botao = new QPushButton(QString::fromUtf8(texto), pai);
    botao->setGeometry(x, 60, 80, 25);
    // An auto-default button would click on Enter while focused; with this off the key reaches
    // keyPressEvent, which moves the focus.
    botao->setAutoDefault(false);
    return botao;
}

}  // namespace

TFSenhaLib::TFSenhaLib(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(TLiberacaoSupervisor::kTitulo));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(270, 95);

    PnlLiberacao = new QWidget(this);
    PnlLiberacao->setGeometry(0, 0, 270, 95);
    (new QLabel(QStringLiteral("Senha:"), PnlLiberacao))->setGeometry(10, 20, 55, 21);
    EdtSenha = NovaCaixa(PnlLiberacao, 20, true);
    BtnOk = NovoBotao(PnlLiberacao, "&Ok", 5);
    BtnCancelar = NovoBotao(PnlLiberacao, "C&ancelar", 92);
    BtnSenhaAlcada = NovoBotao(PnlLiberacao, "&Senha Alçada", 179);

    // Same place as the release page, over it.
    PnlAlcada = new QWidget(this);
    PnlAlcada->setGeometry(0, 0, 270, 95);
    // A child widget paints no background of its own by default, so the fill keeps the panel
    // beneath from showing through.
    PnlAlcada->setAutoFillBackground(true);
    (new QLabel(QString::fromUtf8("Usuário:"), PnlAlcada))->setGeometry(10, 6, 55, 21);
    EdtUsuario = NovaCaixa(PnlAlcada, 6, false);
    (new QLabel(QStringLiteral("Senha:"), PnlAlcada))->setGeometry(10, 32, 55, 21);
    EdtSenhaAlcada = NovaCaixa(PnlAlcada, 32, true);
    BtnOkAlcada = NovoBotao(PnlAlcada, "&Ok", 50);
    BtnVoltar = NovoBotao(PnlAlcada, "&Voltar", 140);
    PnlAlcada->hide();

    connect(BtnOk, &QPushButton::clicked, this, [this] { Aplicar([](auto& r) { r.ConfirmarLiberacao(); }); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { Aplicar([](auto& r) { r.Cancelar(); }); });
    connect(BtnSenhaAlcada, &QPushButton::clicked, this, [this] { Aplicar([](auto& r) { r.MostrarAlcada(); }); });
    connect(BtnOkAlcada, &QPushButton::clicked, this, [this] { Aplicar([](auto& r) { r.ConfirmarAlcada(); }); });
    connect(BtnVoltar, &QPushButton::clicked, this, [this] { Aplicar([](auto& r) { r.Voltar(); }); });
}

bool TFSenhaLib::Executar() { return exec() == TLiberacaoSupervisor::kOk; }

// Loads the three boxes before the action so that it works on what is typed now, and redraws
// afterwards because the action may change the texts, the page or the focus. While ModalResult
// stays at kSemResultado the dialog remains open.
template <class Acao>
void TFSenhaLib::Aplicar(Acao acao) {
    regras_.SetSenhaLiberacao(EdtSenha->text().toStdString());
    regras_.SetUsuario(EdtUsuario->text().toStdString());
    regras_.SetSenhaAlcada(EdtSenhaAlcada->text().toStdString());
    acao(regras_);
    Mostrar();
    // Ends through done, since reject is overridden to come back into Aplicar.
    if (regras_.ModalResult() != TLiberacaoSupervisor::kSemResultado) done(regras_.ModalResult());
}

void TFSenhaLib::Mostrar() {
    EdtSenha->setText(QString::fromStdString(regras_.SenhaLiberacao()));
    EdtUsuario->setText(QString::fromStdString(regras_.Usuario()));
    EdtSenhaAlcada->setText(QString::fromStdString(regras_.SenhaAlcada()));
    const bool alcada = regras_.PaginaAtual() == TLiberacaoSupervisor::Pagina::Alcada;
    // Pages are switched before the focus is set: hiding the panel that holds the focus makes Qt
    // move it elsewhere.
    PnlAlcada->setVisible(alcada);
    PnlLiberacao->setVisible(!alcada);
    QLineEdit* foco = EdtSenha;
    if (regras_.Foco() == TLiberacaoSupervisor::Campo::Usuario) foco = EdtUsuario;
    else if (regras_.Foco() == TLiberacaoSupervisor::Campo::SenhaAlcada) foco = EdtSenhaAlcada;
    foco->setFocus();
    if (foco == EdtSenha) EdtSenha->selectAll();  // typed over
}

void TFSenhaLib::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    regras_.AoMostrar();
    Mostrar();
}

void TFSenhaLib::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: focusNextChild(); return;
        // Handled here because QDialog would turn Esc into reject, which cancels from both pages;
        // r.Esc() lets the rules choose.
        case Qt::Key_Escape: Aplicar([](auto& r) { r.Esc(); }); return;
        default: QDialog::keyPressEvent(event);
    }
}

// QDialog calls this when the window is closed. The base version is not called, so the dialog ends
// only if Cancelar leaves a modal result for Aplicar to pass to done.
void TFSenhaLib::reject() {
    // The close box ends the dialog without authorisation from either page.
    regras_.Voltar();
    Aplicar([](auto& r) { r.Cancelar(); });
}

}  // namespace foundation::ui::qt
