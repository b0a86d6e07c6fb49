#pragma once
#include <string>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace testemissao {

// A column of a note's COMPLNFCE row of branch 01, as text: "<null>" for
// NULL, "<no row>" when the note has no row.
inline std::string ColunaComplnfce(foundation::SqlConnection& conexao, const std::string& coluna,
                                   const std::string& numero = "123", const std::string& serie = "01") {
    foundation::SqlQuery q(conexao, "SELECT " + coluna +
                                        " AS VALOR FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = :N "
                                        "AND SERIE = :S");
    q.ParamByName("N").SetString(numero);
    q.ParamByName("S").SetString(serie);
    q.Open();
    if (q.Eof()) return "<no row>";
    return q.FieldByName("VALOR").IsNull() ? "<null>" : q.FieldByName("VALOR").AsString();
}

}  // namespace testemissao
