#pragma once
#include <string>

#include <pugixml.hpp>

#include "emission/xml/contexto_geracao.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The ICMS group of one goods item, written into the item's imposto.
struct GrupoICMS {
    static void GerarGrupoICMS(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                               pugi::xml_node imposto, foundation::SqlQuery& itens, foundation::SqlQuery& cabecalho,
                               ContextoGeracao& contexto, const std::string& crt, std::string& erro);
};

}  // namespace emission
