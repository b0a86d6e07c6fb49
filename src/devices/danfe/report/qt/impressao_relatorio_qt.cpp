#include "devices/danfe/report/qt/impressao_relatorio_qt.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "devices/danfe/report/renderizador.h"

namespace devices::relatorio {

namespace {

void Configurar(QPrinter& printer, const std::string& impressora, const RelatorioPreparado& preparado) {
    if (!impressora.empty()) printer.setPrinterName(QString::fromStdString(impressora));
    printer.setFullPage(true);
    const double altura = preparado.paginas.empty() ? 1.0 : preparado.paginas.front().altura;
    printer.setPageSize(QPageSize(QSizeF(preparado.largura, altura), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

bool Pintar(QPrinter& printer, const RelatorioPreparado& preparado) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double pontosPorMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < preparado.paginas.size(); ++i) {
        if (i > 0 && !printer.newPage()) return false;
        PintarPagina(painter, preparado.paginas[i], pontosPorMm);
    }
    return painter.end();
}

}  // namespace

bool TImpressaoRelatorioQt::Imprimir(TRelatorio& relatorio, const std::string& impressora) {
    const RelatorioPreparado preparado = Preparar(relatorio);
    QPrinter printer(QPrinter::HighResolution);
    Configurar(printer, impressora, preparado);
    return Pintar(printer, preparado);
}

void TImpressaoRelatorioQt::Visualizar(TRelatorio& relatorio, const std::string& impressora) {
    const RelatorioPreparado preparado = Preparar(relatorio);
    QPrinter printer(QPrinter::HighResolution);
    Configurar(printer, impressora, preparado);
    QPrintPreviewDialog dialogo(&printer);
    dialogo.setWindowTitle(QString::fromStdString(relatorio.Nome));
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { Pintar(*p, preparado); });
    dialogo.exec();
}

void RegistrarImpressaoRelatorioQt() { DefinirImpressaoRelatorio(std::make_shared<TImpressaoRelatorioQt>()); }

}  // namespace devices::relatorio
