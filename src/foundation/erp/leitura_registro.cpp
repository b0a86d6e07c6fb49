#include "foundation/erp/leitura_registro.h"

#include <string>

#include "foundation/util/errors.h"

namespace foundation {
namespace {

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

const ColunaEspecial* Especial(std::initializer_list<ColunaEspecial> especiais, std::string_view nome) {
    for (const auto& e : especiais)
        if (MesmoNome(e.propriedade, nome)) return &e;
    return nullptr;
}

int64_t InteiroOuZero(const SqlValue& valor) {
    try {
        return valor.AsInt64();
    } catch (const Erro&) {
        return 0;
    }
}

}  // namespace

void LerRegistro(const SqlQuery& query, const PropertyTable& tabela, void* registro,
                 std::initializer_list<ColunaEspecial> especiais) {
    for (const auto& p : tabela.properties()) {
        if (!p.set || p.kind == PropertyKind::Object || p.kind == PropertyKind::ObjectList) continue;
        const ColunaEspecial* especial = Especial(especiais, p.name);
        LeituraColuna leitura = especial ? especial->leitura : LeituraColuna::Normal;
        if (leitura == LeituraColuna::NaoLida) continue;
        std::string coluna = especial && !especial->coluna.empty() ? std::string(especial->coluna) : p.name;
        if (p.optional && !query.HasColumn(coluna)) continue;
        const SqlField& campo = query.FieldByName(coluna);
        if (campo.IsNull()) {
            p.set(registro, SqlValue());
            continue;
        }
        SqlValue valor = leitura == LeituraColuna::InteiroOuZero ? SqlValue::Integer(InteiroOuZero(campo.value()))
                                                                 : campo.value();
        if (!p.set(registro, valor))
            throw Erro("Valor inválido no campo " + coluna + " de " + tabela.class_name() + ": '" +
                       campo.AsString() + "'");
    }
}

}  // namespace foundation
