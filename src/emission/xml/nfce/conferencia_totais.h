#pragma once
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace emission {

// The totals SEFAZ checks against the note before taking it, checked the
// same way before the note is signed, so that a sale whose header disagrees
// with its items is refused here and not after its transmission:
//  - no item's vDesc is above its vProd, and no item's net value (vProd -
//    vDesc + vFrete + vSeg + vOutro) is below zero;
//  - every total of ICMSTot and ISSQNtot that sums a value of the items
//    (vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vFCPSTRet, vProd of
//    the goods, vFrete, vSeg, vDesc, vOutro, vPIS and vCOFINS of the goods;
//    vServ, vBC, vISS, vPIS, vCOFINS and vISSRet of the services) equals
//    the sum of what the items write (SEFAZ's rules 531 to 536, 564, 605 and
//    the like); an absent value counts as 0;
//  - vNF equals vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg +
//    vOutro + vII + vIPI + vIPIDevol + ISSQNtot/vServ (rule 610; a total
//    that leaves vICMSDeson in is accepted too, as SEFAZ does; not checked
//    with `semValorTotal`, the devolution complementing an import).
// Values are compared in cents. Empty when they agree, else the text that
// names the item or the total and both values.
std::string ConferirTotaisNFCe(pugi::xml_node infNFe, bool semValorTotal);

// How far, in cents, vNF stands from what the note's other totals make it
// (the rule above, `total` being the note's total element): 0 when it
// agrees with either form, otherwise the smaller difference, positive when
// the other totals make more than vNF.
int64_t DiferencaValorNota(pugi::xml_node total);

}  // namespace emission
