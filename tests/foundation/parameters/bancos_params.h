#pragma once
// Databases for the branch and parameter tests: the current schema with
// the sample rows, and the form an older ERP version has (the same tables
// without the columns later versions added).
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "support/test_database.h"

namespace paramstest {

inline std::vector<std::string> ArquivosAtuais() {
    return {"schema/100_filiais.sql", "schema/110_paranfce.sql", "schema/120_paradiv.sql", "schema/130_parafat.sql",
            "schema/301_parapesq.sql", "sample/100_filiais.sql"};
}

inline std::vector<std::string> ArquivosAntigos() {
    auto arquivos = ArquivosAtuais();
    arquivos.push_back("variants/params_old.sql");
    return arquivos;
}

// A database of the current schema, or of the older form.
class Banco {
public:
    enum class Forma { Atual, Antiga };
    explicit Banco(Forma forma = Forma::Atual)
        : db_(forma == Forma::Atual ? testsupport::TestDatabase("params_atual", ArquivosAtuais())
                                    : testsupport::TestDatabase("params_old", ArquivosAntigos())),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}) {}

    foundation::SqlConnection& conexao() { return conexao_; }
    // Runs SQL through isql; the embedded engine holds the file while the
    // connection is attached, so it detaches first (the next statement
    // attaches again).
    void Executar(const std::string& sql) {
        conexao_.Close();
        db_.ExecuteScript(sql);
    }
    const testsupport::TestDatabase& db() const { return db_; }

private:
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

}  // namespace paramstest
