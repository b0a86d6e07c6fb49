#pragma once
#include <QList>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

class QPainter;

namespace foundation::qt {

// Light blue of a selected cell.
inline const QColor kCorCelulaSelecionada(166, 202, 240);

// Paints one cell of a grid whose first column is the check column of the
// field MARCADOR ("S" marked, anything else not): the background (light
// blue when the cell is selected in a non-empty grid, white otherwise),
// the cell's text in black, and in the first column the picture
// `imagens[1]` for a marked row or `imagens[0]` otherwise, one pixel from
// the cell's left and top edges.
void DesenharCelulaMarcada(QPainter& painter, const QRect& retangulo, int coluna, const QList<QPixmap>& imagens,
                           QStyle::State estado, const QString& marcador, const QString& texto, bool gradeVazia);

// The same as a delegate of a view whose model holds MARCADOR in column 0.
class CelulaMarcadaDelegate : public QStyledItemDelegate {
public:
    explicit CelulaMarcadaDelegate(QList<QPixmap> imagens, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QPixmap> imagens_;
};

}  // namespace foundation::qt
