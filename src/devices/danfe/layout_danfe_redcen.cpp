// DanfeRedCen: the shorter DANFE layout for a central printer.
#include "devices/danfe/layout_comum.h"
#include "devices/danfe/layouts_danfe.h"

namespace devices::danfe {

std::unique_ptr<relatorio::TRelatorio> CriarLayoutDanfeRedCen() {
    return layout::CriarLayoutReduzido(
        {"DanfeRedCen", 8.5, 4.2, "Desc.", "Qtd.", "  ", relatorio::AlinhamentoH::Esquerda, false});
}

}  // namespace devices::danfe
