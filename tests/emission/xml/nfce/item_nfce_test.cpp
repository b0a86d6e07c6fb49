// ctest-label: generation
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/item_nfce.h"
#include "emission/xml/nfce/item_fixture.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/texto.h"
#include "support/test_database.h"

using emission::ContextoGeracao;
using emission::GrupoDet;

namespace {

// Builds the det groups of sample notes from a real database, closes the apportioned sums as the
// total group would, and completes the note so that it can be checked against the schema.
class ItemNFCe : public ::testing::Test {
protected:
    ItemNFCe() : conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setFilialLogada("01", &conexao_);
    }
    // Runs before the members are destroyed, so the parameter instance goes while the connection
    // is still open.
    ~ItemNFCe() override { foundation::TParametrosBO::DestroyInstancia(); }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // Holds the document together with the handles into it. infNFe and the nodes that Dets returns
    // point into doc, so they are good just as long as this object lives. Gerar therefore fills
    // one in place instead of returning it.
    struct Resultado {
        std::string erro;
        pugi::xml_document doc;
        pugi::xml_node infNFe;
        ContextoGeracao contexto;
    };

    // Writes the det groups of a sample note inside a complete note.
    void Gerar(Resultado& r, const std::string& numNF, const std::string& ambiente = "1",
               double acrescimo = 0) {
        // The skeleton must come first, because the det groups are appended after ide and emit,
        // the order the schema asks for.
        r.infNFe = testitens::NovaNota(r.doc);
        r.contexto.versaoLayout = "4.00";
        r.contexto.tipoAmbiente = ambiente;
        r.contexto.codEmpresa = "01";
        // The surcharge is bound as a column, so a test can choose it without changing the note.
        // The CAST is needed because Firebird cannot tell the type of a bare parameter in a select
        // list. The LEFT JOIN keeps the header when the note has no customer, with ESTADO null.
        foundation::SqlQuery cabecalho(conexao_,
                                       "SELECT NFSAIDC.*, CLIENTE.ESTADO, CAST(:ACRESCIMO AS NUMERIC(15,4)) AS VLRACRESCIMO "
                                       "FROM NFSAIDC LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
                                       "WHERE NFSAIDC.CODEMPRESA = '01' AND NFSAIDC.NUMNF = :NUMNF "
                                       "AND NFSAIDC.SERIE = '01'");
        cabecalho.ParamByName("ACRESCIMO").SetFloat(acrescimo);
        cabecalho.ParamByName("NUMNF").SetString(numNF);
        cabecalho.Open();
        // RDB$DATABASE has exactly one row, which makes it a handy source for a fixed operation
        // that is not a sales return.
        foundation::SqlQuery operacao(conexao_, "SELECT 'N' AS DEVVENDA FROM RDB$DATABASE");
        operacao.Open();
        foundation::SqlQuery itens(conexao_);
        GrupoDet::AbrirItens(itens, "01", numNF, "01");
        GrupoDet::GerarGrupoDet(conexao_, r.doc, r.infNFe, cabecalho, itens, operacao, r.contexto, "1", "3550308",
                                "01", "3", r.erro);
        // After an error the note stays unfinished, without total and payment, so a test should
        // look at erro before anything else.
        if (!r.erro.empty()) return;
        // The shares closed as the total group closes them: each total
        // rounded once, the items brought to it.
        emission::SomasItens& somas = r.contexto.somas;
        // Has to run before the note is validated or read: closing may still change the vDesc of
        // the last item. The discount also passes the slack it may even out; freight and insurance
        // below are closed without a total from outside.
        somas.desconto.Fechar(r.contexto.totais.desconto, r.contexto.totais.folgaDesconto);
        somas.acrescimo.Fechar(r.contexto.totais.acrescimo);
        for (emission::SomaItens* soma : {&somas.frete, &somas.seguro}) soma->Fechar();
        testitens::FecharNota(r.infNFe);
    }

    // A missing element gives "" just like an empty one, so a comparison with "" cannot tell the
    // two apart.
    static std::string Valor(pugi::xml_node det, const char* caminho) {
        return det.first_element_by_path(caminho).text().as_string();
    }
    static std::vector<pugi::xml_node> Dets(const Resultado& r) {
        std::vector<pugi::xml_node> v;
        for (pugi::xml_node d : r.infNFe.children("det")) v.push_back(d);
        return v;
    }

    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

// The items' vDesc add up to the note's discount to the cent, and the
// discount total says the same.
TEST_F(ItemNFCe, ApportionedDiscountsAddUpToTheNotesDiscount) {
    struct Caso {
        std::string nota;
        size_t itens;
        double descontoNota;
        std::string ultimo;
    };
    // In the second note one cent is shared by three items: the last one carries it whole and the
    // others add nothing.
    for (const Caso& c : {Caso{"000320", 7, 1.00, "0.15"}, Caso{"000321", 3, 0.01, "0.01"}}) {
        SCOPED_TRACE(c.nota);
        Resultado r;
        Gerar(r, c.nota);
        ASSERT_EQ(r.erro, "");
        const auto dets = Dets(r);
        ASSERT_EQ(dets.size(), c.itens);
        long centavos = 0;
        // Sums in whole cents, rounding each item, because 0.15 x 100 in binary need not be
        // exactly 15. An item without vDesc counts as 0.
        for (pugi::xml_node d : dets) centavos += std::lround(d.child("prod").child("vDesc").text().as_double() * 100);
        EXPECT_EQ(centavos, std::lround(c.descontoNota * 100));
        EXPECT_EQ(std::lround(r.contexto.totais.desconto * 100), std::lround(c.descontoNota * 100));
        EXPECT_EQ(Valor(dets.back(), "prod/vDesc"), c.ultimo);
        EXPECT_EQ(testitens::ValidarNota(r.doc), "");
    }
}

TEST_F(ItemNFCe, RateioTableOfAwkwardShares) {
    // Three items' shares of 0.33 and a note discount of 1.00: each item
    // gives its own share unrounded, the sale's discount is the note's
    // 1.00, and the shares kept in cents explain it.
    emission::RateioItens rateio(1.00, 0);
    // The three shares make 0.99, yet the total below is 1.00: once items share the note's
    // discount, the total is taken from the note and not from the sum.
    for (int n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(rateio.Desconto(0, 0.33, 0), 0.33);
    EXPECT_NEAR(rateio.TotalDesconto(), 1.00, 1e-9);
    // Closed as the total group does: the last item takes the cent.
    pugi::xml_document doc;
    emission::SomaItens soma;
    for (int n = 1; n <= 3; ++n) {
        pugi::xml_node no = doc.append_child("vDesc");
        no.text().set("0.33");
        // Hands over the node along with its value, so that Fechar can later rewrite the text of
        // an element already in the document.
        soma.Somar(no, 0.33, true);
    }
    // The slack from RateioItens lets Fechar accept the gap between 0.99 and 1.00 and put the
    // missing cent on the last node, 0.33 + 0.01 = 0.34.
    EXPECT_DOUBLE_EQ(soma.Fechar(rateio.TotalDesconto(), rateio.FolgaDesconto()), 1.00);
    EXPECT_STREQ(doc.last_child().child_value(), "0.34");

    // An item's own discount counts with the note's; the items' TOTDESCONTO alone when none shares it.
    emission::RateioItens proprio(0.50, 0);
    EXPECT_DOUBLE_EQ(proprio.Desconto(0.005, 0, 0), 0.005);
    EXPECT_DOUBLE_EQ(proprio.Desconto(0, 0, 0.005), 0.005);
    // 0.50 + 0.005 + 0.005 = 0.51. Rounding each half cent up first would give 0.52, so the parts
    // must be added unrounded.
    EXPECT_NEAR(proprio.TotalDesconto(), 0.51, 1e-9);
    emission::RateioItens semPartilha(1.00, 0);
    semPartilha.Desconto(0.25, 0, 0);
    // No item took a share of the note's 1.00, so that amount stays out and the total is 0.25, not
    // 1.25.
    EXPECT_NEAR(semPartilha.TotalDesconto(), 0.25, 1e-9);

    // A surcharge of 1.00 over three equal shares: each 0.333333, the sale's 1.00.
    emission::RateioItens acrescimo(0, 1.00);
    double soma3 = 0;
    // The last argument is a percentage of the surcharge: 1.00 x 33.3333 / 100 = 0.333333.
    for (int n = 1; n <= 3; ++n) soma3 += acrescimo.Acrescimo(0, 0, 33.3333);
    EXPECT_NEAR(soma3, 0.999999, 1e-9);
    // The tolerance is tight enough to tell 0.999999 from 1.00: this class keeps the plain sum and
    // leaves the rounding to the closing step.
    EXPECT_NEAR(acrescimo.TotalAcrescimo(), 0.999999, 1e-9);
}

TEST_F(ItemNFCe, SampleSaleWritesEveryKindOfItemAndValidates) {
    // Without this switch the fuel item would not be sure to get the comb group checked below; it
    // has to be set before Gerar reads the parameters.
    Executar("UPDATE PARANFCE SET GERARGRUPOCOMBUSTIVEL = 1 WHERE CODEMPRESA = '01'");
    Resultado r;
    Gerar(r, "000123", "2");
    ASSERT_EQ(r.erro, "");
    const auto dets = Dets(r);
    ASSERT_EQ(dets.size(), 5u);
    EXPECT_STREQ(dets[0].attribute("nItem").value(), "1");
    // Homologation: the first item carries the fixed text, the others their own.
    EXPECT_EQ(Valor(dets[0], "prod/xProd"), "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // rfind with position 0 tests for a prefix, leaving room for text that follows the product's
    // name.
    EXPECT_EQ(Valor(dets[1], "prod/xProd").rfind("GASOLINA COMUM", 0), 0u);
    // Fuel: comb with the ANP code and the consumer's state (the branch's here).
    EXPECT_EQ(Valor(dets[1], "prod/comb/cProdANP"), "320102001");
    EXPECT_EQ(Valor(dets[1], "prod/comb/UFCons"), "SP");
    // Service: NCM 00, ISSQN and no ICMS.
    EXPECT_EQ(Valor(dets[3], "prod/NCM"), "00");
    EXPECT_EQ(Valor(dets[3], "imposto/ISSQN/vBC"), "150.00");
    EXPECT_EQ(Valor(dets[3], "imposto/ISSQN/cListServ"), "14.01");
    EXPECT_FALSE(dets[3].child("imposto").child("ICMS"));
    // Totals: goods and services apart.
    EXPECT_NEAR(r.contexto.totais.valorServicos, 150.00, 1e-9);
    // The four goods make 157.19; the service's 150.00 must not be in it, as it has its own total
    // above.
    EXPECT_NEAR(r.contexto.totais.valorProdutos, 49.80 + 58.99 + 8.50 + 39.90, 1e-9);
    EXPECT_NEAR(r.contexto.totais.pisServicos, 0.98, 1e-9);
    EXPECT_NEAR(r.contexto.totais.pisProdutos, 0.79 + 0.66, 1e-9);
    EXPECT_EQ(testitens::ValidarNota(r.doc), "");
}

TEST_F(ItemNFCe, MedicineOfAListCarriesLotRegistrationAndListText) {
    Resultado r;
    Gerar(r, "000322");
    ASSERT_EQ(r.erro, "");
    const auto dets = Dets(r);
    ASSERT_EQ(dets.size(), 1u);
    // The movement's dates are day zero: the lot master's are used.
    EXPECT_EQ(Valor(dets[0], "prod/rastro/nLote"), "L2024A");
    // The lot group writes the quantity with three decimals, while the description further down
    // shows the same quantity with two.
    EXPECT_EQ(Valor(dets[0], "prod/rastro/qLote"), "2.000");
    EXPECT_EQ(Valor(dets[0], "prod/rastro/dFab"), "2024-01-15");
    EXPECT_EQ(Valor(dets[0], "prod/rastro/dVal"), "2026-01-15");
    EXPECT_EQ(Valor(dets[0], "prod/med/cProdANVISA"), "1234567890123");
    EXPECT_EQ(Valor(dets[0], "prod/med/vPMC"), "41.27");
    EXPECT_EQ(Valor(dets[0], "infAdProd"), "Lista: Positiva");
    // Stops after "Fab: " so that the test does not depend on how the description formats the
    // dates.
    EXPECT_NE(Valor(dets[0], "prod/xProd").find("Lote: L2024A Qtd: 2.00 Fab: "),
              std::string::npos);
    EXPECT_EQ(testitens::ValidarNota(r.doc), "");
}

// Bad items stop the note with a message naming the item; a long accented
// description is cut on characters and the note still validates.
TEST_F(ItemNFCe, BadItemsAreNamedAndLongDescriptionsAreCut) {
    struct Caso {
        std::string sql;
        std::string erro;  // empty: the note is built
    };
    const std::vector<Caso> casos = {
        {"UPDATE NFSAIDI SET QUANTIDADE = 0 WHERE NUMNF = '000321' AND ID_ITEM = 2",
         "Quantidade inválida (0) no item 2, produto 000001, da nota fiscal 000321."},
        {"UPDATE CLASFISC SET CODIGONCM = NULL WHERE CODCLASFIS = '001'",
         "Falta o código NCM do produto 000001 (item 1, produto 000001) na nota fiscal 000321."},
        {"UPDATE NFSAIDI SET DESCONTOVLR = -0.5 WHERE NUMNF = '000321' AND ID_ITEM = 3",
         "Desconto negativo (-0.5) no item 3, produto 000001, da nota fiscal 000321."},
        {"UPDATE NFSAIDI SET CODTRIBUT = '', CODCSOSN = '' WHERE NUMNF = '000321' AND ID_ITEM = 1",
         "Falta informação do Código da Tributação na nota fiscal 000321 produto 000001."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        // The note is generated inside the transaction, on the same connection, so it sees the
        // damaged row. The rollback then restores the sample data, and each case has exactly one
        // defect.
        conexao_.StartTransaction();
        Executar(c.sql);
        Resultado r;
        Gerar(r, "000321");
        conexao_.Rollback();
        // Compares the full message, so the item, product and note numbers in it are checked along
        // with the wording.
        EXPECT_EQ(r.erro, c.erro);
    }

    std::string longa;
    while (foundation::Length(longa) < 300) longa += "AÇÚCAR ORGÂNICO ";
    // Brings the text to exactly the 300 characters the column is widened to below.
    longa = foundation::Copy(longa, 1, 300);
    conexao_.StartTransaction();
    foundation::SqlQuery q(conexao_, "UPDATE PRODUTO SET DESCRICAO = :D WHERE CODPROD = '000001'");
    Executar("ALTER TABLE PRODUTO ALTER DESCRICAO TYPE VARCHAR(300)");
    // Firebird puts a changed column into effect at commit, so the longer text can be stored just
    // after this.
    conexao_.Commit();
    q.ParamByName("D").SetString(longa);
    q.ExecSQL();
    Resultado r;
    Gerar(r, "000321");
    ASSERT_EQ(r.erro, "");
    const auto dets = Dets(r);
    const std::string xProd = Valor(dets[0], "prod/xProd");
    EXPECT_LE(foundation::Length(xProd), 120);
    // The accents are gone in the XML, so both the limit and the prefix are checked on the
    // converted text.
    EXPECT_EQ(xProd.rfind("ACUCAR ORGANICO ACUCAR", 0), 0u);
    // The rest begins with a whole word, which shows that the cut fell on a blank and that no half
    // word was carried over. Which of the two words it is depends on the position of the blank.
    EXPECT_EQ(Valor(dets[0], "infAdProd").rfind("ORGANICO", 0) == 0 ||
                  Valor(dets[0], "infAdProd").rfind("ACUCAR", 0) == 0,
              true);
    EXPECT_EQ(testitens::ValidarNota(r.doc), "");
}

// A cut on a blank drops the blank. The row with É has 120 characters but 121 bytes in UTF-8, so a
// cut counted in bytes would lose a letter to the rest.
TEST(CortarDescricao, CutsAtTheLastBlankBefore121) {
    struct Caso {
        std::string texto, descricao, resto;
    };
    const std::string a99(99, 'A');
    const std::string b30(30, 'B');
    const std::string c120(120, 'C');
    for (const Caso& c : std::vector<Caso>{
             {"CURTA", "CURTA", ""},
             {a99 + " " + b30, a99, b30},                       // blank at 100
             {c120 + "DDD", c120, "DDD"},                       // no blank: cut at 120
             {c120 + " FIM", c120, "_FIM"},                     // blank at 121 becomes "_"
             {std::string(60, 'E') + "É" + std::string(59, 'E') + "XY", std::string(60, 'E') + "É" + std::string(59, 'E'), "XY"},
         }) {
        const auto corte = GrupoDet::CortarDescricao(c.texto);
        EXPECT_EQ(corte.descricao, c.descricao);
        EXPECT_EQ(corte.resto, c.resto);
    }
}

TEST_F(ItemNFCe, GravarCodigoBeneficioStoresTheCodeAndNeverEndsTheCallersTransaction) {
    GrupoDet::GravarCodigoBeneficio(conexao_, "SP123456", 2, "", "000001", "01", "000320", "01");
    foundation::SqlQuery q(conexao_, "SELECT CODIGOBENEFICIO FROM NFSAIDI WHERE NUMNF = '000320' AND ID_ITEM = 2");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODIGOBENEFICIO").AsString(), "SP123456");
    // Called without an open transaction, the method has to finish its own work and leave none
    // behind.
    EXPECT_FALSE(conexao_.InTransaction());

    conexao_.StartTransaction();
    GrupoDet::GravarCodigoBeneficio(conexao_, "SP999", 3, "", "000001", "01", "000320", "01");
    // Here the transaction belongs to the caller: a commit inside the method would store the
    // caller's other changes too early and leave nothing for the rollback below to undo.
    EXPECT_TRUE(conexao_.InTransaction());
    conexao_.Rollback();
}

}  // namespace
