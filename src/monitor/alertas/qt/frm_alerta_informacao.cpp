/*
 * Shows a batch of alerts in a modal dialog with two pages in one stacked widget: a grid and a
 * read-only details page. The constructor copies each alert into table cells and stores its kind
 * beside the text, where the delegate finds it to choose the background. Grid row numbers index
 * `alertas_` directly, so the two must keep the same order. MostrarDetalhes and MostrarGrade
 * change the page and the footer buttons together. RegistrarJanelaAlertasQt installs the handler
 * that builds a new dialog for each list and runs it until it is closed.
 */
#include "monitor/alertas/qt/frm_alerta_informacao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/rest/thread_data_analytics_rest.h"
#include "monitor/lista/qt/cores_monitor.h"

namespace monitor::qt {
namespace {

// Item role that carries MsgDlgType from the constructor to the delegate; it lies above
// Qt::UserRole, clear of the roles Qt uses itself.
constexpr int kPapelTipo = Qt::UserRole + 1;

// Reads the bytes as UTF-8, so accented alert texts must arrive in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Rows in their kind's colour; the selected cell on the highlight colour
// in bold window-coloured text.
class DelegateAlertas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell without calling the base class, so anything beyond background and text
    // has to be added here. The painter is shared with other cells, hence the save and restore
    // around the font and pen changes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selecionada = option.state.testFlag(QStyle::State_Selected);
        const QColor cor = TfrmAlertaInformacao::CorDoTipo(index.data(kPapelTipo).toInt());
        painter->save();
        // Selection wins over the kind's colour, and an invalid colour (unknown kind) falls back
        // to the table's normal base.
        painter->fillRect(option.rect, selecionada ? option.palette.highlight().color()
                                                   : (cor.isValid() ? cor : option.palette.base().color()));
        QFont fonte = option.font;
        fonte.setBold(selecionada);
        painter->setFont(fonte);
        painter->setPen(selecionada ? option.palette.window().color() : option.palette.windowText().color());
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        QString texto = index.data(Qt::DisplayRole).toString();
        // Works on a copy for display: "a\r\nb" is drawn on one line with two spaces, while the
        // details page still shows the break from `alertas_`.
        texto.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
        // Measured with `fonte`, not option.font: bold text is wider, and plain metrics would cut
        // the selected cell's text too late.
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, area.width()));
        painter->restore();
    }
};

QWidget* Quadrado(QColor cor, QWidget* pai) {
    auto* q = new QLabel(pai);
    q->setFixedSize(12, 12);
    // Without auto fill the label would not paint the Window colour set in the palette below.
    q->setAutoFillBackground(true);
    QPalette p = q->palette();
    p.setColor(QPalette::Window, cor);
    q->setPalette(p);
    q->setFrameShape(QFrame::Box);
    return q;
}

}  // namespace

// Single source of the colours for both the delegate and the legend, so the two cannot drift
// apart.
QColor TfrmAlertaInformacao::CorDoTipo(int tipo) {
    switch (tipo) {
        case taInformacao: return CorBGR(16764315);
        case taErro: return CorBGR(10461183);
        case taAlerta: return CorBGR(9298940);
        default: return {};
    }
}

// The list is moved into `alertas_`, which leaves the parameter emptied; the body must read the
// member only.
TfrmAlertaInformacao::TfrmAlertaInformacao(std::vector<TAlertaInformacao> alertas, QWidget* parent)
    : QDialog(parent), alertas_(std::move(alertas)) {
    setObjectName("frmAlertaInformacao");
    setWindowTitle(QStringLiteral("Alertas e Informações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(646, 348);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titulo = new QLabel(QStringLiteral("Alertas e Informações"), this);
    titulo->setFixedHeight(41);
    titulo->setContentsMargins(10, 0, 0, 0);
    QFont fonteTitulo("Segoe UI");
    fonteTitulo.setPixelSize(16);
    fonteTitulo.setBold(true);
    titulo->setFont(fonteTitulo);
    layout->addWidget(titulo);

    pgcMensagens = new QStackedWidget(this);
    tabMensagens = new QWidget(pgcMensagens);
    auto* layoutGrade = new QVBoxLayout(tabMensagens);
    layoutGrade->setContentsMargins(4, 0, 4, 0);
    // The row count is fixed here and no row is added later. The enum's last entry serves as the
    // column count, so a new column goes before it and also needs a header label and an entry in
    // `textos`.
    dbgMensagens = new QTableWidget(static_cast<int>(alertas_.size()), colQuantidade, tabMensagens);
    dbgMensagens->setObjectName("dbgMensagens");
    dbgMensagens->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Série"), QStringLiteral("Mensagem")});
    // The widths add up to 65 + 40 + 505 = 610, inside the 638 pixels left of 646 by the two
    // 4-pixel margins.
    dbgMensagens->setColumnWidth(colNumeroNFCe, 65);
    dbgMensagens->setColumnWidth(colSerieNFCe, 40);
    dbgMensagens->setColumnWidth(colMensagem, 505);
    dbgMensagens->verticalHeader()->hide();
    dbgMensagens->horizontalHeader()->setHighlightSections(false);
    dbgMensagens->verticalHeader()->setDefaultSectionSize(19);
    // Keeps a double click from opening a cell editor, since it is used to open the details page.
    dbgMensagens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMensagens->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table does not take ownership of a delegate; passing it as parent gets it deleted with
    // the table.
    dbgMensagens->setItemDelegate(new DelegateAlertas(dbgMensagens));
    for (int linha = 0; linha < static_cast<int>(alertas_.size()); ++linha) {
        const auto& a = alertas_[linha];
        const QString textos[colQuantidade] = {Q(a.NumeroNFCe), Q(a.SerieNFCe), Q(a.Mensagem)};
        for (int c = 0; c < colQuantidade; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            // Set on each cell, not once per row, because the delegate sees one cell at a time.
            item->setData(kPapelTipo, a.MsgDlgType);
            dbgMensagens->setItem(linha, c, item);
        }
    }
    // An empty list has no cell to make current.
    if (!alertas_.empty()) dbgMensagens->setCurrentCell(0, 0);
    connect(dbgMensagens, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { MostrarDetalhes(linha); });
    layoutGrade->addWidget(dbgMensagens);
    pgcMensagens->addWidget(tabMensagens);

    tabInfoAvancada = new QWidget(pgcMensagens);
    auto* layoutDetalhe = new QFormLayout(tabInfoAvancada);
    edtNumero = new QLineEdit(tabInfoAvancada);
    edtSerie = new QLineEdit(tabInfoAvancada);
    mmMensagem = new QPlainTextEdit(tabInfoAvancada);
    for (auto* e : {edtNumero, edtSerie}) e->setReadOnly(true);
    mmMensagem->setReadOnly(true);
    layoutDetalhe->addRow(QStringLiteral("Número"), edtNumero);
    layoutDetalhe->addRow(QStringLiteral("Série"), edtSerie);
    layoutDetalhe->addRow(QStringLiteral("Mensagem"), mmMensagem);
    pgcMensagens->addWidget(tabInfoAvancada);
    // The stretch gives the pages the height left between title and footer: 348 - 41 - 37 = 270.
    layout->addWidget(pgcMensagens, 1);

    auto* rodape = new QWidget(this);
    rodape->setFixedHeight(37);
    auto* layoutRodape = new QHBoxLayout(rodape);
    layoutRodape->setContentsMargins(6, 2, 6, 2);
    // The legend box: a framed strip with its title in front of the squares.
    auto* legenda = new QFrame(rodape);
    legenda->setObjectName("Legenda");
    legenda->setFrameShape(QFrame::StyledPanel);
    auto* layoutLegenda = new QHBoxLayout(legenda);
    layoutLegenda->setContentsMargins(6, 2, 6, 2);
    layoutLegenda->addWidget(new QLabel(QStringLiteral("Legenda"), legenda));
    const std::pair<int, const char*> itens[] = {{taAlerta, "Alerta"}, {taErro, "Erro"}, {taInformacao, "Informação"}};
    for (const auto& [tipo, texto] : itens) {
        layoutLegenda->addWidget(Quadrado(CorDoTipo(tipo), legenda));
        layoutLegenda->addWidget(new QLabel(QString::fromUtf8(texto), legenda));
    }
    layoutRodape->addWidget(legenda);
    layoutRodape->addWidget(new QLabel(QStringLiteral("Duplo clique para mais informações"), rodape));
    layoutRodape->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("&OK"), rodape);
    btnVoltar = new QPushButton(QStringLiteral("&Voltar"), rodape);
    layoutRodape->addWidget(btnOk);
    layoutRodape->addWidget(btnVoltar);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnVoltar, &QPushButton::clicked, this, [this] { MostrarGrade(); });
    layout->addWidget(rodape);

    // Must come after both buttons exist, since it shows one and hides the other.
    MostrarGrade();
}

// A row outside the list is ignored: with 3 alerts only 0 to 2 open the page, with none nothing
// does.
void TfrmAlertaInformacao::MostrarDetalhes(int linha) {
    if (linha < 0 || linha >= static_cast<int>(alertas_.size())) return;
    const auto& a = alertas_[linha];
    edtNumero->setText(Q(a.NumeroNFCe));
    edtSerie->setText(Q(a.SerieNFCe));
    mmMensagem->setPlainText(Q(a.Mensagem));
    pgcMensagens->setCurrentWidget(tabInfoAvancada);
    btnOk->hide();
    btnVoltar->show();
}

void TfrmAlertaInformacao::MostrarGrade() {
    pgcMensagens->setCurrentWidget(tabMensagens);
    btnOk->show();
    btnVoltar->hide();
}

// Escape goes back one level: from the details to the grid, and from the grid out of the dialog.
// The early return matters, because QDialog's own handling would close the window from either
// page.
void TfrmAlertaInformacao::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (pgcMensagens->currentWidget() == tabInfoAvancada) MostrarGrade();
        else reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAlertaInformacao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    foundation::TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
}

void RegistrarJanelaAlertasQt(QWidget* principal) {
    // If `principal` is destroyed before the handler runs, the guarded pointer turns null and the
    // dialog opens without parent or centring.
    QPointer<QWidget> pai(principal);
    DefinirExibidorAlertas([pai](const std::vector<TAlertaInformacao>& alertas) {
        TfrmAlertaInformacao janela(alertas, pai);
        // For a main window of 1000 x 700 at 0,0 the centres are 499,349 and 322,173, so the
        // dialog goes to 177,176. Its size is already fixed by the constructor, before it is
        // shown.
        if (pai) janela.move(pai->geometry().center() - janela.rect().center());
        janela.exec();
    });
}

}  // namespace monitor::qt
