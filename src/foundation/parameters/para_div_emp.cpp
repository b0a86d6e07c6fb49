/*
 * Builds once the property table of TParaDivEmp and returns that same instance on each call.
 * Legenda and Utiliza_Painel_Regras are marked optional, so a result set without those columns can
 * still be loaded; the other nine properties are mandatory.
 */
#include "foundation/parameters/para_div_emp.h"

namespace foundation {

const PropertyTable& TParaDivEmp::Properties() {
    static const EntityTable<TParaDivEmp> tabela("TParaDivEmp", {
        Prop<&TParaDivEmp::Id_CodEmpresa>("Id_CodEmpresa"),
        Prop<&TParaDivEmp::Id_Descricao>("Id_Descricao"),
        Prop<&TParaDivEmp::Tipo>("Tipo"),
        Prop<&TParaDivEmp::CampoString>("CampoString"),
        Prop<&TParaDivEmp::CampoChar>("CampoChar"),
        Prop<&TParaDivEmp::Campoblob>("Campoblob"),
        Prop<&TParaDivEmp::CampoDate>("CampoDate"),
        Prop<&TParaDivEmp::CampoInteger>("CampoInteger"),
        Prop<&TParaDivEmp::CampoFloat>("CampoFloat"),
        Prop<&TParaDivEmp::Legenda>("Legenda").Optional(),
        Prop<&TParaDivEmp::Utiliza_Painel_Regras>("Utiliza_Painel_Regras").Optional(),
    });
    return tabela;
}

}  // namespace foundation
