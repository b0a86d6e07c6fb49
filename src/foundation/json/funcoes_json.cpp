/*
 * Converts records to and from JSON by walking their property tables. Writing builds a tree
 * recursively and then dumps it as text; reading parses a text under a nesting bound and then
 * copies members of the tree into an existing object. Both directions derive the key from the
 * property name through the same helper, so what is written can be found again. Objects travel as
 * untyped pointers, so the table passed must belong to the object's real type.
 */
#include "foundation/json/funcoes_json.h"

#include <cstdint>
#include <limits>

#include "foundation/util/errors.h"

namespace foundation {

using Json = TFuncoesJson::Json;

namespace {

// Only one underscore is dropped: "_class" gives "class", and "__x" gives "_x". The emptiness test
// comes first so that an empty name is returned unchanged.
std::string Chave(const std::string& nome) {
    return !nome.empty() && nome[0] == '_' ? nome.substr(1) : nome;
}

// The member a property reads: its key, or the name as declared.
const Json* Membro(const Json& no, const std::string& nome) {
    // The stripped key wins when both forms are present. The pointer returned refers into the tree
    // and is valid only while the tree lives unchanged.
    auto it = no.find(Chave(nome));
    if (it == no.end()) it = no.find(nome);
    return it == no.end() ? nullptr : &*it;
}

// A scalar JSON value as a property value; arrays become their values,
// each followed by a line break (a text property receiving a list).
// Nothing for a list or an object where a single value is expected: a
// value no property takes, never written out level by level.
std::optional<PropertyValue> ValorDe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return PropertyValue();
        case Json::value_t::boolean: return SqlValue::Boolean(v.get<bool>());
        case Json::value_t::number_integer: return SqlValue::Integer(v.get<int64_t>());
        case Json::value_t::number_unsigned: {
            // The parser stores non-negative integers as unsigned, so ordinary positive numbers
            // pass here too. 9223372036854775807 is the last one kept as an integer.
            const uint64_t n = v.get<uint64_t>();
            // Beyond a 64-bit integer: its digits, which no integer property takes.
            if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return SqlValue::Text(std::to_string(n));
            return SqlValue::Integer(static_cast<int64_t>(n));
        }
        case Json::value_t::number_float: return SqlValue::Double(v.get<double>());
        case Json::value_t::string: return SqlValue::Text(v.get<std::string>());
        case Json::value_t::array: {
            // [1,"a"] becomes "1\r\na\r\n", and an empty array gives an empty text.
            std::string texto;
            for (const auto& item : v) {
                // One nested list or object rejects the whole array, not just that item.
                if (item.is_structured()) return std::nullopt;
                texto += (item.is_string() ? item.get<std::string>() : item.dump()) + "\r\n";
            }
            return SqlValue::Text(texto);
        }
        default: return std::nullopt;
    }
}

}  // namespace

// The recursion follows the types and not the data, so it ends only if no record type contains
// itself through object properties. Lists get no elements.
void TFuncoesJson::PreencherObjetos(const PropertyTable& tabela, void* objeto) {
    for (const auto& p : tabela.properties()) {
        if (p.kind != PropertyKind::Object || !p.create_object) continue;
        void* filho = p.create_object(objeto);
        PreencherObjetos(p.element_table(), filho);
    }
}

Json TFuncoesJson::FormatarValor(const PropertyValue& valor, PropertyKind tipo) {
    // Handled before the kinds, so the typed reads below never meet a null value.
    if (valor.IsNull()) return nullptr;
    switch (tipo) {
        case PropertyKind::Integer:
        case PropertyKind::Int64: return valor.AsInt64();
        case PropertyKind::Boolean: return valor.AsBoolean();
        case PropertyKind::Float:
        case PropertyKind::Decimal: return valor.AsFloat();
        case PropertyKind::Text: {
            // A copy, because carriage returns are erased from it below: "a\r\nb" is written as
            // "a\nb", while a carriage return with no line feed after it stays.
            std::string texto = valor.AsString();
            if (texto.empty()) return nullptr;
            // A line break is written as \n, whether it was CR LF or LF alone.
            for (size_t p = texto.find("\r\n"); p != std::string::npos; p = texto.find("\r\n", p)) texto.erase(p, 1);
            return texto;
        }
        default: return nullptr;
    }
}

Json TFuncoesJson::ObjetoParaArvore(const PropertyTable& tabela, const void* objeto) {
    // Within an object list this turns a null element into a JSON null, so the other elements keep
    // their positions.
    if (!objeto) return nullptr;
    void* mutavel = const_cast<void*>(objeto);  // the table's accessors take a plain pointer; nothing is changed
    Json arvore = Json::object();
    for (const auto& p : tabela.properties()) {
        const std::string chave = Chave(p.name);
        switch (p.kind) {
            case PropertyKind::Object: {
                const void* filho = p.object ? p.object(mutavel) : nullptr;
                if (filho) arvore[chave] = ObjetoParaArvore(p.element_table(), filho);
                break;
            }
            case PropertyKind::ObjectList: {
                Json lista = Json::array();
                const size_t n = p.count(objeto);
                for (size_t i = 0; i < n; ++i) lista.push_back(ObjetoParaArvore(p.element_table(), p.item(mutavel, i)));
                arvore[chave] = std::move(lista);
                break;
            }
            case PropertyKind::TextList: {
                if (!p.writable()) break;
                Json lista = Json::array();
                for (const auto& linha : *p.text_list(mutavel)) lista.push_back(linha);
                arvore[chave] = std::move(lista);
                break;
            }
            case PropertyKind::FloatList: {
                Json lista = Json::array();
                for (double numero : *p.float_list(mutavel)) lista.push_back(numero);
                arvore[chave] = std::move(lista);
                break;
            }
            default:
                if (!p.writable()) break;
                arvore[chave] = FormatarValor(p.get(objeto), p.kind);
                break;
        }
    }
    return arvore;
}

std::string TFuncoesJson::Texto(const Json& arvore, bool indentar) {
    return arvore.dump(indentar ? 1 : -1, '\t', false, Json::error_handler_t::replace);
}

std::string TFuncoesJson::ObjetoParaJson(const PropertyTable& tabela, const void* objeto, bool indentar) {
    if (!objeto) return "";
    return Texto(ObjetoParaArvore(tabela, objeto), indentar);
}

std::string TFuncoesJson::ObjetoParaJson(const std::vector<std::string>& textos, bool indentar) {
    Json lista = Json::array();
    for (const auto& t : textos) lista.push_back(t);
    return Texto(lista, indentar);
}

// The pointers refer into the node, which must outlive the result. Null and {} count as an empty
// list; a text, a number or an object with members raises an error and is not taken as a single
// item.
std::vector<const Json*> TFuncoesJson::ItensDeLista(const Json& no) {
    std::vector<const Json*> itens;
    if (no.is_null() || (no.is_object() && no.empty())) return itens;
    if (!no.is_array()) throw Erro("Invalid class typecast");
    for (const auto& item : no) itens.push_back(&item);
    return itens;
}

std::optional<std::vector<std::string>> TFuncoesJson::JsonParaTextos(const Json& no) {
    std::vector<std::string> textos;
    for (const Json* item : ItensDeLista(no)) {
        const auto valor = ValorDe(*item);
        // ValorDe accepts an inner array as joined text, so arrays need their own test here:
        // [["a"]] gives nothing.
        if (!valor || item->is_array()) return std::nullopt;
        std::string texto = valor->AsString();
        // Only the first item is judged this way: ["","a"] gives an empty list, while ["a",""]
        // keeps both.
        if (textos.empty() && texto.empty()) break;
        textos.push_back(texto);
    }
    return textos;
}

Json TFuncoesJson::Analisar(const std::string& texto, bool recusarInvalido) {
    // The parser keeps its own stack; this bound is for whatever walks the
    // tree afterwards one level at a time.
    const Json::parser_callback_t limite = [](int profundidade, Json::parse_event_t evento, Json&) {
        // Only opening events count. The outermost object or array has depth 0, so 64 levels are
        // accepted and the 65th raises the error.
        const bool abre = evento == Json::parse_event_t::object_start || evento == Json::parse_event_t::array_start;
        if (abre && profundidade >= kProfundidadeMaxima)
            throw Erro("JSON aninhado em mais de " + std::to_string(kProfundidadeMaxima) + " níveis.");
        // True tells the parser to keep the element.
        return true;
    };
    // A false recusarInvalido silences only the parser's own errors; the nesting error is thrown
    // by the callback and still reaches the caller.
    return Json::parse(texto, limite, recusarInvalido);
}

// Fills the object in place, in table order. If a list member raises an error midway, the
// properties before it already hold their new values.
void TFuncoesJson::JsonParaObjeto(const Json& no, const PropertyTable& tabela, void* objeto) {
    if (!objeto || !no.is_object() || no.empty()) return;
    for (const auto& p : tabela.properties()) {
        const Json* membro = Membro(no, p.name);
        if (!membro) continue;
        switch (p.kind) {
            case PropertyKind::Object: {
                if (membro->is_null()) break;
                void* filho = p.create_object(objeto);
                JsonParaObjeto(*membro, p.element_table(), filho);
                break;
            }
            case PropertyKind::ObjectList: {
                // The element is appended whatever the item holds, so [null,{}] adds two records
                // left as they were created.
                for (const Json* item : ItensDeLista(*membro)) JsonParaObjeto(*item, p.element_table(), p.append(objeto));
                break;
            }
            case PropertyKind::TextList:
                if (p.text_list) {
                    // Assigned only when every item was accepted; otherwise the list keeps its
                    // former contents.
                    if (auto textos = JsonParaTextos(*membro)) *p.text_list(objeto) = std::move(*textos);
                }
                break;
            case PropertyKind::FloatList: {
                // Collected aside first, so that a rejected item cannot leave the property half
                // filled: [1,2,[3]] changes nothing.
                std::vector<double> numeros;
                bool aceita = true;
                for (const Json* item : ItensDeLista(*membro)) {
                    const auto valor = ValorDe(*item);
                    if (!valor || item->is_array()) {
                        aceita = false;
                        break;
                    }
                    numeros.push_back(valor->AsFloat());
                }
                if (aceita) *p.float_list(objeto) = std::move(numeros);
                break;
            }
            default:
                if (!p.writable()) break;
                // A null member arrives as a null value and is passed on, whereas a value that
                // cannot be taken gives no value at all and skips the call.
                if (const auto valor = ValorDe(*membro)) SetProperty(tabela, objeto, p.name, *valor);
                break;
        }
    }
}

}  // namespace foundation
