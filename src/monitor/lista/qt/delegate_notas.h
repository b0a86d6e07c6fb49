#pragma once
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace monitor::qt {

// Paints the list's cells: the mark column as a check mark or an empty
// box; the other cells in the row's status colour, on light blue when the
// row is selected.
class TDelegateNotas : public QStyledItemDelegate {
public:
    explicit TDelegateNotas(QList<QPixmap> imagens, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QPixmap> imagens_;
};

}  // namespace monitor::qt
