#include "foundation/erp/email_devido_nota.h"

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace foundation {

namespace {

void Gravar(SqlConnection& conexao, const TIdentidadeNota& nota, const char* valor) {
    SqlQuery query(conexao, std::string("UPDATE COMPLNFCE SET EMAILPENDENTE = ") + valor +
                                " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :PNUMNFCE AND SERIE = :PSERIE");
    nota.Vincular(query, "PCODEMPRESA", "PNUMNFCE", "PSERIE");
    query.ExecSQL();
}

}  // namespace

void TEmailDevidoNota::Marcar(SqlConnection& conexao, const TIdentidadeNota& nota) { Gravar(conexao, nota, "'S'"); }

void TEmailDevidoNota::Desmarcar(SqlConnection& conexao, const TIdentidadeNota& nota) { Gravar(conexao, nota, "NULL"); }

void TEmailDevidoNota::Desmarcar(SqlConnection& conexao, const Marcada& marcada) {
    SqlQuery query(conexao, "UPDATE COMPLNFCE SET EMAILPENDENTE = NULL WHERE CODEMPRESA = :PCODEMPRESA AND "
                            "NUMNFCE = :PNUMNFCE AND SERIE = :PSERIE");
    query.ParamByName("PCODEMPRESA").SetString(marcada.nota.CodEmpresa());
    query.ParamByName("PNUMNFCE").SetString(marcada.numeroGravado);
    query.ParamByName("PSERIE").SetString(marcada.serieGravada);
    query.ExecSQL();
}

std::vector<TEmailDevidoNota::Marcada> TEmailDevidoNota::Marcadas(SqlConnection& conexao,
                                                                 const std::string& codEmpresa) {
    std::vector<Marcada> marcadas;
    SqlQuery query(conexao,
                   "SELECT NUMNFCE, SERIE FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA AND EMAILPENDENTE = 'S'");
    query.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const std::string numero = query.FieldByName("NUMNFCE").AsString();
        const std::string serie = query.FieldByName("SERIE").AsString();
        if (!TIdentidadeNota::Valida(codEmpresa, numero, serie)) continue;
        const TIdentidadeNota nota = TIdentidadeNota::DaLinha(codEmpresa, numero, serie);
        marcadas.push_back({nota, nota.CodigoPedido(), numero, serie});
    }
    query.Close();
    return marcadas;
}

}  // namespace foundation
