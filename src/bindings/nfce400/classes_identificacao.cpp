/*
 * Declares the identification group of a 4.00 note and the documents it refers to. TXMLIde holds a
 * collection of TXMLNFref, and each entry points to another document either by a plain text or
 * through a group with a class of its own.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// ide keeps indPag and the date-only dEmi and dSaiEnt of the earlier
// layouts beside dhEmi and dhSaiEnt.
constexpr Propriedade kIde[] = {
    T("cUF"),     T("cNF"),     T("natOp"),   T("indPag"),   T("mod"),
    T("serie"),   T("nNF"),     T("dEmi"),    T("dSaiEnt"),  T("dhEmi"),
    T("dhSaiEnt"), T("tpNF"),   T("idDest"),  T("cMunFG"),   T("tpImp"),
    T("tpEmis"),  T("cDV"),     T("tpAmb"),   T("finNFe"),   T("indFinal"),
    T("indPres"), T("procEmi"), T("verProc"), T("dhCont"),   T("xJust"),
    L("NFref", "TXMLNFref", "TXMLNFrefList"),
};

// refNFe and refCTe are texts, the other three are nested groups; nothing here tells which one an
// entry holds.
constexpr Propriedade kNFref[] = {
    T("refNFe"), C("refNF", "TXMLRefNF"), C("refNFP", "TXMLRefNFP"), T("refCTe"), C("refECF", "TXMLRefECF"),
};

constexpr Propriedade kRefNF[] = {T("cUF"), T("AAMM"), T("CNPJ"), T("mod"), T("serie"), T("nNF")};

// The fields of kRefNF plus CPF and IE.
constexpr Propriedade kRefNFP[] = {T("cUF"), T("AAMM"), T("CNPJ"), T("CPF"),
                                   T("IE"),  T("mod"),  T("serie"), T("nNF")};

constexpr Propriedade kRefECF[] = {T("mod"), T("nECF"), T("nCOO")};

constexpr ClasseXML kClasses[] = {
    {"TXMLIde", kIde},
    {"TXMLNFref", kNFref},
    {"TXMLRefNF", kRefNF},
    {"TXMLRefNFP", kRefNFP},
    {"TXMLRefECF", kRefECF},
};

}  // namespace

std::span<const ClasseXML> ClassesIdentificacao() { return kClasses; }

}  // namespace bindings::nfce400
