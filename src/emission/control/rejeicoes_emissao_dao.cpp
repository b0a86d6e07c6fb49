#include "emission/control/rejeicoes_emissao_dao.h"

#include <algorithm>

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace emission {

using foundation::Erro;
using foundation::SqlQuery;
using foundation::SqlValue;

namespace {

void Vincular(SqlQuery& query, const FiltroRejeicoes& filtro) {
    for (const auto& [nome, valor] : filtro.parametros) query.ParamByName(nome).SetValue(valor);
}

}  // namespace

FiltroRejeicoes FiltroDaNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie) {
    return {std::string("      CODEMPRESA = :CODEMPRESA") + "\r" + "  AND NUMERO_DFE = :NUMERO_DFE" + "\r" +
                "  AND SERIE_DFE  = :SERIE_DFE",
            {{"CODEMPRESA", SqlValue::Text(codEmpresa)},
             {"NUMERO_DFE", SqlValue::Text(numero)},
             {"SERIE_DFE", SqlValue::Text(serie)}}};
}

FiltroRejeicoes FiltroDaNota(const std::string& codEmpresa, const foundation::TIdentidadeNota& nota) {
    // A fixed number of parameters (the longest list of forms), the last
    // form repeated, so the statement text is one for every note.
    constexpr size_t kFormasNumero = 10, kFormasSerie = 4;
    FiltroRejeicoes filtro;
    filtro.parametros.emplace_back("CODEMPRESA", SqlValue::Text(codEmpresa));
    const auto emLista = [&filtro](const std::string& prefixo, const std::vector<std::string>& formas, size_t total) {
        std::string lista;
        for (size_t i = 0; i < total; ++i) {
            const std::string nome = prefixo + std::to_string(i + 1);
            lista += (i ? ", :" : ":") + nome;
            filtro.parametros.emplace_back(nome, SqlValue::Text(formas[std::min(i, formas.size() - 1)]));
        }
        return lista;
    };
    const std::string numeros = emLista("NUMERO_DFE", nota.FormasNumero(), kFormasNumero);
    const std::string series = emLista("SERIE_DFE", nota.FormasSerie(), kFormasSerie);
    filtro.condicao = std::string("      CODEMPRESA = :CODEMPRESA") + "\r" + "  AND NUMERO_DFE IN (" + numeros + ")" +
                      "\r" + "  AND SERIE_DFE  IN (" + series + ")";
    return filtro;
}

TRejeicoesEmissaoDao::TRejeicoesEmissaoDao(foundation::SqlConnection& conexao)
    : TGenericDAO("REJEICOESEMISSAO", &conexao), conexao_(conexao) {}

bool TRejeicoesEmissaoDao::contarPorStatus(int limite, const FiltroRejeicoes& filtro) {
    try {
        SqlQuery query(conexao_, std::string("SELECT COUNT(*) AS QTDE FROM REJEICOESEMISSAO") + " WHERE " +
                                     filtro.condicao + " GROUP BY STATUS");
        Vincular(query, filtro);
        for (query.Open(); !query.Eof(); query.Next()) {
            if (query.FieldByName("QTDE").AsInt64() >= limite) return true;
        }
        return false;
    } catch (const std::exception& e) {
        throw Erro(e.what());
    }
}

bool TRejeicoesEmissaoDao::preencherParametros(SqlQuery& query, const TRejeicoesEmissao& entidade) {
    try {
        PreencherPorPropriedades(query, &entidade);
    } catch (const std::exception& e) {
        throw Erro(std::string("Falha ao preencher parametros da tabela \"REJEICOESEMISSAO\".\rMovito: ") + e.what());
    }
    return false;
}

bool TRejeicoesEmissaoDao::inserir(const TRejeicoesEmissao& entidade) {
    SqlQuery query(conexao_,
                   "INSERT INTO REJEICOESEMISSAO(CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) "
                   "VALUES(:CODEMPRESA, :STATUS, :NUMERO_DFE, :SERIE_DFE)");
    preencherParametros(query, entidade);
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(std::string("Falha ao inserir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ") + e.what());
    }
    return true;
}

bool TRejeicoesEmissaoDao::excluir(const FiltroRejeicoes& filtro) {
    try {
        SqlQuery query(conexao_, std::string("DELETE FROM REJEICOESEMISSAO") + " WHERE " + filtro.condicao);
        Vincular(query, filtro);
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(std::string("Falha ao excluir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ") + e.what());
    }
    return true;
}

std::vector<std::unique_ptr<TRejeicoesEmissao>> TRejeicoesEmissaoDao::buscar(const FiltroRejeicoes& filtro) {
    std::vector<std::unique_ptr<TRejeicoesEmissao>> lista;
    SqlQuery query(conexao_, std::string("SELECT * FROM REJEICOESEMISSAO") + " WHERE " + filtro.condicao +
                                 " ORDER BY ID");
    Vincular(query, filtro);
    for (query.Open(); !query.Eof(); query.Next()) lista.push_back(criarEntidade(query));
    return lista;
}

}  // namespace emission
