#pragma once
// Reading one ERP row into a record declared by a property table.
//
// The record's table lists its columns in order; a column is read into
// the property of the same name (names compare without regard to case).
// A few records read some properties from a column of another name, leave
// one unread, or accept any text in an integer column: those exceptions
// are listed at the call.
#include <initializer_list>
#include <string_view>

#include "foundation/database/property_table.h"
#include "foundation/database/sql_query.h"

namespace foundation {

enum class LeituraColuna {
    Normal,
    NaoLida,        // the property keeps its value; the column is never looked at
    InteiroOuZero,  // integer from the column's text; a text that is no number gives 0
};

struct ColunaEspecial {
    std::string_view propriedade;
    std::string_view coluna;  // empty: the property's own name
    LeituraColuna leitura = LeituraColuna::Normal;
};

// Reads the current row of the query into the record.
// - A NULL column gives the property's empty value ("", 0, false, null date).
// - An optional property whose column the result lacks keeps its value
//   (the default of a record made for an older database).
// - A mandatory column that the result lacks raises the query's error.
// - A value the property cannot take (text in an integer column) raises
//   foundation::Erro naming the column and the value.
void LerRegistro(const SqlQuery& query, const PropertyTable& tabela, void* registro,
                 std::initializer_list<ColunaEspecial> especiais = {});

template <class T>
void LerRegistro(const SqlQuery& query, T& registro, std::initializer_list<ColunaEspecial> especiais = {}) {
    LerRegistro(query, T::Properties(), &registro, especiais);
}

}  // namespace foundation
