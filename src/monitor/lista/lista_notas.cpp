/*
 * Keeps the list's rows in one vector and applies the marking rules to them. Callers address a row
 * by its position, which at() checks, throwing std::out_of_range when it is outside the list.
 * Substituir swaps the whole vector, so a position taken before it may name another note
 * afterwards.
 */
#include "monitor/lista/lista_notas.h"

#include <algorithm>

namespace monitor {

void TListaNotas::Substituir(std::vector<TNotaContingencia> notas) { notas_ = std::move(notas); }

void TListaNotas::AlternarMarca(int linha) {
    auto& nota = notas_.at(linha);
    nota.Marcar(!nota.Marcada());
}

bool TListaNotas::MarcarTodas(bool marcar) {
    if (notas_.empty()) return false;
    // Denied rows are skipped when unmarking too, so one marked through AlternarMarca keeps its
    // mark.
    for (auto& nota : notas_)
        if (!nota.Denegada()) nota.Marcar(marcar);
    return true;
}

bool TListaNotas::AcoesMarcadasPermitidas() const {
    bool algumaMarcada = false;
    for (const auto& nota : notas_) {
        if (!nota.Marcada()) continue;
        if (nota.Denegada()) return false;
        algumaMarcada = true;
    }
    return algumaMarcada;
}

int TListaNotas::ContarNotasPendentes() const {
    return static_cast<int>(std::count_if(notas_.begin(), notas_.end(), [](const auto& n) { return n.Pendente(); }));
}

void TListaNotas::DefinirStatus(int linha, const std::string& status) { notas_.at(linha).DefinirStatus(status); }

std::vector<TNotaContingencia> TListaNotas::Instantaneo(bool somenteMarcadas) const {
    std::vector<TNotaContingencia> copia;
    for (const auto& nota : notas_)
        if (!somenteMarcadas || nota.Marcada()) copia.push_back(nota);
    return copia;
}

}  // namespace monitor
