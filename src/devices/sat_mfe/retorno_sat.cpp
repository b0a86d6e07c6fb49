#include "devices/sat_mfe/retorno_sat.h"

namespace devices::sat_mfe {

std::vector<std::string> ExtrairCampos(const std::string& texto, char separador) {
    std::vector<std::string> campos;
    std::string atual;
    char aspa = 0;
    for (char c : texto) {
        if (aspa) {
            atual += c;
            if (c == aspa) aspa = 0;
        } else if (c == separador || c == '\r' || c == '\n') {
            if (!atual.empty()) campos.push_back(atual);
            atual.clear();
        } else {
            if (c == '\'' || c == '"') aspa = c;
            atual += c;
        }
    }
    if (!atual.empty()) campos.push_back(atual);
    return campos;
}

std::vector<std::string> SepararRetornoSAT(const std::string& resposta) {
    // Each "|" gets a "*" before it, so that an empty field still leaves a
    // piece; the marks go again afterwards, with any "*" of the data.
    std::string marcado;
    for (char c : resposta) {
        if (c == '\n') continue;
        if (c == '|') marcado += '*';
        marcado += c;
    }
    std::vector<std::string> campos;
    for (auto& peca : ExtrairCampos(marcado, '|')) {
        std::string campo;
        for (char c : peca)
            if (c != '*') campo += c;
        campos.push_back(std::move(campo));
    }
    return campos;
}

}  // namespace devices::sat_mfe
