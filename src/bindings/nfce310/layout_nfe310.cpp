/*
 * Describes the NF-e 3.10 note as constant tables: one property array per group, then kClasses,
 * which pairs each class name with its array. A property that leads to a child group names the
 * child's class as a string, so navigation from TXMLNFeType downwards relies on that string having
 * a row in kClasses. LayoutNFe310 wraps the table in one shared LayoutXML, which CarregarNFe310
 * hands to the loader.
 */
#include "bindings/nfce310/layout_nfe310.h"

namespace bindings::nfce310 {

namespace {

constexpr Propriedade kNFe[] = {A("xmlns"), C("infNFe", "TXMLInfNFeType"), C("Signature", "TXMLSignatureType")};

// The payment groups lie directly under infNFe, repeated.
constexpr Propriedade kInfNFe[] = {
    A("Id"),
    A("versao"),
    C("ide", "TXMLIdeType"),
    C("emit", "TXMLEmitType"),
    C("dest", "TXMLDestType"),
    L("det", "TXMLDetType", "TXMLDetTypeList"),
    C("total", "TXMLTotalType"),
    C("transp", "TXMLTranspType"),
    L("pag", "TXMLPagType", "TXMLPagTypeList"),
    C("infAdic", "TXMLInfAdicType"),
};

// IXMLIdeType has getters for just two of these: tpAmb, read with Inteiro, and dhEmi, read with
// Texto.
constexpr Propriedade kIde[] = {
    I("cUF"),    I("cNF"),    T("natOp"), I("indPag"),   I("mod"),      I("serie"),  I("nNF"),
    T("dhEmi"),  I("tpNF"),   I("idDest"), I("cMunFG"),  I("tpImp"),    I("tpEmis"), I("cDV"),
    I("tpAmb"),  I("finNFe"), I("indFinal"), I("indPres"), I("procEmi"), T("verProc"),
};

// IXMLEmitType has a getter for each of these except CRT.
constexpr Propriedade kEmit[] = {
    T("CNPJ"), T("xNome"), C("enderEmit", "TXMLEnderEmitType"), T("IE"), T("IM"), I("CRT"),
};

constexpr Propriedade kEnderEmit[] = {
    T("xLgr"), T("nro"), T("xCpl"), T("xBairro"), I("cMun"), T("xMun"),
    T("UF"),   I("CEP"), I("cPais"), T("xPais"),  T("fone"),
};

// CPF and CNPJ are both listed, so the table does not tell which one a note carries. IXMLDestType
// offers no getter for enderDest or indIEDest.
constexpr Propriedade kDest[] = {
    T("CPF"), T("CNPJ"), T("xNome"), C("enderDest", "TXMLEnderDestType"), I("indIEDest"),
};

// Unlike the issuer's address, this one lists neither CEP nor fone.
constexpr Propriedade kEnderDest[] = {
    T("xLgr"), T("nro"), T("xCpl"), T("xBairro"), I("cMun"), T("xMun"), T("UF"), I("cPais"), T("xPais"),
};

constexpr Propriedade kDet[] = {AI("nItem"), C("prod", "TXMLProdType"), C("imposto", "TXMLImpostoType")};

// cProd is read through the element's value: empty or absent fails.
constexpr Propriedade kProd[] = {
    V("cProd"),  T("cEAN"),     T("xProd"), I("NCM"),  I("CFOP"),    T("uCom"),  T("qCom"),  T("vUnCom"),
    T("vProd"),  T("cEANTrib"), T("uTrib"), T("qTrib"), T("vUnTrib"), T("vDesc"), I("indTot"), I("nItemPed"),
};

// An item's PIS, COFINS and IPI have no property in this layout; the 4.00 binding declares them.
constexpr Propriedade kImposto[] = {C("ISSQN", "TXMLISSQNType"), C("ICMS", "TXMLICMSType")};

constexpr Propriedade kISSQN[] = {
    T("vBC"), T("vAliq"), T("vISSQN"), I("cMunFG"), T("cListServ"), I("indISS"), I("indIncentivo"),
};

// ICMS40 is the single ICMS alternative declared here, so the other groups, such as ICMS00, have
// no class in this layout.
constexpr Propriedade kICMS[] = {C("ICMS40", "TXMLICMS40Type")};
constexpr Propriedade kICMS40[] = {I("orig"), I("CST")};

constexpr Propriedade kTotal[] = {C("ICMSTot", "TXMLICMSTotType"), C("ISSQNtot", "TXMLISSQNtotType")};

// IXMLICMSTotType exposes vProd, vDesc, vOutro and vNF out of this list.
constexpr Propriedade kICMSTot[] = {
    T("vBC"), T("vICMS"), T("vICMSDeson"), T("vBCST"), T("vST"),  T("vProd"),   T("vFrete"), T("vSeg"),
    T("vDesc"), T("vII"), T("vIPI"),       T("vPIS"),  T("vCOFINS"), T("vOutro"), T("vNF"),
};

constexpr Propriedade kISSQNtot[] = {T("vServ"), T("vBC"), T("vISS"), T("dCompet")};

// vol is a single child: of several, only the first is reachable.
constexpr Propriedade kTransp[] = {I("modFrete"), C("vol", "TXMLVolType")};
constexpr Propriedade kVol[] = {I("qVol")};

constexpr Propriedade kPag[] = {T("tPag"), T("vPag")};
constexpr Propriedade kInfAdic[] = {T("infCpl")};

// The signature group of this binding, apart from the 4.00 one.
constexpr Propriedade kSignature[] = {
    A("xmlns"), C("SignedInfo", "TXMLSignedInfoType"), T("SignatureValue"), C("KeyInfo", "TXMLKeyInfoType"),
};
constexpr Propriedade kSignedInfo[] = {
    C("CanonicalizationMethod", "TXMLCanonicalizationMethodType"),
    C("SignatureMethod", "TXMLSignatureMethodType"),
    C("Reference", "TXMLReferenceType"),
};
// Shared by four classes that declare nothing but Algorithm: the canonicalization, signature and
// digest methods, and Transform.
constexpr Propriedade kAlgoritmo[] = {A("Algorithm")};
constexpr Propriedade kReference[] = {
    A("URI"), C("Transforms", "TXMLTransformsType"), C("DigestMethod", "TXMLDigestMethodType"), T("DigestValue"),
};
// Transforms is itself the collection of its Transform items.
constexpr Propriedade kTransforms[] = {L("Transform", "TXMLTransformType", "TXMLTransformsType")};
constexpr Propriedade kKeyInfo[] = {C("X509Data", "TXMLX509DataType")};
constexpr Propriedade kX509Data[] = {T("X509Certificate")};

// The typed wrappers repeat these names in their kClasse constants, and the arrays above repeat
// them in their child properties, so a class has to be renamed in all of those places together.
// The collection names TXMLDetTypeList and TXMLPagTypeList have no row of their own.
constexpr ClasseXML kClasses[] = {
    {"TXMLNFeType", kNFe},
    {"TXMLInfNFeType", kInfNFe},
    {"TXMLIdeType", kIde},
    {"TXMLEmitType", kEmit},
    {"TXMLEnderEmitType", kEnderEmit},
    {"TXMLDestType", kDest},
    {"TXMLEnderDestType", kEnderDest},
    {"TXMLDetType", kDet},
    {"TXMLProdType", kProd},
    {"TXMLImpostoType", kImposto},
    {"TXMLISSQNType", kISSQN},
    {"TXMLICMSType", kICMS},
    {"TXMLICMS40Type", kICMS40},
    {"TXMLTotalType", kTotal},
    {"TXMLICMSTotType", kICMSTot},
    {"TXMLISSQNtotType", kISSQNtot},
    {"TXMLTranspType", kTransp},
    {"TXMLVolType", kVol},
    {"TXMLPagType", kPag},
    {"TXMLInfAdicType", kInfAdic},
    {"TXMLSignatureType", kSignature},
    {"TXMLSignedInfoType", kSignedInfo},
    {"TXMLCanonicalizationMethodType", kAlgoritmo},
    {"TXMLSignatureMethodType", kAlgoritmo},
    {"TXMLReferenceType", kReference},
    {"TXMLTransformsType", kTransforms},
    {"TXMLTransformType", kAlgoritmo},
    {"TXMLDigestMethodType", kAlgoritmo},
    {"TXMLKeyInfoType", kKeyInfo},
    {"TXMLX509DataType", kX509Data},
};

}  // namespace

const LayoutXML& LayoutNFe310() {
    // Built on the first call, with thread-safe initialization guaranteed by the language; later
    // calls return the same object, so callers may keep the reference while the program runs.
    // TXMLNFeType is the class given to the root, and navigation starts there.
    static const LayoutXML layout("NF-e 3.10", "NFe", kNamespaceNFe, "TXMLNFeType", {kClasses});
    return layout;
}

}  // namespace bindings::nfce310
