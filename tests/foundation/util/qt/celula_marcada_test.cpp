// ctest-label: utils
#include "foundation/util/qt/celula_marcada.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/ambiente_qt.h"

using namespace foundation::qt;

namespace {

// Paints single grid cells into an image in memory and compares pixel colours with the expected
// background and check picture. Pintar makes the image and calls DesenharCelulaMarcada; the table
// in the test varies column, state, marker and the empty flag. The environment is registered
// during static initialisation, before the tests run, because QPixmap needs a Qt GUI application;
// GoogleTest then owns it.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

QPixmap Quadrado(Qt::GlobalColor cor) {
    QPixmap p(4, 4);
    p.fill(cor);
    return p;
}

// Paints a 40x20 cell and returns the picture.
QImage Pintar(int coluna, QStyle::State estado, const QString& marcador, bool vazia = false) {
    QImage img(40, 20, QImage::Format_RGB32);
    // Magenta is no expected colour, so a pixel left unpainted fails the test.
    img.fill(Qt::magenta);
    QPainter p(&img);
    DesenharCelulaMarcada(p, QRect(0, 0, 40, 20), coluna, {Quadrado(Qt::red), Quadrado(Qt::green)}, estado, marcador,
                          QString(), vazia);
    return img;
}

}  // namespace

TEST(DesenharCelulaMarcada, BackgroundAndCheckPicture) {
    // Column 0 alone carries a picture: green for "S", red for "N" or an empty marker. The empty
    // flag suppresses the selection colour but not the picture.
    struct {
        int coluna;
        QStyle::State estado;
        const char* marcador;
        bool vazia;
        QColor fundo;
        QColor imagem;  // at (1,1)
    } casos[] = {
        {0, QStyle::State_None, "S", false, Qt::white, Qt::green},
        {0, QStyle::State_None, "N", false, Qt::white, Qt::red},
        {0, QStyle::State_None, "", false, Qt::white, Qt::red},
        {0, QStyle::State_Selected, "S", false, kCorCelulaSelecionada, Qt::green},
        {0, QStyle::State_Selected | QStyle::State_HasFocus, "N", false, kCorCelulaSelecionada, Qt::red},
        {0, QStyle::State_Selected, "S", true, Qt::white, Qt::green},
        {1, QStyle::State_Selected, "S", false, kCorCelulaSelecionada, kCorCelulaSelecionada},
        {1, QStyle::State_None, "S", false, Qt::white, Qt::white},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.coluna) + " " + c.marcador);
        const QImage img = Pintar(c.coluna, c.estado, c.marcador, c.vazia);
        // The 4x4 picture starts at (1,1), so this point lies well outside it.
        EXPECT_EQ(QColor(img.pixel(30, 15)), c.fundo);
        EXPECT_EQ(QColor(img.pixel(1, 1)), c.imagem);
        EXPECT_EQ(QColor(img.pixel(0, 0)), c.fundo);  // one pixel from the edges
    }
}
