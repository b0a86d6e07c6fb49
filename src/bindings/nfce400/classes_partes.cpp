/*
 * Lists, as constant data, the fields of the classes for the note's parties and places: one array
 * per class, gathered in kClasses and handed by ClassesPartes to LayoutNFe400. A group points to
 * its class by name, so the string beside enderEmit or enderDest has to stay equal to the one in
 * kClasses.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

constexpr Propriedade kEmit[] = {
    T("CNPJ"), T("CPF"),  T("xNome"), T("xFant"), C("enderEmit", "TXMLTEnderEmi"),
    T("IE"),   T("IEST"), T("IM"),    T("CNAE"),  T("CRT"),
};

// The emitter's and the addressee's addresses: two classes, the same fields.
constexpr Propriedade kEndereco[] = {
    T("xLgr"), T("nro"), T("xCpl"),  T("xBairro"), T("cMun"), T("xMun"),
    T("UF"),   T("CEP"), T("cPais"), T("xPais"),   T("fone"),
};

constexpr Propriedade kAvulsa[] = {
    T("CNPJ"), T("xOrgao"), T("matr"), T("xAgente"), T("fone"),  T("UF"),
    T("nDAR"), T("dEmi"),   T("vDAR"), T("repEmi"),  T("dPag"),
};

constexpr Propriedade kDest[] = {
    T("CNPJ"),      T("CPF"), T("idEstrangeiro"), T("xNome"), C("enderDest", "TXMLTEndereco"),
    T("indIEDest"), T("IE"),  T("ISUF"),          T("IM"),    T("email"),
};

// One class for both the pick-up and the delivery place.
constexpr Propriedade kTLocal[] = {
    T("CNPJ"), T("CPF"), T("xLgr"), T("nro"), T("xCpl"), T("xBairro"), T("cMun"), T("xMun"), T("UF"),
};

constexpr Propriedade kAutXML[] = {T("CNPJ"), T("CPF")};

// kEndereco stands under two class names, so a field added to it reaches both address classes.
constexpr ClasseXML kClasses[] = {
    {"TXMLEmit", kEmit},     {"TXMLTEnderEmi", kEndereco}, {"TXMLAvulsa", kAvulsa}, {"TXMLDest", kDest},
    {"TXMLTEndereco", kEndereco}, {"TXMLTLocal", kTLocal}, {"TXMLAutXML", kAutXML},
};

}  // namespace

std::span<const ClasseXML> ClassesPartes() { return kClasses; }

}  // namespace bindings::nfce400
