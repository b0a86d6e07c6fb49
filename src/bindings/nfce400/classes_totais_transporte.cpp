/*
 * Lists, as constant data, the fields of the classes for the note's totals and its transport, and
 * hands them through ClassesTotaisTransporte to LayoutNFe400. kTotal and kTransp are the two top
 * groups; the other arrays hang from them by class name, down to kLacres, which is reached through
 * vol and then lacres. A class name used in a property has to stay equal to its entry in kClasses.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

constexpr Propriedade kTotal[] = {
    C("ICMSTot", "TXMLICMSTot"), C("ISSQNtot", "TXMLISSQNtot"), C("retTrib", "TXMLRetTrib"),
};
// 19 elements: the FCP totals and vIPIDevol of a 4.00 note stay unreached.
constexpr Propriedade kICMSTot[] = {
    T("vBC"),   T("vICMS"), T("vICMSDeson"), T("vFCPUFDest"), T("vICMSUFDest"), T("vICMSUFRemet"), T("vBCST"),
    T("vST"),   T("vProd"), T("vFrete"),     T("vSeg"),       T("vDesc"),       T("vII"),          T("vIPI"),
    T("vPIS"),  T("vCOFINS"), T("vOutro"),   T("vNF"),        T("vTotTrib"),
};
// vBC, vPIS, vCOFINS and vOutro also occur in kICMSTot; the group they are read from tells them
// apart.
constexpr Propriedade kISSQNtot[] = {
    T("vServ"),    T("vBC"),    T("vISS"),        T("vPIS"),      T("vCOFINS"), T("dCompet"),
    T("vDeducao"), T("vOutro"), T("vDescIncond"), T("vDescCond"), T("vISSRet"), T("cRegTrib"),
};
constexpr Propriedade kRetTrib[] = {
    T("vRetPIS"), T("vRetCOFINS"), T("vRetCSLL"), T("vBCIRRF"), T("vIRRF"), T("vBCRetPrev"), T("vRetPrev"),
};
// veicTransp and reboque share TXMLTVeiculo, the second through a list class, so a change to
// kTVeiculo reaches both.
constexpr Propriedade kTransp[] = {
    T("modFrete"),
    C("transporta", "TXMLTransporta"),
    C("retTransp", "TXMLRetTransp"),
    C("veicTransp", "TXMLTVeiculo"),
    L("reboque", "TXMLTVeiculo", "TXMLTVeiculoList"),
    T("vagao"),
    T("balsa"),
    L("vol", "TXMLVol", "TXMLVolList"),
};
constexpr Propriedade kTransporta[] = {T("CNPJ"),   T("CPF"),  T("xNome"), T("IE"),
                                       T("xEnder"), T("xMun"), T("UF")};
constexpr Propriedade kRetTransp[] = {T("vServ"),    T("vBCRet"), T("pICMSRet"),
                                      T("vICMSRet"), T("CFOP"),   T("cMunFG")};
constexpr Propriedade kTVeiculo[] = {T("placa"), T("UF"), T("RNTC")};
constexpr Propriedade kVol[] = {
    T("qVol"), T("esp"), T("marca"), T("nVol"), T("pesoL"), T("pesoB"), L("lacres", "TXMLLacres", "TXMLLacresList"),
};
constexpr Propriedade kLacres[] = {T("nLacre")};

constexpr ClasseXML kClasses[] = {
    {"TXMLTotal", kTotal},   {"TXMLICMSTot", kICMSTot},       {"TXMLISSQNtot", kISSQNtot},
    {"TXMLRetTrib", kRetTrib}, {"TXMLTransp", kTransp},       {"TXMLTransporta", kTransporta},
    {"TXMLRetTransp", kRetTransp}, {"TXMLTVeiculo", kTVeiculo}, {"TXMLVol", kVol},
    {"TXMLLacres", kLacres},
};

}  // namespace

std::span<const ClasseXML> ClassesTotaisTransporte() { return kClasses; }

}  // namespace bindings::nfce400
