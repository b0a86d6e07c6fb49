/*
 * Paints the pictures into pixmaps with QPainter and loads no image file. Both mark pictures come
 * from one function, so they share size and frame and differ only in the tick. The header derives
 * its shapes and font sizes from the height it is asked for. QPixmap needs a running GUI
 * application, so none of this may be called before that exists.
 */
#include "monitor/lista/qt/imagens_lista.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace monitor::qt {
namespace {

QPixmap Caixa(bool marcada) {
    QPixmap p(15, 15);
    // A new pixmap has undefined content; the fill keeps the unpainted margin clear.
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(90, 90, 90), 1));
    pintor.setBrush(Qt::white);
    // The half-pixel offset puts the one-pixel pen exactly over pixels 0 and 13; on whole
    // coordinates antialiasing would smear each edge over two pixels.
    pintor.drawRect(QRectF(0.5, 0.5, 13, 13));
    if (marcada) {
        QPainterPath marca;
        marca.moveTo(3, 7.5);
        marca.lineTo(6, 10.5);
        marca.lineTo(11.5, 3.5);
        pintor.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawPath(marca);
    }
    return p;
}

}  // namespace

QList<QPixmap> ImagensMarcacao() { return {Caixa(false), Caixa(true)}; }

QPixmap ImagemCabecalho(int largura, int altura) {
    QPixmap p(largura, altura);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, largura, 0);
    fundo.setColorAt(0, QColor(0x8E, 0, 0));
    fundo.setColorAt(1, QColor(0x3A, 0, 0));
    pintor.fillRect(p.rect(), fundo);

    // A small document with a clock: a note waiting for its time.
    const int lado = altura - 16;
    // At height 64 lado is 48, so the page is 36 by 48 with 8 pixels free above and below.
    const QRectF folha(14, 8, lado * 0.75, lado);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawRoundedRect(folha, 3, 3);
    pintor.setPen(QPen(QColor(0x8E, 0, 0), 2));
    for (int i = 1; i <= 3; ++i) {
        const qreal y = folha.top() + i * lado / 5.0;
        pintor.drawLine(QPointF(folha.left() + 5, y), QPointF(folha.right() - 5, y));
    }
    // Overlaps the page's lower right corner: at height 64 it is 24 across and reaches 9.6 pixels
    // past the page's right edge.
    const QRectF relogio(folha.right() - lado * 0.3, folha.bottom() - lado * 0.45, lado * 0.5, lado * 0.5);
    pintor.setBrush(QColor(255, 200, 0));
    pintor.setPen(QPen(Qt::white, 2));
    pintor.drawEllipse(relogio);
    pintor.setPen(QPen(QColor(0x3A, 0, 0), 2));
    pintor.drawLine(relogio.center(), relogio.center() + QPointF(0, -relogio.height() * 0.3));
    pintor.drawLine(relogio.center(), relogio.center() + QPointF(relogio.width() * 0.25, 0));

    QFont titulo("Liberation Sans");
    titulo.setPixelSize(altura * 2 / 5);
    titulo.setBold(true);
    pintor.setFont(titulo);
    pintor.setPen(Qt::white);
    // The text begins clear of the clock: at height 64 the page ends at 50 and half of lado is
    // added, giving 74.
    const int texto = static_cast<int>(folha.right() + lado * 0.5);
    pintor.drawText(QRect(texto, 4, largura - texto - 10, altura * 3 / 5), Qt::AlignLeft | Qt::AlignBottom,
                    QStringLiteral("Monitor de Contingência NFC-e"));
    QFont subtitulo("Liberation Sans");
    subtitulo.setPixelSize(altura / 5);
    pintor.setFont(subtitulo);
    pintor.setPen(QColor(255, 220, 220));
    pintor.drawText(QRect(texto, altura * 3 / 5 + 2, largura - texto - 10, altura * 2 / 5 - 4),
                    Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Notas emitidas em contingência off-line"));
    return p;
}

}  // namespace monitor::qt
