#pragma once
#include <memory>
#include <string>

#include "devices/danfe/report/relatorio.h"

// Printing and preview of a report, which need a printer and windows: the
// program registers the Qt implementation at start-up; without one nothing
// is printed and printing reports failure.
namespace devices::relatorio {

class TImpressaoRelatorio {
public:
    virtual ~TImpressaoRelatorio() = default;
    // Prints on the named printer (the default one when empty), without a
    // dialog; true when the pages went to the printer.
    virtual bool Imprimir(TRelatorio& relatorio, const std::string& impressora) = 0;
    // Shows the report in a preview window until it is closed.
    virtual void Visualizar(TRelatorio& relatorio, const std::string& impressora) = 0;
};

void DefinirImpressaoRelatorio(std::shared_ptr<TImpressaoRelatorio> impressao);
// Null when none is registered.
std::shared_ptr<TImpressaoRelatorio> ImpressaoRelatorio();

}  // namespace devices::relatorio
