// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/pagamento_310_nfce.h"

#include <gtest/gtest.h>

#include "emission/xml/nfce/totais_fixture.h"
#include "foundation/erp/pedido.h"
#include "foundation/util/date_time.h"

using emission::GrupoPagNFCe310;

namespace {

// Note 000351 (series "01", order 56/01000351) paid with the given billing.
std::string Encefat(const std::string& valores, const std::string& importado = "NULL, NULL",
                    const std::string& credito = "0") {
    // The six billing amounts go in as one unquoted SQL list, in the order cash, change, cheque,
    // post-dated cheque, card, agreement: "50, 5, 0, 0, 0, 0" is 50 in cash with 5 of change. The
    // credit and the pair naming the imported order are spliced the same way, so a text value
    // there must bring its own quotes. Two statements come back, each ended by a semicolon, so the
    // result has to be run as a script.
    return "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DESCCREDITO, TIPOPEDIDOIMPORTADO, "
           "CODPEDIDOIMPORTADO) VALUES ('01', '56', '01000351', '000001', " + credito + ", " + importado + ");\n"
           "INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO, VLRCHEQUE, "
           "VLRCHPREDATADO, VLRCARTAO, VLRCONVENIO) VALUES ('01', '56', '01000351', '000001', " + valores + ");\n";
}

// The four agreements differ in just the columns the cases turn on. C1 and D1 lead to a card
// element, with tpIntegra 1 for TIPO '1' and 2 for TIPO '0'. M1 has CARTAOPOS 'N' and is charged
// without an authorisation, and A1 has neither brand nor client, so both end in the 99 remainder.
// The CNPJ expected in the card element is the CGCCPF of client 000900, which the first three
// point to.
const std::string kCartoes =
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, TIPOCLIENTE) VALUES ('000900', 'REDE DE CARTOES', "
    "'04252011000110', '1');\n"
    "INSERT INTO CARTCON (CODIGO, DESCRICAO, TIPO, TIPOBANDEIRA, CODCLIENTE, CARTAODEBITO, CARTAOPOS) "
    "VALUES ('C1', 'CREDITO TEF', '1', '07', '000900', 'N', 'S');\n"
    "INSERT INTO CARTCON (CODIGO, DESCRICAO, TIPO, TIPOBANDEIRA, CODCLIENTE, CARTAODEBITO, CARTAOPOS) "
    "VALUES ('D1', 'DEBITO POS', '0', '02', '000900', 'S', 'S');\n"
    "INSERT INTO CARTCON (CODIGO, DESCRICAO, TIPO, TIPOBANDEIRA, CODCLIENTE, CARTAODEBITO, CARTAOPOS) "
    "VALUES ('M1', 'CREDITO MANUAL', '0', '01', '000900', 'N', 'N');\n"
    "INSERT INTO CARTCON (CODIGO, DESCRICAO, TIPO, TIPOBANDEIRA, CODCLIENTE, CARTAODEBITO, CARTAOPOS) "
    "VALUES ('A1', 'CONVENIO', '2', '', NULL, 'N', 'N');\n";

// The agreement code is quoted here but the authorisation is not: the caller passes either NULL or
// a literal with its quotes, such as "'123456'", because the cases need a real NULL too.
std::string Cobranca(int sequencia, const std::string& cartao, const std::string& valor, const std::string& cAut) {
    return "INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA, CONVENIO, VALOR, CODAUTORIZACAO) "
           "VALUES ('01', '56', '01000351', " + std::to_string(sequencia) + ", '" + cartao + "', " + valor + ", " +
           cAut + ");\n";
}

// The total is kept as text because it is used twice, spliced into an UPDATE and parsed with stod
// for the item, and both must hold the same amount. An empty sql means the note has no billing row
// of its own.
struct CasoPag {
    const char* nome;
    std::string totalNF;
    std::string sql;
    // "tPag vPag [tpIntegra CNPJ tBand cAut]" per pag, in order
    std::vector<std::string> esperado;
};

// Flattens one pag into a line that can be compared as a string. Without a card element the line
// ends after the value. With one, four more fields follow, and an absent child is shown as "-", so
// a missing tpIntegra reads "04 30.00 - 04252011000110 02 1" and the later fields keep their
// places.
std::string Descrever(pugi::xml_node pag) {
    std::string d = std::string(pag.child_value("tPag")) + " " + pag.child_value("vPag");
    if (pugi::xml_node card = pag.child("card")) {
        for (const char* nome : {"tpIntegra", "CNPJ", "tBand", "cAut"}) {
            d += std::string(" ") + (card.child(nome) ? card.child_value(nome) : "-");
        }
    }
    return d;
}

// The pag groups of note 000351 billed as the case says, each described by
// Descrever; the note they stand in must be valid.
std::vector<std::string> Pagamentos(const CasoPag& caso, const std::string& tipoAmbiente) {
    // The cases insert the same order 01000351 and often the same card rows, so each call takes a
    // database of its own and no case depends on another.
    testsupport::TestDatabase db = testtotais::BancoTotais();
    if (!caso.sql.empty()) db.ExecuteScript(caso.sql);
    foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
    conexao.Open();
    // The 99 line is what the total leaves after the recognised payments, so the total stored for
    // the note decides it: 40.00 less 20 in cash and 15 in cheques gives "99 5.00".
    conexao.ExecuteDirect("UPDATE NFSAIDC SET TOTALNF = " + caso.totalNF + " WHERE NUMNF = '000351'");

    emission::ContextoGeracao contexto;
    contexto.versaoLayout = "3.10";
    contexto.codEmpresa = "01";
    contexto.tipoAmbiente = tipoAmbiente;
    testtotais::NotaMinima nota("3.10");
    // One item worth the whole total keeps the items in step with the TOTALNF written above.
    nota.Itens({std::stod(caso.totalNF)}, contexto);
    foundation::SqlQuery cabecalho(conexao);
    testtotais::AbrirCabecalho(cabecalho, "000351");
    foundation::SqlQuery pagamento(conexao, testtotais::kConsultaPagamento);
    // Both parameters must be bound before Open runs the query; the generator receives the two
    // queries already open.
    pagamento.ParamByName("PCODEMPRESA").SetString("01");
    pagamento.ParamByName("PCODPEDIDO").SetString("01000351");
    pagamento.Open();
    GrupoPagNFCe310::GerarGrupoPagNFCe(conexao, nota.documento, nota.infNFe, pagamento, cabecalho, contexto,
                                       "000351", "1");

    std::vector<std::string> obtido;
    // In this layout each payment is a pag of its own directly under infNFe, so the siblings are
    // collected in document order, which the expected lists also check.
    for (pugi::xml_node pag : nota.infNFe.children("pag")) obtido.push_back(Descrever(pag));
    // A non-fatal check is needed because this function returns a value, which the ASSERT macros
    // do not allow. The caller still gets the lines to compare when the note is invalid.
    EXPECT_EQ(nota.Validar(), "");
    return obtido;
}

TEST(PagamentoNFCe310, OnePagPerKindOfPaymentAndTheRestAsOthers) {
    const std::vector<CasoPag> casos = {
        {"cash with change", "45.00", Encefat("50, 5, 0, 0, 0, 0"), {"01 45.00"}},
        {"cash, cheques and a rest", "40.00", Encefat("20, 0, 10, 5, 0, 0"), {"01 20.00", "02 15.00", "99 5.00"}},
        {"card without card documents", "30.00", Encefat("0, 0, 0, 0, 20, 10"), {"99 30.00"}},
        {"nothing billed: all of it is others", "24.90", "", {"99 24.90"}},
        {"store credit", "25.00", Encefat("15, 0, 0, 0, 0, 0", "NULL, NULL", "10"), {"01 15.00", "05 10.00"}},
        // 0.30 - 0.10 - 0.20 is above 0 in binary floating point.
        {"cents that balance exactly leave no rest", "0.30", Encefat("0.10, 0, 0.20, 0, 0, 0"),
         {"01 0.10", "02 0.20"}},
        {"card charges of the note: brand 07 is 99, debit is 04", "60.00",
         Encefat("0, 0, 0, 0, 60, 0") + kCartoes + Cobranca(1, "C1", "35", "'123456'") + Cobranca(2, "D1", "25", "'654321'"),
         {"03 35.00 1 04252011000110 99 123456", "04 25.00 2 04252011000110 02 654321"}},
        {"a card without authorisation is counted in the rest", "60.00",
         Encefat("0, 0, 0, 0, 60, 0") + kCartoes + Cobranca(1, "C1", "35", "'123456'") + Cobranca(2, "M1", "25", "NULL"),
         {"03 35.00 1 04252011000110 99 123456", "99 25.00"}},
        {"an agreement without POS is counted in the rest", "40.00",
         Encefat("0, 0, 0, 0, 0, 40") + kCartoes + Cobranca(1, "A1", "40", "NULL"), {"99 40.00"}},
        {"receivables of the note when it has no card charges", "30.00",
         Encefat("0, 0, 0, 0, 30, 0") + kCartoes +
             "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, NUMDOCORIG, CODCLIENTE, CONVENIO, CODAUTORIZACAO, VALORDOCTO) "
             "VALUES ('01', 'R1', '5601000351', '000900', 'D1', '777', 30);\n",
         {"04 30.00 2 04252011000110 02 777"}},
    };
    // Environment "2" is used throughout because tpIntegra is then written whatever the clock
    // says; the dependence on the date has its own test below.
    for (const CasoPag& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Pagamentos(caso, "2"), caso.esperado);
    }
}

TEST(PagamentoNFCe310, IntegrationKindIsWrittenFrom2016OrInHomologation) {
    const CasoPag caso{"debit card", "30.00", Encefat("0, 0, 0, 0, 30, 0") + kCartoes + Cobranca(1, "D1", "30", "'1'"),
                       {}};
    // The clock stands on the last second of 2015, so the two calls that follow differ only in the
    // environment: "1" leaves tpIntegra out and "2" writes it.
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2015, 12, 31, 23, 59, 59));
    EXPECT_EQ(Pagamentos(caso, "1"), std::vector<std::string>{"04 30.00 - 04252011000110 02 1"});
    EXPECT_EQ(Pagamentos(caso, "2"), std::vector<std::string>{"04 30.00 2 04252011000110 02 1"});
    // Midnight of 1 January is the first moment that counts, so this pins the limit as inclusive
    // for environment "1".
    relogio.SetNow(foundation::DateTime::FromParts(2016, 1, 1));
    EXPECT_EQ(Pagamentos(caso, "1"), std::vector<std::string>{"04 30.00 2 04252011000110 02 1"});
}


TEST(PagamentoNFCe310, ReceivablesDocumentNumberFollowsTheServiceOrder) {
    testsupport::TestDatabase db = testtotais::BancoTotais();
    // Both orders share an attendance type whose operation 5933 generates receivables, and only 42
    // has a closing row, so closure alone separates their results. Operation 5102 starts with
    // GERAREC 'N' so that an order without a service order can be seen under both settings.
    db.ExecuteScript(
        "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERAREC) VALUES ('5102', 'VENDA', 'N');\n"
        "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERAREC) VALUES ('5933', 'SERVICO', 'S');\n"
        "INSERT INTO OS_TIPOATENDIMENTO (IDOS_TIPOATENDIMENTO, DESCRICAO, CODOPER) VALUES (1, 'OFICINA', '5933');\n"
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '10', '000042', '000002');\n"
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '10', '000043', '000002');\n"
        "INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, "
        "IDOS_TIPOATENDIMENTO) VALUES (42, '01', '10', '000042', '000002', 1);\n"
        "INSERT INTO OS_OSENCERRAMENTO (IDOS_OSENCERRAMENTO, IDOS_OSCABECALHO) VALUES (1, 42);\n"
        "INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, "
        "IDOS_TIPOATENDIMENTO) VALUES (43, '01', '10', '000043', '000002', 1);\n");
    foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
    conexao.Open();
    auto pedido = [](const char* tipo, const char* codigo) {
        foundation::TPedido p;
        p.CodEmpresa = "01";
        p.TipoPedido = tipo;
        p.CodPedido = codigo;
        p.CodCliente = "000002";
        return p;
    };
    // Closed service order whose attendance generates receivables.
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("10", "000042"), "000351", "1"), "OS00000042");
    // Open service order: the order's own number.
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("10", "000043"), "000351", "1"), "10000043");
    // No service order: the billing default operation (5102) generates none.
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("10", "000099"), "000351", "1"), "5601000351");
    // The same order is asked again with only this flag changed. With 'N' the number is built from
    // the note, "56" + "01" + "000351"; with 'S' it is the order's type and code, "10" + "000099".
    conexao.ExecuteDirect("UPDATE CDOPERC SET GERAREC = 'S' WHERE CODOPER = '5102'");
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("10", "000099"), "000351", "1"), "10000099");
    // No order at all.
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("", ""), "000351", "1"), "5601000351");
    // Failed reads count as no value.
    conexao.ExecuteDirect("DROP TABLE OS_OSENCERRAMENTO");
    // The drops come last because the expectations above need these tables. Operation 5102 still
    // has GERAREC 'S' from the update, which is why order 000042 now gives its own number,
    // 10000042, and not the note's.
    conexao.ExecuteDirect("DROP TABLE OS_OSCABECALHO");
    EXPECT_EQ(GrupoPagNFCe310::NumeroDocumentoReceber(conexao, pedido("10", "000042"), "000351", "1"), "10000042");
}

}  // namespace
