/*
 * Turns a constant array of consumption classes into the shared list that callers read. The first
 * call of TabelaConsumo copies the rows in array order, and later calls return that same list.
 */
#include "foundation/erp/tabela_consumo.h"

namespace foundation {
namespace {

// Negative, so it cannot be mistaken for a real bound. Code comparing a consumption with the limit
// must test for it first, because every consumption from zero up exceeds it.
constexpr double kSemLimite = -1;

struct Classe {
    TTipoClasseConsumo tipo;
    const char* codigo;
    double limite;
};

// The classes in the order the fiscal files list them.
constexpr Classe kClasses[] = {
    {tcResidencial, "00", 50},
    {tcResidencial, "01", 100},
    {tcResidencial, "02", 200},
    {tcResidencial, "03", 300},
    {tcResidencial, "04", 400},
    {tcResidencial, "05", 500},
    {tcResidencial, "06", 1000},
    {tcResidencial, "07", kSemLimite},
    {tcComercialIndustrial, "20", 50},
    {tcComercialIndustrial, "21", 100},
    {tcComercialIndustrial, "22", 200},
    {tcComercialIndustrial, "23", 300},
    {tcComercialIndustrial, "24", 400},
    {tcComercialIndustrial, "25", 500},
    {tcComercialIndustrial, "26", 1000},
    {tcComercialIndustrial, "27", kSemLimite},
    {tcPublico, "80", kSemLimite},
    {tcOutros, "90", 50},
    {tcOutros, "91", 100},
    {tcOutros, "92", 200},
    {tcOutros, "93", 300},
    {tcOutros, "94", 400},
    {tcOutros, "95", 500},
    {tcOutros, "96", 1000},
    {tcOutros, "97", kSemLimite},
};

}  // namespace

TListaTabelaConsumo& TListaTabelaConsumo::Adicionar(short tipo, const std::string& codigo, double limiteConsumo) {
    itens_.push_back(TItemTabelaConsumo{tipo, limiteConsumo, codigo});
    return *this;
}

const TListaTabelaConsumo& TabelaConsumo() {
    // The lambda runs once and lets the list be filled before it becomes const.
    static const TListaTabelaConsumo tabela = [] {
        TListaTabelaConsumo t;
        // The kind is stored as its number: the row with code "20" becomes item 8 with Tipo 12 and
        // LimiteConsumo 50.
        for (const Classe& c : kClasses) t.Adicionar(c.tipo, c.codigo, c.limite);
        return t;
    }();
    return tabela;
}

}  // namespace foundation
