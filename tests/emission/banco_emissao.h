#pragma once
#include "foundation/database/sql_connection.h"
#include "support/test_database.h"

namespace testemissao {

// A database with the tables the engine's settings, installer and look-up
// tests read: branches and cities, the electronic-document settings, the
// engine's own tables, and a stand-in of the fiscal operations table.
inline testsupport::TestDatabase BancoEmissao() {
    return testsupport::TestDatabase("engine", {"schema/100_filiais.sql", "schema/110_paranfce.sql",
                                                "schema/200_emissao.sql", "schema/305_cdoperc.sql"});
}

inline foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    return {db.path().string(), db.user(), db.password(), ""};
}

}  // namespace testemissao
