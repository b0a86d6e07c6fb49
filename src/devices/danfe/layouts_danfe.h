#pragma once
#include <memory>

#include "devices/danfe/report/relatorio.h"

// The four layouts of the DANFE NFC-e on a 75 mm receipt roll, one file
// each. They read the data sets Filial, ItensVenda, FormasPagto and
// InfoNota and the variables LARGURA_PAG, MARGEM_ESQ, MARGEM_DIR and
// MARGEM_SUP.
namespace devices::danfe {

std::unique_ptr<relatorio::TRelatorio> CriarLayoutDanfe();        // DANFE, the full layout
std::unique_ptr<relatorio::TRelatorio> CriarLayoutDanfeCent();    // DANFECENT
std::unique_ptr<relatorio::TRelatorio> CriarLayoutDanfeReduzido();  // DanfeReduzido
std::unique_ptr<relatorio::TRelatorio> CriarLayoutDanfeRedCen();  // DanfeRedCen

}  // namespace devices::danfe
