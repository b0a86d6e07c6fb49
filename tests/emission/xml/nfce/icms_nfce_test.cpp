// ctest-label: generation
#include "emission/xml/nfce/icms_nfce.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "emission/xml/nfce/icms_fixture.h"
#include "support/xml_schema.h"

using emission::ContextoGeracao;
using emission::DadosSTRetido;
using emission::GrupoICMS;
using emission::ItemICMS;
using emission::ParametrosICMS;

namespace {

// A goods item of 2 x 50.00 with 18% ICMS on the full base.
ItemICMS ItemBase() {
    ItemICMS item;
    // The first digit is the origin and the last two the CST, so "200" gives orig=2 and CST=00.
    // The CSOSN below works alike with three digits after the origin. Both are filled in because
    // the crt of the case decides which one is used.
    item.codTribut = "000";
    item.codCsosn = "0102";
    item.codProd = "330";
    item.unidadeSaida = "UN";
    item.quantidade = 2;
    item.precoUnit = 50;
    item.vlrBaseIcms = 100;
    item.aliqIcm = 18;
    item.vlrIcms = 18;
    // The percentage of the value that is taxed, not an amount. 100 means no reduction and no
    // pRedBC; 60 gives pRedBC = 100 - 60 = 40.00.
    item.baseIcm = 100;
    return item;
}

// An item under ST: MVA 40%, ST base 140.00, ST rate 20%, ST 10.00.
void ComST(ItemICMS& i) {
    // Holds 100 plus the MVA, so 140 is written as pMVAST=40.00. With 0 the element is left out.
    i.percBaseST = 140;
    // Kept different from the item's own 18%, so that pICMSST shows which of the two rates a group
    // took.
    i.aliqIcmsST = 20;
    i.vlrBaseIcmsST = 140;
    // Agrees with the other figures: 140.00 x 20% = 28.00, less the item's own ICMS of 18.00,
    // leaves 10.00.
    i.vlrIcmsST = 10;
}
// The value is 2% of the full base of 100.00 and does not follow the base. A case that reduces the
// base has to set its own value, as CST 20 does with 60 x 2% = 1.20.
void ComFCP(ItemICMS& i) {
    i.aliqFcp = 2;
    i.valorFcp = 2;
}
// 2% of the ST base of 140.00 is 2.80, and less the item's own FCP of 2.00 that leaves 0.80. The
// value also decides whether the three FCP-ST elements are written at all.
void ComFCPST(ItemICMS& i) {
    i.aliqFcpST = 2;
    i.valorFcpST = 0.8;
}
// Sets flag, value and reason together. Whether they reach the XML depends on the group: ICMS00
// and ICMS51 leave them out, while ICMS20, 30, 40, 70 and 90 end with vICMSDeson and motDesICMS.
void Desonerado(ItemICMS& i, const char* motivo) {
    i.icmsDesonerado = 1;
    i.vlrIcmsDesonerado = 7.2;
    i.motivoDesoneracao = motivo;
}

// Branch and customer share a state because CST 60 writes withheld and effective values just for a
// sale inside the state. The other fields keep their defaults: layout 4.00 and the 2018.005 note
// are on, and the cases switch on the sending of withheld ST, the effective ICMS, the MVA rule and
// ST on exit where they need them.
ParametrosICMS ParametrosBase() {
    ParametrosICMS p;
    p.ufFilial = "SP";
    p.ufCliente = "SP";
    return p;
}

// Withheld ST of 2 units: base 10.00, ST 1.80 and own ICMS 1.20 a unit;
// FCP-ST base 10.00 and value 0.20 a unit at 2%; state rate 18%, FCP 2%.
DadosSTRetido RetidoBase() {
    DadosSTRetido d;
    // The order is base, value, rate and own ICMS, per unit. Times the quantity of 2 this gives
    // vBCSTRet=20.00, vICMSSTRet=3.60 and vICMSSubstituto=2.40. A conversion factor multiplies as
    // well: with 12, the base is 10 x 2 x 12 = 240.00 and the ST 1.8 x 24 = 43.20.
    d.st = {10, 1.8, 0, 1.2};
    d.fcp = {10, 0.2, 2, 0};
    // pST is the sum of the two rates, 18 + 2 = 20.00.
    d.aliquotaICMSEstado = 18;
    // Also the fallback for FCP-ST: when the purchase has a base but neither value nor rate, the
    // value is worked out from this rate, as in 20.00 x 1.5% = 0.30.
    d.aliquotaFCP = 2;
    return d;
}

// One row of the table. The three functions change fresh base objects, so a row states just what
// differs from a plain item. The totals default to 0, which means a row that leaves them out still
// checks that nothing was added to the context.
struct Caso {
    const char* nome;
    const char* crt;
    std::function<void(ItemICMS&)> item;
    std::function<void(ParametrosICMS&)> parametros;
    std::function<void(DadosSTRetido&)> retido;
    const char* grupo;     // the element inside ICMS ("" for none)
    const char* esperado;  // its children, "name=value;" each
    double totalFCPSTRetido = 0;
    double totalFCP = 0;
};

// A generic lambda, so the same object fits the item, the parameter and the withheld data columns,
// whose argument types differ.
auto Nada = [](auto&) {};

// Compares text, not numbers: "18.0" instead of "18.00", or two elements in the wrong order, makes
// a case fail. An element without text shows as "name=;".
std::string Filhos(pugi::xml_node grupo) {
    std::string texto;
    for (pugi::xml_node filho : grupo.children())
        texto += std::string(filho.name()) + "=" + filho.child_value() + ";";
    return texto;
}

const std::vector<Caso>& Casos() {
    // Rules the CST 10 rows pin down: pICMSST takes the ST rate of 20 when ST on exit is set and
    // the MVA rule is not, otherwise the item's 18. Under the MVA rule modBC becomes 0 and pMVAST
    // comes from percIvaSTSaida. A maximum price turns modBCST from 4 to 0. FCP-ST depends on its
    // value: 0 drops all three elements, while a base of 0 keeps them with vBCFCPST=0.00.
    static const std::vector<Caso> casos = {
        // --- normal regime ---------------------------------------------
        {"CST 00", "3", Nada, Nada, Nada, "ICMS00", "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        {"CST 00 with FCP", "3", ComFCP, Nada, Nada, "ICMS00",
         "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;pFCP=2.00;vFCP=2.00;"},
        {"CST 00 FCP under layout 3.10", "3", ComFCP, [](ParametrosICMS& p) { p.layout400 = false; }, Nada, "ICMS00",
         "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        {"CST 00 FCP of 0.0005", "3", [](ItemICMS& i) { ComFCP(i); i.valorFcp = 0.0005; }, Nada, Nada, "ICMS00",
         "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        {"CST 00 never desonerated", "3", [](ItemICMS& i) { Desonerado(i, "9"); }, Nada, Nada, "ICMS00",
         "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        {"CST 00 vICMS rounded once", "3", [](ItemICMS& i) { i.vlrIcms = 1.0049; }, Nada, Nada,
         "ICMS00", "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=1.00;"},
        {"CST 00 vICMS of 1.0045 rounded once", "3", [](ItemICMS& i) { i.vlrIcms = 1.0045; }, Nada, Nada,
         "ICMS00", "orig=0;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=1.00;"},
        {"CST 00 of origin 2", "3", [](ItemICMS& i) { i.codTribut = "200"; }, Nada, Nada, "ICMS00",
         "orig=2;CST=00;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        {"CST 10 with FCP writes the FCP base", "3",
         [](ItemICMS& i) { i.codTribut = "010"; ComST(i); ComFCP(i); }, Nada, Nada, "ICMS10",
         "orig=0;CST=10;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;vBCFCP=100.00;pFCP=2.00;vFCP=2.00;"
         "modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=18.00;vICMSST=10.00;"},
        {"CST 10 with FCP-ST", "3", [](ItemICMS& i) { i.codTribut = "010"; ComST(i); ComFCPST(i); },
         [](ParametrosICMS& p) { p.substribSaida = true; }, Nada, "ICMS10",
         "orig=0;CST=10;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"
         "modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"
         "vBCFCPST=140.00;pFCPST=2.00;vFCPST=0.80;"},
        {"CST 10 FCP-ST without value: none of the three", "3",
         [](ItemICMS& i) { i.codTribut = "010"; ComST(i); ComFCPST(i); i.valorFcpST = 0; }, Nada, Nada, "ICMS10",
         "orig=0;CST=10;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"
         "modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=18.00;vICMSST=10.00;"},
        {"CST 10 FCP-ST without base: all three", "3",
         [](ItemICMS& i) { i.codTribut = "010"; ComST(i); ComFCPST(i); i.vlrBaseIcmsST = 0; }, Nada, Nada,
         "ICMS10",
         "orig=0;CST=10;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"
         "modBCST=4;pMVAST=40.00;vBCST=0.00;pICMSST=18.00;vICMSST=10.00;"
         "vBCFCPST=0.00;pFCPST=2.00;vFCPST=0.80;"},
        {"CST 10 reduced base, maximum price, MVA rule", "3",
         [](ItemICMS& i) { i.codTribut = "010"; ComST(i); i.baseIcm = 80; i.precoMaxVenda = 9.9; i.percIvaSTSaida = 35; },
         [](ParametrosICMS& p) { p.regraMVA = true; p.substribSaida = true; }, Nada, "ICMS10",
         "orig=0;CST=10;modBC=0;vBC=100.00;pICMS=18.00;vICMS=18.00;"
         "modBCST=0;pMVAST=35.00;pRedBCST=20.00;vBCST=140.00;pICMSST=18.00;vICMSST=10.00;"},
        {"CST 10 without MVA", "3", [](ItemICMS& i) { i.codTribut = "010"; ComST(i); i.percBaseST = 0; }, Nada,
         Nada, "ICMS10",
         "orig=0;CST=10;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"
         "modBCST=4;vBCST=140.00;pICMSST=18.00;vICMSST=10.00;"},
        {"CST 20 desonerated with FCP", "3",
         [](ItemICMS& i) {
             // The amounts have to be reduced by hand along with baseIcm, since the group writes
             // them as given: 60% of 100.00 is 60.00, and 18% of that is 10.80. The percentage
             // itself supplies just pRedBC=40.00.
             i.codTribut = "020"; i.baseIcm = 60; i.vlrBaseIcms = 60; i.vlrIcms = 10.8;
             // With FCP and relief in the same item the row also fixes their order: the FCP
             // elements follow vICMS, and the relief closes the group.
             i.aliqFcp = 2; i.valorFcp = 1.2; Desonerado(i, "9");
         },
         Nada, Nada, "ICMS20",
         "orig=0;CST=20;modBC=3;pRedBC=40.00;vBC=60.00;pICMS=18.00;vICMS=10.80;vBCFCP=60.00;pFCP=2.00;"
         "vFCP=1.20;vICMSDeson=7.20;motDesICMS=9;"},
        {"CST 51 is never desonerated", "3",
         [](ItemICMS& i) { i.codTribut = "051"; i.baseIcm = 60; i.vlrBaseIcms = 60; i.vlrIcms = 10.8; Desonerado(i, "9"); },
         Nada, Nada, "ICMS51",
         "orig=0;CST=51;modBC=3;pRedBC=40.00;vBC=60.00;pICMS=18.00;vICMS=10.80;"},
        {"CST 30 desonerated with FCP-ST", "3",
         [](ItemICMS& i) { i.codTribut = "030"; ComST(i); ComFCPST(i); Desonerado(i, "7"); }, Nada, Nada, "ICMS30",
         "orig=0;CST=30;modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"
         "vBCFCPST=140.00;pFCPST=2.00;vFCPST=0.80;vICMSDeson=7.20;motDesICMS=7;"},
        {"CST 40", "3", [](ItemICMS& i) { i.codTribut = "040"; }, Nada, Nada, "ICMS40", "orig=0;CST=40;"},
        {"CST 41 desonerated", "3", [](ItemICMS& i) { i.codTribut = "041"; Desonerado(i, "7"); }, Nada, Nada,
         "ICMS40", "orig=0;CST=41;vICMSDeson=7.20;motDesICMS=7;"},
        {"CST 50", "3", [](ItemICMS& i) { i.codTribut = "050"; }, Nada, Nada, "ICMS40", "orig=0;CST=50;"},
        {"CST 60 with withheld ST, FCP-ST and effective ICMS", "3",
         [](ItemICMS& i) { i.codTribut = "060"; i.substrib = "S"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; p.enviarICMSEfetivo = true; },
         [](DadosSTRetido& d) { d = RetidoBase(); }, "ICMS60",
         "orig=0;CST=60;vBCSTRet=20.00;pST=20.00;vICMSSubstituto=2.40;vICMSSTRet=3.60;"
         "vBCFCPSTRet=20.00;pFCPSTRet=2.00;vFCPSTRet=0.40;"
         "pRedBCEfet=0.00;vBCEfet=100.00;pICMSEfet=18.00;vICMSEfet=18.00;",
         0.40, 0},
        {"CST 60 before the substitute's own ICMS existed", "3",
         [](ItemICMS& i) { i.codTribut = "060"; i.substrib = "S"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; p.notaTecnica2018005 = false; },
         [](DadosSTRetido& d) { d = RetidoBase(); d.fcp = {}; d.fatorConversao = 12; }, "ICMS60",
         "orig=0;CST=60;vBCSTRet=240.00;pST=20.00;vICMSSTRet=43.20;"},
        {"CST 60 FCP-ST from its base and the looked-up rate", "3",
         [](ItemICMS& i) { i.codTribut = "060"; i.substrib = "S"; }, Nada,
         [](DadosSTRetido& d) { d = RetidoBase(); d.fcp = {10, 0, 0, 0}; d.aliquotaFCP = 1.5; }, "ICMS60",
         "orig=0;CST=60;vBCFCPSTRet=20.00;pFCPSTRet=1.50;vFCPSTRet=0.30;", 0.30, 0},
        {"CST 60 without withheld FCP-ST adds the item's FCP", "3",
         [](ItemICMS& i) { i.codTribut = "060"; i.substrib = "S"; i.valorFcp = 1.5; }, Nada,
         [](DadosSTRetido& d) { d = RetidoBase(); d.fcp = {}; d.aliquotaFCP = 0; }, "ICMS60", "orig=0;CST=60;", 0,
         1.5},
        {"CST 60 without ST on the product", "3", [](ItemICMS& i) { i.codTribut = "060"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; }, [](DadosSTRetido& d) { d = RetidoBase(); }, "ICMS60",
         "orig=0;CST=60;"},
        {"CST 60 sold to another state", "3", [](ItemICMS& i) { i.codTribut = "060"; i.substrib = "S"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; p.ufCliente = "RJ"; },
         [](DadosSTRetido& d) { d = RetidoBase(); }, "ICMS60", "orig=0;CST=60;"},
        {"CST 61 under Simples Nacional", "1",
         [](ItemICMS& i) { i.codTribut = "061"; i.bcMonoRet = 10; i.adRemIcmsRet = 1.2345; i.icmsMonoRet = 12.345; },
         Nada, Nada, "ICMS61", "orig=0;CST=61;qBCMonoRet=10.0000;adRemICMSRet=1.2345;vICMSMonoRet=12.35;"},
        {"CST 70 desonerated with FCP and FCP-ST", "3",
         [](ItemICMS& i) {
             // One percentage serves both reductions: baseIcm of 60 gives pRedBC=40.00 and
             // pRedBCST=40.00.
             i.codTribut = "070"; i.baseIcm = 60; i.vlrBaseIcms = 60; i.vlrIcms = 10.8;
             // Fills every optional block of ICMS70 at once. The ST rate of 20 is written without
             // ST on exit being set, where ICMS10 would fall back to 18; a change to the rate rule
             // must keep the two groups apart.
             i.aliqFcp = 2; i.valorFcp = 1.2; ComST(i); ComFCPST(i); Desonerado(i, "9");
         },
         Nada, Nada, "ICMS70",
         "orig=0;CST=70;modBC=3;pRedBC=40.00;vBC=60.00;pICMS=18.00;vICMS=10.80;vBCFCP=60.00;pFCP=2.00;"
         "vFCP=1.20;modBCST=4;pMVAST=40.00;pRedBCST=40.00;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"
         "vBCFCPST=140.00;pFCPST=2.00;vFCPST=0.80;vICMSDeson=7.20;motDesICMS=9;"},
        // An NFC-e has no ICMS-ST in ICMS90 and ICMSSN900: the elements are
        // left out (an item with ST values there is refused before).
        {"CST 90 desonerated", "3", [](ItemICMS& i) { i.codTribut = "090"; Desonerado(i, "9"); }, Nada,
         Nada, "ICMS90",
         "orig=0;CST=90;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;vICMSDeson=7.20;motDesICMS=9;"},
        {"CST 90 under the MVA rule", "3", [](ItemICMS& i) { i.codTribut = "090"; i.percIvaSTSaida = 35; },
         [](ParametrosICMS& p) { p.regraMVA = true; }, Nada, "ICMS90",
         "orig=0;CST=90;modBC=3;vBC=100.00;pICMS=18.00;vICMS=18.00;"},
        // --- Simples Nacional --------------------------------------------
        {"CSOSN 101", "1", [](ItemICMS& i) { i.codCsosn = "0101"; }, Nada, Nada, "ICMSSN101",
         "orig=0;CSOSN=101;pCredSN=0.00;vCredICMSSN=0.00;"},
        {"CSOSN 102", "1", Nada, Nada, Nada, "ICMSSN102", "orig=0;CSOSN=102;"},
        {"CSOSN 103", "1", [](ItemICMS& i) { i.codCsosn = "1103"; }, Nada, Nada, "ICMSSN102", "orig=1;CSOSN=103;"},
        {"CSOSN 300", "1", [](ItemICMS& i) { i.codCsosn = "0300"; }, Nada, Nada, "ICMSSN102", "orig=0;CSOSN=300;"},
        {"CSOSN 400", "1", [](ItemICMS& i) { i.codCsosn = "0400"; }, Nada, Nada, "ICMSSN102", "orig=0;CSOSN=400;"},
        {"CSOSN 201 with MVA", "1", [](ItemICMS& i) { i.codCsosn = "0201"; ComST(i); },
         [](ParametrosICMS& p) { p.substribSaida = true; }, Nada, "ICMSSN201",
         "orig=0;CSOSN=201;modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"
         "pCredSN=0.00;vCredICMSSN=0.00;"},
        {"CSOSN 201 without ST on exit", "1", [](ItemICMS& i) { i.codCsosn = "0201"; ComST(i); }, Nada, Nada,
         "ICMSSN201",
         "orig=0;CSOSN=201;modBCST=4;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;pCredSN=0.00;vCredICMSSN=0.00;"},
        {"CSOSN 202", "1", [](ItemICMS& i) { i.codCsosn = "0202"; ComST(i); },
         [](ParametrosICMS& p) { p.substribSaida = true; }, Nada, "ICMSSN202",
         "orig=0;CSOSN=202;modBCST=4;pMVAST=40.00;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"},
        {"CSOSN 203", "1", [](ItemICMS& i) { i.codCsosn = "0203"; ComST(i); }, Nada, Nada, "ICMSSN202",
         "orig=0;CSOSN=203;modBCST=4;vBCST=140.00;pICMSST=20.00;vICMSST=10.00;"},
        {"CSOSN 500 with withheld ST", "1", [](ItemICMS& i) { i.codCsosn = "0500"; i.substrib = "S"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; p.ufCliente = "RJ"; },
         [](DadosSTRetido& d) { d = RetidoBase(); }, "ICMSSN500",
         "orig=0;CSOSN=500;vBCSTRet=20.00;pST=20.00;vICMSSubstituto=2.40;vICMSSTRet=3.60;"
         "vBCFCPSTRet=20.00;pFCPSTRet=2.00;vFCPSTRet=0.40;",
         0.40, 0},
        {"CSOSN 500 without withheld values", "1", [](ItemICMS& i) { i.codCsosn = "0500"; i.substrib = "S"; },
         [](ParametrosICMS& p) { p.enviarSTRetido = true; }, Nada, "ICMSSN500",
         "orig=0;CSOSN=500;vBCSTRet=0.00;pST=0.00;vICMSSubstituto=0.00;vICMSSTRet=0.00;"},
        {"CSOSN 900", "1", [](ItemICMS& i) { i.codCsosn = "0900"; },
         [](ParametrosICMS& p) { p.substribSaida = true; }, Nada, "ICMSSN900",
         "orig=0;CSOSN=900;modBC=0;vBC=100.00;pICMS=18.00;vICMS=18.00;pCredSN=0.00;vCredICMSSN=0.00;"},
        {"unknown CSOSN leaves ICMS empty", "1", [](ItemICMS& i) { i.codCsosn = "0999"; }, Nada, Nada, "", ""},
    };
    // The reference stays valid because the table is static; it is built once, on the first call.
    return casos;
}

// Runs the writer without a database: whatever would be looked up is handed over in the
// structures. A failed EXPECT lets the remaining cases run, but a failed ASSERT ends the whole
// table.
TEST(GrupoICMS, EachGroupHasItsElementsAndPassesTheSchemaInsideANote) {
    for (const Caso& caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        // Item, parameters, withheld data and context are created anew in each round, so nothing
        // set by one case can reach the next.
        ItemICMS item = ItemBase();
        caso.item(item);
        ParametrosICMS parametros = ParametrosBase();
        caso.parametros(parametros);
        DadosSTRetido dados;
        caso.retido(dados);
        ContextoGeracao contexto;

        pugi::xml_document documento;
        pugi::xml_node imposto = documento.append_child("imposto");
        GrupoICMS::EscreverGrupoICMS(documento, imposto, item, parametros, dados, contexto, caso.crt);

        pugi::xml_node icms = imposto.child("ICMS");
        // Checked before the empty case branches off: an unknown CSOSN still gets its ICMS
        // element, just without a group inside.
        ASSERT_TRUE(icms);
        pugi::xml_node grupo = icms.first_child();
        if (std::string(caso.grupo).empty()) {
            EXPECT_FALSE(grupo);
            // Leaves out the schema check as well, since this case is about the missing group and
            // not about a note that could be issued.
            continue;
        }
        ASSERT_TRUE(grupo);
        // One side has to be a std::string. With two char pointers EXPECT_EQ would compare
        // addresses instead of text.
        EXPECT_EQ(grupo.name(), std::string(caso.grupo));
        // ICMS holds a single group, so a second one written by mistake is caught here, before the
        // schema is asked.
        EXPECT_FALSE(grupo.next_sibling());
        EXPECT_EQ(Filhos(grupo), caso.esperado);
        EXPECT_NEAR(contexto.totalFCPSTRetido, caso.totalFCPSTRetido, 1e-9);
        EXPECT_NEAR(contexto.totalFCP, caso.totalFCP, 1e-9);
        // The note gets the same crt as the writer, so that group and issuer agree on the tax
        // regime.
        EXPECT_EQ(testsupport::ValidateAgainstSchema(testicms::NotaComImposto(imposto, caso.crt), "nfe_v4.00.xsd"),
                  "");
    }
}

// Guards the other tests: if the validator accepted anything, their comparisons with "" would pass
// without proving a thing.
TEST(GrupoICMS, TheFixtureNoteFailsTheSchemaWithoutItsBaseSoTheCheckBites) {
    // ICMS10 with pFCP and vFCP but no vBCFCP, as the group used to be written.
    pugi::xml_document documento;
    pugi::xml_node imposto = documento.append_child("imposto");
    ItemICMS item = ItemBase();
    item.codTribut = "010";
    ComST(item);
    ComFCP(item);
    ContextoGeracao contexto;
    // The empty braces stand for withheld data without values, which ICMS10 does not need.
    GrupoICMS::EscreverGrupoICMS(documento, imposto, item, ParametrosBase(), {}, contexto, "3");
    pugi::xml_node grupo = imposto.child("ICMS").child("ICMS10");
    // The writer puts out vBCFCP, pFCP and vFCP together, so the faulty group has to be made by
    // hand after writing.
    grupo.remove_child("vBCFCP");
    const std::string erros =
        testsupport::ValidateAgainstSchema(testicms::NotaComImposto(imposto, "3"), "nfe_v4.00.xsd");
    // Looks for the element name alone, because the wording of the message belongs to the
    // validator. pFCP is named since it now stands where the schema expects vBCFCP first.
    EXPECT_NE(erros.find("pFCP"), std::string::npos) << erros;
}

TEST(GrupoICMS, TotalsAddUpOverTheItemsOfOneContext) {
    // Declared outside the loop on purpose: the writer adds to the totals and does not reset them,
    // so one context has to serve one whole note.
    ContextoGeracao contexto;
    pugi::xml_document documento;
    ParametrosICMS parametros = ParametrosBase();
    for (int n = 0; n < 3; ++n) {
        ItemICMS item = ItemBase();
        item.codTribut = "060";
        item.substrib = "S";
        // Given to all three items, but it counts just for the last: an item with withheld FCP-ST
        // adds that instead of its own FCP.
        item.valorFcp = 0.5;
        DadosSTRetido dados = RetidoBase();
        // The comma keeps both assignments under the if. Base, value and rate are all gone then,
        // so this item has no withheld FCP-ST and falls back to its own 0.50.
        if (n == 2) dados.fcp = {}, dados.aliquotaFCP = 0;
        pugi::xml_node imposto = documento.append_child("imposto");
        GrupoICMS::EscreverGrupoICMS(documento, imposto, item, parametros, dados, contexto, "3");
    }
    // The first two items add 2 x 10 x 2% = 0.40 each, which makes 0.80; the third adds nothing
    // here.
    EXPECT_NEAR(contexto.totalFCPSTRetido, 0.80, 1e-9);
    EXPECT_NEAR(contexto.totalFCP, 0.50, 1e-9);
}

}  // namespace
