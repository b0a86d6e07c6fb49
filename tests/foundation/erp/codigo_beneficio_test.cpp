// ctest-label: complnfce
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/erp/codigo_beneficio_controller.h"
#include "foundation/erp/codigo_beneficio_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "erp_test_database.h"

using foundation::FonteCodigoBeneficio;
using foundation::SqlConnection;
using foundation::TCodigoBeneficioController;
using foundation::TCodigobeneficioDAO;

namespace {

// The logged branch and its parameters as the test sets them; records
// which values the lookup asked for.
struct Filial {
    // These defaults describe a branch that gets a code: the regime is not S, and RS is in both
    // lists. The cases below change one or two fields and leave the rest, so each one isolates a
    // rule.
    std::string regime = "N";
    // Matters just when regime is S: together with 1 it stops the lookup, while with 3 the state
    // lists still decide. That is why the default 3 can stay in the case that changes the regime
    // alone.
    std::string codRegTribut = "3";
    std::string uf = "RS";
    // The state is searched for as a piece of text, so the separator is free: "RS|PR|SC", "  RS  "
    // and even "xxRSxx" all contain RS. Case counts, and rs is not found.
    std::string obriga = "RS|PR|SC";
    std::string semCbenef = "RS";
    // Names of the values asked for, in order and with repeats. It grows across lookups until a
    // test clears it or assigns a new Filial.
    std::vector<std::string> lidos;
};

// Stands in for the session and the parameter service. It keeps a reference to the test's Filial,
// so a change to that object takes effect on the next lookup without installing the source again.
// The connection arguments are ignored.
class FonteDeTeste : public FonteCodigoBeneficio {
public:
    explicit FonteDeTeste(Filial& f) : f_(f) {}
    std::string RegimeTributarioFilial(SqlConnection&) override { return Ler("regime", f_.regime); }
    std::string CodRegTributNfe(SqlConnection&) override { return Ler("codregtribut", f_.codRegTribut); }
    std::string UfFilial(SqlConnection&) override { return Ler("uf", f_.uf); }
    // A key other than the two known ones is recorded too and answered with an empty text, so an
    // unexpected read shows up in lidos.
    std::string ParaDivTexto(SqlConnection&, const std::string& chave) override {
        if (chave == "UF_OBRIGA_CBENEF") return Ler(chave, f_.obriga);
        if (chave == "UF_INFO_SEM_CBENEF") return Ler(chave, f_.semCbenef);
        return Ler(chave, "");
    }

private:
    // Every answer passes through here, so no value can be read without leaving its name in the
    // log.
    std::string Ler(const std::string& nome, const std::string& valor) {
        f_.lidos.push_back(nome);
        return valor;
    }
    // Not owned: the Filial has to outlive this source.
    Filial& f_;
};

// The controller is reached through a shared get(), so the source installed here would remain in
// place for later tests if the destructor did not take it out.
class CodigoBeneficio : public ::testing::Test {
protected:
    CodigoBeneficio() {
        // The tax code is stored without its first digit. A lookup with "040" in mode 0 takes two
        // characters from the second one on and compares "40".
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('RS', '1001', '40', 0, 'RS051001')");
        // Type 1 row for mode 1, where three characters are taken: "0102" becomes "102".
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('RS', '1001', '102', 1, 'RS052102')");
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('PR', '1001', '40', 0, 'PR800001')");
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('SP', '1001', '40', 0, 'SP000001')");
        // A row that exists but whose benefit code is blank, with a NULL type. The lookup must
        // treat it as no code and go on to the rule for 90.
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('RS', '1001', '90', NULL, '  ')");
        // Serves the short codes: "00" leaves "0" after the first character and finds this row,
        // while "0" leaves nothing to compare and gives an empty result.
        banco_.Executar("INSERT INTO CODIGOBENEFICIO VALUES ('RS', '1002', '0', 0, 'CORTE')");
        TCodigoBeneficioController::get().definirFonte(std::make_unique<FonteDeTeste>(filial_));
    }
    // The destructor body runs before the members are destroyed, so the source is replaced while
    // filial_, which it refers to, still exists.
    ~CodigoBeneficio() override { TCodigoBeneficioController::get().definirFonte(nullptr); }

    // Asks the shared controller on this test's connection. Mode 0 is the default because most
    // calls in these tests compare the two-digit code.
    std::string Codigo(const std::string& produto, const std::string& tributario, int modo = 0) {
        return TCodigoBeneficioController::get().getCodigoBeneficio(banco_.conexao(), produto, tributario, modo);
    }

    erptest::BancoErp banco_;
    Filial filial_;
};

// Walks the decision in one table: the branch's regime, the state against the required list, the
// row for product and tax code, and last the text for 90 when no code was found. An unknown mode
// skips the row search but still reaches that last rule, as the case with mode 7 shows.
TEST_F(CodigoBeneficio, Rules) {
    struct Caso {
        const char* nome;
        // Held by value, so a case carries its complete branch and cannot be affected by the one
        // before it.
        Filial filial;
        std::string produto, tributario;
        int modo;
        std::string esperado;
    };
    // Starts from a fresh default branch, applies the change and returns the result. The parameter
    // is auto so that each case can pass its own lambda.
    auto filial = [](auto ajuste) {
        Filial f;
        ajuste(f);
        return f;
    };
    const Filial padrao;
    const Caso casos[] = {
        {"a row of the state", padrao, "1001", "040", 0, "RS051001"},
        {"the state's own row", filial([](Filial& f) { f.uf = "PR"; }), "1001", "040", 0, "PR800001"},
        {"blanks around the codes", padrao, "  1001 ", " 040  ", 0, "RS051001"},
        {"mode 1 compares the CSOSN", padrao, "1001", "0102", 1, "RS052102"},
        {"mode 1 without a row", padrao, "1001", "0103", 1, ""},
        {"unknown mode looks nothing up", padrao, "1001", "040", 2, ""},
        {"unknown mode, CST 90 of a listed state", padrao, "1001", "090", 7, "SEM CBENEF"},
        {"CST 90 without row, state listed", padrao, "2002", "090", 0, "SEM CBENEF"},
        {"CST 90 with a blank code counts as none", padrao, "1001", "090", 0, "SEM CBENEF"},
        {"CST 90 without row, state not listed", filial([](Filial& f) { f.semCbenef = "SC"; }), "2002", "090", 0,
         ""},
        {"mode 1, CSOSN 900: characters 2 to 3 are 90", padrao, "2002", "0900", 1, "SEM CBENEF"},
        {"state not required: rows do not matter", filial([](Filial& f) { f.uf = "SP"; }), "1001", "040", 0, ""},
        {"state not required, CST 90", filial([](Filial& f) { f.uf = "SP"; f.semCbenef = "SP"; }), "2002", "090",
         0, ""},
        {"state found anywhere in the list", filial([](Filial& f) { f.obriga = "xxRSxx"; }), "1001", "040", 0,
         "RS051001"},
        {"list with blanks around it", filial([](Filial& f) { f.obriga = "  RS  "; }), "1001", "040", 0,
         "RS051001"},
        {"lower-case state is not listed", filial([](Filial& f) { f.uf = "rs"; }), "1001", "040", 0, ""},
        {"empty required list", filial([](Filial& f) { f.obriga = ""; }), "1001", "040", 0, ""},
        {"Simples Nacional: nothing", filial([](Filial& f) { f.regime = "S"; f.codRegTribut = "1"; }), "1001",
         "090", 0, ""},
        {"regime S with regime code 3: the lists decide", filial([](Filial& f) { f.regime = "S"; }), "1001", "040",
         0, "RS051001"},
        {"branch without state: nothing", filial([](Filial& f) { f.uf = ""; }), "1001", "090", 0, ""},
        {"empty product finds nothing", padrao, "", "040", 0, ""},
        {"short tax code is cut within its length", padrao, "1002", "00", 0, "CORTE"},
        {"one character: nothing to compare", padrao, "1002", "0", 0, ""},
        {"empty tax code", padrao, "1001", "", 0, ""},
        {"quotes are bound, not pasted", padrao, "1001' OR '1'='1", "040", 0, ""},
    };
    for (const Caso& c : casos) {
        // The source refers to filial_, so assigning to it is enough to switch the branch. The
        // assignment also empties lidos, as the copies in the table have read nothing.
        filial_ = c.filial;
        EXPECT_EQ(Codigo(c.produto, c.tributario, c.modo), c.esperado) << c.nome;
    }
}

// Each value is read when its rule needs it, in the order of the rules.
TEST_F(CodigoBeneficio, ReadsOnlyWhatTheRulesNeed) {
    const std::vector<std::string> regime = {"regime"};
    // Regime N settles the first rule by itself, so "codregtribut" must not appear between the
    // regime and the state.
    const std::vector<std::string> ate_lista = {"regime", "uf", "UF_OBRIGA_CBENEF"};

    EXPECT_EQ(Codigo("1001", "040"), "RS051001");
    EXPECT_EQ(filial_.lidos, ate_lista);  // a code found: the second list is not needed

    // The log belongs to the fixture and keeps growing, so it is emptied before each further
    // lookup; otherwise the earlier names would be compared as well.
    filial_.lidos.clear();
    // Product 2002 has no row and "090" yields 90, so the second list has to be read to choose
    // between the fixed text and an empty result.
    EXPECT_EQ(Codigo("2002", "090"), "SEM CBENEF");
    std::vector<std::string> todos = ate_lista;
    todos.push_back("UF_INFO_SEM_CBENEF");
    EXPECT_EQ(filial_.lidos, todos);

    filial_.lidos.clear();
    filial_.regime = "S";
    filial_.codRegTribut = "1";
    EXPECT_EQ(Codigo("1001", "040"), "");
    // S with code 1 ends the lookup at once: neither the state nor a list is asked for, although
    // product 1001 has a row.
    EXPECT_EQ(filial_.lidos, (std::vector<std::string>{"regime", "codregtribut"}));
}

// Calls the DAO directly, below the rules. It takes the tax code in its stored form, "102" and not
// "0102", since the cutting is done before the DAO is reached.
TEST_F(CodigoBeneficio, DaoReadsTheRow) {
    TCodigobeneficioDAO dao(banco_.conexao());
    auto r = dao.buscaCodigo("RS", "1001", "102");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Uf, "RS");
    EXPECT_EQ(r->Codprod, "1001");
    EXPECT_EQ(r->Codigotributario, "102");
    EXPECT_EQ(r->Tipocodtributario, 1);
    EXPECT_EQ(r->Codigobeneficio, "RS052102");

    auto nulo = dao.buscaCodigo("RS", "1001", "90");
    ASSERT_TRUE(nulo);
    // A NULL type is read as 0, the same value that an ordinary mode 0 row holds.
    EXPECT_EQ(nulo->Tipocodtributario, 0);

    // A missing row gives a result that tests as false and is not an error. An empty state,
    // product or tax code ends the same way.
    EXPECT_FALSE(dao.buscaCodigo("RS", "1001", "41"));
    EXPECT_FALSE(dao.buscaCodigo("", "1001", "40"));
    EXPECT_FALSE(dao.buscaCodigo("RS", "", "40"));
    EXPECT_FALSE(dao.buscaCodigo("RS", "1001", ""));
}

TEST_F(CodigoBeneficio, DatabaseErrorsReachTheCaller) {
    banco_.Executar("DROP TABLE CODIGOBENEFICIO");
    // The failed query must surface as an exception. An empty result would look like a product
    // without a benefit code.
    EXPECT_THROW(Codigo("1001", "040"), foundation::Erro);
    // Rules that decide before the lookup still answer.
    filial_.uf = "SP";
    // SP is not in the required list, so the rules finish before the table is queried and its
    // absence goes unnoticed.
    EXPECT_EQ(Codigo("1001", "040"), "");
}

// Without a source of its own the lookup reads the session's logged branch
// and the parameter service, on the caller's connection.
TEST(CodigoBeneficioDaSessao, LoggedBranchAndParameters) {
    testsupport::TestDatabase db;  // the sample branch 01: SP, regime 1, NF-e regime code 1
    SqlConnection conexao(erptest::Parametros(db));
    auto executar = [&](const std::string& sql) { conexao.ExecuteDirect(sql); };
    executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_OBRIGA_CBENEF', 'S', 'SP,PR')");
    executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_INFO_SEM_CBENEF', 'S', 'SP')");
    executar("INSERT INTO CODIGOBENEFICIO VALUES ('SP', '1001', '40', 0, 'SP000001')");
    executar("INSERT INTO CODIGOBENEFICIO VALUES ('PR', '1001', '40', 0, 'PR000001')");
    // A branch in a state that ESTADOS does not hold, without NF-e settings.
    executar("INSERT INTO FILIAIS (CODEMPRESA, ESTADO, REGIMETRIBUTARIO) VALUES ('02', 'PR', 'S')");
    // A branch without any state.
    executar("INSERT INTO FILIAIS (CODEMPRESA, REGIMETRIBUTARIO) VALUES ('03', '3')");

    auto& controlador = TCodigoBeneficioController::get();
    // No source is installed, which makes the controller take its values from the session and the
    // parameter service instead of a test object.
    controlador.definirFonte(nullptr);
    auto& sessao = foundation::TSessao::getInstancia();
    auto codigo = [&](const std::string& produto, const std::string& tributario) {
        return controlador.getCodigoBeneficio(conexao, produto, tributario, 0);
    };

    sessao.setFilialLogada("01", &conexao);
    EXPECT_EQ(codigo("1001", "040"), "SP000001");
    EXPECT_EQ(codigo("2002", "090"), "SEM CBENEF");

    // Regime "S" with NF-e regime code 1: Simples Nacional, nothing.
    executar("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S' WHERE CODEMPRESA = '01'");
    // The branch is set again after the UPDATE, so the result does not depend on whether the
    // session kept the regime it had before.
    sessao.setFilialLogada("01", &conexao);
    EXPECT_EQ(codigo("1001", "040"), "");

    // No state record: the branch's own state column decides.
    sessao.setFilialLogada("02", &conexao);
    // Branch 02 has regime S but no NF-e code of 1, so the lists decide. PR is in "SP,PR" and the
    // row for PR is found.
    EXPECT_EQ(codigo("1001", "040"), "PR000001");
    // The second list holds SP alone, so for PR a 90 without a row gives an empty result.
    EXPECT_EQ(codigo("2002", "090"), "");

    sessao.setFilialLogada("03", &conexao);
    EXPECT_EQ(codigo("1001", "090"), "");

    // No logged branch: the session says so.
    sessao.setFilialLogada("ZZ", &conexao);
    // The call to setFilialLogada stands outside the try: an unknown branch must be accepted there
    // and reported when the lookup needs it. A try block is used because the exact message is
    // checked as well as the type.
    try {
        codigo("1001", "040");
        ADD_FAILURE() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Filial Logada não definida.");
    }
    // The parameter service is a shared instance that was used with this test's connection. It is
    // released while conexao and db still exist, so later tests start with a new one.
    foundation::TParametrosBO::DestroyInstancia();
}

}  // namespace
