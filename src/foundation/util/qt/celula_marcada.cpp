#include "foundation/util/qt/celula_marcada.h"

#include <QPainter>

namespace foundation::qt {
namespace {

void DesenharImagem(QPainter& painter, const QRect& retangulo, const QList<QPixmap>& imagens, int indice) {
    if (indice < imagens.size()) painter.drawPixmap(retangulo.topLeft() + QPoint(1, 1), imagens[indice]);
}

}  // namespace

void DesenharCelulaMarcada(QPainter& painter, const QRect& retangulo, int coluna, const QList<QPixmap>& imagens,
                           QStyle::State estado, const QString& marcador, const QString& texto, bool gradeVazia) {
    const QColor fundo = (estado.testFlag(QStyle::State_Selected) && !gradeVazia) ? kCorCelulaSelecionada : Qt::white;
    painter.save();
    painter.fillRect(retangulo, fundo);
    painter.setPen(Qt::black);
    painter.drawText(retangulo.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, texto);
    if (coluna == 0) {
        const bool marcado = marcador == QStringLiteral("S");
        painter.fillRect(retangulo, fundo);
        DesenharImagem(painter, retangulo, imagens, marcado ? 1 : 0);
        if (estado.testFlag(QStyle::State_HasFocus)) {
            if (marcado) DesenharImagem(painter, retangulo, imagens, 1);
            else if (marcador == QStringLiteral("N")) DesenharImagem(painter, retangulo, imagens, 0);
        }
    }
    painter.restore();
}

CelulaMarcadaDelegate::CelulaMarcadaDelegate(QList<QPixmap> imagens, QObject* parent)
    : QStyledItemDelegate(parent), imagens_(std::move(imagens)) {}

void CelulaMarcadaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QAbstractItemModel* modelo = index.model();
    const QString marcador = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
    const QString texto = index.column() == 0 ? QString() : index.data(Qt::DisplayRole).toString();
    const bool vazia = !modelo || modelo->rowCount(index.parent()) == 0;
    DesenharCelulaMarcada(*painter, option.rect, index.column(), imagens_, option.state, marcador, texto, vazia);
}

}  // namespace foundation::qt
