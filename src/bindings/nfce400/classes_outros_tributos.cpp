/*
 * Declares the item taxes that stand beside the ICMS group and that TXMLImposto names by class
 * string. PIS and COFINS share one pattern: a parent with one child property per alternative, and
 * a class per alternative with the fields of that way of charging. The IPI of returned goods is
 * declared here too, under its own parent.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// The item's IPI keeps clEnq, which the 4.00 layout dropped.
constexpr Propriedade kTIpi[] = {
    T("clEnq"), T("CNPJProd"), T("cSelo"), T("qSelo"), T("cEnq"), C("IPITrib", "TXMLIPITrib"), C("IPINT", "TXMLIPINT"),
};
// Lists the fields for charging by value (vBC, pIPI) and by quantity (qUnid, vUnid) together; the
// table does not tell which pair a note fills in.
constexpr Propriedade kIPITrib[] = {T("CST"), T("vBC"), T("pIPI"), T("qUnid"), T("vUnid"), T("vIPI")};
// Shared by IPINT, PISNT and COFINSNT, where the tax code is the only field.
constexpr Propriedade kCST[] = {T("CST")};
constexpr Propriedade kII[] = {T("vBC"), T("vDespAdu"), T("vII"), T("vIOF")};
constexpr Propriedade kISSQN[] = {
    T("vBC"),       T("vAliq"),     T("vISSQN"),  T("cMunFG"), T("cListServ"), T("vDeducao"),
    T("vOutro"),    T("vDescIncond"), T("vDescCond"), T("vISSRet"), T("indISS"), T("cServico"),
    T("cMun"),      T("cPais"),     T("nProcesso"), T("indIncentivo"),
};
// The four are alternatives, and nothing here tells which one a note holds.
constexpr Propriedade kPIS[] = {
    C("PISAliq", "TXMLPISAliq"), C("PISQtde", "TXMLPISQtde"), C("PISNT", "TXMLPISNT"), C("PISOutr", "TXMLPISOutr"),
};
constexpr Propriedade kPISAliq[] = {T("CST"), T("vBC"), T("pPIS"), T("vPIS")};
constexpr Propriedade kPISQtde[] = {T("CST"), T("qBCProd"), T("vAliqProd"), T("vPIS")};
// Combines kPISAliq and kPISQtde, so it fits a charge by percentage as well as one by quantity.
constexpr Propriedade kPISOutr[] = {T("CST"), T("vBC"), T("pPIS"), T("qBCProd"), T("vAliqProd"), T("vPIS")};
// The fields of kPISOutr without the CST, which the substitution group does not have.
constexpr Propriedade kPISST[] = {T("vBC"), T("pPIS"), T("qBCProd"), T("vAliqProd"), T("vPIS")};
// Mirrors kPIS alternative by alternative; a change to the pattern of one usually concerns the
// other.
constexpr Propriedade kCOFINS[] = {
    C("COFINSAliq", "TXMLCOFINSAliq"),
    C("COFINSQtde", "TXMLCOFINSQtde"),
    C("COFINSNT", "TXMLCOFINSNT"),
    C("COFINSOutr", "TXMLCOFINSOutr"),
};
constexpr Propriedade kCOFINSAliq[] = {T("CST"), T("vBC"), T("pCOFINS"), T("vCOFINS")};
constexpr Propriedade kCOFINSQtde[] = {T("CST"), T("qBCProd"), T("vAliqProd"), T("vCOFINS")};
constexpr Propriedade kCOFINSOutr[] = {T("CST"),     T("vBC"),       T("pCOFINS"),
                                       T("qBCProd"), T("vAliqProd"), T("vCOFINS")};
constexpr Propriedade kCOFINSST[] = {T("vBC"), T("pCOFINS"), T("qBCProd"), T("vAliqProd"), T("vCOFINS")};
// vICMSUFDest and vICMSUFRemet are the shares of the destination and the origin state, read as the
// note states them.
constexpr Propriedade kICMSUFDest[] = {
    T("vBCUFDest"),      T("pFCPUFDest"), T("pICMSUFDest"), T("pICMSInter"),
    T("pICMSInterPart"), T("vFCPUFDest"), T("vICMSUFDest"), T("vICMSUFRemet"),
};
// The returned-goods group binds its own IPI class: an IPI element is read
// by the class its parent registers for the tag.
constexpr Propriedade kImpostoDevol[] = {T("pDevol"), C("IPI", "TXMLIPI")};
// Holds the returned amount alone; the item's regular IPI fields are in kTIpi and kIPITrib.
constexpr Propriedade kIPI[] = {T("vIPIDevol")};

constexpr ClasseXML kClasses[] = {
    {"TXMLTIpi", kTIpi},
    {"TXMLIPITrib", kIPITrib},
    {"TXMLIPINT", kCST},
    {"TXMLII", kII},
    {"TXMLISSQN", kISSQN},
    {"TXMLPIS", kPIS},
    {"TXMLPISAliq", kPISAliq},
    {"TXMLPISQtde", kPISQtde},
    {"TXMLPISNT", kCST},
    {"TXMLPISOutr", kPISOutr},
    {"TXMLPISST", kPISST},
    {"TXMLCOFINS", kCOFINS},
    {"TXMLCOFINSAliq", kCOFINSAliq},
    {"TXMLCOFINSQtde", kCOFINSQtde},
    {"TXMLCOFINSNT", kCST},
    {"TXMLCOFINSOutr", kCOFINSOutr},
    {"TXMLCOFINSST", kCOFINSST},
    {"TXMLICMSUFDest", kICMSUFDest},
    {"TXMLImpostoDevol", kImpostoDevol},
    {"TXMLIPI", kIPI},
};

}  // namespace

std::span<const ClasseXML> ClassesOutrosTributos() { return kClasses; }

}  // namespace bindings::nfce400
