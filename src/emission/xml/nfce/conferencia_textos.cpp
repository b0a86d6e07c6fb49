#include "emission/xml/nfce/conferencia_textos.h"

#include "foundation/util/charset.h"

namespace emission {
namespace {

// The field's name, with the item it belongs to.
std::string NomeDoCampo(pugi::xml_node elemento, const char* atributo) {
    std::string nome = atributo ? std::string(elemento.name()) + "/@" + atributo : std::string(elemento.name());
    for (pugi::xml_node no = elemento; no; no = no.parent())
        if (std::string_view(no.name()) == "det" && no.attribute("nItem"))
            return nome + " (item " + no.attribute("nItem").value() + ")";
    return nome;
}

pugi::xml_node PrimeiroInvalido(pugi::xml_node elemento, const char*& atributo) {
    for (pugi::xml_attribute a : elemento.attributes()) {
        if (!foundation::IsValidUtf8(a.value())) {
            atributo = a.name();
            return elemento;
        }
    }
    for (pugi::xml_node filho : elemento.children()) {
        if (filho.type() == pugi::node_element) {
            if (pugi::xml_node achado = PrimeiroInvalido(filho, atributo)) return achado;
        } else if (!foundation::IsValidUtf8(filho.value())) {
            return elemento;
        }
    }
    return {};
}

}  // namespace

std::string ConferirTextosUtf8(pugi::xml_node raiz, const std::string& numero) {
    const char* atributo = nullptr;
    const pugi::xml_node invalido = PrimeiroInvalido(raiz, atributo);
    if (!invalido) return "";
    return "O campo " + NomeDoCampo(invalido, atributo) + " da nota fiscal " + numero +
           " não é um texto UTF-8 válido; confira o conjunto de caracteres do cadastro no banco de dados.";
}

}  // namespace emission
