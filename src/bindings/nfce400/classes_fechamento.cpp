/*
 * Property tables for the closing groups of a 4.00 note, from billing to sugar cane, handed out as
 * one span. Parent arrays name their children by class string, and each child class named here has
 * its row in this same kClasses, so the group does not depend on the others.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// fat is a single child while dup is a collection, so one bill can carry several instalments.
constexpr Propriedade kCobr[] = {C("fat", "TXMLFat"), L("dup", "TXMLDup", "TXMLDupList")};
constexpr Propriedade kFat[] = {T("nFat"), T("vOrig"), T("vDesc"), T("vLiq")};
constexpr Propriedade kDup[] = {T("nDup"), T("dVenc"), T("vDup")};
// The change follows the payment details; detPag and card carry only the
// fields below.
constexpr Propriedade kPag[] = {L("detPag", "TXMLDetPag", "TXMLDetPagList"), T("vTroco")};
// tPag and vPag sit one level deeper than in the 3.10 binding, where they lie directly in each
// pag.
constexpr Propriedade kDetPag[] = {T("tPag"), T("vPag"), C("card", "TXMLCard")};
constexpr Propriedade kCard[] = {T("CNPJ"), T("tBand"), T("cAut")};
// obsCont, obsFisco and procRef are single children: only the first is reachable.
constexpr Propriedade kInfAdic[] = {
    T("infAdFisco"), T("infCpl"), C("obsCont", "TXMLObsCont"), C("obsFisco", "TXMLObsFisco"),
    C("procRef", "TXMLProcRef"),
};
// Shared by obsCont and obsFisco, which have the same fields under separate class names.
constexpr Propriedade kObservacao[] = {A("xCampo"), T("xTexto")};
constexpr Propriedade kProcRef[] = {T("nProc"), T("indProc")};
constexpr Propriedade kExporta[] = {T("UFSaidaPais"), T("xLocExporta"), T("xLocDespacho")};
constexpr Propriedade kCompra[] = {T("xNEmp"), T("xPed"), T("xCont")};
// forDia is a collection, but deduc is a single child: of several deductions, only the first is
// reachable.
constexpr Propriedade kCana[] = {
    T("safra"),   T("ref"),     L("forDia", "TXMLForDia", "TXMLForDiaList"),
    T("qTotMes"), T("qTotAnt"), T("qTotGer"),
    C("deduc", "TXMLDeduc"), T("vFor"), T("vTotDed"), T("vLiqFor"),
};
constexpr Propriedade kForDia[] = {A("dia"), T("qtde")};
constexpr Propriedade kDeduc[] = {T("xDed"), T("vDed")};

constexpr ClasseXML kClasses[] = {
    {"TXMLCobr", kCobr},       {"TXMLFat", kFat},           {"TXMLDup", kDup},
    {"TXMLPag", kPag},         {"TXMLDetPag", kDetPag},     {"TXMLCard", kCard},
    {"TXMLInfAdic", kInfAdic}, {"TXMLObsCont", kObservacao}, {"TXMLObsFisco", kObservacao},
    {"TXMLProcRef", kProcRef}, {"TXMLExporta", kExporta},   {"TXMLCompra", kCompra},
    {"TXMLCana", kCana},       {"TXMLForDia", kForDia},     {"TXMLDeduc", kDeduc},
};

}  // namespace

std::span<const ClasseXML> ClassesFechamento() { return kClasses; }

}  // namespace bindings::nfce400
