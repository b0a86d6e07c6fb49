#include "emission/control/consumo_indevido_bo.h"

#include <algorithm>

#include "emission/control/rejeicoes_emissao_dao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/session/conexao_padrao.h"
#include "foundation/session/sessao.h"
#include "foundation/util/texto.h"

namespace emission {

using foundation::Clock;
using foundation::DateTime;
using foundation::SqlQuery;

namespace {

// The ERP stores a note's number with or without zeros in front ("123",
// "000123", "00000123"; NUMNFCE holds up to 10 characters): the row is
// found whichever form it holds, from any of those forms.
const char* const kCondicaoComplemento =
    " WHERE CODEMPRESA = :CODEMPRESA AND SERIE = :SERIE AND NUMNFCE IN (:N1, :N2, :N3, :N4, :N5, :N6, :N7, :N8, :N9,"
    " :N10)";

// The complement table keeps the series in its stored form (920 as "B0").
void VincularNota(SqlQuery& query, const std::string& codEmpresa, const foundation::TIdentidadeNota& nota) {
    query.ParamByName("CODEMPRESA").SetString(codEmpresa);
    const std::vector<std::string> formas = nota.FormasNumero();
    for (size_t i = 0; i < 10; ++i)
        query.ParamByName("N" + std::to_string(i + 1)).SetString(formas[std::min(i, formas.size() - 1)]);
    nota.Vincular(query, "", "", "SERIE");
}

}  // namespace

TConsumoIndevidoBO TConsumoIndevidoBO::getInstancia(foundation::SqlConnection* conexao) {
    return TConsumoIndevidoBO(foundation::ConexaoOuCompartilhada(conexao));
}

std::string TConsumoIndevidoBO::Empresa() const {
    return foundation::TSessao::getInstancia().getFilialLogada()->Codempresa;
}

bool TConsumoIndevidoBO::excessoRejeicoes(const foundation::TIdentidadeNota& nota) {
    TRejeicoesEmissaoDao dao(*conexao_);
    return dao.contarPorStatus(kLimiteRejeicoes, FiltroDaNota(Empresa(), nota));
}

bool TConsumoIndevidoBO::registrarRejeicao(int cStat, const foundation::TIdentidadeNota& nota) {
    TRejeicoesEmissao rejeicao;
    rejeicao.CODEMPRESA = Empresa();
    rejeicao.STATUS = cStat;
    rejeicao.NUMERO_DFE = nota.NumeroCanonico();
    rejeicao.SERIE_DFE = nota.SerieCanonica();
    TRejeicoesEmissaoDao dao(*conexao_);
    return dao.inserir(rejeicao);
}

bool TConsumoIndevidoBO::limparRejeicoes(const foundation::TIdentidadeNota& nota) {
    TRejeicoesEmissaoDao dao(*conexao_);
    return dao.excluir(FiltroDaNota(Empresa(), nota));
}

int TConsumoIndevidoBO::ultimaRejeicao(const foundation::TIdentidadeNota& nota) {
    TRejeicoesEmissaoDao dao(*conexao_);
    auto lista = dao.buscar(FiltroDaNota(Empresa(), nota));
    return lista.empty() ? 0 : lista.back()->STATUS;
}

UltimasRejeicoes TConsumoIndevidoBO::ultimasRejeicoes() {
    UltimasRejeicoes ultimas;
    SqlQuery query(*conexao_,
                   "SELECT NUMERO_DFE, SERIE_DFE, STATUS FROM REJEICOESEMISSAO WHERE CODEMPRESA = :CODEMPRESA ORDER BY ID");
    const std::string empresa = Empresa();
    query.ParamByName("CODEMPRESA").SetString(empresa);
    for (query.Open(); !query.Eof(); query.Next()) {
        if (query.FieldByName("NUMERO_DFE").IsNull() || query.FieldByName("SERIE_DFE").IsNull()) continue;
        // A row in any form of its note counts for that note; a row that
        // names no note is no note's.
        const std::string numero = query.FieldByName("NUMERO_DFE").AsString();
        const std::string serie = query.FieldByName("SERIE_DFE").AsString();
        if (!foundation::TIdentidadeNota::Valida(empresa, numero, serie)) continue;
        ultimas.Registrar(foundation::TIdentidadeNota(empresa, numero, serie), query.FieldByName("STATUS").AsInteger());
    }
    return ultimas;
}

int UltimasRejeicoes::Da(const foundation::TIdentidadeNota& nota) const {
    const auto it = porNota_.find(nota.Identificador());
    return it == porNota_.end() ? 0 : it->second;
}

void UltimasRejeicoes::Registrar(const foundation::TIdentidadeNota& nota, int cStat) {
    porNota_[nota.Identificador()] = cStat;
}

int TConsumoIndevidoBO::quantidadeConsultas(const foundation::TIdentidadeNota& nota,
                                            DateTime& inicioJanela) {
    inicioJanela = DateTime();
    SqlQuery query(*conexao_, std::string("SELECT DATAHORACONSULTA, CONTACONSULTA FROM COMPLNFCE") +
                                kCondicaoComplemento);
    VincularNota(query, Empresa(), nota);
    query.Open();
    if (query.Eof()) return 0;
    inicioJanela = query.FieldByName("DATAHORACONSULTA").AsDateTime();
    const int contagem = query.FieldByName("CONTACONSULTA").AsInteger();
    if (inicioJanela.IsNull() || Clock::Now() >= inicioJanela.AddHours(1)) return 0;
    return contagem;
}

bool TConsumoIndevidoBO::registrarConsulta(const foundation::TIdentidadeNota& nota) {
    // The window has ended when it began one hour or more before now. The
    // decision reads the row as it stands when the statement runs, so two
    // callers never count from the same stale value.
    const DateTime agora = Clock::Now();
    SqlQuery query(*conexao_,
                   std::string("UPDATE COMPLNFCE SET") +
                       " CONTACONSULTA = CASE WHEN DATAHORACONSULTA IS NULL OR DATAHORACONSULTA <= :LIMITE"
                       " THEN 1 ELSE COALESCE(CONTACONSULTA, 0) + 1 END,"
                       " DATAHORACONSULTA = CASE WHEN DATAHORACONSULTA IS NULL OR DATAHORACONSULTA <= :LIMITE"
                       " THEN CAST(:AGORA AS DATE) ELSE DATAHORACONSULTA END" +
                       kCondicaoComplemento);
    query.ParamByName("LIMITE").SetDateTime(agora.AddHours(-1));
    query.ParamByName("AGORA").SetDateTime(agora);
    VincularNota(query, Empresa(), nota);
    return query.ExecSQL() > 0;
}

bool TConsumoIndevidoBO::desfazerConsulta(const foundation::TIdentidadeNota& nota) {
    // The last one taken back leaves no window, as before it was counted.
    // The window is written first, so it reads the count as it stood.
    SqlQuery query(*conexao_,
                   std::string("UPDATE COMPLNFCE SET") +
                       " DATAHORACONSULTA = CASE WHEN CONTACONSULTA > 1 THEN DATAHORACONSULTA ELSE NULL END,"
                       " CONTACONSULTA = CASE WHEN CONTACONSULTA > 1 THEN CONTACONSULTA - 1 ELSE NULL END" +
                       kCondicaoComplemento + " AND CONTACONSULTA > 0");
    VincularNota(query, Empresa(), nota);
    return query.ExecSQL() > 0;
}

bool TConsumoIndevidoBO::emissaoBloqueadaSefaz(DateTime* fimBloqueio) {
    if (fimBloqueio) *fimBloqueio = DateTime();
    SqlQuery query(*conexao_, "SELECT CONSUMO_INDEVIDO FROM PARANFCE WHERE CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").SetString(Empresa());
    query.Open();
    if (query.Eof()) return false;
    const DateTime fim = query.FieldByName("CONSUMO_INDEVIDO").AsDateTime();
    if (fimBloqueio) *fimBloqueio = fim;
    return !fim.IsNull() && Clock::Now() < fim;
}

}  // namespace emission
