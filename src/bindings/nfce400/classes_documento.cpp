/*
 * Declares the top of the 4.00 note: TXMLTNFe leads to infNFe and the signature, and TXMLInfNFe
 * names the class for each area below it. Those classes are declared by the sibling functions in
 * classes_nfe400.h, so this group is complete only together with theirs.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

constexpr Propriedade kTNFe[] = {C("infNFe", "TXMLInfNFe"), C("Signature", "TXMLSignatureType")};

// autXML is a single child: of several, only the first is reachable.
constexpr Propriedade kInfNFe[] = {
    A("versao"),
    A("Id"),
    C("ide", "TXMLIde"),
    C("emit", "TXMLEmit"),
    C("avulsa", "TXMLAvulsa"),
    C("dest", "TXMLDest"),
    C("retirada", "TXMLTLocal"),
    C("entrega", "TXMLTLocal"),
    C("autXML", "TXMLAutXML"),
    L("det", "TXMLDet", "TXMLDetList"),
    C("total", "TXMLTotal"),
    C("transp", "TXMLTransp"),
    C("cobr", "TXMLCobr"),
    C("pag", "TXMLPag"),
    C("infAdic", "TXMLInfAdic"),
    C("exporta", "TXMLExporta"),
    C("compra", "TXMLCompra"),
    C("cana", "TXMLCana"),
};

constexpr ClasseXML kClasses[] = {
    {"TXMLTNFe", kTNFe},
    {"TXMLInfNFe", kInfNFe},
};

}  // namespace

// The span refers to static storage, so it stays valid for the whole run.
std::span<const ClasseXML> ClassesDocumento() { return kClasses; }

}  // namespace bindings::nfce400
