#pragma once
#include <map>
#include <string>
#include <vector>

#include "foundation/util/charset.h"

namespace devices {

// One row of a DANFE data set as the direct printing reads it: field name
// (matched without regard to case) to the text the data set holds.
class TLinhaDados {
public:
    TLinhaDados() = default;
    TLinhaDados(std::initializer_list<std::pair<const std::string, std::string>> campos) {
        for (const auto& [nome, valor] : campos) Definir(nome, valor);
    }
    void Definir(const std::string& nome, const std::string& valor) { campos_[foundation::FoldCase(nome)] = valor; }
    // "" for a field the row does not have.
    std::string Texto(const std::string& nome) const {
        auto it = campos_.find(foundation::FoldCase(nome));
        return it == campos_.end() ? std::string() : it->second;
    }
    // The field read as a number (decimal comma or point); 0 when it is none.
    double Numero(const std::string& nome) const;
    // Every field, by its name in folded case.
    const std::map<std::string, std::string>& Campos() const { return campos_; }

private:
    std::map<std::string, std::string> campos_;
};

using TTabelaDados = std::vector<TLinhaDados>;

// The data sets of the DANFE data module that the direct printing reads.
struct TDadosImpressaoDireta {
    TTabelaDados Filial, ItensVenda, FormasPagto, InfoNota, TEF;
};

}  // namespace devices
