/*
 * Moves values between entities and SQL by property name, whatever the entity's type. Filling goes
 * from entity to query: each parameter is looked up in the property table and bound according to
 * the property's kind. Searching goes the other way: the condition joins a SELECT on the table,
 * its values are bound, and the callback builds the entity from the first row.
 */
#include "foundation/database/generic_dao.h"

#include <cctype>
#include <cstdio>

#include "foundation/util/errors.h"

namespace foundation {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// True when the condition already opens with the word WHERE (any case).
bool ComecaComWhere(const std::string& condicao) {
    std::string t = Upper(Trim(condicao));
    if (t.compare(0, 5, "WHERE") != 0) return false;
    // The word must end here: "where(ID = 1)" counts, while a condition on a column WHERE_ID does
    // not and still gets a WHERE from Buscar.
    return t.size() == 5 || !(std::isalnum(static_cast<unsigned char>(t[5])) || t[5] == '_' || t[5] == '$');
}

std::string FormatarData(const DateTime& d) {
    DateTime::Parts p = d.GetParts();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
    return buf;
}

}  // namespace

void GenericDaoBase::PreencherPorPropriedades(SqlQuery& query, const void* entidade) const {
    const std::string tabela = Upper(tabela_);
    for (const auto& nome : query.ParamNames()) {
        const PropertyInfo* p = propriedades_->Find(nome);
        if (!p || !p->get)
            throw Erro("Propriedade " + nome + " não encontrada em " + propriedades_->class_name() + ".");
        PropertyValue valor = p->get(entidade);
        SqlParam& param = query.ParamByName(nome);
        const std::string parametro = Upper(nome);
        // Matched by name ahead of the switch on kind, which has no case for blobs.
        if ((tabela == "PEDIDOC" && parametro == "OBSERVACAO") ||
            (tabela == "CONFIGCARTEIRADIGITAL" && parametro == "IMAGEMQRCODEPIX")) {
            param.SetBlobText(valor.AsString());
            continue;
        }
        switch (p->kind) {
            case PropertyKind::DateTime:
                if (valor.IsNull()) param.Clear();
                else param.SetString(FormatarData(valor.AsDateTime()));
                break;
            case PropertyKind::Boolean: param.SetInteger(valor.AsBoolean() ? 1 : 0); break;
            default: param.SetValue(valor); break;  // a 64-bit integer goes whole
        }
    }
}

void GenericDaoBase::Buscar(const std::string& condicao, const SqlParametros& parametros,
                            const std::function<void(const SqlQuery&)>& montar) const {
    // Raised outside the try, so it reaches the caller unwrapped; a failure below, a missing
    // connection included, is reported with the table's name.
    if (tabela_.empty()) throw Erro("Entidade não definida.");
    try {
        if (!conexao_) throw Erro("Objeto de conexão não informado");
        SqlQuery query(*conexao_, "SELECT *       \r  FROM " + tabela_);
        if (!condicao.empty()) {
            if (ComecaComWhere(condicao)) query.AddLine(condicao);
            else query.AddLine(" WHERE " + condicao);
        }
        // The parameters come from the condition, so they are bound after its text is in the
        // query.
        for (const auto& [nome, valor] : parametros) query.ParamByName(nome).SetValue(valor);
        query.Open();
        // Without a row montar is not called, which is how buscaRegistro comes to return null.
        if (!query.IsEmpty()) montar(query);
        query.Close();
    } catch (const std::exception& e) {
        throw Erro("Não foi possível retornar o registro da tabela " + tabela_ + ". " + e.what());
    }
}

}  // namespace foundation
