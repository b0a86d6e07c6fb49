#pragma once
// Product search settings: the single PARAPESQ row (captions of the three
// search keys among the search screen's settings) and each company's
// ordered list of PRODUTO columns to try (ORDEMPESQUISAPRODUTO).
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"

namespace foundation {

// The PARAPESQ row. Chave1..Chave3 are the captions of the search keys:
// "Código Produto", "Referência", "Referência Fabricante" (any other
// caption is not a key). The other settings are kept as read.
struct TParapesq {
    std::string Codprod;
    std::string Descricao;
    std::string Referencia;
    std::string Referenciafabri;
    std::string Embalagem;
    std::string Unidade;
    std::string Precovenda;
    std::string Precocusto;
    std::string Precoultentrada;
    std::string Estoque;
    std::string Estoquebloqueado;
    std::string Estoquedisponivel;
    std::string Principalfornec;
    std::string Chave1;
    std::string Chave2;
    std::string Chave3;
    std::string Descricao2;
    std::string Descricao3;
    std::string Gridrefrep;
    std::string Padraoconsprod;
    std::string Codlocal;
    std::string Estoqueminimo;
    std::string Estoquefiliais;
    std::string Precodolar;
    std::string Precovenda2;
    std::string Precovenda3;
    std::string Precovenda4;
    std::string Precomedio;
    std::string Mostraprecoultvenda;
    int Nummesesultvenda = 0;
    std::string Permitegerentevisualizarprecos;
    int ExibeProdBloqDesativado = 0;
    int EstoqueTotalFiliais = 0;

    static const PropertyTable& Properties();
};

class TParapesqDao {
public:
    explicit TParapesqDao(SqlConnection* conexao) : conexao_(conexao) {}
    // The first row of PARAPESQ, or null when the table is empty. Every
    // column must exist: a missing one raises the engine's error.
    std::unique_ptr<TParapesq> busca();

private:
    SqlConnection* conexao_;  // not owned
};

// One ORDEMPESQUISAPRODUTO row. Campopesquisa names the PRODUTO column to
// search; the exact text "CodProd" means the product code.
struct TOrdempesquisaproduto {
    std::string Codempresa;
    int Codpesq = 0;
    int Ordempesq = 0;
    std::string Campopesquisa;
    std::string Nomeordempesquisa;

    static const PropertyTable& Properties();
};

// A company's search entries in search order.
class TColOrdempesquisaproduto {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    const TOrdempesquisaproduto& GetItem(int indice) const { return itens_.at(static_cast<size_t>(indice)); }
    void Add(TOrdempesquisaproduto item) { itens_.push_back(std::move(item)); }

private:
    std::vector<TOrdempesquisaproduto> itens_;
};

class TOrdempesquisaprodutoDaoImpl {
public:
    explicit TOrdempesquisaprodutoDaoImpl(SqlConnection* conexao) : conexao_(conexao) {}
    // The company's rows ordered by OrdemPesq, or null when it has none.
    // Never raises: a failure to read gives null as well, and the product
    // search then goes on without a configured order.
    std::unique_ptr<TColOrdempesquisaproduto> buscaPorEmpresa(const std::string& codEmpresa);

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
