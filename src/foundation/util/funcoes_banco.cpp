/*
 * Looks up fiscal data over the caller's connection: the service-list entry of a product and the
 * contingency code for a company's state. Both functions bind their keys as parameters, open the
 * query and read at most its first row. Finding no row is a normal outcome that gives empty
 * values.
 */
#include "foundation/util/funcoes_banco.h"

#include "foundation/database/sql_query.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

// Ends in a blank because each caller appends its own WHERE or further JOIN. CIDADES is joined
// here since both variants filter through its CODCIDADE.
constexpr const char* kCamposServico =
    "SELECT L.CODMUNICIPIO, L.CODIGOATIVIDADE, L.DESCRICAOATIVIDADE, L.CODIGOLISTASERVICO, "
    "L.DESCRICAOLISTASERVICO, L.ALIQUOTAISS, L.ISENTO "
    "FROM LISTASERVICOSNFSE L "
    "INNER JOIN SERVICO_CODATIVIDADE S ON S.CODIGOATIVIDADE = L.CODIGOATIVIDADE "
    "AND S.CODMUNICIPIO = L.CODMUNICIPIO AND S.CODIGOLISTASERVICO = L.CODIGOLISTASERVICO "
    "INNER JOIN CIDADES C ON C.CODMUNICIPIO = L.CODMUNICIPIO ";

}  // namespace

void BuscarListaServicosNfse(SqlConnection& conexao, const std::string& codProd, const std::string& codEmpresa,
                             TListaServicoNfse& registro, const std::string& codCidade) {
    SqlQuery query(conexao);
    // A city that is not blank takes precedence, and codEmpresa then plays no part. Each branch
    // binds just the parameter its own SQL contains.
    if (!Trim(codCidade).empty()) {
        query.SetSQL(std::string(kCamposServico) + "WHERE S.CODPROD = :PCODPROD AND C.CODCIDADE = :PCODCIDADE");
        query.ParamByName("PCODCIDADE").SetString(codCidade);
    } else {
        query.SetSQL(std::string(kCamposServico) +
                     "INNER JOIN FILIAIS F ON F.CODCIDADE = C.CODCIDADE "
                     "WHERE S.CODPROD = :PCODPROD AND F.CODEMPRESA = :PCodEmpresa");
        query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    }
    query.ParamByName("PCODPROD").SetString(codProd);
    query.Open();
    // Cleared before the row test, so a reused record cannot keep the previous product's rate or
    // exemption.
    registro = TListaServicoNfse();
    if (query.Eof()) return;
    registro.CodMunicipio = query.FieldByName("CODMUNICIPIO").AsString();
    registro.CodigoAtividade = query.FieldByName("CODIGOATIVIDADE").AsString();
    registro.DescricaoAtividade = query.FieldByName("DESCRICAOATIVIDADE").AsString();
    registro.CodigoListaServico = query.FieldByName("CODIGOLISTASERVICO").AsString();
    registro.DescricaoListaServico = query.FieldByName("DESCRICAOLISTASERVICO").AsString();
    registro.AliquotaISS = query.FieldByName("ALIQUOTAISS").AsFloat();
    registro.Isento = query.FieldByName("ISENTO").AsString() == "S";
}

std::string SiglaContingenciaVirtualFilial(const std::string& codEmpresa, SqlConnection& conexao) {
    SqlQuery query(conexao, "SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.Open();
    if (query.Eof()) return "";
    return SiglaContingenciaVirtualUF(Trim(query.FieldByName("ESTADO").AsString()));
}

}  // namespace foundation
