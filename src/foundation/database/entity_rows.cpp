#include "foundation/database/entity_rows.h"

#include "foundation/util/errors.h"

namespace foundation {

void ReadRow(const SqlQuery& query, const PropertyTable& table, void* entity, NullColumns nulls) {
    for (const auto& p : table.properties()) {
        if (!p.set || p.kind == PropertyKind::Object || p.kind == PropertyKind::ObjectList) continue;
        if (p.optional && !query.HasColumn(p.name)) continue;
        const SqlField& field = query.FieldByName(p.name);
        if (field.IsNull()) {
            if (nulls == NullColumns::Clear) p.set(entity, SqlValue());
            continue;
        }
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
