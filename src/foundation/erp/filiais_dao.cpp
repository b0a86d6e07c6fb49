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

std::unique_ptr<TFiliais> TFiliaisDao::montaEntidade(const SqlQuery& query) {
    if (query.IsEmpty()) return nullptr;
    auto filial = std::make_unique<TFiliais>();
    LerRegistro(query, *filial,
                {
                    {"UsuarioSmartTEF", "USUARIO_SMART_TEF"},
                    {"SenhaSmartTEF", "SENHA_SMART_TEF"},
                    {"ChaveSmartTEF", "CHAVE_SMART_TEF"},
                    // Free text in the ERP: anything but a number counts as 0.
                    {"INDEXIGIBILIDADEISS", "", LeituraColuna::InteiroOuZero},
                    {"INDINCENTIVOFISCAL", "", LeituraColuna::InteiroOuZero},
                });
    filial->Cidade = TCidadesDao(*conexao_).buscaPorCodigo(query.FieldByName("CODCIDADE").AsString());
    filial->UF = TEstadosDao(*conexao_).buscaPorEstado(query.FieldByName("ESTADO").AsString());
    return filial;
}

}  // namespace foundation
