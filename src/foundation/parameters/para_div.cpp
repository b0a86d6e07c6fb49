/*
 * Builds, on the first call only, the table that ties each TParaDiv member to its property name;
 * later calls get the same object, and no property here is optional.
 */
#include "foundation/parameters/para_div.h"

namespace foundation {

const PropertyTable& TParaDiv::Properties() {
    static const EntityTable<TParaDiv> tabela("TParaDiv", {
        Prop<&TParaDiv::Id_descricao>("Id_descricao"),
        Prop<&TParaDiv::Tipo>("Tipo"),
        Prop<&TParaDiv::CampoString>("CampoString"),
        Prop<&TParaDiv::CampoChar>("CampoChar"),
        Prop<&TParaDiv::Campoblob>("Campoblob"),
        Prop<&TParaDiv::CampoDate>("CampoDate"),
        Prop<&TParaDiv::CampoInteger>("CampoInteger"),
        Prop<&TParaDiv::CampoFloat>("CampoFloat"),
    });
    return tabela;
}

}  // namespace foundation
