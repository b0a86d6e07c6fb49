// ctest-label: generation
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <vector>

#include "emission/xml/nfce/icms_aliquotas.h"
#include "emission/xml/nfce/icms_fixture.h"
#include "emission/xml/nfce/icms_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "support/test_database.h"
#include "support/xml_schema.h"

using emission::AliquotasICMS;
using emission::ContextoGeracao;
using emission::GrupoICMS;

namespace {

// The item columns the ICMS groups read, under the item query's names.
const char* const kItens =
    "SELECT NFSAIDI.CODPROD, NFSAIDI.QUANTIDADE AS QTDE, NFSAIDI.CODTRIBUT, NFSAIDI.PRECOUNIT, NFSAIDI.ALIQICM, "
    "NFSAIDI.BASEICM, NFSAIDI.PERCBASESUBSTRIBSAIDA AS PERCBASEST, NFSAIDI.VLRBASEICMS, NFSAIDI.VLRBASEICMSST, "
    "NFSAIDI.VLRICMS, NFSAIDI.VLRICMSST, NFSAIDI.CODGRADE, NFSAIDI.UNIDADESAIDA, NFSAIDI.CODCSOSN, "
    "NFSAIDI.PERCIVASUBSTRIBSAIDA, NFSAIDI.PERCICMSSUBSTRIBSAIDA AS ALIQICMSST, NFSAIDI.ALIQFCP, NFSAIDI.VALORFCP, "
    "NFSAIDI.ALIQFCPST, NFSAIDI.VALORFCPST, NFSAIDI.ICMSDESONERADO, NFSAIDI.VLRICMSDESONERADO, "
    "NFSAIDI.MOTIVODESONERACAO, NFSAIDI.BCMONORET, NFSAIDI.ADREMICMSRET, NFSAIDI.ICMSMONORET, "
    "PRODUTODETALHE.PRECOMAXVENDA, PRODUTO.SUBSTRIB "
    "FROM NFSAIDI INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
    "LEFT JOIN PRODUTODETALHE ON PRODUTODETALHE.CODPROD = NFSAIDI.CODPROD "
    "WHERE NFSAIDI.CODEMPRESA = :CODEMPRESA AND NFSAIDI.NUMNF = :NUMNF AND NFSAIDI.SERIE = :SERIE "
    "ORDER BY NFSAIDI.ID_ITEM";

// Takes the same three parameters as kItens, so Gerar can bind both queries in one loop. ESTADO is
// read from the customer's row as it stands now, which is why a test can move the sale to another
// state by updating CLIENTE alone.
const char* const kCabecalho =
    "SELECT NFSAIDC.CODEMPRESA, NFSAIDC.CODOPER, NFSAIDC.DT_EMISSAO, CLIENTE.ESTADO "
    "FROM NFSAIDC INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
    "WHERE NFSAIDC.CODEMPRESA = :CODEMPRESA AND NFSAIDC.NUMNF = :NUMNF AND NFSAIDC.SERIE = :SERIE";

// Flattens the group to "name=value;" pairs in document order, so one string comparison checks
// which elements exist, their order and their number format.
std::string Filhos(pugi::xml_node grupo) {
    std::string texto;
    for (pugi::xml_node filho : grupo.children())
        texto += std::string(filho.name()) + "=" + filho.child_value() + ";";
    return texto;
}

// Runs the ICMS groups against a real sample database. The session, the parameter instance and the
// withheld ST query outlive a test, so the constructor sets them and the destructor puts them
// back.
class GrupoICMSBanco : public ::testing::Test {
protected:
    GrupoICMSBanco() : conexao_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        // Drops the parameter instance an earlier test may have left, so that parameters are read
        // from this test's database.
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setFilialLogada("01", &conexao_);
        // The module picks the parameter key for the withheld ST: under "NFC" the key ending in
        // _NFCE counts, under "FAT" the one ending in _NFE.
        foundation::GetSessao().setModulo("NFC");
        // The gasoline's last purchase: per litre ST base 5.00, ST 0.50 and
        // own ICMS 0.80; FCP-ST base 5.00 without value or rate.
        GrupoICMS::DefinirConsultaSTRetido([](foundation::SqlConnection&, double& base, double& anterior,
                                              const foundation::DateTime&, const std::string& produto,
                                              const std::string&, bool modoFCP, double&, double& proprio) {
            // For another product the output arguments stay as the caller set them, so the sale's
            // other item gets no withheld values from here.
            if (produto != "000003") return;
            base = 5;
            // The query is asked in two modes, ST and FCP-ST. For the 10 litres sold, ST mode
            // leads to a base of 5 x 10 = 50.00, ST of 0.5 x 10 = 5.00 and own ICMS of 0.8 x 10 =
            // 8.00. FCP mode gives just the base, so the FCP-ST value has to come from a looked-up
            // rate.
            anterior = modoFCP ? 0 : 0.5;
            if (!modoFCP) proprio = 0.8;
        });
    }
    ~GrupoICMSBanco() override {
        // The query is held statically by GrupoICMS; without this it would go on answering for
        // tests that run later in the same process.
        GrupoICMS::DefinirConsultaSTRetido(nullptr);
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setModulo("FAT");
    }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // The ICMS element of every item of sale 000330, each checked inside a note.
    std::vector<std::string> Gerar(ContextoGeracao& contexto) {
        foundation::SqlQuery cabecalho(conexao_, kCabecalho);
        foundation::SqlQuery itens(conexao_, kItens);
        // Both queries must be open before the loop below, since the generator reads the current
        // item row together with the header row.
        for (foundation::SqlQuery* q : {&cabecalho, &itens}) {
            q->ParamByName("CODEMPRESA").SetString("01");
            q->ParamByName("NUMNF").SetString("000330");
            q->ParamByName("SERIE").SetString("01");
            q->Open();
        }
        std::vector<std::string> grupos;
        for (; !itens.Eof(); itens.Next()) {
            // A new document for each item keeps its imposto apart, so a schema error belongs to
            // that item alone.
            pugi::xml_document documento;
            pugi::xml_node imposto = documento.append_child("imposto");
            // Starts with a leftover text, so the check for "" also proves that GerarGrupoICMS
            // clears the message when it succeeds.
            std::string erro = "anterior";
            GrupoICMS::GerarGrupoICMS(conexao_, documento, imposto, itens, cabecalho, contexto, "3", erro);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(erro, "");
            EXPECT_EQ(testsupport::ValidateAgainstSchema(testicms::NotaComImposto(imposto, "3"), "nfe_v4.00.xsd"),
                      "");
            // If ICMS had no group inside, pugixml would give a null node and the entry would read
            // ":", which fails the comparison instead of crashing.
            pugi::xml_node grupo = imposto.child("ICMS").first_child();
            grupos.push_back(std::string(grupo.name()) + ":" + Filhos(grupo));
        }
        return grupos;
    }

    // Must stay declared before conexao_: members are built in this order, and the connection
    // takes its path and login from db_. On the way out the connection goes first.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

TEST_F(GrupoICMSBanco, SampleSaleWritesCST10WithBothFCPsAndCST60WithTheWithheldValues) {
    // Sets the NFC-e key, which is what lets vBCSTRet, pST, vICMSSubstituto and vICMSSTRet into
    // the second item's group.
    Executar("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
             "VALUES ('01', 'ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE', 'I', 1)");
    ContextoGeracao contexto;
    contexto.codEmpresa = "01";
    const std::vector<std::string> grupos = Gerar(contexto);
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_EQ(grupos[0],
              "ICMS10:orig=0;CST=10;modBC=3;vBC=19.80;pICMS=18.00;vICMS=3.56;vBCFCP=19.80;pFCP=2.00;vFCP=0.40;"
              "modBCST=4;pMVAST=40.00;vBCST=27.72;pICMSST=18.00;vICMSST=1.98;vBCFCPST=27.72;pFCPST=2.00;"
              "vFCPST=0.16;");
    // 10 litres; ST rate 18% of SP plus the profile's FCP of 2%; the FCP-ST
    // value comes from its base and that rate.
    EXPECT_EQ(grupos[1],
              "ICMS60:orig=0;CST=60;vBCSTRet=50.00;pST=20.00;vICMSSubstituto=8.00;vICMSSTRet=5.00;"
              "vBCFCPSTRet=50.00;pFCPSTRet=2.00;vFCPSTRet=1.00;");
    // The context collects the withheld FCP-ST of the CST 60 item, 50.00 x 2% = 1.00. The 0.16 of
    // FCP-ST and the 0.40 of FCP in the CST 10 item go into neither of these two totals.
    EXPECT_NEAR(contexto.totalFCPSTRetido, 1.00, 1e-9);
    EXPECT_NEAR(contexto.totalFCP, 0, 1e-9);
}

TEST_F(GrupoICMSBanco, SwitchesFollowTheModuleTheDateAndTheActiveProfile) {
    // Only the NF-e key is set: the NFC-e module sends no withheld ST base.
    Executar("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
             "VALUES ('01', 'ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE', 'I', 1)");
    // Adds the four Efet elements: with no reduction the base is 58.99, and 58.99 x 18% = 10.6182
    // is written as 10.62.
    Executar("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
             "VALUES ('01', 'ENVIAR_ICMSEFETIVO', 'I', 1)");
    // With this date still in the future vICMSSubstituto is left out, even in the second run,
    // where the other withheld ST elements are written.
    Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('NOTATECNICA_2018.005_1.10', 'D', "
             "'2999-01-01')");
    // Without an active profile the FCP rate falls from 2% to the state's 1%: vFCPSTRet becomes
    // 50.00 x 1% = 0.50 and pST, where written, 18 + 1 = 19.00.
    Executar("UPDATE PERFILIMPOSTO SET ATIVO = 0");
    ContextoGeracao contexto;
    contexto.codEmpresa = "01";
    std::vector<std::string> grupos = Gerar(contexto);
    ASSERT_EQ(grupos.size(), 2u);
    // The state's FCP rate of the product (1%) stands in for the profile's.
    EXPECT_EQ(grupos[1],
              "ICMS60:orig=0;CST=60;vBCFCPSTRet=50.00;pFCPSTRet=1.00;vFCPSTRet=0.50;"
              "pRedBCEfet=0.00;vBCEfet=58.99;pICMSEfet=18.00;vICMSEfet=10.62;");

    // Another module reads the NF-e key; the date is still ahead.
    foundation::GetSessao().setModulo("FAT");
    // A new context, so the total checked at the end is the second run's 0.50 and not the sum of
    // both runs.
    ContextoGeracao outro;
    outro.codEmpresa = "01";
    // The parameter instance was not dropped in between: the module is looked at while generating,
    // so changing the session is enough.
    grupos = Gerar(outro);
    EXPECT_EQ(grupos[1],
              "ICMS60:orig=0;CST=60;vBCSTRet=50.00;pST=19.00;vICMSSTRet=5.00;"
              "vBCFCPSTRet=50.00;pFCPSTRet=1.00;vFCPSTRet=0.50;"
              "pRedBCEfet=0.00;vBCEfet=58.99;pICMSEfet=18.00;vICMSEfet=10.62;");
    EXPECT_NEAR(outro.totalFCPSTRetido, 0.50, 1e-9);
}

TEST_F(GrupoICMSBanco, CustomerOfAnotherStateGetsNoWithheldValues) {
    // The FCP-ST elements vanish too, although they need no parameter to be sent: for CST 60 the
    // customer's state must match the branch's.
    Executar("UPDATE CLIENTE SET ESTADO = 'MG' WHERE CODCLIENTE = '000002'");
    ContextoGeracao contexto;
    const std::vector<std::string> grupos = Gerar(contexto);
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_EQ(grupos[1], "ICMS60:orig=0;CST=60;");
}

TEST_F(GrupoICMSBanco, RateLookUpsAreBoundAndGiveZeroWithoutARow) {
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaICMSEstado(conexao_, "SP"), 18);
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPUF(conexao_, "000003", "SP"), 1);
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPUF(conexao_, "000003", "MG"), 0);
    // Bound as a parameter, the quotes are part of the product code and match no row. Pasted into
    // the SQL text, the condition would hold for other rows and could bring back a rate.
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPUF(conexao_, "0' OR '1'='1", "SP"), 0);
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPPerfil(conexao_, "000003", "01", "001", "SP"), 2);
    // Differs from the line before in one argument, and the next line in the product alone, so
    // both are shown to take part in the search.
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPPerfil(conexao_, "000003", "01", "002", "SP"), 0);
    EXPECT_DOUBLE_EQ(AliquotasICMS::AliquotaFCPPerfil(conexao_, "000001", "01", "001", "SP"), 0);
}

// The MVA rule needs both switches set and an operation that does not reduce the base. The two
// runs differ in that last condition, and just modBC, pMVAST and pICMSST change with it.
TEST_F(GrupoICMSBanco, MVARuleGivesWayWhenTheOperationReducesTheBase) {
    Executar("UPDATE CDOPERC SET ICMSBASEREDUZIDA = 'N' WHERE CODOPER = '001'");
    Executar("UPDATE PARACAD SET SUBSTRIBSAIDA = 'S'");
    Executar("UPDATE PARAFAT SET USARMVACADPRODREDUCAOBASE = 'S'");
    // 35 differs from the 40 that the item's ST base percentage gives, so pMVAST shows which
    // column was used.
    Executar("UPDATE NFSAIDI SET PERCIVASUBSTRIBSAIDA = 35 WHERE NUMNF = '000330' AND ID_ITEM = 1");
    ContextoGeracao contexto;
    std::vector<std::string> grupos = Gerar(contexto);
    EXPECT_EQ(grupos[0],
              "ICMS10:orig=0;CST=10;modBC=0;vBC=19.80;pICMS=18.00;vICMS=3.56;vBCFCP=19.80;pFCP=2.00;vFCP=0.40;"
              "modBCST=4;pMVAST=35.00;vBCST=27.72;pICMSST=18.00;vICMSST=1.98;vBCFCPST=27.72;pFCPST=2.00;"
              "vFCPST=0.16;");

    Executar("UPDATE CDOPERC SET ICMSBASEREDUZIDA = 'S' WHERE CODOPER = '001'");
    // Makes the second run read its parameters again after the update, instead of working with
    // what the instance already holds.
    foundation::TParametrosBO::DestroyInstancia();
    grupos = Gerar(contexto);
    EXPECT_EQ(grupos[0],
              "ICMS10:orig=0;CST=10;modBC=3;vBC=19.80;pICMS=18.00;vICMS=3.56;vBCFCP=19.80;pFCP=2.00;vFCP=0.40;"
              "modBCST=4;pMVAST=40.00;vBCST=27.72;pICMSST=20.00;vICMSST=1.98;vBCFCPST=27.72;pFCPST=2.00;"
              "vFCPST=0.16;");
}

}  // namespace
