#include "foundation/erp/email_devido_nota.h"

#include <mutex>
#include <set>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"

namespace foundation {

namespace {

// Whether the database has COMPLNFCE.EMAILPENDENTE. Once found it is
// remembered per database; a database without it is asked again each
// time, so a column added meanwhile counts at once, and is told in the
// log once per process.
bool ColunaPresente(SqlConnection& conexao) {
    static std::mutex mutex;
    static std::set<std::string> presentes, avisados;
    const std::string banco = conexao.params().database;
    {
        std::lock_guard<std::mutex> trava(mutex);
        if (presentes.count(banco)) return true;
    }
    SqlQuery query(conexao,
                   "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'COMPLNFCE'"
                   " AND TRIM(RDB$FIELD_NAME) = 'EMAILPENDENTE'");
    query.Open();
    const bool presente = !query.Eof();
    query.Close();
    std::lock_guard<std::mutex> trava(mutex);
    if (presente) {
        presentes.insert(banco);
    } else if (avisados.insert(banco).second) {
        GetLogArquivo().Info("TEmailDevidoNota",
                             "O banco " + banco +
                                 " não tem a coluna COMPLNFCE.EMAILPENDENTE: o e-mail ao consumidor de uma nota que o "
                                 "caixa passou à contingência depois de transmiti-la não fica pendente para o monitor.");
    }
    return presente;
}

void Gravar(SqlConnection& conexao, const TIdentidadeNota& nota, const char* valor) {
    SqlQuery query(conexao, std::string("UPDATE COMPLNFCE SET EMAILPENDENTE = ") + valor +
                                " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :PNUMNFCE AND SERIE = :PSERIE");
    nota.Vincular(query, "PCODEMPRESA", "PNUMNFCE", "PSERIE");
    query.ExecSQL();
}

}  // namespace

void TEmailDevidoNota::Marcar(SqlConnection& conexao, const TIdentidadeNota& nota) {
    if (ColunaPresente(conexao)) Gravar(conexao, nota, "'S'");
}

void TEmailDevidoNota::Desmarcar(SqlConnection& conexao, const TIdentidadeNota& nota) {
    if (ColunaPresente(conexao)) Gravar(conexao, nota, "NULL");
}

void TEmailDevidoNota::Desmarcar(SqlConnection& conexao, const Marcada& marcada) {
    if (!ColunaPresente(conexao)) return;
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
    if (!ColunaPresente(conexao)) return marcadas;
    // Only notes the point of sale is done with: authorised (its own e-mail
    // failed) or handed over to contingency. A note still in transmission
    // stays with the till, which clears the mark once it has e-mailed the
    // consumer itself; taking it now would send a second e-mail.
    SqlQuery query(conexao,
                   "SELECT NUMNFCE, SERIE FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA AND EMAILPENDENTE = 'S'"
                   " AND (STATUS = 'A' OR STATUSCONTINGENCIA = 'S')");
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
