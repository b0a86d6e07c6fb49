#pragma once
// Records of a web service declared as plain classes with a property table
// (foundation/database/property_table.h), written to JSON and read back
// by property name.
//
// Writing, property by property in table order (read-only ones left out;
// a leading "_" of a name is dropped from the key, for keys that are
// reserved words):
//   - text: an empty text is null, any other text a JSON string (quotes,
//     backslashes, line breaks and control characters escaped as JSON
//     requires);
//   - integer and boolean: a JSON number or true/false;
//   - float and decimal: a JSON number, always with "." as the separator;
//   - date-time: null (the records carry their dates as text);
//   - text list: an array of strings ([] when empty);
//   - number list: an array of numbers ([] when empty);
//   - object: the object, left out when there is none;
//   - object list: an array of objects ([] when empty).
// Reading: each property takes the member of its key when the member is
// present; an absent member leaves the property as it is, a null member
// clears it. Members without a property are ignored. A list or an object
// where a single value is expected, and an integer beyond what the
// property holds, are values the property cannot take: it keeps its value.
//
// Texts from outside are read with Analisar, which refuses a nesting far
// deeper than any record's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/database/property_table.h"

namespace foundation {

class TFuncoesJson {
public:
    using Json = nlohmann::ordered_json;

    // A new record whose object properties hold new (empty) objects, and
    // theirs too, all the way down.
    template <class T>
    static std::unique_ptr<T> CriarInstancia() {
        auto objeto = std::make_unique<T>();
        PreencherObjetos(T::Properties(), objeto.get());
        return objeto;
    }
    static void PreencherObjetos(const PropertyTable& tabela, void* objeto);

    // The JSON tree of an object (null for no object).
    static Json ObjetoParaArvore(const PropertyTable& tabela, const void* objeto);
    // The JSON text of an object: indented with tabs when `indentar`,
    // otherwise on one line; an empty text for no object.
    static std::string ObjetoParaJson(const PropertyTable& tabela, const void* objeto, bool indentar = true);
    template <class T>
    static std::string ObjetoParaJson(const T* objeto, bool indentar = true) {
        return ObjetoParaJson(T::Properties(), objeto, indentar);
    }
    template <class T>
    static std::string ObjetoParaJson(const T& objeto, bool indentar = true) {
        return ObjetoParaJson(T::Properties(), &objeto, indentar);
    }
    // A text list as a JSON array of strings.
    static std::string ObjetoParaJson(const std::vector<std::string>& textos, bool indentar = true);
    // The JSON text of a list of objects; "[]" when empty.
    template <class T>
    static std::string ObjetoParaJson(const std::vector<std::unique_ptr<T>>& lista, bool indentar = true) {
        Json arvore = Json::array();
        for (const auto& item : lista) arvore.push_back(ObjetoParaArvore(T::Properties(), item.get()));
        return Texto(arvore, indentar);
    }

    // The JSON value of one property value of the given kind.
    static Json FormatarValor(const PropertyValue& valor, PropertyKind tipo);

    // Fills the object from a JSON object (a node that is not an object,
    // or has no members, leaves it as it is).
    static void JsonParaObjeto(const Json& no, const PropertyTable& tabela, void* objeto);
    template <class T>
    static std::unique_ptr<T> JsonParaObjeto(const Json& no) {
        auto objeto = std::make_unique<T>();
        JsonParaObjeto(no, T::Properties(), objeto.get());
        return objeto;
    }
    // A list of objects from a JSON array; raises foundation::Erro when
    // the node is neither an array nor empty.
    template <class T>
    static std::vector<std::unique_ptr<T>> JsonParaLista(const Json& no) {
        std::vector<std::unique_ptr<T>> lista;
        for (const Json* item : ItensDeLista(no)) lista.push_back(JsonParaObjeto<T>(*item));
        return lista;
    }
    // The values of a JSON array as texts; empty when the first one is
    // empty; nothing when one of them is a list or an object.
    static std::optional<std::vector<std::string>> JsonParaTextos(const Json& no);

    // The deepest nesting read from outside: far beyond any record's.
    static constexpr int kProfundidadeMaxima = 64;
    // The JSON tree of a text from outside. Nesting deeper than
    // kProfundidadeMaxima raises foundation::Erro; a text that is not JSON
    // raises the parser's error or, when `recusarInvalido` is false, gives
    // a discarded value.
    static Json Analisar(const std::string& texto, bool recusarInvalido = true);

    // The text form of a JSON tree (invalid UTF-8 replaced, never refused).
    static std::string Texto(const Json& arvore, bool indentar);

private:
    static std::vector<const Json*> ItensDeLista(const Json& no);
};

}  // namespace foundation
