/*
 * Draws the rows that TRespostaSAT computes and lets the operator save or close them.
 * RegistrarTelaRespostaSAT plugs ExibirResposta into TMFE, so it must run before answers can
 * appear. Each display uses a fresh dialog on the stack: MontarCampos fills it, exec blocks until
 * it closes, and g_atual points to it meanwhile.
 */
#include "devices/sat_mfe/qt/tela_resposta_sat.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "devices/sat_mfe/mfe.h"
#include "foundation/rest/thread_data_analytics_rest.h"

namespace devices::sat_mfe {

namespace {

TFRespostaSAT* g_atual = nullptr;

QLabel* Painel(QWidget* pai, const QRect& area, Qt::Alignment alinhamento, const std::string& texto) {
    auto* rotulo = new QLabel(QString::fromStdString(texto), pai);
    rotulo->setGeometry(area);
    rotulo->setAlignment(alinhamento | Qt::AlignVCenter);
    rotulo->setContentsMargins(5, 0, 5, 0);
    return rotulo;
}

QFrame* Moldura(QWidget* pai, const QRect& area) {
    auto* moldura = new QFrame(pai);
    moldura->setGeometry(area);
    moldura->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return moldura;
}

}  // namespace

TFRespostaSAT::TFRespostaSAT(QWidget* pai) : QDialog(pai) {
    setWindowTitle("Resposta S@T");
    setFixedSize(517, 334);
    QFont cabecalho = font();
    cabecalho.setPixelSize(16);
    auto* campo = new QLabel("Campo", this);
    campo->setFont(cabecalho);
    campo->setGeometry(148, 2, 96, 20);  // right-aligned over the labels' column
    campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* valor = new QLabel("Valor", this);
    valor->setFont(cabecalho);
    valor->setGeometry(254, 2, 100, 20);

    scrollCampos_ = new QScrollArea(this);
    scrollCampos_->setObjectName("ScrollCampos");
    scrollCampos_->setGeometry(0, 22, 517, 261);
    scrollCampos_->setFrameShape(QFrame::NoFrame);
    scrollCampos_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    campos_ = new QWidget();
    campos_->resize(505, 0);
    // The scroll area takes ownership of campos_. It does not resize the widget, which is why
    // MontarCampos must set the height itself.
    scrollCampos_->setWidget(campos_);

    btOk_ = new QPushButton("F4 - Ok", this);
    btOk_->setObjectName("BtOk");
    btOk_->setGeometry(156, 292, 100, 25);
    btSalvarLog_ = new QPushButton("F3 - Salvar Log", this);
    btSalvarLog_->setObjectName("BtSalvarLog");
    btSalvarLog_->setGeometry(262, 292, 106, 25);
    connect(btOk_, &QPushButton::clicked, this, &QDialog::accept);
    // Saving leaves the dialog open, so the operator can still read the answer afterwards.
    connect(btSalvarLog_, &QPushButton::clicked, this, [this] { resposta_.SalvarLog(); });
}

bool TFRespostaSAT::MontarCampos(const std::string& nomeFuncao, const std::string& resposta) {
    // TRespostaSAT::MontarCampos does not store the name, yet SalvarLog writes it to the file.
    resposta_.NomeFuncao = nomeFuncao;
    if (!resposta_.MontarCampos(nomeFuncao, resposta)) return false;
    setFixedWidth(resposta_.Largura);
    // Must run before the dialog is shown, since Qt does not show children added to an already
    // visible parent. In each row the frames are created first, so the labels lie on top of them.
    for (const auto& linha : resposta_.Linhas) {
        auto* fila = new QWidget(campos_);
        fila->setGeometry(10, linha.topo, 495, TRespostaSAT::kAlturaLinha);
        Moldura(fila, QRect(0, 2, 240, 22));
        Moldura(fila, QRect(242, 2, 240, 22));
        Painel(fila, QRect(1, 3, 237, 19), Qt::AlignRight, linha.rotulo);
        Painel(fila, QRect(243, 3, 237, 19), Qt::AlignLeft, linha.valor);
    }
    // Without this height the area would have nothing to scroll: 28 rows need 28 * 26 = 728 pixels
    // against the 261 visible.
    campos_->resize(505, static_cast<int>(resposta_.Linhas.size()) * TRespostaSAT::kAlturaLinha);
    return true;
}

bool TFRespostaSAT::ExibirResposta(const std::string& nomeFuncao, const std::string& resposta) {
    TFRespostaSAT janela;
    // Set before exec, because showEvent registers the title as the routine's name.
    janela.setWindowTitle(janela.windowTitle() + " - " + QString::fromStdString(nomeFuncao));
    g_atual = &janela;
    if (janela.MontarCampos(nomeFuncao, resposta)) janela.exec();
    // The dialog dies on return, so the pointer must not outlive this call.
    g_atual = nullptr;
    return true;
}

TFRespostaSAT* TFRespostaSAT::Atual() { return g_atual; }

void TFRespostaSAT::keyPressEvent(QKeyEvent* evento) {
    // Going through click() keeps keys and buttons on the same path. Other keys go to QDialog,
    // which handles Esc and Enter.
    if (evento->key() == Qt::Key_F3) btSalvarLog_->click();
    else if (evento->key() == Qt::Key_F4) btOk_->click();
    else QDialog::keyPressEvent(evento);
}

void TFRespostaSAT::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    foundation::TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
}

void RegistrarTelaRespostaSAT() {
    TMFE::ExibirResposta = [](const std::string& nome, const std::string& resposta) {
        TFRespostaSAT::ExibirResposta(nome, resposta);
    };
}

}  // namespace devices::sat_mfe
