/*
 * Declares an item of a 4.00 note with its product detail. TXMLDet leads to TXMLProd, and from
 * there to the groups for imports, exports, batches, vehicles, medicines, weapons and fuel, whose
 * classes are declared here too. The tax classes named in kDet, TXMLImposto and TXMLImpostoDevol,
 * come from ClassesICMS and ClassesOutrosTributos.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// impostoDevol stands beside imposto, not inside it, so the tax on returned goods is reached from
// the item itself.
constexpr Propriedade kDet[] = {
    A("nItem"),
    C("prod", "TXMLProd"),
    C("imposto", "TXMLImposto"),
    C("impostoDevol", "TXMLImpostoDevol"),
    T("infAdProd"),
};

// DI is a single child (only an item's first import declaration is
// reachable); med keeps the batch fields of the earlier layouts.
constexpr Propriedade kProd[] = {
    T("cProd"),
    T("cEAN"),
    T("xProd"),
    T("NCM"),
    LV("NVE", "TXMLNVEList"),
    T("EXTIPI"),
    T("CFOP"),
    T("uCom"),
    T("qCom"),
    T("vUnCom"),
    T("vProd"),
    T("cEANTrib"),
    T("uTrib"),
    T("qTrib"),
    T("vUnTrib"),
    T("vFrete"),
    T("vSeg"),
    T("vDesc"),
    T("vOutro"),
    T("indTot"),
    C("DI", "TXMLDI"),
    L("detExport", "TXMLDetExport", "TXMLDetExportList"),
    T("xPed"),
    T("nItemPed"),
    T("nFCI"),
    L("rastro", "TXMLRastro", "TXMLRastroList"),
    C("veicProd", "TXMLVeicProd"),
    L("med", "TXMLMed", "TXMLMedList"),
    L("arma", "TXMLArma", "TXMLArmaList"),
    C("comb", "TXMLComb"),
    T("nRECOPI"),
};

// adi is a single child as well: of several additions in a declaration, only the first is
// reachable.
constexpr Propriedade kDI[] = {
    T("nDI"),  T("dDI"),        T("xLocDesemb"), T("UFDesemb"),   T("dDesemb"),     T("tpViaTransp"),
    T("vAFRMM"), T("tpIntermedio"), T("CNPJ"),  T("UFTerceiro"), T("cExportador"), C("adi", "TXMLAdi"),
};

constexpr Propriedade kAdi[] = {T("nAdicao"), T("nSeqAdic"), T("cFabricante"), T("vDescDI"), T("nDraw")};

// nDraw also appears in kAdi, but there it belongs to an import addition; the two are read from
// different parents.
constexpr Propriedade kDetExport[] = {T("nDraw"), C("exportInd", "TXMLExportInd")};

constexpr Propriedade kExportInd[] = {T("nRE"), T("chNFe"), T("qExport")};

constexpr Propriedade kRastro[] = {T("nLote"), T("qLote"), T("dFab"), T("dVal"), T("cAgreg")};

constexpr Propriedade kVeicProd[] = {
    T("tpOp"),  T("chassi"), T("cCor"),   T("xCor"),    T("pot"),  T("cilin"),        T("pesoL"), T("pesoB"),
    T("nSerie"), T("tpComb"), T("nMotor"), T("CMT"),     T("dist"), T("anoMod"),       T("anoFab"), T("tpPint"),
    T("tpVeic"), T("espVeic"), T("VIN"),   T("condVeic"), T("cMod"), T("cCorDENATRAN"), T("lota"),  T("tpRest"),
};

// The first four fields match kRastro, yet med and rastro are separate collections of the product,
// so batch data may have to be looked for in both.
constexpr Propriedade kMed[] = {T("nLote"), T("qLote"), T("dFab"), T("dVal"), T("vPMC")};

constexpr Propriedade kArma[] = {T("tpArma"), T("nSerie"), T("nCano"), T("descr")};

constexpr Propriedade kComb[] = {T("cProdANP"), T("pMixGN"), T("CODIF"),
                                 T("qTemp"),    T("UFCons"), C("CIDE", "TXMLCIDE")};

constexpr Propriedade kCIDE[] = {T("qBCProd"), T("vAliqProd"), T("vCIDE")};

// Collection names such as TXMLNVEList and TXMLMedList have no row here; the rows are for classes
// with properties of their own.
constexpr ClasseXML kClasses[] = {
    {"TXMLDet", kDet},         {"TXMLProd", kProd},         {"TXMLDI", kDI},
    {"TXMLAdi", kAdi},         {"TXMLDetExport", kDetExport}, {"TXMLExportInd", kExportInd},
    {"TXMLRastro", kRastro},   {"TXMLVeicProd", kVeicProd}, {"TXMLMed", kMed},
    {"TXMLArma", kArma},       {"TXMLComb", kComb},         {"TXMLCIDE", kCIDE},
};

}  // namespace

std::span<const ClasseXML> ClassesItens() { return kClasses; }

}  // namespace bindings::nfce400
