#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devices/danfe/report/relatorio.h"

class QPainter;

// Lays a band report out on one endless page (or, past the height a PDF
// viewer shows, several pages of at most kAlturaMaximaPagina) and draws it
// with QPainter: into a PDF file, or on any paint device (a printer).
namespace devices::relatorio {

// 200 inches is the largest page PDF viewers show; stay below it.
inline constexpr double kAlturaMaximaPagina = 5000.0;  // millimetres

// One object placed on a page, its text already substituted.
struct ObjetoPosicionado {
    TObjeto objeto;  // X, Y, Largura and Altura absolute on the page, in mm
};

struct PaginaPreparada {
    double altura = 0;  // millimetres
    std::vector<ObjetoPosicionado> objetos;
};

class CacheTextos;

struct RelatorioPreparado {
    double largura = 0;  // millimetres
    std::vector<PaginaPreparada> paginas;
    // Names of the bands in the order they were printed (one entry per row).
    std::vector<std::string> bandasImpressas;
    // The texts the layout measured, laid out at the PDF's resolution: the
    // PDF export draws them without laying them out again.
    std::shared_ptr<CacheTextos> textos;
};

// Runs the start script and lays the bands out. Needs a GUI application
// object for the fonts (GarantirAplicacaoGrafica).
RelatorioPreparado Preparar(TRelatorio& relatorio, double alturaMaximaPagina = kAlturaMaximaPagina);

struct MetadadosPdf {
    std::string titulo;
    std::string autor;
    std::string assunto;
    std::string criador;
};

// Writes the prepared report as a PDF file; raises foundation::Erro when
// the file cannot be written.
void ExportarPdf(const RelatorioPreparado& preparado, const std::string& arquivo, const MetadadosPdf& metadados);

// Draws one page with `pontosPorMm` device units per millimetre.
void PintarPagina(QPainter& painter, const PaginaPreparada& pagina, double pontosPorMm);

// Makes sure a Qt GUI application object exists (an off-screen one is made
// when the process has none); raises when a non-GUI one exists.
void GarantirAplicacaoGrafica();

}  // namespace devices::relatorio
