/*
 * Shows the message list as a coloured grid in which the user can sort, read details, export and
 * confirm. The grid is only a view: a sort changes TListaMensagens, and Preencher rebuilds the
 * cells from a fresh copy, so a grid row number is also an index into the list. The dialog works
 * on the caller's list directly, which must outlive it. ExibirListaMensagens reaches it through
 * JanelaListaMensagensQt and empties the list once the dialog has closed.
 */
#include "foundation/ui/qt/frm_lista_generica.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/rest/thread_data_analytics_rest.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/qt/qt_user_interface.h"

namespace foundation::ui::qt {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Font and background of a row's cells by kind of message.
void Cores(int tipo, QColor& fonte, QColor& fundo, const QPalette& paleta) {
    // Fills the two output colours. Information takes a lightened form of the palette's highlight
    // and so follows the desktop theme, while the alert and error backgrounds are fixed; an
    // unknown kind looks like an ordinary cell.
    switch (tipo) {
        case tmlInformacao:
            fonte = paleta.color(QPalette::WindowText);
            fundo = paleta.color(QPalette::Active, QPalette::Highlight).lighter(170);
            break;
        case tmlAlerta:
            fonte = paleta.color(QPalette::WindowText);
            fundo = QColor(Qt::yellow);
            break;
        case tmlErro:
            fonte = paleta.color(QPalette::WindowText);
            fundo = QColor(255, 159, 159);
            break;
        default:
            fonte = paleta.color(QPalette::Text);
            fundo = paleta.color(QPalette::Base);
            break;
    }
}

QLabel* Legenda(const QString& texto, const QColor& cor) {
    auto* l = new QLabel(texto);
    // A label does not paint its background by default, so without this the legend colour would
    // not appear.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, cor);
    l->setPalette(p);
    l->setContentsMargins(6, 2, 6, 2);
    return l;
}

}  // namespace

TfrmListaGenerica::TfrmListaGenerica(TListaMensagens& lista, const TExibicaoLista& exibicao, QWidget* parent)
    : QDialog(parent), lista_(lista), exibicao_(exibicao) {
    setWindowTitle(Q(exibicao.Titulo));
    resize(960, 420);

    Grid = new QTableWidget(0, colQuantidade, this);
    // The titles, the widths below and the values in Preencher are all matched to the columns by
    // position, so a new or moved column has to change in each of them.
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Grade"),
         QStringLiteral("Informação/Alerta/Erro"), QStringLiteral("Detalhes"), QStringLiteral("Ação")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->verticalHeader()->hide();
    const int larguras[] = {58, 286, 129, 379, 49, 120};
    for (int c = 0; c < colQuantidade; ++c) Grid->setColumnWidth(c, larguras[c]);
    // Columns are hidden, not removed, so the column numbers stay the same in every layout.
    Grid->setColumnHidden(colGrade, !exibicao.GradeVisivel);
    Grid->setColumnHidden(colMensagem, !exibicao.MensagemVisivel);
    Grid->setColumnHidden(colDetalhes, !exibicao.DetalhesVisivel);
    Grid->setColumnHidden(colPicklist, !exibicao.PicklistVisivel);
    // The table sees its keys before the dialog does; the filter lets Tab and Esc be caught first.
    Grid->installEventFilter(this);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &TfrmListaGenerica::MostrarDetalhe);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // The grid column number is used directly as a ColunaLista, so both must keep the same
        // order. A click on the details title leaves the rows as they are, since Ordenar ignores
        // that column.
        lista_.Ordenar(static_cast<ColunaLista>(coluna));
        Preencher();
    });

    PainelInferior = new QWidget(this);
    auto* legenda = new QHBoxLayout(PainelInferior);
    legenda->setContentsMargins(0, 0, 0, 0);
    QColor fonte, fundo;
    Cores(tmlInformacao, fonte, fundo, palette());
    legenda->addWidget(Legenda(QStringLiteral("Informação(ões)"), fundo));
    Cores(tmlAlerta, fonte, fundo, palette());
    legenda->addWidget(Legenda(QStringLiteral("Alerta(s)"), fundo));
    Cores(tmlErro, fonte, fundo, palette());
    legenda->addWidget(Legenda(QStringLiteral("Erro(s)"), fundo));
    legenda->addStretch();
    ChkNaoExibir = new QCheckBox(QString::fromUtf8(TListaMensagens::kTextoNaoExibir), PainelInferior);
    // Set before the signal is connected, so showing the current state does not write it back to
    // the list.
    ChkNaoExibir->setChecked(lista.NaoExibirInformacoes());
    connect(ChkNaoExibir, &QCheckBox::toggled, this, [this](bool marcado) { lista_.SetNaoExibirInformacoes(marcado); });
    legenda->addWidget(ChkNaoExibir);
    // The box is a child of this panel, so a hidden panel hides it whatever its own flag says.
    PainelInferior->setVisible(exibicao.PainelInferiorVisivel);
    ChkNaoExibir->setVisible(exibicao.NaoExibirVisivel);

    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtnNao = new QPushButton(QStringLiteral("&Não"), this);
    BtnSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtnExportar = new QPushButton(QStringLiteral("&Exportar"), this);
    BtnNao->hide();
    BtnSair->hide();
    connect(BtnOk, &QPushButton::clicked, this, &TfrmListaGenerica::Ok);
    connect(BtnNao, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnExportar, &QPushButton::clicked, this, &TfrmListaGenerica::ExportarListaMensagens);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnExportar);
    botoes->addStretch();
    botoes->addWidget(BtnNao);
    botoes->addWidget(BtnSair);
    botoes->addWidget(BtnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addWidget(PainelInferior);
    layout->addLayout(botoes);

    Preencher();
}

void TfrmListaGenerica::Preencher() {
    const auto mensagens = lista_.Mensagens();
    // The rows must exist before setItem can fill them; a smaller count drops the surplus rows
    // with their cells.
    Grid->setRowCount(static_cast<int>(mensagens.size()));
    const QIcon icone = style()->standardIcon(QStyle::SP_FileDialogInfoView);
    for (int linha = 0; linha < static_cast<int>(mensagens.size()); ++linha) {
        const TMensagemLista& m = mensagens[static_cast<size_t>(linha)];
        QColor fonte, fundo;
        Cores(m.TipoMensagem, fonte, fundo, palette());
        // The details cell has no text; it gets an icon below, and a double click on it opens the
        // detail.
        const QString valores[] = {Q(m.Codigo), Q(m.Descricao), Q(m.Grade), Q(m.Mensagem), QString(), Q(m.Picklist)};
        for (int c = 0; c < colQuantidade; ++c) {
            auto* celula = new QTableWidgetItem(valores[c]);
            celula->setForeground(fonte);
            celula->setBackground(fundo);
            if (c == colDetalhes) {
                celula->setIcon(icone);
                celula->setTextAlignment(Qt::AlignCenter);
            }
            if (c == colCodigo) celula->setToolTip(Q(m.Codigo));  // whole, whatever the column's width
            // The table takes ownership of the cell and deletes the one it replaces, so refilling
            // does not leak.
            Grid->setItem(linha, c, celula);
        }
    }
    if (Grid->rowCount() > 0) Grid->selectRow(0);
}

void TfrmListaGenerica::Ok() {
    if (exibicao_.Modal) {
        // Collected before the dialog ends, because the list is emptied right after it closes.
        // With the action column hidden, the actions of an earlier confirmation stay as they were.
        if (!Grid->isColumnHidden(colPicklist)) lista_.ColetarAcoesSelecionadas();
        done(1);
    } else {
        close();
    }
}

void TfrmListaGenerica::MostrarDetalhe(int linha, int coluna) {
    if (coluna != colDetalhes) return;
    const auto mensagens = lista_.Mensagens();
    // The list is read again at each double click and may have become shorter than the grid, so
    // the row is checked against the fresh copy.
    if (linha < 0 || linha >= static_cast<int>(mensagens.size())) return;
    const TMensagemLista& m = mensagens[static_cast<size_t>(linha)];
    // A message without detail opens nothing.
    if (m.MensagemDetalhe.empty()) return;
    switch (m.TipoMensagem) {
        case tmlInformacao: TMessageUtil::Informacao(m.MensagemDetalhe); break;
        case tmlAlerta: TMessageUtil::Alerta(m.MensagemDetalhe); break;
        // Covers errors and also kinds outside the enumeration.
        default: TMessageUtil::Erro(m.MensagemDetalhe); break;
    }
}

void TfrmListaGenerica::ExportarListaMensagens() {
    // Checked before the file dialog, so the user is not asked for a name in vain; Exportar makes
    // the same check for other callers.
    if (lista_.Quantidade() == 0) {
        TMessageUtil::Alerta("Não há dados para exportar.");
        return;
    }
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar"), QString(),
                                                         QStringLiteral("Texto (*.txt);;Todos (*)"));
    // An empty name means the user cancelled.
    if (arquivo.isEmpty()) return;
    // Remembered to select the row again at the end; it is -1 when the grid has no current row.
    // Repainting is off only during the writing and is back on before the message appears.
    const int linha = Grid->currentRow();
    Grid->setUpdatesEnabled(false);
    const TResultadoExportacao r = lista_.Exportar(arquivo.toStdString(), exibicao_);
    Grid->setUpdatesEnabled(true);
    if (r.sucesso) TMessageUtil::Informacao(r.mensagem);
    else TMessageUtil::Alerta(r.mensagem);
    if (linha >= 0) Grid->selectRow(linha);
}

void TfrmListaGenerica::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Asks before closing with result 2, where QDialog would close at once; a refusal leaves
        // the dialog open.
        case Qt::Key_Escape: {
            QtControle controle(Grid);
            if (TMessageUtil::ConfirmacaoComFoco("Deseja fechar esta tela?", &controle)) done(2);
            return;
        }
        case Qt::Key_Return:
        // Enter moves to the next control, so it does not press a default button as it would in a
        // plain QDialog. Up moves back, when the focused control has not used the key itself.
        case Qt::Key_Enter:
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool TfrmListaGenerica::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Grid && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // In the table, Tab would walk from cell to cell; here it jumps to Ok. Returning true
        // stops the key from reaching the table.
        if (tecla->key() == Qt::Key_Tab) {
            BtnOk->setFocus();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            // Passed straight to the dialog's handler, so Esc asks the same question when the grid
            // has the focus.
            keyPressEvent(tecla);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmListaGenerica::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reports the title in use, so a title given by the caller is what gets registered.
    TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
}

int JanelaListaMensagensQt::Exibir(TListaMensagens& lista, const TExibicaoLista& exibicao) {
    TfrmListaGenerica janela(lista, exibicao, QApplication::activeWindow());
    // Blocks until the dialog ends, whatever the Modal flag says; that flag only changes what Ok
    // does. The dialog lives on the stack and is destroyed on return.
    return janela.exec();
}

}  // namespace foundation::ui::qt
