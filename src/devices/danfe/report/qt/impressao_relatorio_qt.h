#pragma once
#include "devices/danfe/report/impressao_relatorio.h"

namespace devices::relatorio {

// Printing through QPrinter and preview through QPrintPreviewDialog.
class TImpressaoRelatorioQt : public TImpressaoRelatorio {
public:
    bool Imprimir(TRelatorio& relatorio, const std::string& impressora) override;
    void Visualizar(TRelatorio& relatorio, const std::string& impressora) override;
};

// Registers the Qt implementation (the program calls it at start-up).
void RegistrarImpressaoRelatorioQt();

}  // namespace devices::relatorio
