#pragma once
// A database with COMPLNFCE, FUSOHORARIO, CODIGOBENEFICIO and the few
// columns of the neighbouring tables they meet, and a connection on it.
#include <string>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "support/test_database.h"

namespace erptest {

inline foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    p.user = db.user();
    p.password = db.password();
    return p;
}

class BancoErp {
public:
    BancoErp()
        : db_("complnfce", {"schema/400_complnfce.sql", "schema/401_fusohorario.sql",
                            "schema/402_codigobeneficio.sql", "test/400_complnfce_vizinhas.sql"}),
          conexao_(Parametros(db_)) {
        conexao_.Open();
    }

    foundation::SqlConnection& conexao() { return conexao_; }
    const testsupport::TestDatabase& db() const { return db_; }

    // Once the connection is open the embedded engine holds the file: rows
    // go through the connection.
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // The first column of the first row of a query, or a NULL value.
    foundation::SqlValue Valor(const std::string& sql) {
        foundation::SqlQuery q(conexao_, sql);
        q.Open();
        if (q.Eof()) return {};
        return q.Fields().at(0).value();
    }

private:
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

}  // namespace erptest
