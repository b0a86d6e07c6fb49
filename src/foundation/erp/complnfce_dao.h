#pragma once
#include <memory>
#include <string>

#include "foundation/erp/complnfce.h"
#include "foundation/erp/identidade_nota.h"

namespace foundation {

class SqlConnection;
class SqlQuery;

// Reads and writes COMPLNFCE rows on the connection given at construction
// (not owned), on the caller's thread. Records returned belong to the caller.
class TComplnfceDao {
public:
    explicit TComplnfceDao(SqlConnection& conexao) : conexao_(conexao) {}

    // The note's row, or null. Database errors propagate unchanged.
    std::unique_ptr<TComplnfce> buscaPorChave(const TIdentidadeNota& nota);

    // Writes back the columns the caller changed since the record was read
    // (for a record the caller built itself: the columns it set), so that
    // what another connection wrote meanwhile to other columns survives.
    // Afterwards the record counts as read with its current values.
    // Returns false (and logs) when no row has the record's key. A failure
    // raises "Ocorreu um erro ao tentar atualizar os dados da TComplnfceDao."
    // + "\r" + "Motivo: " + the database's message.
    bool atualiza(TComplnfce& complnfce);

    // The company's newest note (by the sale's emission date, then exit
    // time) when its status is "D"; null otherwise, also when an older
    // note is denied.
    std::unique_ptr<TComplnfce> buscaUltimaDenegada(const std::string& codEmpresa);

    // The keyed SELECT of the 36 columns, and the keyed UPDATE of the 33
    // non-key columns.
    static std::string getSqlSelect();
    static std::string getSqlUpdate();

private:
    // A new record from the current row, remembering what it was read with.
    static std::unique_ptr<TComplnfce> MontarRegistro(const SqlQuery& consulta);

    SqlConnection& conexao_;
};

}  // namespace foundation
