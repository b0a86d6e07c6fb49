// ctest-label: bindings
// A consumer sale in layout 3.10 of our own making, read through the 3.10
// binding: the fields the DANFE printing takes, the integer codes and their
// failures, the product code read through its value, and the lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bindings/nfce310/nfe310.h"
#include "bindings/nota_fixture.h"

using namespace bindings;
using namespace bindings::nfce310;
using namespace testbindings;

namespace {

std::string Item(int n, const std::string& prod) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod +
           "</prod><imposto><ICMS><ICMS40><orig>0</orig><CST>40</CST></ICMS40></ICMS></imposto></det>";
}

const std::string kNota310 = Nota(
    "<ide><cUF>13</cUF><cNF>87654321</cNF><natOp>VENDA</natOp><indPag>0</indPag><mod>65</mod><serie>1</serie>"
    "<nNF>310</nNF><dhEmi>2016-03-10T14:25:00-04:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>1302603</cMunFG>"
    "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
    "<indPres>1</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide>"
    "<emit><CNPJ>11222333000181</CNPJ><xNome>LOJA TESTE LTDA</xNome><enderEmit><xLgr>AV EDUARDO RIBEIRO</xLgr>"
    "<nro>520</nro><xBairro>CENTRO</xBairro><cMun>1302603</cMun><xMun>MANAUS</xMun><UF>AM</UF><CEP>69010001</CEP>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>041234567</IE><CRT>3</CRT></emit>"
    "<dest><CPF>52998224725</CPF><xNome>JOSE DA SILVA</xNome><indIEDest>9</indIEDest></dest>" +
        Item(1, "<cProd>000001</cProd><cEAN/><xProd>CAFE 500G</xProd><NCM>09012100</NCM><CFOP>5102</CFOP>"
                "<uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>12.4500000000</vUnCom><vProd>24.90</vProd>"
                "<indTot>1</indTot>") +
        Item(2, "<cProd>000002</cProd><xProd>ACUCAR 1KG</xProd><uCom>UN</uCom><qCom>1.0000</qCom>"
                "<vUnCom>5.0000000000</vUnCom><vProd>5.00</vProd>") +
        Item(3, "<cProd/><xProd>SEM CODIGO</xProd>") + Item(4, "<xProd>SEM ELEMENTO DE CODIGO</xProd>") +
        "<total><ICMSTot><vBC>0.00</vBC><vProd>29.90</vProd><vDesc>0.90</vDesc><vOutro>0.00</vOutro>"
        "<vNF>29.00</vNF></ICMSTot></total>"
        "<transp><modFrete>9</modFrete><vol><qVol>2</qVol></vol><vol><qVol>7</qVol></vol></transp>"
        "<pag><tPag>01</tPag><vPag>20.00</vPag></pag><pag><tPag>03</tPag><vPag>9.00</vPag></pag>"
        "<infAdic><infCpl>Volte sempre</infCpl></infAdic>",
    "3.10");

const std::string kConversaoNull = "ErroConversaoValor: Could not convert variant of type (Null) into type (Integer)";
const std::string kConversaoTexto =
    "ErroConversaoValor: Could not convert variant of type (OleStr) into type (Integer)";

class Nota310Test : public ::testing::Test {
protected:
    ArquivosNota arquivos_;
    IXMLNFeType nfe_ = CarregarNFe310(arquivos_.Gravar(kNota310));
    IXMLInfNFeType inf_ = nfe_.infNFe();
};

TEST_F(Nota310Test, TheFieldsTheDanfeReads) {
    EXPECT_EQ(inf_.Id(), "NFe" + kChave);
    EXPECT_EQ(inf_.Id().substr(3, 44), kChave);
    EXPECT_EQ(inf_.versao(), "3.10");
    EXPECT_EQ(inf_.ide().dhEmi(), "2016-03-10T14:25:00-04:00");
    EXPECT_EQ(inf_.ide().tpAmb(), 2);

    const auto emit = inf_.emit();
    EXPECT_EQ(emit.CNPJ(), "11222333000181");
    EXPECT_EQ(emit.xNome(), "LOJA TESTE LTDA");
    EXPECT_EQ(emit.IE(), "041234567");
    EXPECT_EQ(emit.IM(), "");  // absent: read empty and created in memory
    EXPECT_NE(nfe_.XML().find("<IE>041234567</IE><CRT>3</CRT><IM></IM></emit>"), std::string::npos);
    const auto ender = emit.enderEmit();
    EXPECT_EQ(ender.xLgr(), "AV EDUARDO RIBEIRO");
    EXPECT_EQ(ender.nro(), "520");
    EXPECT_EQ(ender.xCpl(), "");
    EXPECT_EQ(ender.xBairro(), "CENTRO");
    EXPECT_EQ(ender.cMun(), 1302603);
    EXPECT_EQ(ender.xMun(), "MANAUS");
    EXPECT_EQ(ender.UF(), "AM");

    EXPECT_EQ(inf_.dest().CPF(), "52998224725");
    EXPECT_EQ(inf_.dest().CNPJ(), "");
    EXPECT_EQ(inf_.dest().xNome(), "JOSE DA SILVA");

    const auto itens = inf_.det();
    ASSERT_EQ(itens.Count(), 4);
    EXPECT_EQ(itens.Items(0).nItem(), 1);
    const auto prod = itens.Items(0).prod();
    EXPECT_EQ(prod.cProd(), "000001");
    EXPECT_EQ(prod.xProd(), "CAFE 500G");
    EXPECT_EQ(prod.uCom(), "UN");
    EXPECT_EQ(prod.qCom(), "2.0000");
    EXPECT_EQ(prod.vUnCom(), "12.4500000000");
    EXPECT_EQ(prod.vProd(), "24.90");
    EXPECT_EQ(itens.Items(1).prod().cProd(), "000002");
    EXPECT_EQ(itens.Items(3).prod().xProd(), "SEM ELEMENTO DE CODIGO");
    EXPECT_EQ(Resultado([&] { return itens.Items(4).prod().xProd(); }),
              "ErroIndiceLista: List index out of bounds (4)");

    const auto tot = inf_.total().ICMSTot();
    EXPECT_EQ(tot.vProd(), "29.90");
    EXPECT_EQ(tot.vDesc(), "0.90");
    EXPECT_EQ(tot.vOutro(), "0.00");
    EXPECT_EQ(tot.vNF(), "29.00");
    EXPECT_EQ(inf_.total().ISSQNtot().vServ(), "");

    const auto pagamentos = inf_.pag();
    ASSERT_EQ(pagamentos.Count(), 2);
    EXPECT_EQ(pagamentos.Items(0).tPag(), "01");
    EXPECT_EQ(pagamentos.Items(0).vPag(), "20.00");
    EXPECT_EQ(pagamentos.Items(1).tPag(), "03");
    EXPECT_EQ(pagamentos.Items(1).vPag(), "9.00");
    EXPECT_EQ(inf_.infAdic().infCpl(), "Volte sempre");
}

TEST_F(Nota310Test, IntegerAndValueReadsFailOnEmptyOrNonNumericText) {
    struct Caso {
        const char* caso;
        std::function<std::string()> leitura;
        std::string esperado;
    };
    const auto ide = inf_.ide();
    const auto prod = [&](int i) { return inf_.det().Items(i).prod(); };
    const auto icms40 = [&](int i) { return inf_.det().Items(i).imposto().Filho("ICMS").Filho("ICMS40"); };
    const auto numero = [](int32_t v) { return std::to_string(v); };
    const std::vector<Caso> casos = {
        {"cUF", [&] { return numero(ide.Inteiro("cUF")); }, "13"},
        {"cNF of eight digits", [&] { return numero(ide.Inteiro("cNF")); }, "87654321"},
        {"cDV zero", [&] { return numero(ide.Inteiro("cDV")); }, "0"},
        {"NCM with a leading zero", [&] { return numero(prod(0).Inteiro("NCM")); }, "9012100"},
        {"CEP", [&] { return numero(inf_.emit().enderEmit().Inteiro("CEP")); }, "69010001"},
        {"first of two vol", [&] { return numero(inf_.Filho("transp").Filho("vol").Inteiro("qVol")); }, "2"},
        {"CST of ICMS40", [&] { return numero(icms40(0).Inteiro("CST")); }, "40"},
        {"nItem attribute", [&] { return numero(inf_.det().Items(2).nItem()); }, "3"},
        {"absent integer", [&] { return numero(prod(1).Inteiro("NCM")); }, kConversaoNull},
        {"consumer without an address", [&] { return numero(inf_.dest().Filho("enderDest").Inteiro("cMun")); },
         kConversaoNull},
        {"municipality code", [&] { return numero(ide.Inteiro("cMunFG")); }, "1302603"},
        {"empty cProd", [&] { return prod(2).cProd(); },
         "ErroConversaoValor: Could not convert variant of type (Null) into type (OleStr)"},
        {"absent cProd", [&] { return prod(3).cProd(); },
         "ErroConversaoValor: Could not convert variant of type (Null) into type (OleStr)"},
        {"absent text", [&] { return prod(3).uCom(); }, ""},
    };
    for (const auto& caso : casos) EXPECT_EQ(Resultado(caso.leitura), caso.esperado) << caso.caso;
}

// The conversion of a text to an integer, as every integer property does it.
TEST(ValorInteiro310, PlainDecimalDigitsReadAsTheirValue) {
    struct Caso {
        std::string texto;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"2", "2"},
        {"0002", "2"},
        {"-15", "-15"},
        {"+7", "7"},
        {" 12 ", "12"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"", kConversaoNull},
        {"2147483648", kConversaoTexto},
        {"99999999999999999999", kConversaoTexto},
        {"abc", kConversaoTexto},
        {"1.5", kConversaoTexto},
        {"12a", kConversaoTexto},
        {"-", kConversaoTexto},
        {"   ", kConversaoNull},  // a text of blanks alone is no text node
    };
    ArquivosNota arquivos;
    for (const auto& caso : casos) {
        const auto nfe = CarregarNFe310(arquivos.Gravar(Nota("<ide><tpAmb>" + caso.texto + "</tpAmb></ide>", "3.10")));
        EXPECT_EQ(Resultado([&] { return std::to_string(nfe.infNFe().ide().tpAmb()); }), caso.esperado)
            << "'" << caso.texto << "'";
    }
    // An absent element is created and fails the same way as an empty one.
    const auto sem = CarregarNFe310(arquivos.Gravar(Nota("<ide/>", "3.10")));
    EXPECT_EQ(Resultado([&] { return std::to_string(sem.infNFe().ide().tpAmb()); }), kConversaoNull);
    EXPECT_EQ(Resultado([&] { return std::to_string(sem.infNFe().ide().tpAmb()); }), kConversaoNull);
}

// The elements the 3.10 binding lacks are unreachable through it.
TEST_F(Nota310Test, ElementsTheBindingLacksAreNotDeclared) {
    EXPECT_THROW(inf_.ide().Texto("dhSaiEnt"), std::logic_error);
    EXPECT_THROW(inf_.Filho("cobr"), std::logic_error);
    EXPECT_THROW(inf_.det().Items(0).Texto("infAdProd"), std::logic_error);
    EXPECT_THROW(inf_.det().Items(0).imposto().Filho("PIS"), std::logic_error);
    EXPECT_THROW(inf_.det().Items(0).imposto().Filho("ICMS").Filho("ICMS00"), std::logic_error);
    EXPECT_THROW(inf_.ide().Texto("tpAmb"), std::logic_error);  // an integer here
}

}  // namespace
