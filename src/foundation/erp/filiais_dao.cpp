/*
 * Loads a FILIAIS row into an entity and completes it with its city and state, read through the
 * two other DAOs on the same connection. buscaPorEmpresa queries on every call and hands the open
 * query to montaEntidade. buscaPorEmpresaUmaVez keeps what it read in lidas_ and builds a new
 * entity from there each time. Both go through LerFilial, so the column mapping is the same on
 * either road.
 */
#include "foundation/erp/filiais_dao.h"

#include "foundation/database/sql_query.h"
#include "foundation/erp/cidades_dao.h"
#include "foundation/erp/estados_dao.h"
#include "foundation/erp/leitura_registro.h"

namespace foundation {

std::unique_ptr<TFiliais> TFiliaisDao::buscaPorEmpresa(const std::string& codempresa) {
    SqlQuery query(*conexao_, "SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA ");
    query.ParamByName("CODEMPRESA").SetString(codempresa);
    query.Open();
    if (query.IsEmpty()) return nullptr;
    return montaEntidade(query);
}

namespace {

// The branch's own columns of the query's current row.
void LerFilial(const SqlQuery& query, TFiliais& filial) {
    // An empty column name in the list keeps the property's own name and changes only how its
    // value is read.
    LerRegistro(query, filial,
                {
                    {"UsuarioSmartTEF", "USUARIO_SMART_TEF"},
                    {"SenhaSmartTEF", "SENHA_SMART_TEF"},
                    {"ChaveSmartTEF", "CHAVE_SMART_TEF"},
                    // Free text in the ERP: anything but a number counts as 0.
                    {"INDEXIGIBILIDADEISS", "", LeituraColuna::InteiroOuZero},
                    {"INDINCENTIVOFISCAL", "", LeituraColuna::InteiroOuZero},
                });
}

}  // namespace

std::unique_ptr<TFiliais> TFiliaisDao::montaEntidade(const SqlQuery& query) {
    if (query.IsEmpty()) return nullptr;
    auto filial = std::make_unique<TFiliais>();
    LerFilial(query, *filial);
    filial->Cidade = TCidadesDao(*conexao_).buscaPorCodigo(query.FieldByName("CODCIDADE").AsString());
    filial->UF = TEstadosDao(*conexao_).buscaPorEstado(query.FieldByName("ESTADO").AsString());
    return filial;
}

std::unique_ptr<TFiliais> TFiliaisDao::buscaPorEmpresaUmaVez(const std::string& codempresa) {
    auto it = lidas_.find(codempresa);
    if (it == lidas_.end()) {
        FilialLida lida;
        auto query = std::make_shared<SqlQuery>(*conexao_, "SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA ");
        query->ParamByName("CODEMPRESA").SetString(codempresa);
        query->KeepRows();
        query->Open();
        if (!query->IsEmpty()) {
            // City and state are read while query still owns the row; the move below leaves it
            // null.
            lida.cidade = TCidadesDao(*conexao_).buscaPorCodigo(query->FieldByName("CODCIDADE").AsString());
            lida.uf = TEstadosDao(*conexao_).buscaPorEstado(query->FieldByName("ESTADO").AsString());
            lida.linha = std::move(query);
        }
        // A company without a row is stored too, with a null linha, so it is not queried again. If
        // a read above throws, nothing is stored and the next call tries again.
        it = lidas_.emplace(codempresa, std::move(lida)).first;
    }
    const FilialLida& lida = it->second;
    if (!lida.linha) return nullptr;
    auto filial = std::make_unique<TFiliais>();
    LerFilial(*lida.linha, *filial);
    // Copied, not moved: the cached city must remain for the next call.
    filial->Cidade = lida.cidade ? std::make_unique<TCidades>(*lida.cidade) : nullptr;
    filial->UF = lida.uf ? std::make_unique<TEstados>(*lida.uf) : nullptr;
    return filial;
}

}  // namespace foundation
