// ctest-label: generation
// ctest-needs: firebird
// Every sample sale through the generation driver's assembly: each becomes
// an unsigned note whose content is checked against the national schema
// (closed with a signature of the right shape, the QR-code placeholders
// filled), and bad input through the same road gives the builders' error
// naming the item, never a note.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "emission/config_ecf.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/charset.h"
#include "foundation/util/texto.h"
#include "conferencia_nota.h"
#include "geracao_fixture.h"
#include "nota_minima.h"
#include "support/xml_schema.h"

using namespace emission;
using namespace testgeracao;

namespace {

// Takes sample sales from the test database to the unsigned text of a note and checks that text,
// or the error given in its place. The cases are mostly tables of a sale number, SQL statements
// that reshape the sale and the texts expected or barred. Gerar builds one note from the sale as
// it stands. GerarComPreparo wraps it in a transaction that is rolled back, so many cases can
// reshape the same sale. The first test instead commits its statements, which makes the order of
// its cases matter. The last tests change columns and stored texts before they generate.
class VendasAmostraGeracaoTest : public GeracaoTest {
protected:
    // The update goes through Executar so that the cached parameters are dropped with it and the
    // next reading finds the new folders.
    VendasAmostraGeracaoTest() {
        // Branch 05 keeps its XML in the same folder.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '05'");
    }

    // Generates note `numero` (series 1) of `filial` with the session on
    // that branch; the unsigned text ends in `nota`, "" on failure.
    std::string Gerar(const std::string& numero, std::string& nota, const std::string& filial = "01") {
        // The access key comes back from MontarNaFilial beside the file, and NotaParaEsquema needs
        // both to give the text that is checked.
        std::string chave, erro;
        const std::string arquivo = MontarNaFilial(numero, filial, chave, erro);
        // An empty file name stands for failure. The caller's text is then overwritten with an
        // empty one, so a note left from an earlier call cannot pass for the result of this one.
        nota = arquivo.empty() ? std::string() : NotaParaEsquema(arquivo, chave);
        return erro;
    }

    // Note `numero` of branch 01 generated with the statements of
    // `preparo` applied for the time of the generation only.
    std::string GerarComPreparo(const std::string& numero, const std::vector<std::string>& preparo, std::string& nota,
                                const std::string& filial = "01") {
        // The statements are never committed, so the note has to be built between this line and
        // the rollback, on a connection that sees this transaction.
        conexao_.StartTransaction();
        for (const std::string& sql : preparo) conexao_.ExecuteDirect(sql);
        // The text of the note is already in the caller's string when the rollback comes, so
        // undoing the sale's rows does not touch it.
        const std::string erro = Gerar(numero, nota, filial);
        // The rollback lets the next case insert the same complement row again and start from the
        // sale as the sample data has it. Without it, the changes of one case on sale 000321 would
        // pile up on those of the case before.
        conexao_.Rollback();
        return erro;
    }

    // Each text the note must hold; "!<text>": a text it must not hold.
    static void ConferirTrechos(const std::string& nota, const std::vector<std::string>& trechos) {
        // The search runs over the whole note and does not say which group held the text. Cases
        // that mean the totals therefore give a neighbour too: vDesc followed by vII occurs in the
        // totals and not in an item.
        for (const std::string& trecho : trechos) {
            // The mark is cut off before the search, but the failure message prints the text with
            // it, which tells a forbidden text from a missing one. These checks do not stop the
            // test, so one run reports every text that is wrong.
            if (trecho.starts_with("!"))
                EXPECT_EQ(nota.find(trecho.substr(1)), std::string::npos) << trecho << "\n" << nota;
            else
                EXPECT_NE(nota.find(trecho), std::string::npos) << trecho << "\n" << nota;
        }
    }
};

// The note schema-valid with the groups each sale is about.
TEST_F(VendasAmostraGeracaoTest, EverySampleSaleBecomesASchemaValidNote) {
    // The address is one unbroken text, so the order of its fields is checked as well as their
    // values. A mixture of the main street with the delivery city's code or state would not match
    // it.
    const std::string enderecoPrincipal =
        "<enderDest><xLgr>RUA DAS ACACIAS</xLgr><nro>45</nro><xCpl>CASA 2</xCpl><xBairro>JARDIM AMERICA</xBairro>"
        "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01435000</CEP>";
    // Customer 000002 keeps a masked CPF, which the note refuses: at the
    // point of sale her CPF was typed in digits, as the complement records.
    const auto consumidora = [](const std::string& numero) {
        // The statements of this test stay in the database, so each sale number gets its
        // complement row in one case only. A new case on a sale that already has one must not add
        // it a second time.
        return "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '" + numero +
               "', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    };
    // Forbidden texts have their own list here and are searched for as they stand, without the
    // mark that ConferirTrechos reads.
    struct Caso {
        const char* nome;
        std::string numero;
        std::string filial;
        std::vector<std::string> preparo;
        std::vector<std::string> contem;
        std::vector<std::string> naoContem;
    };
    // The order counts, because what one case changes is still there for the next. Sale 000312 is
    // first generated with its delivery address untouched. The two cases at the end then point the
    // same customer at a city that is not registered and at one that is registered without an IBGE
    // code. Placed earlier, they would change what the plain case sees.
    const std::vector<Caso> casos = {
        {"cash sale without a consumer document", "000310", "01", {},
         {"<CRT>3</CRT>", "<tPag>01</tPag>"}, {"<dest>"}},
        {"cash sale with the consumer's CPF on the complement", "000311", "01", {},
         {"<dest><CPF>52998224725</CPF>"}, {}},
        {"identified customer, carrier with IE, volumes and seal", "000312", "01", {},
         {"<dest><CPF>39053344705</CPF>", "<enderDest>", "<transporta><CNPJ>22333444000181</CNPJ>", "<vol>",
          "<nLacre>LAC-0001</nLacre>"},
         {}},
        {"home delivery by a carrier without IE", "000313", "01", {},
         {"<transporta><CPF>52998224725</CPF>"}, {"<IE/>", "<IE></IE>"}},
        {"home delivery by a carrier without IE, desonerated item", "000350", "01",
         {consumidora("000350"),
          "UPDATE NFSAIDI SET MOTIVODESONERACAO = '9' WHERE NUMNF = '000350' AND ICMSDESONERADO = 1"},
         {"<transporta><CPF>52998224725</CPF>", "<vICMSDeson>"}, {"<IE/>", "<IE></IE>"}},
        {"seven goods and a service sharing the note's discount", "000315", "01", {},
         {"<ISSQN>", "<cListServ>14.01</cListServ>"}, {}},
        {"three goods of one cent", "000316", "01", {}, {"<vProd>0.03</vProd>"}, {}},
        {"goods, fuel with meter, medicine, service and size", "000123", "01", {consumidora("000123")},
         {"<ISSQN>", "<cListServ>14.01</cListServ>", "<CST>60</CST>"}, {}},
        {"seven items sharing 1.00", "000320", "01", {consumidora("000320")}, {"<vDesc>1.00</vDesc>"}, {}},
        {"three items sharing 0.01", "000321", "01", {consumidora("000321")}, {"<vDesc>0.01</vDesc>"}, {}},
        {"medicine with lot", "000322", "01", {consumidora("000322")},
         {"<rastro><nLote>L2024A</nLote>", "<med><cProdANVISA>"}, {}},
        {"CST 10 with FCP and CST 60 with withheld ST", "000330", "01", {consumidora("000330")},
         {"<ICMS10>", "<vBCFCP>19.80</vBCFCP>", "<vBCFCPST>", "<ICMS60>"}, {}},
        {"Simples Nacional branch", "000370", "05", {},
         {"<CNPJ>11222333000262</CNPJ>", "<CRT>1</CRT>", "<ICMSSN102>", "<ICMSSN500>"}, {"<ICMS00>"}},
        // A delivery city that gives no IBGE code leaves the customer's main address.
        {"identified customer whose delivery city is not registered", "000312", "01",
         {"UPDATE COMPCLIE SET CODCIDADENFE = '9999999' WHERE CODCLIENTE = '000311'"},
         {enderecoPrincipal}, {"<UF>MG</UF>"}},
        {"identified customer whose delivery city has no IBGE code", "000312", "01",
         {"INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('9999998', 'CIDADE SEM CODIGO', 'MG')",
          "UPDATE COMPCLIE SET CODCIDADENFE = '9999998' WHERE CODCLIENTE = '000311'"},
         {enderecoPrincipal}, {"<UF>MG</UF>", "CIDADE SEM CODIGO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Run outside a transaction of the test, so the changes last until the test ends. Executar
        // also drops the cached parameters after each statement.
        for (const std::string& sql : c.preparo) Executar(sql);
        std::string nota;
        // A failure here ends the whole test and leaves the later cases unrun, unlike the tables
        // below, which go on to the next case.
        ASSERT_EQ(Gerar(c.numero, nota, c.filial), "");
        // An empty error alone does not prove that there is a note, so the text is checked as well
        // before anything is searched in it.
        ASSERT_NE(nota, "");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
        // The schema checks the shape of the fields and not their sums, so a note can be valid and
        // still have totals that disagree with its items. This second check covers that.
        EXPECT_EQ(TotaisDiferentesDosItens(nota), "") << nota;
        ConferirTrechos(nota, c.contem);
        for (const std::string& trecho : c.naoContem) EXPECT_EQ(nota.find(trecho), std::string::npos) << trecho;
    }
}

// Sales whose item values carry more than two decimals, or whose header
// values are shared among the items: each is generated, schema-valid, every
// total equals the sum of what its items write and vNF stays the sale's
// total.
TEST_F(VendasAmostraGeracaoTest, EveryTotalEqualsWhatItsItemsWrite) {
    // The sale number is a parameter because this table uses the complement on both 000321 and
    // 000123. Here the row is rolled back after each case, so the same number can come up many
    // times.
    const auto consumidora = [](const std::string& numero) {
        return "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '" + numero +
               "', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    };
    // Sale 000321: three rice bags of 24.90.
    const std::string arroz = "UPDATE NFSAIDI SET DESCRATEADO = 0, TOTDESCITEM = 0 WHERE NUMNF = '000321'";
    // The header keeps the discount and the items keep their shares of it, so this statement goes
    // with the one above. Clearing only one side would leave the two in disagreement. With both
    // cleared the sale is worth 3 x 24.90 = 74.70, the base of the totals below.
    const std::string semDesconto = "UPDATE NFSAIDC SET DESCONTOVLR = 0 WHERE NUMNF = '000321'";
    // There is no field for an error, since every case of this table must give a note.
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::vector<std::string> contem;
    };
    // Shares of 0.335 round to 0.34 each, 1.02 in all, while 3 x 0.335 = 1.005 rounds to 1.01. One
    // item therefore writes 0.33, and 74.70 - 1.01 = 73.69. Freight goes the other way: 3 x 0.33 =
    // 0.99, so one item takes 0.34 to reach 1.00. The insurance cases set only the header's value,
    // and the items' shares have to come from it. In the case of PIS and COFINS per unit, 2 x
    // 0.3985 = 0.797 is expected as 0.79, and the total is 3 x 0.79 = 2.37.
    const std::vector<Caso> casos = {
        {"a discount of 0.335 on each item", "000321",
         {consumidora("000321"), arroz, "UPDATE NFSAIDI SET TOTDESCONTO = 0.335 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET DESCONTOVLR = 0, TOTALNF = 73.69 WHERE NUMNF = '000321'"},
         {"<vDesc>0.34</vDesc>", "<vDesc>0.33</vDesc>", "<vDesc>1.01</vDesc>", "<vNF>73.69</vNF>"}},
        {"freight of 1.00 shared 0.3333 each", "000321",
         {consumidora("000321"), arroz, semDesconto, "UPDATE NFSAIDI SET VLRRATEIOFRETE = 0.3333 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET FRETE = 1.00, TOTALNF = 75.70 WHERE NUMNF = '000321'"},
         {"<vFrete>0.33</vFrete>", "<vFrete>0.34</vFrete>", "<vFrete>1.00</vFrete>", "<vNF>75.70</vNF>"}},
        {"insurance of 1.00 at 33.3333 % each", "000321",
         {consumidora("000321"), arroz, semDesconto, "UPDATE NFSAIDC SET SEGURO = 1.00, TOTALNF = 75.70 WHERE NUMNF = '000321'"},
         {"<vSeg>0.33</vSeg>", "<vSeg>0.34</vSeg>", "<vSeg>1.00</vSeg>", "<vNF>75.70</vNF>"}},
        {"FCP of 0.335 and ICMS of 1.743 on each item, CST 00", "000321",
         {consumidora("000321"), arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '000', ALIQICM = 7, VLRBASEICMS = 24.90, VLRICMS = 1.743, ALIQFCP = 2, "
          "VALORFCP = 0.335 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET BASEICM = 74.70, TOTALICM = 5.23, TOTALFCP = 1.01, TOTALNF = 74.70 WHERE NUMNF = '000321'"},
         {"<vFCP>0.34</vFCP>", "<vFCP>0.33</vFCP>", "<vICMS>1.75</vICMS>",
          "<vBC>74.70</vBC><vICMS>5.23</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>1.01</vFCP>", "<vNF>74.70</vNF>"}},
        {"desonerated ICMS of 0.335 on each item, CST 40", "000321",
         {consumidora("000321"), arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '040', ICMSDESONERADO = 1, VLRICMSDESONERADO = 0.335, "
          "MOTIVODESONERACAO = '9' WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET TOTALNF = 73.69 WHERE NUMNF = '000321'"},
         {"<vICMSDeson>0.34</vICMSDeson>", "<vICMSDeson>0.33</vICMSDeson>", "<vICMSDeson>1.01</vICMSDeson>",
          "<vNF>73.69</vNF>"}},
        {"a surcharge of 1.00 on the service", "000123",
         {consumidora("000123"),
          "UPDATE NFSAIDI SET VLRRATEIOODESPESAS = 1.00 WHERE NUMNF = '000123' AND CODPROD = '000002'",
          "UPDATE NFSAIDC SET TOTALNF = 305.69 WHERE NUMNF = '000123'"},
         {"<ISSQN><vBC>151.00</vBC><vAliq>5.00</vAliq><vISSQN>7.55</vISSQN>", "<vOutro>1.00</vOutro><vNF>305.69</vNF>",
          "<ISSQNtot><vServ>150.00</vServ><vBC>151.00</vBC><vISS>7.55</vISS>"}},
        {"a service sold by a Simples Nacional branch", "000123",
         {consumidora("000123"), "UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S' WHERE CODEMPRESA = '01'",
          "UPDATE PARANFCE SET REGIMETRIBUTARIO = '1' WHERE CODEMPRESA = '01'",
          "UPDATE NFSAIDI SET CODCSOSN = '0' || CODCSOSN WHERE NUMNF = '000123' AND CODCSOSN <> ''",
          "UPDATE NFSAIDC SET BASEICM = 0, TOTALICM = 0 WHERE NUMNF = '000123'"},
         {"<CRT>1</CRT>", "<ICMSSN102>", "<ISSQNtot><vServ>150.00</vServ><vBC>150.00</vBC><vISS>7.50</vISS>"
          "<vPIS>0.98</vPIS><vCOFINS>4.50</vCOFINS>"}},
        {"PIS and COFINS per unit (CST 03)", "000321",
         {consumidora("000321"),
          "UPDATE NFSAIDI SET CSTPIS = '03', BASEPIS = 2, ALIQPIS = 0.0864, VLRPIS = 0.1728, CSTCOFINS = '03', "
          "BASECOFINS = 2, ALIQCOFINS = 0.3985, VLRCOFINS = 0.797 WHERE NUMNF = '000321'"},
         {"<PISQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.0864</vAliqProd><vPIS>0.17</vPIS>",
          "<COFINSQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.3985</vAliqProd><vCOFINS>0.79</vCOFINS>",
          "<vPIS>0.51</vPIS><vCOFINS>2.37</vCOFINS>"}},
        // The ERP's 4-decimal total: 74.70 - 1.005 is 73.695, which the note
        // shows as 73.70; the discount gives up the half cent.
        {"a discount of 0.335 on each item, the sale's total with its half cent", "000321",
         {consumidora("000321"), arroz, "UPDATE NFSAIDI SET TOTDESCONTO = 0.335 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET DESCONTOVLR = 0, TOTALNF = 73.695 WHERE NUMNF = '000321'"},
         {"<vDesc>0.34</vDesc>", "<vDesc>0.33</vDesc>", "<vDesc>1.00</vDesc>", "<vNF>73.70</vNF>"}},
        {"a surcharge of 0.335 on each item, the sale's total with its half cent", "000321",
         {consumidora("000321"), arroz, semDesconto, "UPDATE NFSAIDI SET TOTACRESCIMO = 0.335 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET TOTALNF = 75.705 WHERE NUMNF = '000321'"},
         {"<vOutro>0.34</vOutro>", "<vOutro>0.33</vOutro>", "<vOutro>1.01</vOutro>", "<vNF>75.71</vNF>"}},
        // Shares too small for a cent each: one item carries the cent.
        {"freight of 0.01 shared 0.0033 each", "000321",
         {consumidora("000321"), arroz, semDesconto, "UPDATE NFSAIDI SET VLRRATEIOFRETE = 0.0033 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET FRETE = 0.01, TOTALNF = 74.71 WHERE NUMNF = '000321'"},
         {"<vFrete>0.01</vFrete>", "!<vFrete>0.00</vFrete>", "<vNF>74.71</vNF>"}},
        {"insurance of 0.01 at 33.3333 % each", "000321",
         {consumidora("000321"), arroz, semDesconto,
          "UPDATE NFSAIDC SET SEGURO = 0.01, TOTALNF = 74.71 WHERE NUMNF = '000321'"},
         {"<vSeg>0.01</vSeg>", "!<vSeg>0.00</vSeg>", "<vNF>74.71</vNF>"}},
        // The cents the items' rounding leaves are spread a cent an item, so
        // no item strays further than a cent from its own value.
        {"FCP of 0.335 on each item against the sale's 1.00", "000321",
         {consumidora("000321"), arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '000', ALIQICM = 7, VLRBASEICMS = 24.90, VLRICMS = 1.743, ALIQFCP = 2, "
          "VALORFCP = 0.335 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET BASEICM = 74.70, TOTALICM = 5.23, TOTALFCP = 1.00, TOTALNF = 74.70 WHERE NUMNF = '000321'"},
         {"<vFCP>0.34</vFCP>", "<vFCP>0.33</vFCP>", "!<vFCP>0.32</vFCP>", "<vFCP>1.00</vFCP>"}},
        {"an ICMS base of 24.8949 on each item against the sale's 74.69", "000321",
         {consumidora("000321"), arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '000', ALIQICM = 7, VLRBASEICMS = 24.8949, VLRICMS = 1.7426 "
          "WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET BASEICM = 74.69, TOTALICM = 5.23, TOTALNF = 74.70 WHERE NUMNF = '000321'"},
         {"<vBC>24.90</vBC>", "<vBC>24.89</vBC>", "!<vBC>24.91</vBC>", "<vBC>74.69</vBC>"}},
    };
    for (const Caso& c : casos) {
        // Many cases use the same sale, so the number alone would not tell which one failed. The
        // trace adds the case's description to each failure.
        SCOPED_TRACE(c.nome);
        std::string nota;
        // The preparation is undone before the checks run, so a failing check leaves nothing
        // behind for the next case.
        const std::string erro = GerarComPreparo(c.numero, c.preparo, nota);
        EXPECT_EQ(erro, "");
        // Without this stop, an empty text would fail the schema, the totals and each expected
        // text in turn and bury the generation error reported above.
        if (nota.empty()) {
            ADD_FAILURE() << "no note";
            // Going on with the next case, and not ending the test, shows in one run which kinds
            // of shared value are broken.
            continue;
        }
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
        // This compares what is written, not what is stored. Three ICMS values of 1.743 are
        // written as 1.74, 1.74 and 1.75 to make 5.23, the rounded value of 5.229.
        EXPECT_EQ(TotaisDiferentesDosItens(nota), "") << nota;
        // The barred texts show how the cents are spread. For FCP, 3 x 0.34 = 1.02 against 1.00
        // leaves two cents to take off: from two items that gives 0.34, 0.33 and 0.33, from a
        // single one it would give 0.32. For the ICMS base, 3 x 24.89 = 74.67 against 74.69 leaves
        // two to add, and 24.91 would mean that one item took both.
        ConferirTrechos(nota, c.contem);
    }
}

// Sales whose amounts carry fractions of a cent, whose shares of the note's
// discount fall on some items only, or whose total has four decimals: a
// right sale becomes a note SEFAZ accepts (every rule of RegrasDaNota, the
// rounding cents on the items that carry each total, the sale's own
// payments), and a sale SEFAZ would refuse is refused naming what is wrong.
TEST_F(VendasAmostraGeracaoTest, SalesWithCentsAreIssuedOrRefusedByName) {
    // Fixed to sale 000321, the only one of this table that needs it. The cases on 000310 and
    // 000315 are generated without a complement of their own.
    const std::string consumidora = "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', "
                                    "'000321', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    // Sale 000321: three rice bags of 24.90; 000310: one, paid 30.00 in cash with 5.10 change.
    const std::string arroz = "UPDATE NFSAIDI SET DESCRATEADO = 0, TOTDESCITEM = 0 WHERE NUMNF = '000321'";
    // Kept apart from the statement that clears the items' shares, because some cases below set a
    // header discount of their own and want only the items cleared or changed.
    const std::string semDesconto = "UPDATE NFSAIDC SET DESCONTOVLR = 0 WHERE NUMNF = '000321'";
    // The common end of every refusal in this table. The cases add it to the part that names the
    // field and the two amounts, and the whole text is compared, so a change of wording in the
    // builders has to be made here too.
    const std::string recusada = ". A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e.";
    // A case that expects a refusal fills the error and leaves the list of texts empty, since
    // there is no note to search.
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::vector<std::string> contem;  // "!<text>": a text the note must not hold
        // The empty default lets the cases that must give a note leave the field out.
        std::string erro = "";            // the refusal, "" for a note
    };
    // ST of 5.9505 and FCP-ST of 0.4749 bring 24.90 to 31.3254, shown as 31.33. Rounded alone they
    // are 5.95 and 0.47, a cent short, so FCP-ST is written as 0.48. Two items of 3.3349 given
    // away whole write 3.33 as value and as discount, since 3.34 would exceed the item. Cash of
    // 30.00 with 5.105 change against 24.895 becomes 30.00 and 5.10, which fits the 24.90 shown.
    // Two payments of 12.445 cannot both round up, as 24.90 would pass the note's 24.89.
    const std::vector<Caso> casos = {
        {"an own discount of 0.005, the sale's total 24.895", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.005 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 24.895 WHERE NUMNF = '000310'"},
         {"<vDesc>0.00</vDesc><vII>", "<vNF>24.90</vNF>"}},
        {"an own discount of 0.005, the sale's total 24.90", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.005 WHERE NUMNF = '000310'"},
         {"<vDesc>0.00</vDesc><vII>", "<vNF>24.90</vNF>"}},
        {"the note's 0.01 shared 0.005 and 0.005 by the first two items", "000321",
         {consumidora, "UPDATE NFSAIDI SET DESCRATEADO = 0.005, TOTDESCITEM = 0.005 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDI SET DESCRATEADO = 0, TOTDESCITEM = 0 WHERE NUMNF = '000321' AND ID_ITEM = 3"},
         {"<vDesc>0.01</vDesc><vII>", "<vNF>74.69</vNF>"}},
        {"ICMS of 1.0045 on each item against the header's 3.00", "000321",
         {consumidora, arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '000', ALIQICM = 4.0341, VLRBASEICMS = 24.90, VLRICMS = 1.0045 "
          "WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET BASEICM = 74.70, TOTALICM = 3.00, TOTALNF = 74.70 WHERE NUMNF = '000321'"},
         {"<vICMS>1.00</vICMS>", "<vBC>74.70</vBC><vICMS>3.00</vICMS>"}},
        {"24.90 + 24.90 + 0.05 brought down to 49.80 by a discount of 0.05", "000321",
         {consumidora,
          "UPDATE NFSAIDI SET DESCRATEADO = 0.025, TOTDESCITEM = 0.025 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDI SET PRECOUNIT = 0.05, TOTPRODUTO = 0.05, DESCRATEADO = 0.0001, TOTDESCITEM = 0.0001 "
          "WHERE NUMNF = '000321' AND ID_ITEM = 3",
          "UPDATE NFSAIDC SET DESCONTOVLR = 0.05, TOTALNF = 49.80 WHERE NUMNF = '000321'"},
         {"<vDesc>0.05</vDesc><vII>", "<vNF>49.80</vNF>"}},
        {"ST of 5.9505 and FCP-ST of 0.4749, the sale's total 31.3254", "000310",
         {"UPDATE NFSAIDI SET CODTRIBUT = '010', ALIQICM = 18, VLRBASEICMS = 24.90, VLRICMS = 4.482, "
          "PERCBASESUBSTRIBSAIDA = 140, PERCICMSSUBSTRIBSAIDA = 18, VLRBASEICMSST = 34.86, VLRICMSST = 5.9505, "
          "ALIQFCPST = 2, VALORFCPST = 0.4749 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET BASEICM = 24.90, TOTALICM = 4.482, BASESUBSTRIB = 34.86, TOTALICMSSUBSTRIB = 5.9505, "
          "TOTALFCPST = 0.4749, TOTALNF = 31.3254 WHERE NUMNF = '000310'"},
         {"<vNF>31.33</vNF>", "<vST>5.95</vST><vFCPST>0.48</vFCPST>"}},
        {"two items of 3.3349 discounted whole beside one of 24.90", "000321",
         {consumidora, arroz, semDesconto,
          "UPDATE NFSAIDI SET PRECOUNIT = 3.3349, TOTPRODUTO = 3.3349, TOTDESCONTO = 3.3349 "
          "WHERE NUMNF = '000321' AND ID_ITEM < 3",
          "UPDATE NFSAIDC SET TOTALNF = 24.90 WHERE NUMNF = '000321'"},
         {"!<vDesc>3.34</vDesc>", "<vDesc>6.66</vDesc><vII>", "<vNF>24.90</vNF>"}},
        {"a total of 24.8951 paid 30.00 in cash with 5.10 change", "000310",
         {"UPDATE NFSAIDC SET TOTALNF = 24.8951 WHERE NUMNF = '000310'"},
         {"<tPag>01</tPag><vPag>30.00</vPag>", "<vTroco>5.10</vTroco>", "!<tPag>99</tPag>"}},
        {"a total of 24.8949 paid 30.00 in cash with 5.11 change", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.0051 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 24.8949 WHERE NUMNF = '000310'",
          "UPDATE ENCEFAT SET VLRTROCO = 5.11 WHERE CODPEDIDO = '01000310'"},
         {"<vNF>24.89</vNF>", "<tPag>01</tPag><vPag>30.00</vPag>", "<vTroco>5.11</vTroco>", "!<tPag>99</tPag>"}},
        {"a total of 24.895 paid 30.00 in cash with the 5.105 change the till keeps", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.005 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 24.895 WHERE NUMNF = '000310'",
          "UPDATE ENCEFAT SET VLRTROCO = 5.105 WHERE CODPEDIDO = '01000310'"},
         {"<vNF>24.90</vNF>", "<tPag>01</tPag><vPag>30.00</vPag>", "<vTroco>5.10</vTroco>", "!<tPag>99</tPag>"}},
        {"a total of 24.895 paid 24.90 in cash, the till's change of 0.005 none", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.005 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 24.895 WHERE NUMNF = '000310'",
          "UPDATE ENCEFAT SET VLRDINHEIRO = 24.90, VLRTROCO = 0.005 WHERE CODPEDIDO = '01000310'"},
         {"<vNF>24.90</vNF>", "<tPag>01</tPag><vPag>24.90</vPag></detPag></pag>"}},
        {"24.89 paid 12.445 in cash and 12.445 by debit card", "000310",
         {"UPDATE NFSAIDI SET DESCONTOVLR = 0.01 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 24.89 WHERE NUMNF = '000310'",
          "UPDATE ENCEFAT SET VLRDINHEIRO = 12.445, VLRTROCO = 0, VLRCARTAO = 12.445 WHERE CODPEDIDO = '01000310'",
          "INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, CONVENIO, VALOR, CODAUTORIZACAO) "
          "VALUES ('01', '56', '01000310', 1, '001', 12.445, '654321')"},
         {"<vNF>24.89</vNF>", "<cAut>654321</cAut>", "!<tPag>99</tPag>"}},
        {"a debit card of 20.00 and 10.00 in cash with 5.10 change", "000310",
         {"UPDATE ENCEFAT SET VLRDINHEIRO = 10.00, VLRTROCO = 5.10, VLRCARTAO = 20.00 WHERE CODPEDIDO = '01000310'",
          "INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, CONVENIO, VALOR, CODAUTORIZACAO) "
          "VALUES ('01', '56', '01000310', 1, '001', 20.00, '654321')"},
         {"<vNF>24.90</vNF>", "<cAut>654321</cAut>", "<vTroco>5.10</vTroco>", "!<tPag>99</tPag>"}},
        {"the service's share of the note's discount taken once off its ISS base", "000315",
         {"UPDATE NFSAIDI SET DESCRATEADO = 1.00, TOTDESCITEM = 1.00, PERCRATEIOITEM = 100 "
          "WHERE NUMNF = '000315' AND ID_ITEM = 8",
          "UPDATE NFSAIDC SET TOTALNF = 295.23 WHERE NUMNF = '000315'"},
         {"<ISSQN><vBC>149.00</vBC>"}},
        {"the note's 0.50 against shares of 0.30", "000321",
         {consumidora, "UPDATE NFSAIDI SET DESCRATEADO = 0.10, TOTDESCITEM = 0.10 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET DESCONTOVLR = 0.50, TOTALNF = 74.20 WHERE NUMNF = '000321'"},
         {},
         "Os totais da venda não conferem com os seus itens: vDesc (valor do desconto) informado 0.50, soma dos "
         "itens 0.30" + recusada},
        {"the note's 30.00 against shares of 1.00", "000321",
         {consumidora, "UPDATE NFSAIDI SET DESCRATEADO = 0.3333, TOTDESCITEM = 0.3333 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET DESCONTOVLR = 30.00, TOTALNF = 44.70 WHERE NUMNF = '000321'"},
         {},
         "Os totais da venda não conferem com os seus itens: vDesc (valor do desconto) informado 30.00, soma dos "
         "itens 0.99" + recusada},
        {"a discount above its item", "000310",
         {"UPDATE NFSAIDI SET TOTDESCONTO = 25.00 WHERE NUMNF = '000310'",
          "UPDATE NFSAIDC SET TOTALNF = 0 WHERE NUMNF = '000310'"},
         {},
         "O desconto do item 1 (vDesc 25.00) é maior que o seu valor (vProd 24.90)" + recusada},
        {"a total a cent off beside desonerated ICMS", "000321",
         {consumidora, arroz, semDesconto,
          "UPDATE NFSAIDI SET CODTRIBUT = '040', ICMSDESONERADO = 1, VLRICMSDESONERADO = 5.00, "
          "MOTIVODESONERACAO = '9' WHERE NUMNF = '000321'",
          "UPDATE NFSAIDC SET TOTALNF = 74.71 WHERE NUMNF = '000321'"},
         {},
         "Os totais da venda não conferem com os seus itens: vNF (valor total da nota) informado 74.71, soma dos "
         "itens e totais 74.70" + recusada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string nota;
        // Accepted and refused sales take the same road, and the rollback inside undoes both, so
        // the two kinds can stand in any order in the table.
        const std::string erro = GerarComPreparo(c.numero, c.preparo, nota);
        // For a refusal the amounts in the text are checked too. Header discounts of 30.00 against
        // three shares of 0.3333 must report 0.99, the sum of the rounded 0.33, and not 1.00. In
        // the last case the sum named is 74.70, the goods without the exempted ICMS taken off.
        EXPECT_EQ(erro, c.erro);
        if (!c.erro.empty()) {
            // A refusal must leave no text at all, because a note returned beside an error could
            // be taken for one that may be issued.
            EXPECT_EQ(nota, "");
            // The checks below read a note, which a refused sale does not have.
            continue;
        }
        // Reached only when a note was expected. The error, if there was one, is already reported,
        // so this adds the missing note and spares the checks below an empty text.
        if (nota.empty()) {
            ADD_FAILURE() << "no note";
            continue;
        }
        // The rules broken come back as text, empty when there are none, so a failure shows which
        // rule it was together with the note.
        EXPECT_EQ(RegrasDaNota(nota), "") << nota;
        // The rules alone would accept a note that adds up with other payments than the sale's.
        // The texts here tie the cash, the change and the card authorisation to what was stored,
        // and bar tPag 99.
        ConferirTrechos(nota, c.contem);
    }
}

// Bad input gives the builders' text naming the item or the reason, and
// no note is written.
TEST_F(VendasAmostraGeracaoTest, BadInputIsNamedAndGivesNoNote) {
    // The customer's own CPF is stored with a mask and would be refused. With the digits on the
    // complement, the totals are the only thing wrong in these cases and their message is the one
    // that comes.
    const std::string consumidora = "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', "
                                    "'000123', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    // The error has no default here, since every case must fail and say why.
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::string erro;
        // Most cases are on branch 01. The one on the Simples Nacional branch gives 05, and its
        // own statement has to name the same branch, because sales are stored by branch.
        std::string filial = "01";
    };
    // Each case breaks one thing in a sale that otherwise works, so that the first error met is
    // the one expected. The freight case clears the discount on both sides for this reason: 74.70
    // + 1.00 = 75.70 is then right, and only the items' missing freight is wrong. Freight set in
    // the header alone is refused, while insurance set there alone is shared among the items. An
    // ICMS of 11.50 against 11.49 shows that one cent without a cause in the items is enough for a
    // refusal.
    const std::vector<Caso> casos = {
        {"product without NCM", "000310", {"UPDATE CLASFISC SET CODIGONCM = NULL WHERE CODCLASFIS = '001'"},
         "Falta o código NCM do produto 000001 (item 1, produto 000001) na nota fiscal 000310."},
        {"quantity of zero", "000312", {"UPDATE NFSAIDI SET QUANTIDADE = 0 WHERE NUMNF = '000312'"},
         "Quantidade inválida (0) no item 1, produto 000001, da nota fiscal 000312."},
        {"negative discount", "000310", {"UPDATE NFSAIDI SET DESCONTOVLR = -0.5 WHERE NUMNF = '000310'"},
         "Desconto negativo (-0.5) no item 1, produto 000001, da nota fiscal 000310."},
        {"customer with an invalid CPF", "000314", {}, "CPF/CNPJ do consumidor não informado ou inválido."},
        {"state the IBGE table does not know", "000310", {"UPDATE FILIAIS SET ESTADO = 'XX' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: Estado do emitente sem código do IBGE; a chave de acesso não pode ser gerada."},
        // The branch's municipality is in the issuer's address and in the
        // vehicle rule of a carrier's sale.
        {"branch whose city is not registered, sale with a carrier", "000310",
         {"UPDATE NFSAIDC SET CODTRANSPT = 'T310', TIPOFRETE = '1' WHERE NUMNF = '000310'",
          "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERAVEICULOTRANSPORTE', 'S', 'SP')",
          "UPDATE FILIAIS SET CODCIDADE = '9999999' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: cidade da filial não cadastrada"},
        {"branch whose city is not registered", "000310",
         {"UPDATE FILIAIS SET CODCIDADE = '9999999' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: cidade da filial não cadastrada"},
        {"service without an entry in the service list", "000315", {"DELETE FROM SERVICO_CODATIVIDADE"},
         "Falta o item da lista de serviços do produto 000002 (item 8, produto 000002) na nota fiscal 000315."},
        // Totals of the header that disagree with the items: SEFAZ would refuse the note.
        {"ICMS base of the header", "000123", {consumidora, "UPDATE NFSAIDC SET BASEICM = 111.41 WHERE NUMNF = '000123'"},
         "Os totais da venda não conferem com os seus itens: vBC (base de cálculo do ICMS) informado 111.41, soma dos "
         "itens 95.70. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        {"ICMS of the header", "000123", {consumidora, "UPDATE NFSAIDC SET TOTALICM = 11.50 WHERE NUMNF = '000123'"},
         "Os totais da venda não conferem com os seus itens: vICMS (valor do ICMS) informado 11.50, soma dos itens "
         "11.49. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        {"note total of the header", "000315", {"UPDATE NFSAIDC SET TOTALNF = 173.31 WHERE NUMNF = '000315'"},
         "Os totais da venda não conferem com os seus itens: vNF (valor total da nota) informado 173.31, soma dos "
         "itens e totais 296.23. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        // The ERP keeps the origin before the CSOSN ("0102"); without it no ICMS group can be chosen.
        {"CSOSN without its origin", "000370",
         {"UPDATE NFSAIDI SET CODCSOSN = '102' WHERE CODEMPRESA = '05' AND NUMNF = '000370' AND ID_ITEM = 1"},
         "CSOSN inválido (102) no item 1, produto 000001, da nota fiscal 000370.", "05"},
        {"freight of the header that no item carries", "000321",
         {"UPDATE NFSAIDC SET DESCONTOVLR = 0, FRETE = 1.00, TOTALNF = 75.70 WHERE NUMNF = '000321'",
          "UPDATE NFSAIDI SET DESCRATEADO = 0 WHERE NUMNF = '000321'",
          "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '000321', '01', "
          "'12345678909', 'MARIA APARECIDA DOS SANTOS')"},
         "Os totais da venda não conferem com os seus itens: vFrete (valor do frete) informado 1.00, soma dos itens "
         "0.00. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string nota;
        // The branch goes along because the session has to be on it when the note is built, as the
        // same number is looked up by branch.
        const std::string erro = GerarComPreparo(c.numero, c.preparo, nota, c.filial);
        // The whole text is compared, so the item, the product and the number of the note in it
        // are checked as well as the reason.
        EXPECT_EQ(erro, c.erro);
        // Gerar empties the text when no file was made, so this confirms that the error came in
        // place of a note and not beside one.
        EXPECT_EQ(nota, "");
    }
}

// A description of 300 characters with accents is cut on characters and
// the note stays schema-valid.
TEST_F(VendasAmostraGeracaoTest, ALongAccentedDescriptionIsCutAndTheNoteStaysValid) {
    // The repeated phrase has three accented letters, each two bytes long in UTF-8. A cut counted
    // in bytes could fall inside one of them and leave a broken character.
    std::string longa;
    while (foundation::Length(longa) < 300) longa += "AÇÚCAR ORGÂNICO ";
    // The loop adds whole phrases and so ends past the mark, at 304. The copy, which counts from
    // 1, brings the text to 300.
    longa = foundation::Copy(longa, 1, 300);
    // The column must be widened before the update, or the long text would not fit in it.
    Executar("ALTER TABLE PRODUTO ALTER DESCRICAO TYPE VARCHAR(300)");
    // The T-shirt, not the first item, whose description the homologation text replaces.
    foundation::SqlQuery q(conexao_, "UPDATE PRODUTO SET DESCRICAO = :D WHERE CODPROD = '000005'");
    // Given as a parameter, the text needs no quoting inside the statement.
    q.ParamByName("D").SetString(longa);
    q.ExecSQL();
    std::string nota;
    // The test stops here on failure, since the two checks below say nothing about an empty text.
    ASSERT_EQ(Gerar("000315", nota), "");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
    // Only the start is searched, because the end depends on where the text was cut. The words
    // appear without accents, as descriptions are written that way in the note.
    EXPECT_NE(nota.find("<xProd>ACUCAR ORGANICO ACUCAR"), std::string::npos) << nota;
}

// A text column as the ERP's program stores it, in Windows-1252, declared
// in the given character set.
void TextoArmazenado(foundation::SqlConnection& conexao, const std::string& tabela, const std::string& coluna,
                     int tamanho, const std::string& charset, const std::string& texto) {
    // The engine keeps a column's character set on ALTER TYPE: the column is made anew.
    const std::string tipo = "VARCHAR(" + std::to_string(tamanho) + ") CHARACTER SET ";
    // The new column needs a name of its own while the old one is still there.
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " ADD NOVA_" + coluna + " " + tipo + charset);
    // The values of the old column are lost here, which does no harm because the last statement
    // fills every row anew.
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " DROP " + coluna);
    // The rename has to wait for the drop, as two columns cannot share a name. It must also come
    // before the update, which uses the original name.
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " ALTER NOVA_" + coluna + " TO " + coluna);
    // The cast to OCTETS makes the database take the parameter as plain bytes, with no conversion
    // between character sets on the way in. There is no WHERE, so every row of the table gets the
    // same text.
    foundation::SqlQuery q(conexao, "UPDATE " + tabela + " SET " + coluna + " = CAST(:T AS " + tipo + "OCTETS)");
    // In Windows-1252 each of these letters is a single byte, so the size of the column in bytes
    // is also its size in letters.
    q.ParamByName("T").SetString(foundation::Utf8ToWin1252(texto));
    q.ExecSQL();
}

// Columns declared NONE hold Windows-1252 text: the products' descriptions
// and the branch's name reach the note as the same texts in WIN1252
// columns do, in UTF-8 (the name as it is, the descriptions without
// accents), and the note is valid.
TEST_F(VendasAmostraGeracaoTest, TextsInNoneReachTheNoteInUtf8) {
    // Every product gets this description, which lets one expected text serve for all the items
    // checked below.
    TextoArmazenado(conexao_, "PRODUTO", "DESCRICAO", 120, "NONE", "AÇÚCAR CRISTAL 1KG");
    // Every branch gets this name too. It keeps its accents in the note, so it shows that the
    // bytes were converted and not just stripped.
    TextoArmazenado(conexao_, "FILIAIS", "RAZAOSOCIAL", 60, "NONE", "MERCADO SÃO JOÃO AÇÚCAR LTDA");
    std::string nota;
    // Nothing after this line can be judged without a note, so a failure ends the test.
    ASSERT_EQ(Gerar("000315", nota), "");
    // Checked on the raw text before it is parsed, so that a wrong encoding is reported as such
    // and not only as a difference in one field.
    EXPECT_TRUE(foundation::IsValidUtf8(nota));
    EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
    pugi::xml_document documento;
    // The nodes below point into this document, which must outlive them. A text that does not
    // parse ends the test here.
    ASSERT_TRUE(documento.load_string(nota.c_str()));
    // In pugixml a missing child gives an empty node whose value is an empty text. A note without
    // these groups therefore fails the comparison below and does not crash the test.
    const pugi::xml_node infNFe = documento.child("NFe").child("infNFe");
    EXPECT_STREQ(infNFe.child("emit").child_value("xNome"), "MERCADO SÃO JOÃO AÇÚCAR LTDA");
    // Counts the items really compared, since the loop would pass without a single check if it
    // found none.
    int produtos = 0;
    for (pugi::xml_node det : infNFe.children("det")) {
        // The item is told by its nItem attribute and not by its place in the loop, so the right
        // one is skipped whatever the order of the nodes.
        if (det.attribute("nItem").as_int() == 1) continue;  // the homologation text replaces the first
        ++produtos;
        EXPECT_STREQ(det.child("prod").child_value("xProd"), "ACUCAR CRISTAL 1KG") << det.attribute("nItem").value();
    }
    // Sale 000315 has more than one item, so at least one description must be left after the first
    // is skipped.
    EXPECT_GT(produtos, 0);
}

// A text that is not UTF-8 (the bytes of an OCTETS column, given as they
// are stored) never reaches a note: the generation names the field.
TEST_F(VendasAmostraGeracaoTest, ATextThatIsNotUtf8IsNamedAndGivesNoNote) {
    // The stored bytes cannot be read as UTF-8. In Windows-1252 the letters of SÃO are 53 C3 4F,
    // and in UTF-8 a C3 must be followed by a continuation byte, which 4F is not.
    TextoArmazenado(conexao_, "FILIAIS", "RAZAOSOCIAL", 60, "OCTETS", "MERCADO SÃO JOÃO");
    std::string nota;
    // The sale is the one that gives a valid note in the test above. The difference lies in the
    // column's character set: NONE is taken as Windows-1252 and converted, while OCTETS is passed
    // on as it is and refused.
    EXPECT_EQ(Gerar("000315", nota),
              "O campo xNome da nota fiscal 000315 não é um texto UTF-8 válido; confira o conjunto de caracteres do "
              "cadastro no banco de dados.");
    EXPECT_EQ(nota, "");
}

}  // namespace
