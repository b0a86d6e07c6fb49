// Placeholder: writes nothing until the ICMS builder lands.
#include "emission/xml/nfce/icms_nfce.h"

namespace emission {

void GrupoICMS::GerarGrupoICMS(foundation::SqlConnection&, pugi::xml_document&, pugi::xml_node,
                               foundation::SqlQuery&, foundation::SqlQuery&, ContextoGeracao&, const std::string&,
                               std::string&) {}

}  // namespace emission
