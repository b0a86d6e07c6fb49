/*
 * Builds the table that ties property names to the city's members, once on the first call, and
 * returns the same instance afterwards; the two rate properties are marked optional.
 */
#include "foundation/erp/cidades.h"

namespace foundation {

const PropertyTable& TCidades::Properties() {
    static const EntityTable<TCidades> tabela("TCidades", {
        Prop<&TCidades::Codcidade>("Codcidade"),
        Prop<&TCidades::Cidade>("Cidade"),
        Prop<&TCidades::Estado>("Estado"),
        Prop<&TCidades::Codmunicipio>("Codmunicipio"),
        Prop<&TCidades::Codsiafi>("Codsiafi"),
        Prop<&TCidades::AliqIRRF>("AliqIRRF").Optional(),
        Prop<&TCidades::AliqIRRFProd>("AliqIRRFProd").Optional(),
    });
    return tabela;
}

}  // namespace foundation
