/*
 * Copies the current row of a query into a record through the setters of its property table. Each
 * property takes the column of its own name unless the caller's list of special cases renames the
 * column, changes the reading or leaves it out. Optional properties without a column are skipped;
 * mandatory ones raise an error.
 */
#include "foundation/erp/leitura_registro.h"

#include <string>

#include "foundation/util/errors.h"

namespace foundation {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool MesmoNome(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The first match wins. The pointer refers into the caller's list and is valid only as long as
// that list is.
const ColunaEspecial* Especial(std::initializer_list<ColunaEspecial> especiais, std::string_view nome) {
    for (const auto& e : especiais)
        if (MesmoNome(e.propriedade, nome)) return &e;
    return nullptr;
}

int64_t InteiroOuZero(const SqlValue& valor) {
    try {
        return valor.AsInt64();
    } catch (const Erro&) {
        // Only the conversion's Erro becomes 0; other exceptions pass through.
        return 0;
    }
}

}  // namespace

void LerRegistro(const SqlQuery& query, const PropertyTable& tabela, void* registro,
                 std::initializer_list<ColunaEspecial> especiais) {
    // The statement's column of each property of its own name, found once for all its rows.
    const std::vector<long>* posicoes = query.PropertyColumns(tabela);
    const std::vector<SqlField>& campos = query.Fields();
    const std::vector<PropertyInfo>& propriedades = tabela.properties();
    for (size_t k = 0; k < propriedades.size(); ++k) {
        const PropertyInfo& p = propriedades[k];
        if (!p.set || p.kind == PropertyKind::Object || p.kind == PropertyKind::ObjectList) continue;
        const ColunaEspecial* especial = Especial(especiais, p.name);
        LeituraColuna leitura = especial ? especial->leitura : LeituraColuna::Normal;
        if (leitura == LeituraColuna::NaoLida) continue;
        std::string outra;  // a column of another name, looked up by that name
        if (especial && !especial->coluna.empty()) outra = especial->coluna;
        const std::string& coluna = outra.empty() ? p.name : outra;
        const SqlField* campo = nullptr;
        if (outra.empty()) {
            // posicoes runs parallel to propriedades, so k indexes both. A negative position, or
            // no list at all, means the column was not found.
            const long posicao = posicoes ? (*posicoes)[k] : -1;
            if (posicao < 0 && p.optional) continue;
            // A missing mandatory column: FieldByName raises the query's error.
            campo = posicao >= 0 ? &campos[static_cast<size_t>(posicao)] : &query.FieldByName(coluna);
        } else {
            if (p.optional && !query.HasColumn(coluna)) continue;
            campo = &query.FieldByName(coluna);
        }
        // Null is handled before the reading mode, so a null InteiroOuZero column reaches the
        // setter as an empty value, not as 0.
        if (campo->IsNull()) {
            p.set(registro, SqlValue());
            continue;
        }
        const bool aceito = leitura == LeituraColuna::InteiroOuZero
                                ? p.set(registro, SqlValue::Integer(InteiroOuZero(campo->value())))
                                : p.set(registro, campo->value());
        // The error stops the reading midway; properties set before this one keep their new
        // values.
        if (!aceito)
            throw Erro("Valor inválido no campo " + coluna + " de " + tabela.class_name() + ": '" +
                       campo->AsString() + "'");
    }
}

}  // namespace foundation
