#pragma once
#include <string>
#include <vector>

#include "monitor/lista/nota_contingencia.h"

namespace monitor {

// The rows of the contingency list and the rules of marking them. The grid
// model shows these rows; a run or a regeneration takes a copy of the rows
// it works on, so a reload meanwhile cannot change what it does.
class TListaNotas {
public:
    // Replaces every row (all unmarked, as the query gives them).
    void Substituir(std::vector<TNotaContingencia> notas);

    int Quantidade() const { return static_cast<int>(notas_.size()); }
    const TNotaContingencia& Nota(int linha) const { return notas_.at(linha); }
    const std::vector<TNotaContingencia>& Notas() const { return notas_; }

    // Double-click or space bar: toggles the row's mark.
    void AlternarMarca(int linha);
    // "Marcar Todas": every row that is not denied gets the mark (or loses
    // it); false when there is no row (nothing happens then).
    bool MarcarTodas(bool marcar);
    // Transmit and Regenerate may be pressed: some row is marked and no
    // marked row is denied.
    bool AcoesMarcadasPermitidas() const;
    // Rows waiting for transmission ("T").
    int ContarNotasPendentes() const;

    // A run shows "Transmitindo" on the rows it works on.
    void DefinirStatus(int linha, const std::string& status);

    // A copy of the marked rows (or of every row), in list order.
    std::vector<TNotaContingencia> Instantaneo(bool somenteMarcadas) const;

private:
    std::vector<TNotaContingencia> notas_;
};

}  // namespace monitor
