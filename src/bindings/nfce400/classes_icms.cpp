/*
 * Declares an item's tax group and the ICMS alternatives under it. TXMLImposto leads to TXMLICMS,
 * whose children each have a class of their own, because the fields differ from one alternative to
 * the next. The classes of the other taxes named in kImposto come from ClassesOutrosTributos, so
 * the two groups belong together.
 */
#include "bindings/nfce400/classes_nfe400.h"

namespace bindings::nfce400 {

namespace {

// The item's IPI is bound to TXMLTIpi, not to TXMLIPI: the latter reads the IPI element inside
// impostoDevol and holds only vIPIDevol.
constexpr Propriedade kImposto[] = {
    T("vTotTrib"),
    C("ICMS", "TXMLICMS"),
    C("IPI", "TXMLTIpi"),
    C("II", "TXMLII"),
    C("ISSQN", "TXMLISSQN"),
    C("PIS", "TXMLPIS"),
    C("PISST", "TXMLPISST"),
    C("COFINS", "TXMLCOFINS"),
    C("COFINSST", "TXMLCOFINSST"),
    C("ICMSUFDest", "TXMLICMSUFDest"),
};

// One getter per alternative: nothing here tells which one a note holds.
constexpr Propriedade kICMS[] = {
    C("ICMS00", "TXMLICMS00"),       C("ICMS10", "TXMLICMS10"),       C("ICMS20", "TXMLICMS20"),
    C("ICMS30", "TXMLICMS30"),       C("ICMS40", "TXMLICMS40"),       C("ICMS51", "TXMLICMS51"),
    C("ICMS60", "TXMLICMS60"),       C("ICMS70", "TXMLICMS70"),       C("ICMS90", "TXMLICMS90"),
    C("ICMSPart", "TXMLICMSPart"),   C("ICMSST", "TXMLICMSST"),       C("ICMSSN101", "TXMLICMSSN101"),
    C("ICMSSN102", "TXMLICMSSN102"), C("ICMSSN201", "TXMLICMSSN201"), C("ICMSSN202", "TXMLICMSSN202"),
    C("ICMSSN500", "TXMLICMSSN500"), C("ICMSSN900", "TXMLICMSSN900"),
};

// The groups carry no poverty-fund (FCP) element and the retained-ST groups
// no effective-value ones; pRedBC stands where each group puts it.
constexpr Propriedade kICMS00[] = {T("orig"), T("CST"), T("modBC"), T("vBC"), T("pICMS"), T("vICMS")};
// The fields of kICMS00 followed by the tax-substitution (ST) block. Those six fields, modBCST to
// vICMSST, recur in the same order in every array below that has modBCST.
constexpr Propriedade kICMS10[] = {
    T("orig"),   T("CST"),      T("modBC"), T("vBC"),     T("pICMS"), T("vICMS"),
    T("modBCST"), T("pMVAST"), T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST"),
};
// Here pRedBC comes before vBC, and the relieved amount and its reason close the group.
constexpr Propriedade kICMS20[] = {T("orig"),  T("CST"),   T("modBC"),      T("pRedBC"),     T("vBC"),
                                   T("pICMS"), T("vICMS"), T("vICMSDeson"), T("motDesICMS")};
// Has the ST block but no tax of the operation itself: modBC, vBC, pICMS and vICMS are absent.
constexpr Propriedade kICMS30[] = {T("orig"),  T("CST"),     T("modBCST"), T("pMVAST"),     T("pRedBCST"),
                                   T("vBCST"), T("pICMSST"), T("vICMSST"), T("vICMSDeson"), T("motDesICMS")};
// No base and no rate, only the relieved amount and its reason. The ICMS40 of the 3.10 binding
// lists just orig and CST.
constexpr Propriedade kICMS40[] = {T("orig"), T("CST"), T("vICMSDeson"), T("motDesICMS")};
// The deferral group: vICMSOp is the tax on the whole operation, vICMSDif the deferred part and
// vICMS what is left to charge. The three are read as the note states them; nothing is calculated
// here.
constexpr Propriedade kICMS51[] = {T("orig"),  T("CST"),     T("modBC"), T("pRedBC"),   T("vBC"),
                                   T("pICMS"), T("vICMSOp"), T("pDif"),  T("vICMSDif"), T("vICMS")};
constexpr Propriedade kICMS60[] = {T("orig"), T("CST"), T("vBCSTRet"), T("vICMSSTRet")};
// Same fields as kICMS90, except that pRedBC stands before vBC here and after it there.
constexpr Propriedade kICMS70[] = {
    T("orig"),     T("CST"),   T("modBC"),   T("pRedBC"),  T("vBC"),        T("pICMS"),     T("vICMS"),  T("modBCST"),
    T("pMVAST"), T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST"), T("vICMSDeson"), T("motDesICMS"),
};
constexpr Propriedade kICMS90[] = {
    T("orig"),     T("CST"),   T("modBC"),   T("vBC"),     T("pRedBC"),  T("pICMS"),     T("vICMS"), T("modBCST"),
    T("pMVAST"), T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST"), T("vICMSDeson"), T("motDesICMS"),
};
// Matches kICMS90 up to vICMSST, then ends in pBCOp and UFST instead of the relief fields.
constexpr Propriedade kICMSPart[] = {
    T("orig"),     T("CST"),   T("modBC"),   T("vBC"),     T("pRedBC"),  T("pICMS"), T("vICMS"), T("modBCST"),
    T("pMVAST"), T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST"), T("pBCOp"), T("UFST"),
};
// Starts with the four fields of kICMS60 and adds the base and tax for the destination state.
constexpr Propriedade kICMSST[] = {T("orig"),       T("CST"),       T("vBCSTRet"),
                                   T("vICMSSTRet"), T("vBCSTDest"), T("vICMSSTDest")};
// From here on the groups belong to the Simples Nacional regime and carry CSOSN where the earlier
// ones carry CST, so code that reads the tax code has to ask for the right name.
constexpr Propriedade kICMSSN101[] = {T("orig"), T("CSOSN"), T("pCredSN"), T("vCredICMSSN")};
constexpr Propriedade kICMSSN102[] = {T("orig"), T("CSOSN")};
// The fields of kICMSSN202 followed by the credit pair, pCredSN and vCredICMSSN.
constexpr Propriedade kICMSSN201[] = {T("orig"),  T("CSOSN"),   T("modBCST"), T("pMVAST"),  T("pRedBCST"),
                                      T("vBCST"), T("pICMSST"), T("vICMSST"), T("pCredSN"), T("vCredICMSSN")};
constexpr Propriedade kICMSSN202[] = {T("orig"),     T("CSOSN"), T("modBCST"), T("pMVAST"),
                                      T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST")};
// Same as kICMS60, with CSOSN in place of CST.
constexpr Propriedade kICMSSN500[] = {T("orig"), T("CSOSN"), T("vBCSTRet"), T("vICMSSTRet")};
// Same as kICMS90, with CSOSN in place of CST and the credit pair in place of the relief pair.
constexpr Propriedade kICMSSN900[] = {
    T("orig"),     T("CSOSN"), T("modBC"),   T("vBC"),     T("pRedBC"),  T("pICMS"),   T("vICMS"), T("modBCST"),
    T("pMVAST"), T("pRedBCST"), T("vBCST"), T("pICMSST"), T("vICMSST"), T("pCredSN"), T("vCredICMSSN"),
};

// A new ICMS alternative needs three matching entries: its array, a child property in kICMS and a
// row here.
constexpr ClasseXML kClasses[] = {
    {"TXMLImposto", kImposto},     {"TXMLICMS", kICMS},           {"TXMLICMS00", kICMS00},
    {"TXMLICMS10", kICMS10},       {"TXMLICMS20", kICMS20},       {"TXMLICMS30", kICMS30},
    {"TXMLICMS40", kICMS40},       {"TXMLICMS51", kICMS51},       {"TXMLICMS60", kICMS60},
    {"TXMLICMS70", kICMS70},       {"TXMLICMS90", kICMS90},       {"TXMLICMSPart", kICMSPart},
    {"TXMLICMSST", kICMSST},       {"TXMLICMSSN101", kICMSSN101}, {"TXMLICMSSN102", kICMSSN102},
    {"TXMLICMSSN201", kICMSSN201}, {"TXMLICMSSN202", kICMSSN202}, {"TXMLICMSSN500", kICMSSN500},
    {"TXMLICMSSN900", kICMSSN900},
};

}  // namespace

std::span<const ClasseXML> ClassesICMS() { return kClasses; }

}  // namespace bindings::nfce400
