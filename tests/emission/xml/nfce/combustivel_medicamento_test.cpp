// ctest-label: generation
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <string>

#include "emission/xml/nfce/combustivel_medicamento_nfce.h"
#include "emission/xml/nfce/item_fixture.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using emission::GruposCombustivelMedicamento;

namespace {

// The suffix alone does not decide, because the first digit counts too: 1658 is a fuel operation
// while 3658 is not. A check on the last three digits would therefore fail this test.
TEST(CFOPCombustivel, TheSixtyFuelOperations) {
    for (const char* cfop : {"1651", "1658", "1664", "2653", "3651", "3653", "5651", "5656", "5667", "6651", "6667",
                             "7651", "7654", "7667"})
        EXPECT_TRUE(GruposCombustivelMedicamento::CFOPCombustivel(cfop)) << cfop;
    // 5650 and 5668 sit just outside the accepted 5651 and 5667, while 1654 lies between the
    // accepted 1651 and 1658, so a plain range comparison is not enough. The empty text and "56a6"
    // must give false, not throw.
    for (const char* cfop : {"5102", "1654", "3658", "5650", "5668", "7652", "", "56a6"})
        EXPECT_FALSE(GruposCombustivelMedicamento::CFOPCombustivel(cfop)) << cfop;
}

// Gives each test its own database and open connection, and feeds the group writer from a made-up
// item row instead of a stored sale.
class Combustivel : public ::testing::Test {
protected:
    // The parameters instance is shared by the whole process, so it is dropped here and again in
    // the destructor. Otherwise settings read through one test's connection could reach the next.
    Combustivel() : conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        foundation::TParametrosBO::DestroyInstancia();
        contexto_.codEmpresa = "01";
    }
    ~Combustivel() override { foundation::TParametrosBO::DestroyInstancia(); }

    // An item row of the given CFOP and ANP code, as the item query gives it.
    void Item(foundation::SqlQuery& q, const std::string& cfop, const std::string& anp) {
        // RDB$DATABASE is Firebird's one-row system table, so the constants come back as exactly
        // one item without any product being stored. The casts give the two parameters a type,
        // which Firebird cannot infer in a select list. The text must be set before the parameters
        // can be named.
        q.SetSQL(
            "SELECT '000009' AS CODPROD, CAST(:CFOP AS VARCHAR(4)) AS CFOP, CAST(:ANP AS VARCHAR(10)) AS CODPRODANP, "
            "'GAS LIQUEFEITO DE PETRÓLEO' AS DESCPRODANP, 60.5 AS PERCGLPDERIVADO, 39.5 AS PERCGASNATURAL, "
            "0 AS PERCGASNATURALINTERNACIONAL, 12.3 AS VALORPARTIDAANP, 0 AS PERCBIO, '' AS CODGRADE, "
            "'01' AS SERIE, '000320' AS NUMNF, '05' AS CODGRUPO, '' AS CODBICO FROM RDB$DATABASE");
        q.ParamByName("CFOP").SetString(cfop);
        q.ParamByName("ANP").SetString(anp);
        q.Open();
    }

    // Declared before the connection, whose parameters are read from it. Destruction runs in
    // reverse, so the connection goes before the database it uses.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
    emission::ContextoGeracao contexto_;
};

TEST_F(Combustivel, FuelCfopWithoutAnpCodeFailsOtherCfopWritesNothing) {
    pugi::xml_document doc;
    pugi::xml_node prod = doc.append_child("prod");
    foundation::SqlQuery q(conexao_);
    Item(q, "5656", "");
    try {
        GruposCombustivelMedicamento::GerarGrupoComb(conexao_, q, doc, prod, contexto_);
        // FAIL leaves the test function at once, so the second half runs only after the expected
        // error was thrown.
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(),
                     "O código de produto ANP não foi encontrado para o produto (000009).\rVerifique no cadastro do "
                     "produto se esta informado o campo \"Produto ANP\" na aba complementos corretamente.");
    }
    // The ANP code is still empty and only the CFOP changes, so it is the CFOP that makes the code
    // compulsory. Both calls share the same prod node, so the final check also shows that the
    // failed call left no comb behind.
    Item(q, "5102", "");
    GruposCombustivelMedicamento::GerarGrupoComb(conexao_, q, doc, prod, contexto_);
    EXPECT_FALSE(prod.child("comb"));
}

TEST_F(Combustivel, LpgCarriesItsSharesAndValidatesInsideANote) {
    pugi::xml_document doc;
    pugi::xml_node infNFe = testitens::NovaNota(doc);
    pugi::xml_document modelo;
    modelo.load_string(
        "<det nItem=\"1\"><prod><cProd>9</cProd><cEAN>SEM GTIN</cEAN><xProd>GLP 13KG</xProd><NCM>27111910</NCM>"
        "<CFOP>5656</CFOP><uCom>KG</uCom><qCom>13.0000</qCom><vUnCom>8.0000</vUnCom><vProd>104.00</vProd>"
        "<cEANTrib>SEM GTIN</cEANTrib><uTrib>KG</uTrib><qTrib>13.0000</qTrib><vUnTrib>8.0000</vUnTrib>"
        "<indTot>1</indTot></prod><imposto/></det>");
    // The item is copied into the note first and the prod node taken from the copy. The group has
    // to land in the document that is validated, not in the template.
    pugi::xml_node prod = infNFe.append_copy(modelo.first_child()).child("prod");
    foundation::SqlQuery q(conexao_);
    Item(q, "5656", "210203001");
    // UFCons comes from the context, not from the item row, so it must be set before the group is
    // generated.
    contexto_.ufConsumidor = "MG";
    GruposCombustivelMedicamento::GerarGrupoComb(conexao_, q, doc, prod, contexto_);
    const pugi::xml_node comb = prod.child("comb");
    ASSERT_TRUE(comb);
    // The description loses its accent on the way (PETRÓLEO becomes PETROLEO). Shares are written
    // with four decimals, 60.5 as 60.5000, and the value with two, 12.3 as 12.30. A zero share is
    // still written, as 0.0000.
    EXPECT_STREQ(comb.child("descANP").text().as_string(), "GAS LIQUEFEITO DE PETROLEO");
    EXPECT_STREQ(comb.child("pGLP").text().as_string(), "60.5000");
    EXPECT_STREQ(comb.child("pGNn").text().as_string(), "39.5000");
    EXPECT_STREQ(comb.child("pGNi").text().as_string(), "0.0000");
    EXPECT_STREQ(comb.child("vPart").text().as_string(), "12.30");
    EXPECT_STREQ(comb.child("UFCons").text().as_string(), "MG");
    testitens::FecharNota(infNFe);
    EXPECT_EQ(testitens::ValidarNota(doc), "");
}

TEST_F(Combustivel, LotTextOfAnOrderItem) {
    // The sample medicine's lot: the movement's dates are day zero, so the
    // lot master's are named, as its rastro names them.
    EXPECT_EQ(GruposCombustivelMedicamento::DescricaoLotes(conexao_, "01", "56", "01000322", "000320", 1, false),
              "Lote: L2024A Qtd: 2.00 Fab: 15/01/2024 Val: 15/01/2026");
}

// The movement's dates name the lot only when both are later than day
// zero; otherwise the lot master's (15/01/2024, 15/01/2026) do. Every lot
// text path reads them alike.
TEST_F(Combustivel, LotTextTakesTheMovementsDatesOnlyWhenBothAreSet) {
    // The two dates are pasted into the UPDATE as they stand, so a date carries its own SQL quotes
    // and NULL has none.
    struct Caso {
        const char* what;
        const char* fabricacao;  // SQL value of the movement's dates
        const char* validade;
        const char* texto;
    };
    // The third case guards against mixing sources: a good manufacture date with an expiry at day
    // zero is discarded too, giving 15/01/2024 and not 01/03/2024.
    const Caso casos[] = {
        {"day zero", "'1899-12-30'", "'1899-12-30'", "Lote: L2024A Qtd: 2.00 Fab: 15/01/2024 Val: 15/01/2026"},
        {"no dates", "NULL", "NULL", "Lote: L2024A Qtd: 2.00 Fab: 15/01/2024 Val: 15/01/2026"},
        {"expiry at day zero", "'2024-03-01'", "'1899-12-30'", "Lote: L2024A Qtd: 2.00 Fab: 15/01/2024 Val: 15/01/2026"},
        {"the movement's own", "'2024-03-01'", "'2026-03-01'", "Lote: L2024A Qtd: 2.00 Fab: 01/03/2024 Val: 01/03/2026"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        // Each case overwrites both columns, so no case depends on the one before and nothing
        // needs restoring between them.
        conexao_.ExecuteDirect(std::string("UPDATE LOTEMOVBAIXA SET DT_FABRICACAO = ") + c.fabricacao +
                               ", DT_VALIDADE = " + c.validade +
                               " WHERE CODEMPRESA = '01' AND DOCUMENTO = '01000322' AND CODLOTE = 'L2024A'");
        EXPECT_EQ(GruposCombustivelMedicamento::DescricaoLotes(conexao_, "01", "56", "01000322", "000320", 1, false),
                  c.texto);
        // Built anew in each pass, after the UPDATE, so it cannot hold the dates of an earlier
        // case. This second path must give the same text as the direct one above.
        GruposCombustivelMedicamento::LotesDoPedido doPedido(conexao_, "01", "56", "01000322");
        EXPECT_EQ(GruposCombustivelMedicamento::DescricaoLotes(conexao_, doPedido, "000320", 1), c.texto);
    }
}

}  // namespace
