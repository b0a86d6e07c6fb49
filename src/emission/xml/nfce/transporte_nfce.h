#pragma once
#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The transport group of an NFC-e delivered at the consumer's home: the
// freight is the issuer's and the carrier is the sale's carrier or, when
// the sale names none, the branch itself.
struct GrupoTranspNFCe {
    // Appends `transp` to infNFe. `cabecalho` stands on the sales header
    // row (CodTranspt), `filial` on the branch row. An IE is written only
    // when the carrier has one: an empty IE is not a valid document.
    static void GerarGrupoTranspNFCe(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                     pugi::xml_node infNFe, foundation::SqlQuery& cabecalho,
                                     foundation::SqlQuery& filial);
};

}  // namespace emission
