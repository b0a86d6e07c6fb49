// ctest-label: erp
// ctest-needs: firebird
#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidc_dao.h"
#include "foundation/erp/nfsaidi_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Only the database path is set here, so every other field of ConnectionParams keeps its default.
// Both the fixture and the old-schema test connect through these parameters.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

// Notes beside the sample sale:
// - 000200, series 920 (stored "B0"): items stored out of their order, an
//   unknown product, a placeholder service code, an item without discount;
// - 000201: no items; unknown customer and seller;
// - 000202: cancelled, one rice item;
// - 000203: only the key columns (every other column NULL), of a branch
//   that is not registered, with one item of that branch (its order type
//   empty, as the NULL of the header reads).
const char* const kNotas =
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODCLIENTE, CODVENDEDOR, CANCELADO, TOTALNF)"
    " VALUES ('01', '000200', 'B0', '92000200', '56', '', '', 'N', 10);\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, QUANTIDADE,"
    " DESCONTOVLR, CODGRADE) VALUES ('01', '000200', 'B0', 10, 3, '000004', '56', '92000200', 1, 0.25, '');\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, QUANTIDADE,"
    " DESCONTOVLR, CODGRADE) VALUES ('01', '000200', 'B0', 11, 1, '777777', '56', '92000200', 2, NULL, '');\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, QUANTIDADE,"
    " DESCONTOVLR, CODGRADE) VALUES ('01', '000200', 'B0', 12, 2, 'S-FRETE', '56', '92000200', 1, 0, '');\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, QUANTIDADE)"
    " VALUES ('01', '000200', '920', 13, 0, '000001', '56', '92000200', 1);\n"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODCLIENTE, CODVENDEDOR, CANCELADO)"
    " VALUES ('01', '000201', '01', '01000201', '56', '999999', '999', 'N');\n"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODCLIENTE, CANCELADO)"
    " VALUES ('01', '000202', '01', '01000202', '56', '000002', 'S');\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, QUANTIDADE,"
    " DESCONTOVLR, CODGRADE) VALUES ('01', '000202', '01', 20, 1, '000001', '56', '01000202', 1, 5, '');\n"
    "INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, VLRDESCONTO)"
    " VALUES ('01', '56', '000202', '000001', '', 20, 1.00);\n"
    "INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, VLRDESCONTO)"
    " VALUES ('01', '56', '92000200', '777777', '', 11, 0.75);\n"
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE) VALUES ('77', '000203', '01');\n"
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, TIPOPEDIDO) VALUES ('77', '000203', '01', 30, '');\n";

// Gives each test its own database object, the extra notes of kNotas and a session logged in to
// branch "01". The sample sale 000123 is not in kNotas; it comes with the default scripts of
// TestDatabase.
class NfsaidDaoTest : public ::testing::Test {
protected:
    // The notes go in through db_ before conn_ opens. The parameters singleton is dropped before
    // the branch is set, so an instance left by an earlier test cannot carry over into this one.
    // The session is handed the address of conn_, which lives only as long as this fixture object,
    // so each test has to set it again.
    void SetUp() override {
        db_.ExecuteScript(kNotas);
        conn_.Open();
        TParametrosBO::DestroyInstancia();
        TSessao::getInstancia().setFilialLogada("01", &conn_);
    }
    // Runs while conn_ and db_ still exist, since gtest calls TearDown before it destroys the
    // fixture. The parameters instance therefore goes before the connection it may have been used
    // with.
    void TearDown() override { TParametrosBO::DestroyInstancia(); }

    // The branch follows from the number: exactly "000203" is looked up under "77", anything else
    // under "01". The comparison is on the text, so "203" would be searched in the wrong branch. A
    // note that does not exist comes back as nullptr, so tests check the pointer before they read
    // from it.
    std::unique_ptr<TNfsaidc> Nota(const std::string& numero, const std::string& serie, bool itens = true) {
        return TNfsaidcDao(&conn_).buscaPorChave(foundation::TIdentidadeNota(numero == "000203" ? "77" : "01", numero, serie), itens);
    }

    // Must stay declared above conn_: members are built in this order and conn_ takes its path
    // from db_. Destruction runs the other way round, so the connection is gone before the
    // database object is.
    testsupport::TestDatabase db_;
    SqlConnection conn_{ParamsOf(db_)};
};

// Reads one complete sale: the header columns, the records its codes point to (branch, customer,
// seller) and the items with their products. The ASSERT lines guard each pointer, because a null
// one would otherwise crash the whole test program instead of failing this test.
TEST_F(NfsaidDaoTest, SaleWithItsRecordsAndItemsInOrder) {
    auto nota = Nota("000123", "01");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->Numnf, "000123");
    EXPECT_EQ(nota->Serie, "01");
    EXPECT_EQ(nota->Tipopedido, "56");
    EXPECT_EQ(nota->Codpedido, "01000123");
    EXPECT_EQ(nota->Dt_emissao, DateTime::FromParts(2024, 5, 10));
    EXPECT_EQ(nota->Horasaida, "10:15:00");
    EXPECT_DOUBLE_EQ(nota->Totalnf, 304.69);
    EXPECT_EQ(nota->Modelo, "65");
    EXPECT_EQ(nota->Cancelado, "N");
    EXPECT_EQ(nota->TipoSaldoCredor, -1);
    EXPECT_EQ(nota->EMITIDACONTINGTEF, "N");
    ASSERT_NE(nota->Codempresa, nullptr);
    EXPECT_EQ(nota->Codempresa->Nomeempresa, "LOJA MODELO");
    ASSERT_NE(nota->Codcliente, nullptr);
    EXPECT_EQ(nota->Codcliente->Nome, "MARIA APARECIDA DOS SANTOS");
    ASSERT_NE(nota->Codcliente->Compclie, nullptr);
    ASSERT_NE(nota->Codvendedor, nullptr);
    EXPECT_EQ(nota->Codvendedor->Nome, "JOAO PEREIRA");

    ASSERT_NE(nota->Itens, nullptr);
    // Fatal on purpose: the loop and the fixed indexes below reach up to Item(4).
    ASSERT_EQ(nota->Itens->Count(), 5);
    // Products in the order of SEQUENCIA, which is not the order of their codes: "000002" is the
    // fourth item.
    const char* produtos[] = {"000001", "000003", "000004", "000002", "000005"};
    for (int i = 0; i < 5; ++i) {
        const TNfsaidi& item = nota->Itens->Item(i);
        EXPECT_EQ(item.SEQUENCIA, i + 1);
        EXPECT_EQ(item.Serie, "01");
        ASSERT_NE(item.Codempresa, nullptr);
        EXPECT_EQ(item.Codempresa->Codempresa, "01");
        ASSERT_NE(item.Codprod, nullptr) << i;
        EXPECT_EQ(item.Codprod->Codprod, produtos[i]);
    }
    const TNfsaidi& arroz = nota->Itens->Item(0);
    EXPECT_DOUBLE_EQ(arroz.Quantidade, 2);
    EXPECT_DOUBLE_EQ(arroz.Descontovlr, 0.50);
    EXPECT_EQ(arroz.Cfop, "5102");
    ASSERT_NE(arroz.Codprod->Produtodetalhe, nullptr);  // details are loaded for items
    EXPECT_EQ(arroz.Codprod->Produtodetalhe->Pis_cst, "01");
    EXPECT_EQ(nota->Itens->Item(1).Codprod->Codprodanp, "320102001");
    EXPECT_EQ(nota->Itens->Item(1).CODBICO, "00101");
    EXPECT_EQ(nota->Itens->Item(2).Codprod->TipoEstoque, teLote);
    EXPECT_DOUBLE_EQ(nota->Itens->Item(2).Precomaxconsumidor, 12.34);
    EXPECT_EQ(nota->Itens->Item(3).Codprod->Tipoprod, "S");
    EXPECT_EQ(nota->Itens->Item(4).Codgrade, "M");
}

TEST_F(NfsaidDaoTest, LetterSeriesAndItemOrder) {
    auto nota = Nota("000200", "B0");
    ASSERT_NE(nota, nullptr);
    // The header gives the series as shown, not as stored. The letter stands for 90 plus its place
    // in the alphabet: B is the second, so 92, and with the digit 0 behind it "B0" becomes "920".
    EXPECT_EQ(nota->Serie, "920");
    // Empty customer and seller codes leave the empty records in place.
    ASSERT_NE(nota->Codcliente, nullptr);
    // An empty code and an unknown code end differently: here the record stays, with its initial
    // values, while note 000201, whose codes match no row, gets nullptr.
    EXPECT_EQ(nota->Codcliente->Codcliente, "");
    EXPECT_EQ(nota->Codcliente->ContribuinteICMS, 1);
    ASSERT_NE(nota->Codvendedor, nullptr);

    // The items stored under "B0", by their sequence; the one stored under "920" is another note's.
    ASSERT_NE(nota->Itens, nullptr);
    // Item 13 has the same number and branch but its row holds the text "920", so it is left out.
    // With its sequence 0 it would otherwise come first and make four.
    ASSERT_EQ(nota->Itens->Count(), 3);
    // Sequences 1, 2 and 3 belong to the IDs 11, 12 and 10. Sorting by ID, or keeping the order of
    // insertion, would put 10 first and fail here.
    EXPECT_EQ(nota->Itens->Item(0).ID_Item, 11);
    EXPECT_EQ(nota->Itens->Item(1).ID_Item, 12);
    EXPECT_EQ(nota->Itens->Item(2).ID_Item, 10);
    EXPECT_EQ(nota->Itens->Item(0).Serie, "920");
    // The code "777777" is filled in but has no product row, hence nullptr. An item without any
    // code keeps an empty product instead, as the item of note 000203 shows, so code that walks
    // the items must allow for both.
    EXPECT_EQ(nota->Itens->Item(0).Codprod, nullptr);  // unknown product
    EXPECT_DOUBLE_EQ(nota->Itens->Item(0).Descontovlr, 0);  // NULL
    ASSERT_NE(nota->Itens->Item(1).Codprod, nullptr);  // a placeholder service
    EXPECT_EQ(nota->Itens->Item(1).Codprod->Tipoprod, "S");
    EXPECT_EQ(nota->Itens->Item(1).Codprod->Codtipoproduto, "09");
}

// Separates the ways data can be absent: no row, a code that leads nowhere, items not asked for,
// and NULL columns. Each leaves a different trace in the object, and callers can tell them apart
// only while these results stay distinct.
TEST_F(NfsaidDaoTest, MissingRowsAndNullColumns) {
    EXPECT_EQ(Nota("999999", "01"), nullptr);
    EXPECT_NE(Nota("000123", "1"), nullptr);  // "1" names the series stored as "01"

    auto semItens = Nota("000201", "01");
    ASSERT_NE(semItens, nullptr);
    // Items were asked for and none exist: the list itself is null. When they are not asked for,
    // as with semCarregar below, the list is there with a count of 0. Testing Count() alone would
    // dereference null in the first case.
    EXPECT_EQ(semItens->Itens, nullptr);
    EXPECT_EQ(semItens->Codcliente, nullptr);   // unknown customer
    EXPECT_EQ(semItens->Codvendedor, nullptr);  // unknown seller
    auto semCarregar = Nota("000123", "01", false);
    ASSERT_NE(semCarregar->Itens, nullptr);
    EXPECT_EQ(semCarregar->Itens->Count(), 0);

    // Every column but the key NULL, of a branch that is not registered.
    auto vazia = Nota("000203", "01");
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(vazia->Dt_emissao, DateTime());
    EXPECT_DOUBLE_EQ(vazia->Totalnf, 0);
    EXPECT_EQ(vazia->Cancelado, "");
    // A NULL column overwrites the initial value: the -1 of a new object turns into 0, and the "N"
    // of ResultadoRecalculo into an empty text. The new TNfsaidc at the end of this test shows the
    // values before any row is read.
    EXPECT_EQ(vazia->TipoSaldoCredor, 0);
    EXPECT_EQ(vazia->ResultadoRecalculo, "");
    ASSERT_NE(vazia->Codempresa, nullptr);
    // Unlike an unknown customer, an unregistered branch does not give nullptr: the record stays,
    // holding the code from the note and an empty name.
    EXPECT_EQ(vazia->Codempresa->Codempresa, "77");
    EXPECT_EQ(vazia->Codempresa->Nomeempresa, "");
    ASSERT_NE(vazia->Itens, nullptr);
    ASSERT_EQ(vazia->Itens->Count(), 1);
    const TNfsaidi& item = vazia->Itens->Item(0);
    EXPECT_EQ(item.Codempresa->Codempresa, "77");
    EXPECT_NE(item.Codprod, nullptr);  // no product code: the new item's empty product
    EXPECT_EQ(item.Codprod->Codprod, "");
    EXPECT_FALSE(item.ABATEUICMSDESONERADO);

    TNfsaidc nova;
    EXPECT_EQ(nova.ResultadoRecalculo, "N");
    EXPECT_EQ(nova.TipoSaldoCredor, -1);
    EXPECT_EQ(nova.EMITIDACONTINGTEF, "N");
}

// Sums an item's own discount and its wholesale discounts. The wholesale rows name the order in
// two ways, and both must be found: the six digits of the number, as "000202", or the whole code,
// as "92000200". An empty item ID asks for the product's total in the note.
TEST_F(NfsaidDaoTest, DiscountTotalOfAnItem) {
    TNfsaidiDao dao(&conn_);
    struct {
        const char* nome;
        const char* numero;
        const char* serie;
        const char* produto;
        const char* idItem;
        double esperado;
    } casos[] = {
        // item discount 0.50 + wholesale 1.00 (six-digit order code) + 0.50 (whole code)
        {"rice by item", "000123", "01", "000001", "1", 2.00},
        {"rice by product", "000123", "01", "000001", "", 2.00},
        {"no wholesale discount", "000123", "01", "000004", "3", 0.50},
        {"NULL item discount keeps the wholesale one", "000200", "B0", "777777", "11", 0.75},
        {"cancelled invoice", "000202", "01", "000001", "", 0},
        {"unknown product", "000123", "01", "999999", "", 0},
        {"series in numeric form is another note", "000200", "920", "000001", "", 0},
    };
    // The cancelled note 000202 has an item discount of 5 and a wholesale one of 1.00, yet its
    // total must be 0 and not 6. The sums are doubles, hence the comparison with a tolerance.
    for (const auto& c : casos) {
        EXPECT_NEAR(dao.getTotalDescontoItem(foundation::TIdentidadeNota("01", c.numero, c.serie), c.produto, c.idItem), c.esperado, 1e-9)
            << c.nome;
    }

    // Two items of one product: by product, both items' discounts (0.50 and
    // 1.00) and each wholesale discount of the product once (1.00 + 0.50),
    // read alone or with the note's other items.
    conn_.ExecuteDirect(
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, "
        "QUANTIDADE, DESCONTOVLR, CODGRADE) VALUES ('01', '000123', '01', 6, 6, '000001', '56', '01000123', 1, 1, '')");
    const foundation::TIdentidadeNota nota("01", "000123", "01");
    EXPECT_NEAR(dao.getTotalDescontoItem(nota, "000001", ""), 3.00, 1e-9);
    // Item 6 brings only its own 1.00. The wholesale 1.00 and 0.50 of this product count for item
    // 1, whose total stays 2.00; the two items together give the 3.00 above.
    EXPECT_NEAR(dao.getTotalDescontoItem(nota, "000001", "6"), 1.00, 1e-9);
    // The flag sets how the totals are grouped: false by product, asked with an empty item ID, and
    // true by item, asked with the ID. Both must agree with getTotalDescontoItem, which answers
    // for one item at a time.
    const TDescontosItensNota porProduto = dao.getDescontosItensDaNota(nota, false);
    EXPECT_NEAR(porProduto.Total("000001", ""), 3.00, 1e-9);
    EXPECT_NEAR(porProduto.Total("000004", ""), 0.50, 1e-9);
    const TDescontosItensNota porItem = dao.getDescontosItensDaNota(nota, true);
    EXPECT_NEAR(porItem.Total("000001", "1"), 2.00, 1e-9);
    EXPECT_NEAR(porItem.Total("000001", "6"), 1.00, 1e-9);
    // a wholesale discount of a grade none of the items has does not count
    conn_.ExecuteDirect(
        "INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, "
        "VLRDESCONTO) VALUES ('01', '56', '01000123', '000001', 'G', 6, 9.00)");
    // The product's items have an empty grade and the new row has "G". If it counted, the total
    // would be 12.00. Both ways of reading are checked, since each could lose the grade condition
    // separately.
    EXPECT_NEAR(dao.getTotalDescontoItem(nota, "000001", ""), 3.00, 1e-9);
    EXPECT_NEAR(dao.getDescontosItensDaNota(nota, false).Total("000001", ""), 3.00, 1e-9);

    try {
        dao.getTotalDescontoItem(foundation::TIdentidadeNota("01", "000123", "01"), "000001", "abc");
        ADD_FAILURE() << "no error";
    } catch (const Erro& e) {
        const std::string texto = e.what();
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the given sentence and its carriage return. The type name of the
        // underlying error follows after a later one.
        EXPECT_EQ(texto.rfind("Houve um problema ao consultar o total de desconto por item nessa NF.\r", 0), 0u)
            << texto;
        EXPECT_NE(texto.find("\rfoundation::Erro"), std::string::npos) << texto;
    }
}

// The condition is free text with named parameters, and nothing else narrows the search: no
// branch, series or cancelled flag is added by the call.
TEST_F(NfsaidDaoTest, ItemsByCondition) {
    TNfsaidiDao dao(&conn_);
    // Notes from 000300 on belong to the generation's sample sales.
    auto itens = dao.buscaItens("WHERE NUMNF < :LIMITE AND CODPROD = :CODPROD ORDER BY ID_ITEM", true,
                                {{"LIMITE", SqlValue::Text("000300")}, {"CODPROD", SqlValue::Text("000001")}});
    ASSERT_NE(itens, nullptr);
    // One rice item from each of three notes: 1 from 000123, 13 stored under series "920", and 20
    // from the cancelled 000202. NUMNF is compared as text, and the zeros in front make that order
    // agree with the numeric one.
    ASSERT_EQ(itens->Count(), 3);
    EXPECT_EQ(itens->Item(0).ID_Item, 1);
    EXPECT_EQ(itens->Item(2).ID_Item, 20);
    // No match gives nullptr, not an empty list, the same convention as for a note without items.
    EXPECT_EQ(dao.buscaItens("WHERE CODPROD = 'NADA'", false), nullptr);
    // Compared exactly, including the space at each end.
    EXPECT_EQ(TNfsaidiDao::getSqlSelect(), " Select * From Nfsaidi ");
}

TEST_F(NfsaidDaoTest, ItemsFailureIsRaisedWithALineBreakFirst) {
    TNfsaidc nota;
    // A new header already owns an empty branch record, so its code can be set without creating
    // one. The header is filled by hand because TIdentidadeNota refuses a number as long as the
    // one below.
    nota.Codempresa->Codempresa = "01";
    nota.Numnf = std::string(20000, '9');  // too long for any column
    try {
        TNfsaidiDao(&conn_).buscaItensDaNota(nota);
        ADD_FAILURE() << "no error";
    } catch (const Erro& e) {
        // Only the first character is checked: the carriage return has to lead the message,
        // whereas the discount error starts with its sentence.
        EXPECT_EQ(std::string(e.what()).rfind("\r", 0), 0u);
    }
}

// A column the table lacks is a different case from a NULL one: the missing column leaves the
// initial value alone, while NULL replaces it. This test builds its own database, so it repeats
// the session steps of the fixture itself.
TEST(NfsaidEsquemaAntigo, OptionalColumnsKeepTheirInitialValues) {
    std::vector<std::string> arquivos = testsupport::DefaultSqlFiles();
    // Added after the default files because it changes the schema they set up.
    arquivos.push_back("variants/300_erp_antigo.sql");
    testsupport::TestDatabase db("erp_antigo", arquivos);
    SqlConnection conn(ParamsOf(db));
    TParametrosBO::DestroyInstancia();
    TSessao::getInstancia().setFilialLogada("01", &conn);
    auto nota = TNfsaidcDao(&conn).buscaPorChave(foundation::TIdentidadeNota("01", "000123", "01"), true);
    // Done before the first assertion: a failing ASSERT returns from the test at once and would
    // skip a cleanup placed at the end, leaving the instance to the next test.
    TParametrosBO::DestroyInstancia();
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->EMITIDACONTINGTEF, "N");  // the row holds "N" too, but the column is gone
    EXPECT_DOUBLE_EQ(nota->TOTALII, 0);
    EXPECT_DOUBLE_EQ(nota->Totalnf, 304.69);
    ASSERT_NE(nota->Itens, nullptr);
    ASSERT_EQ(nota->Itens->Count(), 5);
    EXPECT_DOUBLE_EQ(nota->Itens->Item(0).VLRPAUTAFISCAL, 0);
    EXPECT_EQ(nota->Itens->Item(0).Codprod->EnviarGTIN, 1);
}

}  // namespace
