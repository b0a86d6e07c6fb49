#pragma once
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// A typed parameter of one company (row of PARADIVEMP); the type letters
// are those of TParaDiv. A key without row has no record: the static
// readers below take such a missing record (null) and give "", 0 or a null
// date, so a caller reads a key without testing for its row.
struct TParaDivEmp {
    std::string Id_CodEmpresa;
    std::string Id_Descricao;
    std::string Tipo;
    std::string CampoString;
    std::string CampoChar;
    std::string Campoblob;
    DateTime CampoDate;  // null: no date
    int CampoInteger = 0;
    double CampoFloat = 0;
    std::string Legenda;            // later ERP versions
    int Utiliza_Painel_Regras = 0;  // later ERP versions

    static const PropertyTable& Properties();

    static std::string LerTipo(const TParaDivEmp* p) { return p ? p->Tipo : std::string(); }
    static std::string LerCampoString(const TParaDivEmp* p) { return p ? p->CampoString : std::string(); }
    static std::string LerCampoChar(const TParaDivEmp* p) { return p ? p->CampoChar : std::string(); }
    static std::string LerCampoblob(const TParaDivEmp* p) { return p ? p->Campoblob : std::string(); }
    static DateTime LerCampoDate(const TParaDivEmp* p) { return p ? p->CampoDate : DateTime(); }
    static int LerCampoInteger(const TParaDivEmp* p) { return p ? p->CampoInteger : 0; }
    static double LerCampoFloat(const TParaDivEmp* p) { return p ? p->CampoFloat : 0.0; }
    static std::string LerLegenda(const TParaDivEmp* p) { return p ? p->Legenda : std::string(); }
    static int LerUtiliza_Painel_Regras(const TParaDivEmp* p) { return p ? p->Utiliza_Painel_Regras : 0; }
};

}  // namespace foundation
