/*
 * Ties the benefit-code record's five members to their property names in a table built on the
 * first call and kept for the life of the program.
 */
#include "foundation/erp/codigo_beneficio.h"

namespace foundation {

const PropertyTable& TCodigobeneficio::Properties() {
    static const EntityTable<TCodigobeneficio> table("TCodigobeneficio", {
        Prop<&TCodigobeneficio::Uf>("Uf"),
        Prop<&TCodigobeneficio::Codprod>("Codprod"),
        Prop<&TCodigobeneficio::Codigotributario>("Codigotributario"),
        Prop<&TCodigobeneficio::Tipocodtributario>("Tipocodtributario"),
        Prop<&TCodigobeneficio::Codigobeneficio>("Codigobeneficio"),
    });
    return table;
}

}  // namespace foundation
