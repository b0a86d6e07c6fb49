#pragma once
#include <string>
#include <vector>

#include "foundation/util/date_time.h"

// In-memory data sets that the printing code fills and the report layouts
// read. Every value is kept as the text the report prints; text fields are
// cut to their size in characters when stored.
namespace devices::relatorio {

enum class TipoCampo { Texto, Blob, DataHora, Real, Inteiro };

struct DefinicaoCampo {
    std::string Nome;
    TipoCampo Tipo = TipoCampo::Texto;
    int Tamanho = 20;  // characters; only for TipoCampo::Texto
};

class TDataSet {
public:
    // `nome` is the name the reports know the data set by; with a
    // `campoIndice` the rows are read in the order of that field's text
    // (rows with equal text keep the order they were stored in).
    TDataSet(std::string nome, std::vector<DefinicaoCampo> campos, std::string campoIndice = {});

    const std::string& Nome() const { return nome_; }
    const std::vector<DefinicaoCampo>& Campos() const { return campos_; }
    bool TemCampo(const std::string& campo) const;

    // Removes every row (the data set stays open).
    void Limpar();
    // Starts a new row; its fields are empty until set.
    void Inserir();
    // Sets a field of the row being edited. An unknown field raises.
    void Definir(const std::string& campo, const std::string& valor);
    void DefinirReal(const std::string& campo, double valor);
    void DefinirInteiro(const std::string& campo, long long valor);
    void DefinirDataHora(const std::string& campo, const foundation::DateTime& valor);
    // Stores the row being edited.
    void Gravar();

    size_t Quantidade() const { return linhas_.size(); }
    bool Vazio() const { return linhas_.empty(); }
    // A field of the n-th row in index order; of the first row without `linha`.
    // Empty for a row that does not exist; an unknown field raises.
    std::string Valor(size_t linha, const std::string& campo) const;
    std::string Valor(const std::string& campo) const { return Valor(0, campo); }

private:
    size_t IndiceCampo(const std::string& campo) const;
    void Ordenar();

    std::string nome_;
    std::vector<DefinicaoCampo> campos_;
    std::string campoIndice_;
    std::vector<std::vector<std::string>> linhas_;
    std::vector<std::string> edicao_;
    bool editando_ = false;
};

}  // namespace devices::relatorio
