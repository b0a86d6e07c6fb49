#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/database/entity_rows.h"
#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace foundation {

// Values for the named parameters of a condition (":CODIGO" and so on).
using SqlParametros = std::vector<std::pair<std::string, SqlValue>>;

// The part of TGenericDAO that does not depend on the entity's type.
class GenericDaoBase {
public:
    virtual ~GenericDaoBase() = default;
    const std::string& tabela() const { return tabela_; }
    SqlConnection* conexao() const { return conexao_; }

protected:
    GenericDaoBase(const PropertyTable& propriedades, std::string tabela, SqlConnection* conexao)
        : propriedades_(&propriedades), tabela_(std::move(tabela)), conexao_(conexao) {}

    // Fills every parameter of the query from the entity's property of the
    // same name (the rules of preencherParametros).
    void PreencherPorPropriedades(SqlQuery& query, const void* entidade) const;
    // Selects the table's rows that satisfy the condition and hands the
    // first one, when there is one, to `montar`.
    void Buscar(const std::string& condicao, const SqlParametros& parametros,
                const std::function<void(const SqlQuery&)>& montar) const;

    const PropertyTable* propriedades_;
    std::string tabela_;
    SqlConnection* conexao_;  // not owned
};

// The base of data-access objects that map a table row onto an entity's
// properties by name. A derived DAO passes the table name and the
// connection; the entity class T declares its property table.
template <class T>
class TGenericDAO : public GenericDaoBase {
public:
    TGenericDAO(std::string tabela, SqlConnection* conexao)
        : GenericDaoBase(T::Properties(), std::move(tabela), conexao) {}

    // A new entity from the current row: every non-NULL column sets the
    // property of its name; columns the entity lacks, and values a property
    // does not accept, are skipped. The entity starts from its default
    // constructor (entities read this way keep their members cleared).
    virtual std::unique_ptr<T> criarEntidade(const SqlQuery& dataset) {
        auto entidade = std::make_unique<T>();
        ReadFields(dataset, *entidade);
        return entidade;
    }

    // Fills the query's parameters from the entity's properties of the same
    // names: a date as "dd.mm.yyyy hh:mm:ss" text, a null date as NULL, a
    // boolean as 1 or 0; PEDIDOC.OBSERVACAO and
    // CONFIGCARTEIRADIGITAL.IMAGEMQRCODEPIX as text blobs. Returns false.
    virtual bool preencherParametros(SqlQuery& query, const T& entidade) {
        PreencherPorPropriedades(query, &entidade);
        return false;
    }

    // The entity of the first row of the table that satisfies the
    // condition, or null. The condition may begin with WHERE or not, and may
    // carry named parameters whose values come in `parametros`.
    std::unique_ptr<T> buscaRegistro(const std::string& condicao, const SqlParametros& parametros = {}) {
        std::unique_ptr<T> resultado;
        Buscar(condicao, parametros, [&](const SqlQuery& query) { resultado = criarEntidade(query); });
        return resultado;
    }
};

}  // namespace foundation
