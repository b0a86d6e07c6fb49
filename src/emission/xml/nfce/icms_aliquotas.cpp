/*
 * Looks up the ICMS and FCP percentages behind the withheld-ST values, with single-value queries
 * by state, by product and state, and by tax profile. Each function binds its own parameters and
 * hands the query to one shared reader, which runs it and turns an empty result into 0. Nothing is
 * cached here, so each call goes to the database.
 */
#include "emission/xml/nfce/icms_aliquotas.h"

#include "foundation/database/sql_query.h"

namespace emission {

namespace {

// The first column of the first row, or 0.
double PrimeiroValor(foundation::SqlQuery& consulta) {
    // The query runs here, so the parameters must be bound before the call. The Eof test has to
    // come before the field is read, and a stored rate of 0 looks the same to the caller as a
    // missing row.
    consulta.Open();
    double valor = 0;
    if (!consulta.Eof()) valor = consulta.Fields().front().AsFloat();
    consulta.Close();
    return valor;
}

}  // namespace

double AliquotasICMS::AliquotaICMSEstado(foundation::SqlConnection& conexao, const std::string& uf) {
    foundation::SqlQuery consulta(conexao, "SELECT ALIQICM FROM ESTADOS WHERE ESTADO = :ESTADO");
    consulta.ParamByName("ESTADO").SetString(uf);
    return PrimeiroValor(consulta);
}

double AliquotasICMS::AliquotaFCPUF(foundation::SqlConnection& conexao, const std::string& codProd,
                                   const std::string& uf) {
    foundation::SqlQuery consulta(conexao,
                                  "SELECT ALIQUOTA FROM ALIQFCPPORUF WHERE CODPROD = :CODPROD AND UF = :UF");
    consulta.ParamByName("CODPROD").SetString(codProd);
    consulta.ParamByName("UF").SetString(uf);
    return PrimeiroValor(consulta);
}

double AliquotasICMS::AliquotaFCPPerfil(foundation::SqlConnection& conexao, const std::string& codProd,
                                       const std::string& codEmpresa, const std::string& codOper,
                                       const std::string& uf) {
    foundation::SqlQuery consulta(conexao);
    // The inner joins make every condition binding: a profile with a row for the state but none
    // for the operation yields nothing and the result is 0. GrupoICMS::LerDadosSTRetido takes that
    // 0 as the signal to try AliquotaFCPUF.
    consulta.AddLine("SELECT FIRST 1 PTU.ALIQFCP");
    consulta.AddLine("FROM PERFILIMPOSTO P");
    consulta.AddLine("INNER JOIN PERFILIMPOSTO_TRIBUTACAO_UF PTU ON PTU.ID_PERFILIMPOSTO = P.ID_PERFILIMPOSTO");
    consulta.AddLine("INNER JOIN PERFILIMPOSTO_FILIAL PF ON PF.ID_PERFILIMPOSTO = P.ID_PERFILIMPOSTO");
    consulta.AddLine("INNER JOIN PERFILIMPOSTO_ITENS PI ON PI.ID_PERFILIMPOSTO = P.ID_PERFILIMPOSTO");
    consulta.AddLine("INNER JOIN PERFILIMPOSTO_OPERACAO PO ON PO.ID_PERFILIMPOSTO = P.ID_PERFILIMPOSTO");
    consulta.AddLine("WHERE P.ATIVO = 1 AND PTU.UF = :UF AND PF.CODEMPRESA = :CODEMPRESA");
    consulta.AddLine("AND PI.CODPROD = :CODPROD AND PO.CODOPER = :CODOPER");
    consulta.ParamByName("UF").SetString(uf);
    consulta.ParamByName("CODEMPRESA").SetString(codEmpresa);
    consulta.ParamByName("CODPROD").SetString(codProd);
    consulta.ParamByName("CODOPER").SetString(codOper);
    return PrimeiroValor(consulta);
}

}  // namespace emission
