// ctest-label: bindings
// The groups of a 4.00 note as the reader gives them, on one hand-written
// note that holds a little of everything: identification and references,
// parties, items with their product detail and taxes, totals, transport,
// payment, additional information and cane supply; the signature group in
// the note's own namespace; and a note of 990 items.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bindings/nfce400/nfe.h"
#include "bindings/nota_fixture.h"

using namespace bindings;
using namespace bindings::nfce400;
using namespace testbindings;

namespace {

const std::string kIde =
    "<ide><cUF>35</cUF><natOp>VENDA</natOp><mod>65</mod><dhEmi>2024-05-10T10:15:30-03:00</dhEmi><tpAmb>2</tpAmb>"
    "<NFref><refNFe>35240511222333000181650010000000011000000016</refNFe></NFref>"
    "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref></ide>";

const std::string kPartes =
    "<emit><CNPJ>11222333000181</CNPJ><xNome>LOJA</xNome><enderEmit><xLgr>RUA A</xLgr><xCpl/></enderEmit></emit>"
    "<dest><CNPJ>22333444000181</CNPJ><xNome>CLIENTE PJ</xNome></dest>"
    "<entrega><CNPJ>22333444000181</CNPJ><xLgr>RUA DA ENTREGA</xLgr><cMun>3550308</cMun><UF>SP</UF></entrega>";

// Items in document order with numbers out of order.
const std::string kItens =
    "<det nItem=\"3\"><prod><cProd>A1</cProd><xProd>CAFE</xProd><NVE>AA0001</NVE><NVE>AA0002</NVE>"
    "<DI><nDI>111</nDI><adi><nAdicao>1</nAdicao></adi><adi><nAdicao>2</nAdicao></adi></DI><DI><nDI>222</nDI></DI>"
    "<qCom>1.5000</qCom><vProd>100.00</vProd></prod>"
    "<imposto><vTotTrib>12.34</vTotTrib><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
    "<pICMS>18.00</pICMS><vICMS>18.00</vICMS><pFCP>2.00</pFCP><vFCP>2.00</vFCP></ICMS00></ICMS>"
    "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><qUnid>2.0000</qUnid><vUnid>1.5000</vUnid><vIPI>3.00</vIPI>"
    "</IPITrib></IPI><PIS><PISNT><CST>07</CST></PISNT></PIS>"
    "<ICMSUFDest><vBCUFDest>1</vBCUFDest><vBCFCPUFDest>1</vBCFCPUFDest><pFCPUFDest>2</pFCPUFDest>"
    "<pICMSUFDest>3</pICMSUFDest><pICMSInter>4</pICMSInter><pICMSInterPart>5</pICMSInterPart>"
    "<vFCPUFDest>6</vFCPUFDest><vICMSUFDest>7</vICMSUFDest><vICMSUFRemet>8</vICMSUFRemet></ICMSUFDest></imposto>"
    "<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>1.50</vIPIDevol></IPI></impostoDevol>"
    "<infAdProd>LOTE 7</infAdProd></det>"
    "<det nItem=\"1\"><prod><cProd>B2</cProd><comb><cProdANP>320102001</cProdANP><CODIF>123</CODIF>"
    "<qTemp>10.0000</qTemp><UFCons>SP</UFCons><CIDE><qBCProd>10.0000</qBCProd><vAliqProd>0.1000</vAliqProd>"
    "<vCIDE>1.00</vCIDE></CIDE></comb></prod>"
    "<imposto><ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><pST>18.00</pST>"
    "<vICMSSubstituto>1.00</vICMSSubstituto><vICMSSTRet>1.80</vICMSSTRet></ICMS60></ICMS></imposto></det>"
    "<det nItem=\"2\"><prod><cProd>C3</cProd><NVE/><rastro><nLote>L1</nLote><qLote>1</qLote></rastro>"
    "<rastro><nLote>L2</nLote><qLote>2</qLote></rastro><med><cProdANVISA>1234567890123</cProdANVISA>"
    "<vPMC>45.90</vPMC></med></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"
    "</ICMS></imposto></det>";

const std::string kTotalTransp =
    "<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>2.00</vFCP>"
    "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>130.00</vProd>"
    "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>1.50</vDesc><vII>0.00</vII><vIPI>3.00</vIPI>"
    "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.25</vOutro><vNF>131.75</vNF>"
    "</ICMSTot></total>"
    "<transp><modFrete>0</modFrete><veicTransp><placa>ABC1D23</placa><UF>SP</UF></veicTransp>"
    "<reboque><placa>REB0001</placa></reboque><reboque><placa>REB0002</placa></reboque>"
    "<vol><qVol>2</qVol><lacres><nLacre>L-1</nLacre></lacres><lacres><nLacre>L-2</nLacre></lacres>"
    "<lacres><nLacre>L-3</nLacre></lacres></vol><vol><qVol>1</qVol></vol></transp>";

const std::string kFechamento =
    "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>100.00</vPag></detPag>"
    "<detPag><tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>2</tpIntegra><CNPJ>33444555000181</CNPJ>"
    "<tBand>01</tBand><cAut>ABC123</cAut></card></detPag><detPag><tPag>99</tPag><xPag>PIX</xPag>"
    "<vPag>11.75</vPag></detPag><vTroco>0.00</vTroco></pag>"
    "<infAdic><infCpl>OBRIGADO</infCpl><obsCont xCampo=\"PEDIDO\"><xTexto>123</xTexto></obsCont>"
    "<obsCont xCampo=\"VENDEDOR\"><xTexto>ANA</xTexto></obsCont></infAdic>";

std::string Cana() {
    std::string cana = "<cana><safra>2023/2024</safra><ref>05/2024</ref>";
    for (int dia = 1; dia <= 31; ++dia)
        cana += "<forDia dia=\"" + std::to_string(dia) + "\"><qtde>" + std::to_string(dia * 10) + ".0000000000</qtde></forDia>";
    return cana + "<deduc><xDed>FRETE</xDed><vDed>1.00</vDed></deduc><deduc><xDed>SEGURO</xDed><vDed>2.00</vDed>"
                  "</deduc></cana>";
}

class GruposNotaTest : public ::testing::Test {
protected:
    ArquivosNota arquivos_;
    IXMLTNFe nfe_ = LoadNFe(arquivos_.Gravar(Nota(kIde + kPartes + kItens + kTotalTransp + kFechamento + Cana())));
    IXMLInfNFe inf_ = nfe_.infNFe();

    IXMLDet Item(int i) const { return inf_.det().Items(i); }
    TXMLNode Imposto(int i) const { return Item(i).imposto(); }
};

struct Caso {
    const char* caso;
    std::function<std::string()> leitura;
    std::string esperado;
};

void Conferir(const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) EXPECT_EQ(Resultado(caso.leitura), caso.esperado) << caso.caso;
}

std::string Contagem(int n) { return std::to_string(n); }

TEST_F(GruposNotaTest, IdentificationAndReferences) {
    const auto ide = inf_.ide();
    const auto refs = ide.Lista("NFref");
    Conferir({
        {"dhEmi with its offset", [&] { return ide.dhEmi(); }, "2024-05-10T10:15:30-03:00"},
        {"tpAmb", [&] { return ide.tpAmb(); }, "2"},
        {"dEmi absent from a 4.00 note", [&] { return ide.Texto("dEmi"); }, ""},
        {"indPag absent from a 4.00 note", [&] { return ide.Texto("indPag"); }, ""},
        {"references", [&] { return Contagem(refs.Count()); }, "2"},
        {"first reference: refNFe", [&] { return refs.Items(0).Texto("refNFe"); },
         "35240511222333000181650010000000011000000016"},
        {"first reference: no refECF", [&] { return refs.Items(0).Filho("refECF").Texto("nCOO"); }, ""},
        {"second reference: refECF", [&] {
             const auto ecf = refs.Items(1).Filho("refECF");
             return ecf.Texto("mod") + "|" + ecf.Texto("nECF") + "|" + ecf.Texto("nCOO");
         }, "2D|001|000123"},
    });
}

TEST_F(GruposNotaTest, PartiesAndAddresses) {
    Conferir({
        {"consumer by CNPJ", [&] { return inf_.dest().CNPJ(); }, "22333444000181"},
        {"consumer without CPF", [&] { return inf_.dest().CPF(); }, ""},
        {"consumer without address", [&] { return inf_.dest().Filho("enderDest").Texto("xLgr"); }, ""},
        {"empty xCpl", [&] { return inf_.emit().enderEmit().xCpl(); }, ""},
        {"delivery place", [&] { return inf_.Filho("entrega").Texto("xLgr"); }, "RUA DA ENTREGA"},
        {"no pick-up place", [&] { return inf_.Filho("retirada").Texto("xLgr"); }, ""},
        {"pick-up and delivery are one class",
         [&] { return std::string(inf_.Filho("retirada").Classe()->nome) + "|" +
                      std::string(inf_.Filho("entrega").Classe()->nome); }, "TXMLTLocal|TXMLTLocal"},
    });
}

TEST_F(GruposNotaTest, ItemsAndProductDetail) {
    const auto nve = Item(0).prod().ListaTexto("NVE");
    Conferir({
        {"items in document order", [&] { return Item(0).nItem() + Item(1).nItem() + Item(2).nItem(); }, "312"},
        {"item count", [&] { return Contagem(inf_.det().Count()); }, "3"},
        {"product quantity as written", [&] { return Item(0).prod().qCom(); }, "1.5000"},
        {"infAdProd", [&] { return Item(0).infAdProd(); }, "LOTE 7"},
        {"no infAdProd", [&] { return Item(1).infAdProd(); }, ""},
        {"no impostoDevol", [&] { return Item(1).Filho("impostoDevol").Texto("pDevol"); }, ""},
        {"two NVE", [&] { return Contagem(nve.Count()) + "|" + nve.Items(1); }, "2|AA0002"},
        {"NVE past the end", [&] { return nve.Items(2); }, "ErroIndiceLista: List index out of bounds (2)"},
        {"empty NVE", [&] { return Item(2).prod().ListaTexto("NVE").Items(0); },
         "ErroConversaoValor: Could not convert variant of type (Null) into type (OleStr)"},
        {"first of two DI, first adi", [&] {
             const auto di = Item(0).prod().Filho("DI");
             return di.Texto("nDI") + "|" + di.Filho("adi").Texto("nAdicao");
         }, "111|1"},
        {"fuel", [&] {
             const auto comb = Item(1).prod().Filho("comb");
             return comb.Texto("cProdANP") + "|" + comb.Texto("CODIF") + "|" + comb.Texto("qTemp") + "|" +
                    comb.Texto("UFCons") + "|" + comb.Filho("CIDE").Texto("vCIDE");
         }, "320102001|123|10.0000|SP|1.00"},
        {"medicine of the published 4.00 form", [&] {
             const auto med = Item(2).prod().Lista("med");
             return Contagem(med.Count()) + "|" + med.Items(0).Texto("vPMC") + "|" + med.Items(0).Texto("nLote");
         }, "1|45.90|"},
        {"batches in rastro", [&] {
             const auto rastro = Item(2).prod().Lista("rastro");
             return Contagem(rastro.Count()) + "|" + rastro.Items(1).Texto("nLote");
         }, "2|L2"},
    });
}

TEST_F(GruposNotaTest, ItemTaxes) {
    const auto icms = [&](int i) { return Item(i).imposto().ICMS(); };
    Conferir({
        {"vTotTrib", [&] { return Item(0).imposto().vTotTrib(); }, "12.34"},
        {"no vTotTrib", [&] { return Item(1).imposto().vTotTrib(); }, ""},
        {"ICMS00 as written, FCP beside it", [&] {
             const auto g = icms(0).Filho("ICMS00");
             return g.Texto("orig") + "|" + g.Texto("CST") + "|" + g.Texto("modBC") + "|" + g.Texto("vBC") + "|" +
                    g.Texto("pICMS") + "|" + g.Texto("vICMS");
         }, "0|00|3|100.00|18.00|18.00"},
        {"ICMS60 retained ST", [&] {
             const auto g = icms(1).Filho("ICMS60");
             return g.Texto("vBCSTRet") + "|" + g.Texto("vICMSSTRet");
         }, "10.00|1.80"},
        {"ICMSSN102", [&] {
             const auto g = icms(2).Filho("ICMSSN102");
             return g.Texto("orig") + "|" + g.Texto("CSOSN");
         }, "0|102"},
        {"IPITrib by unit", [&] {
             const auto t = Imposto(0).Filho("IPI").Filho("IPITrib");
             return t.Texto("qUnid") + "|" + t.Texto("vUnid") + "|" + t.Texto("vBC") + "|" + t.Texto("pIPI");
         }, "2.0000|1.5000||"},
        {"IPI keeps clEnq, empty in 4.00", [&] { return Imposto(0).Filho("IPI").Texto("clEnq"); }, ""},
        {"PIS holding only PISNT", [&] {
             const auto pis = Imposto(0).Filho("PIS");
             return pis.Filho("PISNT").Texto("CST") + "|" + pis.Filho("PISAliq").Texto("vPIS");
         }, "07|"},
        {"IPI under imposto and under impostoDevol", [&] {
             return std::string(Imposto(0).Filho("IPI").Classe()->nome) + "|" + Imposto(0).Filho("IPI").Texto("cEnq") +
                    "|" + std::string(Item(0).Filho("impostoDevol").Filho("IPI").Classe()->nome) + "|" +
                    Item(0).Filho("impostoDevol").Filho("IPI").Texto("vIPIDevol");
         }, "TXMLTIpi|999|TXMLIPI|1.50"},
        {"ICMSUFDest with a ninth element", [&] {
             const auto g = Imposto(0).Filho("ICMSUFDest");
             return g.Texto("vBCUFDest") + g.Texto("pFCPUFDest") + g.Texto("pICMSUFDest") + g.Texto("pICMSInter") +
                    g.Texto("pICMSInterPart") + g.Texto("vFCPUFDest") + g.Texto("vICMSUFDest") +
                    g.Texto("vICMSUFRemet");
         }, "12345678"},
    });
    // After the getter of an absent alternative, the ICMS group holds it
    // beside the present one, in memory.
    EXPECT_EQ(icms(0).Filho("ICMS40").Texto("CST"), "");
    EXPECT_NE(icms(0).XML().find("</ICMS00><ICMS40><CST></CST></ICMS40></ICMS>"), std::string::npos) << icms(0).XML();
}

TEST_F(GruposNotaTest, TotalsAndTransport) {
    const auto tot = inf_.total().ICMSTot();
    const auto transp = inf_.Filho("transp");
    const auto vols = transp.Lista("vol");
    Conferir({
        {"totals as written, FCP totals beside them",
         [&] { return tot.vProd() + "|" + tot.vDesc() + "|" + tot.vOutro() + "|" + tot.vNF() + "|" + tot.Texto("vIPI"); },
         "130.00|1.50|0.25|131.75|3.00"},
        {"no ISSQNtot", [&] { return inf_.total().ISSQNtot().vServ(); }, ""},
        {"vehicle", [&] { return transp.Filho("veicTransp").Texto("placa"); }, "ABC1D23"},
        {"trailers", [&] {
             const auto reboques = transp.Lista("reboque");
             return Contagem(reboques.Count()) + "|" + reboques.Items(1).Texto("placa") + "|" +
                    std::string(reboques.Items(1).Classe()->nome);
         }, "2|REB0002|TXMLTVeiculo"},
        {"volumes and seals", [&] {
             return Contagem(vols.Count()) + "|" + Contagem(vols.Items(0).Lista("lacres").Count()) + "|" +
                    Contagem(vols.Items(1).Lista("lacres").Count()) + "|" +
                    vols.Items(0).Lista("lacres").Items(2).Texto("nLacre");
         }, "2|3|0|L-3"},
    });
}

TEST_F(GruposNotaTest, PaymentAdditionalInformationAndCane) {
    const auto detPag = inf_.pag().detPag();
    const auto cana = inf_.Filho("cana");
    Conferir({
        {"three payments in order", [&] {
             std::string texto;
             for (int i = 0; i < detPag.Count(); ++i) texto += detPag.Items(i).tPag() + "=" + detPag.Items(i).vPag() + ";";
             return texto;
         }, "01=100.00;03=20.00;99=11.75;"},
        {"change", [&] { return inf_.pag().vTroco(); }, "0.00"},
        {"card beside tpIntegra", [&] {
             const auto card = detPag.Items(1).Filho("card");
             return card.Texto("CNPJ") + "|" + card.Texto("tBand") + "|" + card.Texto("cAut");
         }, "33444555000181|01|ABC123"},
        {"first of two obsCont", [&] {
             const auto obs = inf_.infAdic().Filho("obsCont");
             return obs.Texto("xCampo") + "=" + obs.Texto("xTexto");
         }, "PEDIDO=123"},
        {"31 daily supplies", [&] {
             const auto dias = cana.Lista("forDia");
             return Contagem(dias.Count()) + "|" + dias.Items(30).Texto("dia") + "|" + dias.Items(30).Texto("qtde");
         }, "31|31|310.0000000000"},
        {"first of two deductions", [&] { return cana.Filho("deduc").Texto("xDed"); }, "FRETE"},
        {"no billing", [&] { return inf_.Filho("cobr").Filho("fat").Texto("nFat"); }, ""},
        {"no export", [&] { return inf_.Filho("exporta").Texto("UFSaidaPais"); }, ""},
        {"no purchase", [&] { return inf_.Filho("compra").Texto("xPed"); }, ""},
    });
}

// A signature group in the note's own namespace is read like any group.
TEST(AssinaturaNota, TransformsAndXPathsOfASignatureInTheNotesNamespace) {
    ArquivosNota arquivos;
    const auto nfe = LoadNFe(arquivos.Gravar(
        "<NFe xmlns=\"" + kNamespaceNota + "\"><infNFe/><Signature Id=\"S1\"><SignedInfo><Reference URI=\"#NFe1\">"
        "<Transforms><Transform Algorithm=\"urn:a\"/><Transform Algorithm=\"urn:b\"><XPath>/a</XPath><XPath/>"
        "</Transform></Transforms><DigestValue>abc=</DigestValue></Reference></SignedInfo></Signature></NFe>"));
    const auto referencia = nfe.Signature().Filho("SignedInfo").Filho("Reference");
    const auto transforms = referencia.Filho("Transforms").Lista("Transform");
    Conferir({
        {"Id", [&] { return nfe.Signature().Texto("Id"); }, "S1"},
        {"URI", [&] { return referencia.Texto("URI"); }, "#NFe1"},
        {"DigestValue", [&] { return referencia.Texto("DigestValue"); }, "abc="},
        {"two transforms", [&] { return Contagem(transforms.Count()); }, "2"},
        {"second algorithm", [&] { return transforms.Items(1).Texto("Algorithm"); }, "urn:b"},
        {"no XPath", [&] { return Contagem(transforms.Items(0).ListaTexto("XPath").Count()); }, "0"},
        {"XPath items, an empty one read empty", [&] {
             const auto xpath = transforms.Items(1).ListaTexto("XPath");
             return Contagem(xpath.Count()) + "|" + xpath.Items(0) + "|" + xpath.Items(1);
         }, "2|/a|"},
        {"transform past the end", [&] { return transforms.Items(2).Texto("Algorithm"); },
         "ErroIndiceLista: List index out of bounds (2)"},
    });
}

// The most items a note may carry.
TEST(ItensNota, ANoteOf990ItemsReadsEveryItem) {
    std::string itens;
    for (int i = 1; i <= 990; ++i)
        itens += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i) +
                 "</cProd><vProd>1.00</vProd></prod></det>";
    ArquivosNota arquivos;
    const auto lista = LoadNFe(arquivos.Gravar(Nota(itens))).infNFe().det();
    ASSERT_EQ(lista.Count(), 990);
    for (int i = 0; i < lista.Count(); ++i) {
        const auto item = lista.Items(i);
        ASSERT_EQ(item.nItem(), std::to_string(i + 1));
        ASSERT_EQ(item.prod().cProd(), std::to_string(i + 1));
    }
    EXPECT_EQ(Resultado([&] { return lista.Items(990).nItem(); }), "ErroIndiceLista: List index out of bounds (990)");
}

}  // namespace
