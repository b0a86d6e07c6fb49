// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/pagamento_nfce.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "emission/xml/nfce/pag_fixture.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"
#include "support/xml_schema.h"

using emission::EntradaPagamento;
using emission::RegrasPagamento;
using emission::TPagamentoNFCe;
using foundation::DateTime;

namespace {

// Rules of a note emitted today by the NFC-e module with every date reached.
RegrasPagamento RegrasAtuais() {
    // Cases start from this copy and switch single rules off or on. The flags for treating
    // receivables due at once as cash and for PIX card data are not set here; the cases that need
    // them set them to true.
    RegrasPagamento r;
    r.emissaoNFCe = true;
    r.gravarIndPag = true;
    r.gravarXPag = true;
    r.deposito16 = true;
    r.semPagamentoZero = true;
    r.nt2024AntesDeHoje = true;
    r.enviarCNPJCartao = true;
    r.codigoReceber = "99";
    return r;
}

// The note number is the order code without its first two characters, so "01000340" gives
// "000340". The code must have at least two characters, since substr throws when it starts past
// the end; tests that need empty keys clear them afterwards. The issue date equals the
// DT_MOVIMENTO that Encefat writes.
EntradaPagamento Pedido(const std::string& codPedido, double vNF) {
    EntradaPagamento e;
    e.codEmpresa = "01";
    e.tipoPedido = "56";
    e.codPedido = codPedido;
    e.codCliente = "000002";
    e.dataEmissao = DateTime::FromParts(2024, 5, 10);
    e.numeroNota = codPedido.substr(2);
    e.serie = "1";
    e.vNF = vNF;
    return e;
}

// The column and value lists are parallel and must have the same length and order. Columns not
// named are left to the table's defaults, so a case lists only the amounts it is about. There is
// no closing semicolon because each string is run alone through ExecuteDirect.
std::string Encefat(const std::string& pedido, const std::string& colunas, const std::string& valores) {
    return "INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, " + colunas +
           ") VALUES ('01', '56', '" + pedido + "', '000002', '2024-05-10', " + valores + ")";
}

// The authorisation is placed between quotes here, so an empty argument stores an empty string and
// not NULL.
std::string Cartao(const std::string& pedido, int seq, const std::string& convenio, const std::string& valor,
                   const std::string& aut) {
    return "INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, CONVENIO, VALOR, CODAUTORIZACAO) "
           "VALUES ('01', '56', '" + pedido + "', " + std::to_string(seq) + ", '" + convenio + "', " + valor + ", '" +
           aut + "')";
}

// A receivable is tied to its order through NUMDOCORIG, the order type followed by the order code:
// order 01000345 is looked for as 5601000345. Instalments of one order share that value and need
// different document codes.
std::string Receber(const std::string& pedido, const std::string& doc, const std::string& vencimento,
                    const std::string& valor) {
    return "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, NUMDOCORIG, CODCLIENTE, DT_VENCIMENTO, VALORDOCTO, VALORDEVOL) "
           "VALUES ('01', '" + doc + "', '56" + pedido + "', '000002', '" + vencimento + "', " + valor + ", 0)";
}

// An empty preparo does not mean an empty database: such a case either has no rows at all for its
// order or reads those an earlier case inserted for it.
struct CasoPag {
    const char* nome;
    std::vector<std::string> preparo;
    std::string pedido;
    double vNF;
    // Must hold a callable, since the loop calls it without a check and an empty std::function
    // throws; cases with nothing to change pass a function that does nothing.
    std::function<void(RegrasPagamento&)> ajuste;
    std::string esperado;  // the pag group
};

// GoogleTest builds a new fixture for each test, so rows live for one test only. That is why order
// 01000353 can be billed differently in several tests.
class Pagamento : public ::testing::Test {
protected:
    Pagamento() : conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        // The module belongs to the session, which outlives the fixture, and the default payment
        // of code 99 is given only under "NFC". The destructor therefore sets "FAT" again, also
        // after a failed test.
        foundation::GetSessao().setModulo("NFC");
    }
    ~Pagamento() override { foundation::GetSessao().setModulo("FAT"); }

    // Each call writes into a new document, so a test can generate for the same order repeatedly
    // without groups piling up. Were no pag appended, the child would be a null node and the text
    // would be empty.
    std::string Gerar(const EntradaPagamento& e, const RegrasPagamento& r) {
        pugi::xml_document doc;
        pugi::xml_node infNFe = doc.append_child("infNFe");
        TPagamentoNFCe::GerarGrupoPag(conexao_, doc, infNFe, e, r);
        return testpag::Texto(infNFe.child("pag"));
    }

    // The database must be declared before the connection: members are built in this order and the
    // connection's initialiser reads the path and login from it. Destruction runs backwards, so
    // the connection goes first.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

TEST_F(Pagamento, EachCaseGivesItsGroupAndTheGroupIsSchemaValid) {
    const auto nada = [](RegrasPagamento&) {};
    // Left open on purpose: each case adds its own cAut and the closing tag.
    const std::string visa = "<card><tpIntegra>1</tpIntegra><CNPJ>60701190000104</CNPJ><tBand>01</tBand>";
    const CasoPag casos[] = {
        {"cash with change", {Encefat("01000340", "VLRDINHEIRO, VLRTROCO", "100, 20")}, "01000340", 80, nada,
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>100.00</vPag></detPag><vTroco>20.00</vTroco></pag>"},
        {"a change that rounds to nothing is none",
         {Encefat("01000360", "VLRDINHEIRO, VLRTROCO", "24.90, 0.004")}, "01000360", 24.896, nada,
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>24.90</vPag></detPag></pag>"},
        {"no billing record", {}, "01000341", 80, nada,
         "<pag><detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>80.00</vPag></detPag></pag>"},
        {"no billing record before the xPag and indPag dates", {}, "01000341", 80,
         [](RegrasPagamento& r) { r.gravarXPag = r.gravarIndPag = false; },
         "<pag><detPag><tPag>99</tPag><vPag>80.00</vPag></detPag></pag>"},
        {"shortfall completed with 99",
         {Encefat("01000342", "VLRDINHEIRO", "50")}, "01000342", 80, nada,
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>30.00</vPag></detPag></pag>"},
        {"over-payment collapses into the total and the change",
         {Encefat("01000343", "VLRDINHEIRO, VLRTROCO, VLRCARTAO", "100, 10, 50"),
          Cartao("01000343", 1, "001", "50", "A1")},
         "01000343", 80, nada,
         "<pag><detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>80.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>10.00</vPag></detPag>"
         "<vTroco>10.00</vTroco></pag>"},
        {"debit cards: same authorisation merged, another kept apart",
         {Encefat("01000344", "VLRCARTAO", "80"), Cartao("01000344", 1, "001", "30", "A1"),
          Cartao("01000344", 2, "001", "20", "A1"), Cartao("01000344", 3, "001", "30", "B2")},
         "01000344", 80, nada,
         "<pag><detPag><indPag>0</indPag><tPag>04</tPag><vPag>50.00</vPag>" + visa +
             "<cAut>A1</cAut></card></detPag><detPag><indPag>0</indPag><tPag>04</tPag><vPag>30.00</vPag>" + visa +
             "<cAut>B2</cAut></card></detPag></pag>"},
        {"card CNPJ left out outside the listed states", {}, "01000344", 80,
         [](RegrasPagamento& r) { r.enviarCNPJCartao = false; },
         "<pag><detPag><indPag>0</indPag><tPag>04</tPag><vPag>50.00</vPag><card><tpIntegra>1</tpIntegra>"
         "<tBand>01</tBand><cAut>A1</cAut></card></detPag><detPag><indPag>0</indPag><tPag>04</tPag>"
         "<vPag>30.00</vPag><card><tpIntegra>1</tpIntegra><tBand>01</tBand><cAut>B2</cAut></card></detPag></pag>"},
        {"instalments merge into one receivable",
         {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODCONDPAG) "
          "VALUES ('01', '56', '01000345', '000002', '003')",
          Encefat("01000345", "VLRRECEBER", "90"), Receber("01000345", "R345-1", "2024-06-09", "30"),
          Receber("01000345", "R345-2", "2024-07-09", "30"), Receber("01000345", "R345-3", "2024-08-08", "30")},
         "01000345", 90, nada,
         "<pag><detPag><indPag>1</indPag><tPag>99</tPag><xPag>Receber a prazo</xPag><vPag>90.00</vPag>"
         "</detPag></pag>"},
        {"store credit as 05 while the 2024 note is in force",
         {Encefat("01000346", "VLRDINHEIRO", "30"),
          "INSERT INTO CREDITOS (CODEMPRESA, IDCREDITO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, "
          "DOCUMENTOBAIXA, VALORMOVIMENTO) VALUES ('01', 1, '000002', 'M', '56', '01000346', 20)",
          "INSERT INTO CREDITOS (CODEMPRESA, IDCREDITO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, "
          "DOCUMENTOBAIXA, VALORMOVIMENTO) VALUES ('01', 2, '000002', 'M', '56', '01000346', 10)",
          "INSERT INTO CREDITOS (CODEMPRESA, IDCREDITO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, "
          "DOCUMENTOBAIXA, VALORMOVIMENTO) VALUES ('01', 3, '000002', 'C', '56', '01000346', 99)"},
         "01000346", 60, nada,
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>30.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>05</tPag><vPag>30.00</vPag></detPag></pag>"},
        {"store credit as 21 before the 2024 note", {}, "01000346", 60,
         [](RegrasPagamento& r) { r.nt2024AntesDeHoje = false; },
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>30.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>21</tPag><vPag>30.00</vPag></detPag></pag>"},
        {"PIX with card data, and an offline one without",
         {Encefat("01000347", "VLRDINHEIRO", "0"),
          "INSERT INTO PAGAMENTODIGITAL (IDPAGAMENTO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, IDCARTEIRADIGITAL, VALOR, "
          "PIXOFFLINE, DOCUMENTO) VALUES (501, '01', '56', '01000347', 1, 40, '0', 'E2E')",
          "INSERT INTO PAGAMENTODIGITAL (IDPAGAMENTO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, IDCARTEIRADIGITAL, VALOR, "
          "PIXOFFLINE, DOCUMENTO) VALUES (502, '01', '56', '01000347', 1, 20, '1', 'E2F')"},
         "01000347", 60,
         [](RegrasPagamento& r) {
             // With this rule off the offline PIX is written as 20, apart from the 17 of the other
             // one. The next case reads the same two rows with the rule on, and they merge into
             // one 17 of 40 + 20 = 60.00.
             r.nt2024AntesDeHoje = false;
             // Adds the card element to the online PIX, where cAut is the IDPAGAMENTO, 501, and
             // not the DOCUMENTO text.
             r.cartaoPix = true;
         },
         "<pag><detPag><indPag>0</indPag><tPag>17</tPag><vPag>40.00</vPag><card><tpIntegra>1</tpIntegra>"
         "<CNPJ>60701190000104</CNPJ><tBand>99</tBand><cAut>501</cAut></card></detPag>"
         "<detPag><indPag>0</indPag><tPag>20</tPag><vPag>20.00</vPag></detPag></pag>"},
        {"PIX without card data", {}, "01000347", 60, nada,
         "<pag><detPag><indPag>0</indPag><tPag>17</tPag><vPag>60.00</vPag></detPag></pag>"},
        {"the sample sale: cash with change and a debit card", {}, "01000123", 304.69, nada,
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>200.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>04</tPag><vPag>124.69</vPag>" + visa +
             "<cAut>123456</cAut></card></detPag><vTroco>20.00</vTroco></pag>"},
        {"receivable due now of an order without a term",
         {Encefat("01000353", "VLRRECEBER, VLRCHEQUE", "50, 10")}, "01000353", 60, nada,
         "<pag><detPag><indPag>1</indPag><tPag>02</tPag><vPag>10.00</vPag></detPag>"
         "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber a vista</xPag><vPag>50.00</vPag></detPag></pag>"},
        {"others before the deposit code, with a bank deposit and a food voucher",
         {Encefat("01000354", "VLRFINANC, VLRBANCO, VLRCARTAO", "30, 5, 25"), Cartao("01000354", 1, "003", "25", "")},
         "01000354", 60, [](RegrasPagamento& r) { r.deposito16 = false; },
         "<pag><detPag><indPag>0</indPag><tPag>99</tPag><xPag>OUTROS</xPag><vPag>35.00</vPag></detPag>"
         "<detPag><indPag>1</indPag><tPag>10</tPag><vPag>25.00</vPag></detPag></pag>"},
        {"receivable due on the sale day counts as cash; the change counts once",
         {Encefat("01000348", "VLRDINHEIRO, VLRTROCO", "50, 10"), Receber("01000348", "R348-1", "2024-05-10", "50")},
         "01000348", 90, [](RegrasPagamento& r) { r.receberAVistaComoDinheiro = true; },
         "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>100.00</vPag></detPag><vTroco>10.00</vTroco></pag>"},
    };
    // The order of the table matters. Rows stay in the database from case to case, so the variants
    // for orders 01000344, 01000346 and 01000347 find the payments set up by the case before them
    // and must stay after it.
    for (const CasoPag& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const std::string& sql : caso.preparo) conexao_.ExecuteDirect(sql);
        // The rules are taken anew for each case, so an adjustment cannot reach the next one.
        RegrasPagamento regras = RegrasAtuais();
        caso.ajuste(regras);
        const std::string pag = Gerar(Pedido(caso.pedido, caso.vNF), regras);
        EXPECT_EQ(pag, caso.esperado);
        // Comparing text shows the group is the one expected; placing it in a full note also shows
        // that the schema accepts its elements and their order.
        EXPECT_EQ(testsupport::ValidateAgainstSchema(testpag::NotaComPag(pag), "nfe_v4.00.xsd"), "");
    }
}

// No payment rows are inserted for this order, so with the default payment off the group falls to
// code 90. The rule semPagamentoZero then chooses the amount: 0.00 when it is on, the note's total
// of 45.50 when it is off.
TEST_F(Pagamento, WithoutTheDefaultPaymentNothingFoundIsNoPayment) {
    EntradaPagamento e = Pedido("01000349", 45.5);
    e.pagamentoPadrao = false;
    RegrasPagamento r = RegrasAtuais();
    EXPECT_EQ(Gerar(e, r), "<pag><detPag><indPag>0</indPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>");
    r.semPagamentoZero = false;
    EXPECT_EQ(Gerar(e, r), "<pag><detPag><indPag>0</indPag><tPag>90</tPag><vPag>45.50</vPag></detPag></pag>");
    // The default payment counts only in the NFC module.
    foundation::GetSessao().setModulo("FAT");
    e.pagamentoPadrao = true;
    // The rule is still off at this point, hence 45.50. Code 90 instead of 99 shows that
    // pagamentoPadrao has no effect outside the NFC module.
    EXPECT_EQ(Gerar(e, r), "<pag><detPag><indPag>0</indPag><tPag>90</tPag><vPag>45.50</vPag></detPag></pag>");
}

// The billing and card rows of a grouped note are keyed by series and note number, while store
// credit is stored per order and is reached through NFEPEDI. The parts add up to the total: 50 +
// 15 + 40 - 5 = 100. The credit comes out as 21 here although the same rules give 05 for a single
// order.
TEST_F(Pagamento, GroupedNoteReadsItsOwnBillingAndTheStoreCreditOfItsOrders) {
    conexao_.ExecuteDirect(
        "INSERT INTO ENCEFATVARIOSPEDIDOS (CODEMPRESA, SERIENFE, NUMERONFE, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, "
        "VLRTROCO, VLRCARTAO) VALUES ('01', '1', '000355', '000002', '2024-05-10', 50, 5, 40)");
    conexao_.ExecuteDirect(
        "INSERT INTO CONVENCEFATVARPED (CODEMPRESA, SERIENFE, NUMERONFE, SEQUENCIA, CONVENIO, VALOR, CODAUTORIZACAO) "
        "VALUES ('01', '1', '000355', 1, '002', 40, 'G1')");
    conexao_.ExecuteDirect("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODEMPRESAPEDIDO, TIPOPEDIDO, CODPEDIDO) "
                           "VALUES ('01', '000355', '1', '01', '56', '01000356')");
    conexao_.ExecuteDirect(
        "INSERT INTO CREDITOS (CODEMPRESA, IDCREDITO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, "
        "VALORMOVIMENTO) VALUES ('01', 10, '000002', 'M', '56', '01000356', 15)");
    EntradaPagamento e = Pedido("01000355", 100);
    // Type "VP" with no order code marks the grouped note, leaving series "1" and number "000355"
    // as the keys that match the rows above.
    e.tipoPedido = "VP";
    e.codPedido.clear();
    e.numeroNota = "000355";
    const std::string pag = Gerar(e, RegrasAtuais());
    EXPECT_EQ(pag,
              "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
              "<detPag><indPag>0</indPag><tPag>21</tPag><vPag>15.00</vPag></detPag>"
              "<detPag><indPag>1</indPag><tPag>03</tPag><vPag>40.00</vPag><card><tpIntegra>1</tpIntegra>"
              "<CNPJ>60701190000104</CNPJ><tBand>02</tBand><cAut>G1</cAut></card></detPag>"
              "<vTroco>5.00</vTroco></pag>");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(testpag::NotaComPag(pag), "nfe_v4.00.xsd"), "");
}

// Change is accepted without any cash: the cheque of 100 less 20 is exactly the total of 80, so
// nothing is collapsed or completed with 99.
TEST_F(Pagamento, ChangeWithoutPaymentWhenTheChequeExceedsTheTotal) {
    conexao_.ExecuteDirect(Encefat("01000350", "VLRCHEQUE, VLRTROCO", "100, 20"));
    EXPECT_EQ(Gerar(Pedido("01000350", 80), RegrasAtuais()),
              "<pag><detPag><indPag>1</indPag><tPag>02</tPag><vPag>100.00</vPag></detPag>"
              "<vTroco>20.00</vTroco></pag>");
}

TEST_F(Pagamento, RelatedImportedOrderIsReadAndALoopEnds) {
    // 351 was imported from 352, which names 351 again: read once each.
    conexao_.ExecuteDirect(
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, "
        "CODPEDIDOIMPORTADO) VALUES ('01', '56', '01000351', '000002', '01', '56', '01000352')");
    conexao_.ExecuteDirect(
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, "
        "CODPEDIDOIMPORTADO) VALUES ('01', '56', '01000352', '000002', '01', '56', '01000351')");
    // Neither order has billing yet, so the reading goes round the loop without finding a payment.
    // It has to stop by itself and fall back to the default 99 for the whole total.
    EXPECT_EQ(Gerar(Pedido("01000351", 70), RegrasAtuais()),
              "<pag><detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>70.00</vPag></detPag></pag>");
    // Only the imported order is billed, so the credit card line in the second result can have
    // come from nowhere but the link between the two orders.
    conexao_.ExecuteDirect(Encefat("01000352", "VLRCARTAO", "70"));
    conexao_.ExecuteDirect(Cartao("01000352", 1, "002", "70", "C9"));
    EXPECT_EQ(Gerar(Pedido("01000351", 70), RegrasAtuais()),
              "<pag><detPag><indPag>1</indPag><tPag>03</tPag><vPag>70.00</vPag><card><tpIntegra>1</tpIntegra>"
              "<CNPJ>60701190000104</CNPJ><tBand>02</tBand><cAut>C9</cAut></card></detPag></pag>");
}

// Each written in cents, cash and a card of 12.445 pay 24.90 against a
// total of 24.89: both stay in the note, the cent of their rounding taken
// off one of them.
TEST_F(Pagamento, TwoHalfCentPaymentsStayTheSalesOwn) {
    // Unrounded, the two amounts sum to exactly 24.89, but as 12.45 each they make 24.90. That
    // extra cent must not count as an over-payment, which would replace both lines with 99. Here
    // the cash line gives it up and becomes 12.44.
    conexao_.ExecuteDirect(Encefat("01000353", "VLRDINHEIRO, VLRCARTAO", "12.445, 12.445"));
    conexao_.ExecuteDirect(Cartao("01000353", 1, "002", "12.445", "C9"));
    EXPECT_EQ(Gerar(Pedido("01000353", 24.89), RegrasAtuais()),
              "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>12.44</vPag></detPag><detPag><indPag>1</indPag>"
              "<tPag>03</tPag><vPag>12.45</vPag><card><tpIntegra>1</tpIntegra><CNPJ>60701190000104</CNPJ>"
              "<tBand>02</tBand><cAut>C9</cAut></card></detPag></pag>");
}

// The same two payments pay the order, which was imported from one whose
// receivable is the whole 24.89: the order's own payments end the reading.
TEST_F(Pagamento, PaymentsThatPayTheTotalBeforeRoundingEndTheReading) {
    // The link gives the reading somewhere to go on to. Whether it does depends on comparing the
    // unrounded sum, 12.445 + 12.445, with the total.
    conexao_.ExecuteDirect(
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, "
        "CODPEDIDOIMPORTADO) VALUES ('01', '56', '01000353', '000002', '01', '56', '01000354')");
    conexao_.ExecuteDirect(Encefat("01000353", "VLRDINHEIRO, VLRCARTAO", "12.445, 12.445"));
    conexao_.ExecuteDirect(Cartao("01000353", 1, "002", "12.445", "C9"));
    conexao_.ExecuteDirect(Encefat("01000354", "VLRRECEBER", "24.89"));
    // If this receivable were read as well, the payments would come to twice the total. The
    // expected group is the same as in the test above, which shows that it was not.
    conexao_.ExecuteDirect(Receber("01000354", "000354", "2024-06-10", "24.89"));
    EXPECT_EQ(Gerar(Pedido("01000353", 24.89), RegrasAtuais()),
              "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>12.44</vPag></detPag><detPag><indPag>1</indPag>"
              "<tPag>03</tPag><vPag>12.45</vPag><card><tpIntegra>1</tpIntegra><CNPJ>60701190000104</CNPJ>"
              "<tBand>02</tBand><cAut>C9</cAut></card></detPag></pag>");
}

TEST_F(Pagamento, MissingKeysAndFailingReadsAppendNothing) {
    // The document is made here and not by the Gerar helper because it has to be examined after
    // the exceptions. Both failing calls share it, so the last check covers them together.
    pugi::xml_document doc;
    pugi::xml_node infNFe = doc.append_child("infNFe");
    EntradaPagamento e = Pedido("01000340", 80);
    // Both keys are cleared because, as the message says, the order code or the note number is
    // enough.
    e.codPedido.clear();
    e.numeroNota.clear();
    try {
        TPagamentoNFCe::GerarGrupoPag(conexao_, doc, infNFe, e, RegrasAtuais());
        // FAIL records a fatal failure and returns from the test, so a call that does not throw
        // also skips the checks below.
        FAIL();
    } catch (const foundation::Erro& erro) {
        EXPECT_STREQ(erro.what(), "É necessário informar o código do pedido ou da nota fiscal.");
    }
    // Order 01000123 is the sample sale with a debit card, so generating it needs this table. The
    // cash part is readable, yet the document must still end as an empty infNFe and not with half
    // a group.
    conexao_.ExecuteDirect("DROP TABLE CONVENCEFAT");
    EXPECT_ANY_THROW(TPagamentoNFCe::GerarGrupoPag(conexao_, doc, infNFe, Pedido("01000123", 304.69), RegrasAtuais()));
    EXPECT_EQ(testpag::Texto(doc), "<infNFe/>");
}

TEST_F(Pagamento, RulesFromTheParameterTables) {
    // Noon on 10 May 2024 puts the dated rows below on today or tomorrow. The hour also shows that
    // days are compared: a rule dated today must not count as being before today.
    foundation::ScopedClock relogio(DateTime::FromParts(2024, 5, 10, 12));
    foundation::GetSessao().links().EmissaoNFCe = true;
    // Rows in PARADIV carry no company, while those in PARADIVEMP belong to company '01', the one
    // the rules are read for. One call has to gather both.
    conexao_.ExecuteDirect("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_1.5_NFCE', 'D', '2024-05-11')");
    // The value is a list of states separated by semicolons, and SP is second, so the match must
    // go beyond the first entry.
    conexao_.ExecuteDirect("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_ENVIACNPJADMCARTAO', 'S', 'MG;SP')");
    conexao_.ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) "
                           "VALUES ('01', 'DATA_NT_2020.006_1.20_NFCE', 'D', '2024-05-10')");
    conexao_.ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) "
                           "VALUES ('01', 'DATA_NT_2024.0107', 'D', '2024-05-10')");
    conexao_.ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
                           "VALUES ('01', 'RECEBERAVISTACOMODINHEIRO_NFE', 'I', 1)");
    const RegrasPagamento r = RegrasPagamento::Ler(conexao_, "01");
    // This flag lives in the session shared with other tests, so it is put back as soon as the
    // rules are read; r keeps the value it had at that moment.
    foundation::GetSessao().links().EmissaoNFCe = false;
    EXPECT_TRUE(r.emissaoNFCe);
    EXPECT_FALSE(r.gravarIndPag);       // tomorrow
    EXPECT_TRUE(r.gravarXPag);          // today
    EXPECT_TRUE(r.deposito16);          // no row: the zero date
    EXPECT_TRUE(r.semPagamentoZero);    // layout 4.00, no row
    // Two rows carry today's date and give opposite answers: the xPag rule is already in force on
    // its day, while this one asks for a date strictly earlier.
    EXPECT_FALSE(r.nt2024AntesDeHoje);  // today is not before today
    EXPECT_TRUE(r.receberAVistaComoDinheiro);
    // Without a row this rule is off, unlike the deposit rule above, where a missing date counts
    // as one already reached.
    EXPECT_FALSE(r.cartaoPix);
    EXPECT_TRUE(r.enviarCNPJCartao);    // the branch is in SP
}

}  // namespace
