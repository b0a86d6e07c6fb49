#include "devices/danfe/report/data_set.h"

#include <algorithm>

#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices::relatorio {

TDataSet::TDataSet(std::string nome, std::vector<DefinicaoCampo> campos, std::string campoIndice)
    : nome_(std::move(nome)), campos_(std::move(campos)), campoIndice_(std::move(campoIndice)) {
    if (!campoIndice_.empty()) IndiceCampo(campoIndice_);
}

bool TDataSet::TemCampo(const std::string& campo) const {
    return std::any_of(campos_.begin(), campos_.end(),
                       [&](const DefinicaoCampo& c) { return foundation::SameText(c.Nome, campo); });
}

size_t TDataSet::IndiceCampo(const std::string& campo) const {
    for (size_t i = 0; i < campos_.size(); ++i)
        if (foundation::SameText(campos_[i].Nome, campo)) return i;
    throw foundation::Erro(nome_ + ": Field '" + campo + "' not found");
}

void TDataSet::Limpar() {
    linhas_.clear();
    editando_ = false;
}

void TDataSet::Inserir() {
    edicao_.assign(campos_.size(), std::string());
    editando_ = true;
}

void TDataSet::Definir(const std::string& campo, const std::string& valor) {
    const size_t i = IndiceCampo(campo);
    if (!editando_) throw foundation::Erro(nome_ + ": Dataset not in edit or insert mode");
    const DefinicaoCampo& def = campos_[i];
    edicao_[i] = def.Tipo == TipoCampo::Texto && foundation::Length(valor) > def.Tamanho
                     ? foundation::Copy(valor, 1, def.Tamanho)
                     : valor;
}

void TDataSet::DefinirReal(const std::string& campo, double valor) {
    Definir(campo, foundation::FloatToStr(valor, foundation::kFormatoBrasil));
}

void TDataSet::DefinirInteiro(const std::string& campo, long long valor) { Definir(campo, std::to_string(valor)); }

void TDataSet::DefinirDataHora(const std::string& campo, const foundation::DateTime& valor) {
    Definir(campo, valor.ToString());
}

void TDataSet::Gravar() {
    if (!editando_) return;
    linhas_.push_back(std::move(edicao_));
    edicao_.clear();
    editando_ = false;
    Ordenar();
}

void TDataSet::Ordenar() {
    if (campoIndice_.empty()) return;
    const size_t i = IndiceCampo(campoIndice_);
    std::stable_sort(linhas_.begin(), linhas_.end(),
                     [i](const auto& a, const auto& b) { return a[i] < b[i]; });
}

std::string TDataSet::Valor(size_t linha, const std::string& campo) const {
    const size_t i = IndiceCampo(campo);
    return linha < linhas_.size() ? linhas_[linha][i] : std::string();
}

}  // namespace devices::relatorio
