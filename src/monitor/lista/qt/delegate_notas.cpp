/*
 * Draws the grid cells by hand instead of leaving them to the style. Column 0 goes to the shared
 * mark-cell painter with the pictures given at construction; the other columns get a fill and then
 * one line of text. Colours come from the model's background and foreground roles, with white and
 * black where the model gives none.
 */
#include "monitor/lista/qt/delegate_notas.h"

#include <QPainter>

#include "foundation/util/qt/celula_marcada.h"

namespace monitor::qt {

TDelegateNotas::TDelegateNotas(QList<QPixmap> imagens, QObject* parent)
    : QStyledItemDelegate(parent), imagens_(std::move(imagens)) {}

void TDelegateNotas::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool vazia = index.model()->rowCount(index.parent()) == 0;
    if (index.column() == 0) {
        foundation::qt::DesenharCelulaMarcada(*painter, option.rect, 0, imagens_, option.state,
                                              index.data(Qt::DisplayRole).toString(), QString(), vazia);
        return;
    }
    const bool selecionada = option.state.testFlag(QStyle::State_Selected);
    const QVariant fundo = index.data(Qt::BackgroundRole);
    const QVariant frente = index.data(Qt::ForegroundRole);
    // Pen and font are put back at the end, because the view goes on to other cells with the same
    // painter.
    painter->save();
    painter->fillRect(option.rect, selecionada ? foundation::qt::kCorCelulaSelecionada
                                               : (fundo.isValid() ? fundo.value<QColor>() : QColor(Qt::white)));
    painter->setPen(frente.isValid() ? frente.value<QColor>() : QColor(Qt::black));
    painter->setFont(option.font);
    // Three pixels stay free on each side: a cell 80 wide leaves 74 for the text, and the elision
    // measures against that.
    const QRect area = option.rect.adjusted(3, 0, -3, 0);
    const QString texto =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
    painter->restore();
}

}  // namespace monitor::qt
