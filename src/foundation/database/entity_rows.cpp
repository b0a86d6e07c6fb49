/*
 * Moves values between queries and entities through a property table's setters and getters:
 * ReadRow walks the table and raises on a missing mandatory column or a refused value, ReadFields
 * walks the result and skips what does not fit, and BindParams walks the query's parameter names.
 */
#include "foundation/database/entity_rows.h"

#include "foundation/util/errors.h"

namespace foundation {

void ReadRow(const SqlQuery& query, const PropertyTable& table, void* entity, NullColumns nulls) {
    // The statement's column of each property, found once for all its rows.
    const std::vector<long>* columns = query.PropertyColumns(table);
    const std::vector<SqlField>& fields = query.Fields();
    const std::vector<PropertyInfo>& properties = table.properties();
    for (size_t k = 0; k < properties.size(); ++k) {
        const PropertyInfo& p = properties[k];
        if (!p.set || p.kind == PropertyKind::Object || p.kind == PropertyKind::ObjectList) continue;
        // Both lists follow the table's order, so k indexes either; with no column list every
        // property counts as -1, which skips optional ones and sends the rest to FieldByName.
        const long column = columns ? (*columns)[k] : -1;
        if (column < 0 && p.optional) continue;
        // A missing mandatory column: FieldByName raises the query's error.
        const SqlField& field = column >= 0 ? fields[static_cast<size_t>(column)] : query.FieldByName(p.name);
        if (field.IsNull()) {
            if (nulls == NullColumns::Clear) p.set(entity, SqlValue());
            continue;
        }
        // Properties set before this one keep their new values, so a throw leaves the entity
        // partly filled.
        if (!p.set(entity, field.value()))
            throw Erro("Valor inválido no campo " + p.name + " de " + table.class_name() + ": '" +
                       field.AsString() + "'");
    }
}

void ReadFields(const SqlQuery& query, const PropertyTable& table, void* entity) {
    for (const auto& field : query.Fields()) {
        if (field.IsNull()) continue;
        SetProperty(table, entity, field.name(), field.value());
    }
}

void BindParams(SqlQuery& query, const PropertyTable& table, const void* entity) {
    for (const auto& name : query.ParamNames()) {
        const PropertyInfo* p = table.Find(name);
        if (!p || !p->get || p->kind == PropertyKind::Object || p->kind == PropertyKind::ObjectList)
            throw Erro("Propriedade " + name + " não encontrada em " + table.class_name() + ".");
        query.ParamByName(name).SetValue(p->get(entity));
    }
}

}  // namespace foundation
