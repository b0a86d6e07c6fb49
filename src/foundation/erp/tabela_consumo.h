#pragma once
// Consumption classes of the SPED fiscal files: each class has a two-digit
// code, a kind and an upper bound of consumption.
#include <string>
#include <vector>

namespace foundation {

// Kinds of consumption class (the ERP's numbers): residential, commercial
// or industrial, public, and any other consumer.
enum TTipoClasseConsumo : short {
    tcOutros = 1,
    tcResidencial = 2,
    tcComercialIndustrial = 12,
    tcPublico = 16,
};

struct TItemTabelaConsumo {
    short Tipo = 0;
    double LimiteConsumo = 0;  // -1: no upper bound
    std::string Codigo;
};

class TListaTabelaConsumo {
public:
    // Appends a class; returns the list so that additions chain.
    TListaTabelaConsumo& Adicionar(short tipo, const std::string& codigo, double limiteConsumo);
    int Quantidade() const { return static_cast<int>(itens_.size()); }
    const TItemTabelaConsumo& Item(int indice) const { return itens_.at(static_cast<size_t>(indice)); }

private:
    std::vector<TItemTabelaConsumo> itens_;
};

// The process-wide table, built on first use and never changed.
const TListaTabelaConsumo& TabelaConsumo();

}  // namespace foundation
