#pragma once
// The ERP tables the NFC-e device object reads: branches and their
// settings, customers, sales and their NFC-e complements, voided ranges
// and the branch e-mail addresses; the sample branch "01".
#include <string>

#include "foundation/database/sql_connection.h"
#include "support/test_database.h"

namespace testdevices {

inline testsupport::TestDatabase BancoDispositivos() {
    return testsupport::TestDatabase(
        "devices", {"schema/100_filiais.sql", "schema/110_paranfce.sql", "schema/130_parafat.sql",
                    "schema/200_emissao.sql", "schema/302_cliente.sql", "schema/303_nfsaid.sql",
                    "schema/400_complnfce.sql", "schema/410_inutilizacao_emails.sql", "sample/100_filiais.sql"});
}

inline foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    p.user = db.user();
    p.password = db.password();
    return p;
}

}  // namespace testdevices
