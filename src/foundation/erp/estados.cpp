/*
 * Maps the members of TEstados to the columns of ESTADOS, in a table built once on first use and
 * shared by all callers.
 */
#include "foundation/erp/estados.h"

namespace foundation {

const PropertyTable& TEstados::Properties() {
    // The last three are optional because older databases lack these columns.
    static const EntityTable<TEstados> tabela("TEstados", {
        Prop<&TEstados::Estado>("Estado"),
        Prop<&TEstados::AliqIcm>("AliqIcm"),
        Prop<&TEstados::AliqIcmsSt>("AliqIcmsSt"),
        Prop<&TEstados::BaseIcmsSt>("BaseIcmsSt"),
        Prop<&TEstados::Mva>("Mva"),
        Prop<&TEstados::UsaConvenioIcms5291>("UsaConvenioIcms5291").Optional(),
        Prop<&TEstados::DescBaseIcmsSt>("DescBaseIcmsSt").Optional(),
        Prop<&TEstados::DescAbateIcms>("DescAbateIcms").Optional(),
    });
    return tabela;
}

}  // namespace foundation
