#pragma once
// Rows to entities and entities to parameters, by property name.
#include "foundation/database/property_table.h"
#include "foundation/database/sql_query.h"

namespace foundation {

// What a NULL column does to the property it is read into.
enum class NullColumns {
    KeepValue,  // the property keeps the value it has (the record's default)
    Clear,      // the property gets its empty value: "", 0, false, a null date
};

// Reads the current row into the entity, property by property in table
// order. A property without a column of its name in the result: kept when
// the table marks it optional (an ERP column an older database lacks),
// otherwise an error (the query is expected to select it). Objects and
// object lists are left alone.
void ReadRow(const SqlQuery& query, const PropertyTable& table, void* entity,
             NullColumns nulls = NullColumns::KeepValue);

// Reads the current row column by column: every non-NULL column sets the
// property of its name; columns without a writable property, and values
// the property does not accept, are skipped.
void ReadFields(const SqlQuery& query, const PropertyTable& table, void* entity);

// Sets every parameter of the query from the property of the same name:
// texts, numbers and decimals as they are, a boolean as 1 or 0, a null
// date as NULL. A parameter without a property raises foundation::Erro.
void BindParams(SqlQuery& query, const PropertyTable& table, const void* entity);

template <class T>
void ReadRow(const SqlQuery& query, T& entity, NullColumns nulls = NullColumns::KeepValue) {
    ReadRow(query, T::Properties(), &entity, nulls);
}
template <class T>
void ReadFields(const SqlQuery& query, T& entity) {
    ReadFields(query, T::Properties(), &entity);
}
template <class T>
void BindParams(SqlQuery& query, const T& entity) {
    BindParams(query, T::Properties(), &entity);
}

}  // namespace foundation
