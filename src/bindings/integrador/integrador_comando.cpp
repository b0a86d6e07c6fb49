#include "bindings/integrador/integrador_comando.h"

#include "foundation/util/errors.h"

namespace bindings::integrador::comando {

namespace {

bool EhParametro(pugi::xml_node no) {
    if (no.type() != pugi::node_element) return false;
    const std::string nome = no.name();
    const size_t dois = nome.find(':');
    return (dois == std::string::npos ? nome : nome.substr(dois + 1)) == "Parametro";
}

}  // namespace

int TXMLParametrosType::Count() const {
    int n = 0;
    for (pugi::xml_node filho : no_.elemento().children())
        if (EhParametro(filho)) ++n;
    return n;
}

TXMLParametroType TXMLParametrosType::Parametro(int indice) const {
    int i = 0;
    for (pugi::xml_node filho : no_.elemento().children()) {
        if (!EhParametro(filho)) continue;
        if (i++ == indice) return TXMLParametroType(NoXml(no_.documento(), filho));
    }
    throw foundation::Erro("List index out of bounds (" + std::to_string(indice) + ")");
}

TXMLParametroType TXMLParametrosType::Add() const {
    return TXMLParametroType(NoXml(no_.documento(), no_.elemento().append_child("Parametro")));
}

TXMLParametroType TXMLParametrosType::Insert(int indice) const {
    if (indice < 0) throw foundation::Erro("List index out of bounds (" + std::to_string(indice) + ")");
    pugi::xml_node antes = no_.elemento().first_child();
    for (int i = 0; antes && i < indice; ++i) antes = antes.next_sibling();
    pugi::xml_node novo = antes ? no_.elemento().insert_child_before("Parametro", antes)
                                : no_.elemento().append_child("Parametro");
    return TXMLParametroType(NoXml(no_.documento(), novo));
}

TXMLIntegradorType NewIntegrador() { return TXMLIntegradorType(NovoDocumentoXml("Integrador")); }

}  // namespace bindings::integrador::comando
