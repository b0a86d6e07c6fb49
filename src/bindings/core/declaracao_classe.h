#pragma once
#include <span>
#include <string_view>

namespace bindings {

// How a property of a binding class reaches the document.
enum class TipoPropriedade {
    Texto,                // child element of simple type: its text
    Inteiro,              // child element read as a signed 32-bit integer
    TextoPeloValor,       // child element read through its value: empty fails
    Atributo,             // attribute: its text
    AtributoInteiro,      // attribute read as a signed 32-bit integer
    Filho,                // single child element of complex type: its object
    Lista,                // repeated child element of complex type: hosted list
    ListaTexto,           // repeated child element of simple type, items read as text
    ListaTextoPeloValor,  // the same, items read through their value: empty fails
};

const char* NomeTipoPropriedade(TipoPropriedade tipo);

// One property: named as the element or attribute is spelled in the document.
struct Propriedade {
    std::string_view nome;
    TipoPropriedade tipo = TipoPropriedade::Texto;
    std::string_view classe;       // Filho and Lista: the class of the element or item
    std::string_view classeLista;  // lists: the list class

    bool EhElemento() const { return tipo != TipoPropriedade::Atributo && tipo != TipoPropriedade::AtributoInteiro; }
    bool EhLista() const {
        return tipo == TipoPropriedade::Lista || tipo == TipoPropriedade::ListaTexto ||
               tipo == TipoPropriedade::ListaTextoPeloValor;
    }
};

// Short constructors for the class tables: one line per property.
constexpr Propriedade T(std::string_view nome) { return {nome, TipoPropriedade::Texto, {}, {}}; }
constexpr Propriedade I(std::string_view nome) { return {nome, TipoPropriedade::Inteiro, {}, {}}; }
constexpr Propriedade V(std::string_view nome) { return {nome, TipoPropriedade::TextoPeloValor, {}, {}}; }
constexpr Propriedade A(std::string_view nome) { return {nome, TipoPropriedade::Atributo, {}, {}}; }
constexpr Propriedade AI(std::string_view nome) { return {nome, TipoPropriedade::AtributoInteiro, {}, {}}; }
constexpr Propriedade C(std::string_view nome, std::string_view classe) {
    return {nome, TipoPropriedade::Filho, classe, {}};
}
constexpr Propriedade L(std::string_view nome, std::string_view classeItem, std::string_view classeLista) {
    return {nome, TipoPropriedade::Lista, classeItem, classeLista};
}
constexpr Propriedade LT(std::string_view nome, std::string_view classeLista) {
    return {nome, TipoPropriedade::ListaTexto, {}, classeLista};
}
constexpr Propriedade LV(std::string_view nome, std::string_view classeLista) {
    return {nome, TipoPropriedade::ListaTextoPeloValor, {}, classeLista};
}

// One binding class: its name and its properties in the order of the
// document (attributes first). The class registers, for its children of
// complex type, the classes its Filho and Lista properties name.
struct ClasseXML {
    std::string_view nome;
    std::span<const Propriedade> propriedades;

    // The property of that name, or null when the class declares none.
    const Propriedade* Procurar(std::string_view nomePropriedade) const {
        for (const Propriedade& p : propriedades)
            if (p.nome == nomePropriedade) return &p;
        return nullptr;
    }
};

}  // namespace bindings
