#pragma once
#include <QList>
#include <QPixmap>

namespace monitor::qt {

// The pictures of the main window, drawn by the program itself: the empty
// box and the check mark of the mark column (in that order, as the
// mark-cell painter takes them), and the header above the list.
QList<QPixmap> ImagensMarcacao();
QPixmap ImagemCabecalho(int largura, int altura);

}  // namespace monitor::qt
