// ctest-label: danfe
// The band report's drawing of memos, read back from the pixels of a page
// painted on an image: a text taller than its place is cut at the place's
// edge, a text that fits is drawn whole, each memo keeps its own colour,
// and a text that repeats is drawn at each of its places with its own
// width and alignment (the renderer lays each text out once and reuses it).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <optional>

#include "devices/danfe/report/relatorio.h"
#include "devices/danfe/report/renderizador.h"

using namespace devices::relatorio;

namespace {

constexpr double kPontosPorMm = 10;  // 254 dpi

TObjeto Memo(double x, double y, double largura, double altura, std::string texto,
             AlinhamentoH alinhamento = AlinhamentoH::Esquerda, unsigned cor = 0x000000) {
    TObjeto o;
    o.X = x;
    o.Y = y;
    o.Largura = largura;
    o.Altura = altura;
    o.Texto = std::move(texto);
    o.fonte = Fonte::Pixels(12);
    o.fonte.cor = cor;
    o.alinhamentoH = alinhamento;
    return o;
}

struct Area {
    double x, y, largura, altura;  // millimetres
};

class RenderizadorTest : public ::testing::Test {
protected:
    void SetUp() override { GarantirAplicacaoGrafica(); }

    QImage Pintar(const std::vector<TObjeto>& objetos, double alturaMm = 60) {
        PaginaPreparada pagina;
        pagina.altura = alturaMm;
        for (const TObjeto& o : objetos) pagina.objetos.push_back({o});
        QImage img(static_cast<int>(80 * kPontosPorMm), static_cast<int>(alturaMm * kPontosPorMm),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        PintarPagina(p, pagina, kPontosPorMm);
        p.end();
        return img;
    }

    // Pixels in the area that are clearly not white; with `vermelho`, only
    // reddish ones, without it only dark grey ones.
    static int Tinta(const QImage& img, Area a, std::optional<bool> vermelho = std::nullopt) {
        int n = 0;
        const int x0 = static_cast<int>(a.x * kPontosPorMm), y0 = static_cast<int>(a.y * kPontosPorMm);
        const int x1 = std::min(img.width(), static_cast<int>((a.x + a.largura) * kPontosPorMm));
        const int y1 = std::min(img.height(), static_cast<int>((a.y + a.altura) * kPontosPorMm));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) continue;
                const bool eVermelho = c.red() > 150 && c.green() < 120 && c.blue() < 120;
                const bool eEscuro = c.red() < 120 && c.green() < 120 && c.blue() < 120;
                if (!vermelho || (*vermelho ? eVermelho : eEscuro)) ++n;
            }
        return n;
    }
};

TEST_F(RenderizadorTest, ATextTallerThanItsPlaceIsCutAtTheEdgeAndOneThatFitsIsDrawnWhole) {
    struct Caso {
        const char* nome;
        double altura;     // of the place, mm
        bool cresce;
        bool tintaAbaixo;  // ink below the place
    };
    const std::string tresLinhas = "PRIMEIRA LINHA\nSEGUNDA LINHA\nTERCEIRA LINHA";
    for (const Caso& c : {Caso{"one line's place, fixed", 5, false, false},
                          Caso{"one line's place, growing", 5, true, true},
                          Caso{"three lines' place", 18, false, false}}) {
        SCOPED_TRACE(c.nome);
        TObjeto o = Memo(5, 10, 60, c.altura, tresLinhas);
        o.Cresce = c.cresce;
        const QImage img = Pintar({o});
        EXPECT_GT(Tinta(img, {5, 10, 60, c.altura}), 100);
        EXPECT_EQ(Tinta(img, {0, 10 + c.altura, 80, 50 - c.altura}) > 0, c.tintaAbaixo);
        EXPECT_EQ(Tinta(img, {0, 0, 80, 10}), 0);
    }
    // A word wider than its place breaks inside it; a short place cuts the rest.
    TObjeto largo = Memo(5, 10, 20, 5, std::string(40, 'W'));
    const QImage img = Pintar({largo});
    EXPECT_EQ(Tinta(img, {25, 0, 55, 60}), 0);
    EXPECT_EQ(Tinta(img, {0, 15, 80, 45}), 0);
}

TEST_F(RenderizadorTest, EachMemoKeepsItsOwnColour) {
    const QImage img = Pintar({Memo(5, 5, 60, 6, "VERMELHO", AlinhamentoH::Esquerda, 0xff0000),
                               Memo(5, 15, 60, 6, "PRETO"), Memo(5, 25, 60, 6, "VERMELHO", AlinhamentoH::Esquerda, 0xff0000),
                               Memo(5, 35, 60, 6, "PRETO")});
    for (double y : {5.0, 25.0}) {
        EXPECT_GT(Tinta(img, {5, y, 60, 6}, true), 50) << y;
        EXPECT_EQ(Tinta(img, {5, y, 60, 6}, false), 0) << y;
    }
    for (double y : {15.0, 35.0}) {
        EXPECT_GT(Tinta(img, {5, y, 60, 6}, false), 50) << y;
        EXPECT_EQ(Tinta(img, {5, y, 60, 6}, true), 0) << y;
    }
}

TEST_F(RenderizadorTest, ARepeatedTextIsDrawnAtEachPlaceWithItsOwnWidthAndAlignment) {
    const QImage img = Pintar({Memo(0, 5, 80, 6, "24,90"), Memo(0, 15, 80, 6, "24,90", AlinhamentoH::Direita),
                               Memo(0, 25, 80, 6, "24,90", AlinhamentoH::Centro), Memo(0, 35, 30, 6, "24,90", AlinhamentoH::Direita),
                               Memo(0, 45, 80, 6, "24,90")});
    auto tintaEm = [&](double y, double x, double largura) { return Tinta(img, {x, y, largura, 6}); };
    // Left: ink at the left only; right: at the right only; centre: in the middle only.
    for (double y : {5.0, 45.0}) {
        EXPECT_GT(tintaEm(y, 0, 15), 50) << y;
        EXPECT_EQ(tintaEm(y, 20, 60), 0) << y;
    }
    EXPECT_EQ(tintaEm(15, 0, 60), 0);
    EXPECT_GT(tintaEm(15, 65, 15), 50);
    EXPECT_EQ(tintaEm(25, 0, 30), 0);
    EXPECT_EQ(tintaEm(25, 50, 30), 0);
    EXPECT_GT(tintaEm(25, 30, 20), 50);
    // Right-aligned in a 30 mm place: its ink ends before 30 mm.
    EXPECT_GT(tintaEm(35, 15, 15), 50);
    EXPECT_EQ(tintaEm(35, 30, 50), 0);
}

// ---- laying the bands out ----

// The placed object of that text on the first page.
const TObjeto* Colocado(const RelatorioPreparado& p, const std::string& texto) {
    for (const auto& item : p.paginas.front().objetos)
        if (item.objeto.Texto == texto) return &item.objeto;
    return nullptr;
}

TEST_F(RenderizadorTest, ObjectsAreLaidOutAgainstThePrintableWidthTheStartScriptLeaves) {
    struct Caso {
        double largura, esquerda, direita;
    };
    for (const Caso c : {Caso{75, 0, 0}, Caso{75, 5, 5}, Caso{75, 12, 0}, Caso{58, 3, 3}, Caso{80, 0, 0}}) {
        TRelatorio r("r");
        r.LarguraPagina = 75;  // built for 75 mm less 5 mm of margins
        r.margens.esquerda = 3;
        r.margens.direita = 2;
        TBanda b("b");
        b.Altura = 6;
        b.Adicionar(Memo(0, 0, 35, 6, "TOTAL R$"));
        b.Adicionar(Memo(35, 0, 35, 6, "1234,56", AlinhamentoH::Direita));
        r.Adicionar(std::move(b));
        r.ScriptInicial = [c](TRelatorio& rel) {
            rel.LarguraPagina = c.largura;
            rel.margens.esquerda = c.esquerda;
            rel.margens.direita = c.direita;
        };
        for (int vez = 0; vez < 2; ++vez) {  // prepared again, the same
            const RelatorioPreparado p = Preparar(r);
            const TObjeto* rotulo = Colocado(p, "TOTAL R$");
            const TObjeto* valor = Colocado(p, "1234,56");
            ASSERT_TRUE(rotulo && valor);
            EXPECT_NEAR(rotulo->X, c.esquerda, 1e-9) << c.largura << " " << c.esquerda;
            EXPECT_NEAR(valor->X + valor->Largura, c.largura - c.direita, 1e-9) << c.largura << " " << c.esquerda;
            EXPECT_NEAR(valor->X, rotulo->X + rotulo->Largura, 1e-9);
        }
    }
}

TEST_F(RenderizadorTest, TextsGrowingSideBySidePushWhatFollowsOnceAndAFixedPageGrowsToHoldItsBand) {
    TRelatorio r("r");
    r.LarguraPagina = 40;
    r.AlturaPagina = 20;
    TBanda b("b");
    b.Altura = 10;
    const std::string longo = "PALAVRA PALAVRA PALAVRA PALAVRA PALAVRA PALAVRA PALAVRA PALAVRA";
    TObjeto esquerda = Memo(0, 0, 20, 5, longo), direita = Memo(20, 0, 20, 5, longo + " ");
    esquerda.Cresce = direita.Cresce = true;
    b.Adicionar(esquerda);
    b.Adicionar(direita);
    b.Adicionar(Memo(0, 5, 40, 5, "ABAIXO"));
    r.Adicionar(std::move(b));
    const RelatorioPreparado p = Preparar(r);
    ASSERT_EQ(p.paginas.size(), 1u);
    const TObjeto* e = Colocado(p, longo);
    const TObjeto* abaixo = Colocado(p, "ABAIXO");
    ASSERT_TRUE(e && abaixo);
    EXPECT_GT(e->Altura, 20);
    EXPECT_NEAR(abaixo->Y, e->Y + e->Altura, 0.5);
    EXPECT_GE(p.paginas.front().altura, abaixo->Y + abaixo->Altura);
}


// Captions and their values side by side, row under row: a caption that
// wraps pushes the rows below it, values and all, so each value stays on
// the line of its own caption.
TEST_F(RenderizadorTest, AValueStaysOnTheLineOfItsCaptionWhenACaptionAboveWraps) {
    TRelatorio r("r");
    r.LarguraPagina = 40;
    TBanda b("b");
    b.Altura = 15;
    const char* linhas[][2] = {{"QUANTIDADE DE NOTAS EMITIDAS NO DIA:", "12"},
                               {"QUANTIDADE DE NOTAS CANCELADAS NO DIA:", "1234"},
                               {"VENDA BRUTA:", "1234567,89"}};
    for (int i = 0; i < 3; ++i) {
        TObjeto rotulo = Memo(0, 5.0 * i, 20, 5, linhas[i][0]);
        TObjeto valor = Memo(20, 5.0 * i, 20, 5, linhas[i][1], AlinhamentoH::Direita);
        rotulo.Cresce = valor.Cresce = true;
        b.Adicionar(rotulo);
        b.Adicionar(valor);
    }
    r.Adicionar(std::move(b));
    const RelatorioPreparado p = Preparar(r);
    for (const auto& linha : linhas) {
        const TObjeto* rotulo = Colocado(p, linha[0]);
        const TObjeto* valor = Colocado(p, linha[1]);
        ASSERT_TRUE(rotulo && valor) << linha[0];
        EXPECT_NEAR(valor->Y, rotulo->Y, 1e-9) << linha[0];
    }
    EXPECT_GT(Colocado(p, "VENDA BRUTA:")->Y, 10);
}

// A tall object that moved down with its line pushes what lies under it,
// even in a column no text grew in: nothing is drawn over it.
TEST_F(RenderizadorTest, AnObjectMovedWithItsLinePushesWhatLiesUnderIt) {
    TRelatorio r("r");
    r.LarguraPagina = 40;
    TBanda b("b");
    b.Altura = 25;
    TObjeto legenda = Memo(0, 0, 20, 5, "QUANTIDADE DE NOTAS EMITIDAS NO DIA:");
    legenda.Cresce = true;
    b.Adicionar(legenda);
    b.Adicionar(Memo(0, 5, 20, 5, "ROTULO"));
    b.Adicionar(Memo(20, 5, 20, 15, "QUADRO"));
    b.Adicionar(Memo(20, 20, 20, 5, "RODAPE"));
    r.Adicionar(std::move(b));
    const RelatorioPreparado p = Preparar(r);
    const TObjeto* rotulo = Colocado(p, "ROTULO");
    const TObjeto* quadro = Colocado(p, "QUADRO");
    const TObjeto* rodape = Colocado(p, "RODAPE");
    ASSERT_TRUE(rotulo && quadro && rodape);
    ASSERT_GT(rotulo->Y, 5);  // the caption wrapped
    EXPECT_NEAR(quadro->Y, rotulo->Y, 1e-9);
    EXPECT_GE(rodape->Y, quadro->Y + quadro->Altura - 1e-9);
}

}  // namespace
