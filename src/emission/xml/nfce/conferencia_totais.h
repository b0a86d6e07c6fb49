#pragma once
#include <string>

#include <pugixml.hpp>

namespace emission {

// The totals SEFAZ checks against the note before taking it, checked the
// same way before the note is signed, so that a sale whose header disagrees
// with its items is refused here and not after its transmission:
//  - ICMSTot/vBC equals the sum of the items' ICMS vBC (SEFAZ's rule 531);
//  - ICMSTot/vICMS equals the sum of the items' ICMS vICMS (rule 532);
//  - vNF equals vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg +
//    vOutro + vII + vIPI + vIPIDevol + ISSQNtot/vServ (rule 610; a total
//    that leaves vICMSDeson in is accepted too, as SEFAZ does; not checked
//    with `semValorTotal`, the devolution complementing an import).
// Values are compared in cents. Empty when they agree, else the text that
// names the total and both values.
std::string ConferirTotaisNFCe(pugi::xml_node infNFe, bool semValorTotal);

}  // namespace emission
