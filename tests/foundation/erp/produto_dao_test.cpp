// ctest-label: erp
// ctest-needs: firebird
#include "foundation/erp/produto_dao.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// Runs the product look-up, pesquisaProduto, against Firebird test databases and checks which
// PRODUTO row a typed value leads to and how the returned record is filled. The table kCasos
// drives LookupOrderTable, which keeps one database for each distinct script of extra rows. The
// other look-up tests share a fixture with a database, a connection and settings the DAO fetches
// through a callback, except the one on the old schema, which builds its own. Extra rows are
// scripted before the connection is put to use, and a null result means that no product was found.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

// Baseline settings: grade control and price per branch are off and all three search keys are on.
// The key captions are matched as text, so a caption the look-up does not know, such as
// "Descrição", switches that key off. Codempresaprod is left as the type sets it; the cases that
// need "E" or "S" set it on their own copy.
TConfigPesquisaProduto ConfigPadrao() {
    TConfigPesquisaProduto cfg;
    cfg.Controlegrade = "N";
    cfg.Precoporfilial = "N";
    cfg.Chave1 = "Código Produto";
    cfg.Chave2 = "Referência";
    cfg.Chave3 = "Referência Fabricante";
    // Selects the ORDEMPESQUISAPRODUTO rows that apply, those starting with '01', and gives the
    // prefix that Codempresaprod compares codes with.
    cfg.CodEmpresaLogada = "01";
    // Special prices are valid or not as of this date, so a test can make them vanish by moving
    // it.
    cfg.DataSessao = DateTime::FromParts(2024, 5, 10);
    return cfg;
}

// The fields stand in the order pesquisaProduto takes them, and the cases fill them by position:
// {true} searches by code only, {false, true} asks for the short form, {false, false, true} leaves
// the code search out. Reordering them would change the meaning of the cases without a compile
// error.
struct Flags {
    bool somenteCodigo = false;
    bool formaCurta = false;
    bool semPesquisaCodigo = false;
    // On by default, so that a miss gives null; with false, a value starting with S or P comes
    // back as a placeholder product.
    bool somenteExistente = true;
};

// One lookup: the rows and settings it runs on, and what it must find
// ("" = nothing).
struct Caso {
    // Shown by SCOPED_TRACE when a check fails, which is how a failing row of the table is told
    // from the others.
    const char* nome;
    const char* valor;
    Flags flags;
    const char* esperado;
    // Compared with CodGradePesquisa whenever a product is expected, so the default also demands
    // that no grade is reported.
    const char* gradeEsperada = "";
    // Its text is also the key of the database the case runs on: cases with the same script share
    // one, and cases with "" share the one without extra rows.
    const char* montagem = "";  // extra rows
    // Changes the settings for this case alone; null keeps ConfigPadrao as it is. A plain function
    // pointer takes only lambdas without captures.
    void (*ajuste)(TConfigPesquisaProduto&) = nullptr;
};

// The two number columns rank the rows in opposite ways: the reference has 1 and 2, the code 2 and
// 1.
const char* const kOrdemCodigoReferencia =
    "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 2, 'Referencia', 'REFERENCIA');\n"
    "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 2, 1, 'CodProd', 'CODIGO');\n";

// With company "01" these codes tell the two company modes apart. Mode "E" accepts codes that
// start with the second digit, 1, so 100001 passes. Mode "S" accepts codes that start with the
// whole 01, so 010007 passes and 100001 does not.
const char* const kProdutosPorEmpresa =
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('100001', 'PRODUTO DA EMPRESA 1', 'EMP1');\n"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('010007', 'PRODUTO DA EMPRESA 01', 'EMP01');\n";

// Values as long as the widest columns: a reference and a unit barcode of
// 28 characters (VARCHAR(30)), a 20-character code with a 17-character grade.
const char* const kValoresLongos =
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000881', 'REF LONGA', "
    "'REF-FORNECEDOR-ABCDEFGHIJ-28');\n"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000882', 'BARRA LONGA');\n"
    "INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000882', 'UN', '', "
    "'7891000100100123456789012345');\n"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('PRODUTO-CODIGO-20-CH', 'CODIGO LONGO');\n"
    "INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA) VALUES ('PRODUTO-CODIGO-20-CH', 'GRADE-LONGA-17-CH', "
    "'7890000009999');\n";

// A search order naming number columns before the reference: a value no
// number column can take (a text, a number beyond the column) skips them.
const char* const kOrdemComNumeros =
    "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'Grade', 'GRADE');\n"
    "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 2, 2, 'Preco', 'PRECO');\n"
    "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 3, 3, 'Referencia', 'REFERENCIA');\n"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, PRECO, GRADE) VALUES ('000883', 'REF TEXTO', 'REF-X', "
    "2.5, 0);\n"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, GRADE) VALUES ('000884', 'REF NUMERICA', "
    "'7891000100100', 0);\n";

// Fields left out take the defaults of Caso, so {} means every flag off but somenteExistente. A
// search by code drops outer blanks and fits the value to six digits: "1" becomes 000001, and "
// 0000002 " keeps its last six, 000002. "000005G" matches as code 000005 followed by grade G. ARZ5
// gives 000001 through the reference key and nothing once the keys are cleared. With PRECO in the
// search order, "2.5" finds the product priced 2.5, while "2,5" finds nothing.
const Caso kCasos[] = {
    {"codigo curto completado com zeros", "1", {true}, "000001"},
    {"codigo longo usa os seis ultimos", " 0000002 ", {true}, "000002"},
    {"codigo inexistente", "999999", {true}, ""},
    {"sem ordem: codigo como digitado", "000003", {}, "000003"},
    {"chave codigo completa com zeros", "4", {}, "000004"},
    {"chave referencia", "ARZ5", {}, "000001"},
    {"chave referencia do fabricante", "LV-DIP-500", {}, "000004"},
    {"codigo de barras da grade", "7890000005024", {}, "000005", "M"},
    {"codigo do produto seguido da grade", "000005G", {}, "000005", "G"},
    {"codigo de barras da unidade", "17891000100100", {}, "000001"},
    {"referencia antiga", "ARROZ-ANTIGO", {}, "000001"},
    {"apostrofo procurado, nao injetado", "D'AGUA", {}, "000777", "",
     "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA) VALUES ('000777', 'AGUA', 'D''AGUA');\n"},
    {"apostrofo sem produto", "X' OR '1'='1", {}, ""},
    {"chaves desligadas", "ARZ5", {}, "", "", "",
     [](TConfigPesquisaProduto& c) { c.Chave1 = c.Chave2 = c.Chave3 = ""; }},
    {"legenda desconhecida nao e chave", "ARZ5", {}, "", "", "",
     [](TConfigPesquisaProduto& c) { c.Chave1 = "Descrição"; c.Chave2 = c.Chave3 = ""; }},
    {"ordem da empresa: codigo primeiro", "2", {}, "000002", "", kOrdemCodigoReferencia},
    {"ordem da empresa: depois a referencia", "INST01", {}, "000002", "", kOrdemCodigoReferencia},
    {"ordem: valor longo pula o codigo mas chega ao codigo de barras", "7891000100103", {}, "000001", "",
     kOrdemCodigoReferencia},
    {"ordem: sem pesquisa por codigo", "2", {false, false, true}, "", "", kOrdemCodigoReferencia},
    {"ordem: campo que nao e coluna e ignorado", "INST01", {}, "000002", "",
     "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'CODPROD = CODPROD OR 1=1 --', 'X');\n"
     "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 2, 2, 'Referencia', 'REFERENCIA');\n"},
    {"ordem: campo invalido nao encontra tudo", "nada", {}, "", "",
     "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'CODPROD = CODPROD OR 1=1 --', 'X');\n"},
    {"ordem: CODPROD em maiusculas e coluna comum", "2", {}, "", "",
     "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'CODPROD', 'CODIGO');\n",
     [](TConfigPesquisaProduto& c) { c.Chave1 = c.Chave2 = c.Chave3 = ""; }},
    {"ordem de outra empresa nao vale", "2", {}, "000002", "",
     "INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('02', 1, 1, 'Referencia', 'REFERENCIA');\n"},
    {"empresa E: so codigos com o segundo digito", "100001", {true}, "100001", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "E"; }},
    {"empresa E: outros codigos nao", "1", {true}, "", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "E"; }},
    {"empresa E: tambem por campo", "EMP1", {}, "100001", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "E"; }},
    {"empresa E: por campo, outro prefixo nao", "ARZ5", {}, "", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "E"; }},
    {"empresa S: codigo inteiro da empresa", "10007", {true}, "010007", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "S"; }},
    {"empresa S: outros codigos nao", "100001", {true}, "", "", kProdutosPorEmpresa,
     [](TConfigPesquisaProduto& c) { c.Codempresaprod = "S"; }},
    {"grade controlada: referencia", "CAM-BAS", {}, "000005", "", "",
     [](TConfigPesquisaProduto& c) { c.Controlegrade = "S"; }},
    {"preco por filial: codigo de barras da filial", "7891000100999", {}, "000001", "",
     "INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000001', 'UN', '01', '7891000100999');\n",
     [](TConfigPesquisaProduto& c) { c.Precoporfilial = "S"; }},
    {"preco por filial: codigo de barras de outra filial", "7891000100999", {}, "", "",
     "INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000001', 'UN', '02', '7891000100999');\n",
     [](TConfigPesquisaProduto& c) { c.Precoporfilial = "S"; }},
    // A value longer than a column cannot match it: that comparison is left
    // out and the lookup goes on.
    {"valor longo: referencia de 28", "REF-FORNECEDOR-ABCDEFGHIJ-28", {}, "000881", "", kValoresLongos},
    {"valor longo: referencia de 28 com grade controlada", "REF-FORNECEDOR-ABCDEFGHIJ-28", {}, "000881", "",
     kValoresLongos, [](TConfigPesquisaProduto& c) { c.Controlegrade = "S"; }},
    {"valor longo: referencia de 28 na forma curta", "REF-FORNECEDOR-ABCDEFGHIJ-28", {false, true}, "000881", "",
     kValoresLongos},
    {"valor longo: codigo de barras da unidade de 28", "7891000100100123456789012345", {}, "000882", "",
     kValoresLongos},
    {"valor longo: codigo de barras de 28 com preco por filial", "7891000100100123456789012345", {}, "", "",
     kValoresLongos, [](TConfigPesquisaProduto& c) { c.Precoporfilial = "S"; }},
    {"valor longo: codigo de 20 seguido de grade de 17", "PRODUTO-CODIGO-20-CHGRADE-LONGA-17-CH", {},
     "PRODUTO-CODIGO-20-CH", "GRADE-LONGA-17-CH", kValoresLongos},
    {"valor longo: 40 caracteres nada encontram", "SEM-PRODUTO-XXXXXXXXXXXXXXXXXXXXXXXXXXXX", {}, "", "",
     kValoresLongos},
    {"valor longo: 40 caracteres pela ordem da empresa", "SEM-PRODUTO-XXXXXXXXXXXXXXXXXXXXXXXXXXXX", {}, "", "",
     kOrdemCodigoReferencia},
    {"valor longo: 40 caracteres chegam ao provisorio", "P999999999999999999999999999999999999999",
     {false, false, false, false}, "P999999999999999999999999999999999999999", "", kValoresLongos},
    {"valor longo: 40 caracteres so por codigo", "SEM-PRODUTO-XXXXXXXXXXXXXXXXXXXXXXXXXXXX", {true}, ""},
    {"valor longo: 40 caracteres com brancos a direita cabem", "REF-FORNECEDOR-ABCDEFGHIJ-28            ", {},
     "000881", "", kValoresLongos},
    {"ordem com numeros: texto passa ao campo de texto", "REF-X", {}, "000883", "", kOrdemComNumeros},
    {"ordem com numeros: numero alem do inteiro", "7891000100100", {}, "000884", "", kOrdemComNumeros},
    {"ordem com numeros: numero que o preco guarda", "2.5", {}, "000883", "", kOrdemComNumeros},
    {"ordem com numeros: numero com virgula", "2,5", {}, "", "", kOrdemComNumeros},
    {"ordem com numeros: nada encontrado", "SEM-PRODUTO", {}, "", "", kOrdemComNumeros},
};

// Each test gets a fresh database and fresh settings, since gtest builds a new fixture object for
// every TEST_F. LookupOrderTable uses only the log reset and brings its own databases.
class ProdutoDaoTest : public ::testing::Test {
protected:
    // The log is reached through a global function, so it is reset on both sides of a test: what
    // an earlier test wrote must not satisfy or spoil a check on the log text.
    void SetUp() override { ResetLogsForTests(); }
    void TearDown() override { ResetLogsForTests(); }

    // Not part of SetUp, so that a test can run its script on db_ first and open the connection
    // once the rows are there.
    void Conectar() { conn_.Open(); }

    // Builds a new DAO on every call, with a callback that returns a copy of the current cfg_. A
    // test can therefore change cfg_ between two calls and the next look-up follows it. The branch
    // and the detail switch come before the flags in the DAO's parameter list, but last here
    // because few tests set them.
    std::unique_ptr<TProduto> Pesquisar(const std::string& valor, const Flags& f, const std::string& filial = "",
                                        bool detalhe = false) {
        TProdutoDaoImpl dao(&conn_, [this] { return cfg_; });
        return dao.pesquisaProduto(valor, filial, detalhe, f.somenteCodigo, f.formaCurta, f.semPesquisaCodigo,
                                   f.somenteExistente);
    }

    // Declared first, so it is constructed before the database and the connection and destroyed
    // after both.
    testsupport::ProgramFolderGuard pasta_;
    testsupport::TestDatabase db_;
    // Must stay below db_: its initializer reads the path of db_, and members are destroyed in
    // reverse order, so the connection goes before its database.
    SqlConnection conn_{ParamsOf(db_)};
    TConfigPesquisaProduto cfg_ = ConfigPadrao();
};

// Runs every row of kCasos with its own settings and its own DAO, on a database shared by the rows
// that have the same script. The look-ups must not change data, or the result of a case would
// depend on those before it.
TEST_F(ProdutoDaoTest, LookupOrderTable) {
    // One database per set of extra rows.
    struct Base {
        testsupport::TestDatabase db;
        // Null until the script has run. Declared after db, so it is destroyed first.
        std::unique_ptr<SqlConnection> conn;
    };
    // Keyed by std::string, so scripts are compared by content and not by pointer. The nodes of a
    // map do not move, so a connection stays valid while further databases are added.
    std::map<std::string, Base> bases;
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        // try_emplace creates a Base, and with it a database, only when the script is new; for a
        // known script it just returns the existing entry.
        auto [it, nova] = bases.try_emplace(caso.montagem);
        if (nova) {
            // Runs once per database. Repeating it for each case would insert the same rows again.
            if (*caso.montagem) it->second.db.ExecuteScript(caso.montagem);
            it->second.conn = std::make_unique<SqlConnection>(ParamsOf(it->second.db));
        }
        // A fresh copy for each case, so an adjustment does not carry over to the next one.
        TConfigPesquisaProduto cfg = ConfigPadrao();
        if (caso.ajuste) caso.ajuste(cfg);
        TProdutoDaoImpl dao(it->second.conn.get(), [cfg] { return cfg; });
        auto p = dao.pesquisaProduto(caso.valor, "", false, caso.flags.somenteCodigo, caso.flags.formaCurta,
                                     caso.flags.semPesquisaCodigo, caso.flags.somenteExistente);
        if (!*caso.esperado) {
            // The streamed text is evaluated only when the check fails, that is when p is not
            // null, so p->Codprod is not read through a null pointer.
            EXPECT_EQ(p, nullptr) << "found " << p->Codprod;
            continue;
        }
        // A fatal check: a product missing here ends the whole test, and the remaining cases do
        // not run.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Codprod, caso.esperado);
        EXPECT_EQ(p->CodGradePesquisa, caso.gradeEsperada);
    }
}

// The only entry of the search order is an SQL condition instead of a column name. It must not
// reach the query as a condition, which would match every product; the look-up finds nothing and
// the log names the entry.
TEST_F(ProdutoDaoTest, SearchOrderEntryThatIsNotAColumnIsLogged) {
    db_.ExecuteScript("INSERT INTO ORDEMPESQUISAPRODUTO VALUES ('01', 1, 1, 'CODPROD = CODPROD OR 1=1 --', 'X');");
    Conectar();
    EXPECT_EQ(Pesquisar("nada", {}), nullptr);
    std::string log = testsupport::ReadFile(GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("o campo \"CODPROD = CODPROD OR 1=1 --\" não é uma coluna da tabela PRODUTO"),
              std::string::npos)
        << log;
}

// With somenteExistente off, a value that matches nothing yields a new record carrying the value
// as its code. The first letter decides the kind: "S123" gets type S and "09", "P9" gets type R
// and "00". A digit or a small letter gives null.
TEST_F(ProdutoDaoTest, NothingFoundGivesPlaceholderByFirstLetter) {
    Conectar();
    Flags criar;
    criar.somenteExistente = false;

    auto servico = Pesquisar("S123", criar);
    ASSERT_NE(servico, nullptr);
    EXPECT_EQ(servico->Codprod, "S123");
    EXPECT_EQ(servico->Ativo, "S");
    EXPECT_EQ(servico->Tipoprod, "S");
    EXPECT_EQ(servico->Codtipoproduto, "09");
    EXPECT_EQ(servico->Unidadeent, "UN");
    EXPECT_EQ(servico->Unidadesaida, "UN");
    EXPECT_EQ(servico->TipoEstoque, teNormal);
    EXPECT_EQ(servico->EnviarGTIN, 1);
    // The placeholder keeps the classification object of a new TProduto, while its unit list stays
    // null.
    EXPECT_NE(servico->Clasfisc, nullptr);
    EXPECT_EQ(servico->Produnid, nullptr);

    auto mercadoria = Pesquisar("P9", criar);
    ASSERT_NE(mercadoria, nullptr);
    EXPECT_EQ(mercadoria->Tipoprod, "R");
    EXPECT_EQ(mercadoria->Codtipoproduto, "00");

    EXPECT_EQ(Pesquisar("123", criar), nullptr);
    EXPECT_EQ(Pesquisar("p9", criar), nullptr);
    EXPECT_EQ(Pesquisar("P9", {}), nullptr);  // existing only

    // An empty value is a value like any other: with the search keys on it
    // finds a product with an empty manufacturer's reference; without them, nothing.
    auto vazio = Pesquisar("", criar);
    ASSERT_NE(vazio, nullptr);
    EXPECT_EQ(vazio->Codprod, "000002");
    // Placeholders are still allowed here, but an empty value has no S or P to start with.
    cfg_.Chave1 = cfg_.Chave2 = cfg_.Chave3 = "";
    EXPECT_EQ(Pesquisar("", criar), nullptr);
}

// The code search turns "1" into 000001, and with a branch and details asked for, each sub-record
// is loaded from its own rows.
TEST_F(ProdutoDaoTest, FullFormLoadsSubRecords) {
    Conectar();
    Flags codigo;
    codigo.somenteCodigo = true;
    auto p = Pesquisar("1", codigo, "01", true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Descricao, "ARROZ TIPO 1 5KG");
    EXPECT_DOUBLE_EQ(p->Preco, 24.90);
    EXPECT_DOUBLE_EQ(p->Fatorconversao, 6);
    EXPECT_EQ(p->Multdivide, "M");
    EXPECT_EQ(p->Dt_cadastro, DateTime::FromParts(2023, 1, 15));
    EXPECT_EQ(p->TipoEstoque, teNormal);
    EXPECT_EQ(p->EnviarGTIN, 1);

    ASSERT_NE(p->Precofilial, nullptr);
    // Differs from the product's own price of 24.90, which shows that the value comes from the
    // branch's row.
    EXPECT_DOUBLE_EQ(p->Precofilial->Preco, 23.90);
    EXPECT_EQ(p->Precofilial->Descricaopreco, "VAREJO");
    ASSERT_NE(p->Produtodetalhe, nullptr);
    EXPECT_DOUBLE_EQ(p->Produtodetalhe->Aliqcofins, 7.60);
    EXPECT_EQ(p->Produtodetalhe->Pis_cst, "01");
    ASSERT_NE(p->Produnid, nullptr);
    ASSERT_EQ(p->Produnid->Count(), 2);
    ASSERT_NE(p->Precosespeciais, nullptr);
    ASSERT_EQ(p->Precosespeciais->Count(), 1);
    EXPECT_DOUBLE_EQ(p->Precosespeciais->Item(0).Preco, 22.00);
    ASSERT_NE(p->Clasfisc, nullptr);
    EXPECT_EQ(p->Clasfisc->Codigoncm, "10063021");
}

// Tells two states apart: a sub-record that was looked up without finding a row is null, while one
// that was not looked up remains the empty object a new TProduto holds.
TEST_F(ProdutoDaoTest, SubRecordsWithoutRowsAreNull) {
    // A branch without a price, no special price valid on the session date,
    // a classification that is not registered.
    db_.ExecuteScript("UPDATE PRODUTO SET CODCLASFIS = '999' WHERE CODPROD = '000001';");
    cfg_.DataSessao = DateTime::FromParts(2019, 12, 31);
    Conectar();
    Flags codigo;
    codigo.somenteCodigo = true;
    // Branch "02" has no price for this product, whereas "01" has one.
    auto p = Pesquisar("1", codigo, "02", true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Precofilial, nullptr);
    EXPECT_EQ(p->Precosespeciais, nullptr);
    EXPECT_EQ(p->Clasfisc, nullptr);

    // Without a branch, the branch price stays the new record's; without
    // details asked for, the details too.
    auto servico = Pesquisar("2", codigo, "", false);
    ASSERT_NE(servico, nullptr);
    ASSERT_NE(servico->Precofilial, nullptr);
    // An empty code marks the object as untouched by any row.
    EXPECT_EQ(servico->Precofilial->Codprod, "");
    ASSERT_NE(servico->Produtodetalhe, nullptr);
    EXPECT_EQ(servico->Produtodetalhe->Codigolistaservico, "");
    EXPECT_EQ(servico->Produnid, nullptr);  // no unit rows
}

// The unit rows are either those without a branch or those of the given branch, never both
// together. The added row for "01" leaves the common count at 2, and with price per branch on it
// is the only one returned.
TEST_F(ProdutoDaoTest, UnitsFollowPricePerBranch) {
    db_.ExecuteScript(
        "INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000001', 'UN', '01', '111');\n");
    Conectar();
    Flags codigo;
    codigo.somenteCodigo = true;
    auto comum = Pesquisar("1", codigo, "01");
    ASSERT_NE(comum->Produnid, nullptr);
    EXPECT_EQ(comum->Produnid->Count(), 2);  // the rows without a branch

    cfg_.Precoporfilial = "S";
    auto porFilial = Pesquisar("1", codigo, "01");
    ASSERT_NE(porFilial->Produnid, nullptr);
    ASSERT_EQ(porFilial->Produnid->Count(), 1);
    EXPECT_EQ(porFilial->Produnid->Item(0).Codbarra, "111");
}

// The branch and the details are asked for as well, to show that the short form ignores both.
TEST_F(ProdutoDaoTest, ShortFormReadsFewColumnsAndNoSubRecord) {
    Conectar();
    Flags curta;
    curta.somenteCodigo = true;
    curta.formaCurta = true;
    auto p = Pesquisar("4", curta, "01", true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Descricao, "DIPIRONA SODICA 500MG 10 COMPRIMIDOS");
    EXPECT_EQ(p->Controlelote, "S");
    // The stock kind is worked out from the columns read, so the short form has to include the lot
    // control for teLote to come out.
    EXPECT_EQ(p->TipoEstoque, teLote);
    EXPECT_DOUBLE_EQ(p->Preco, 8.50);
    EXPECT_EQ(p->Codtipoproduto, "00");
    EXPECT_EQ(p->Tipomedicamento, 0);       // not in the short set
    // The full form turns a missing factor into 1; the short form does not apply that rule and
    // leaves 0.
    EXPECT_DOUBLE_EQ(p->Fatorconversao, 0);  // not in the short set
    EXPECT_EQ(p->Precofilial->Codprod, "");  // the new record's
    EXPECT_EQ(p->Produnid, nullptr);

    // The short form through a key (statement by field).
    Flags curtaPorChave;
    curtaPorChave.formaCurta = true;
    auto r = Pesquisar("LV-DIP-500", curtaPorChave);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Codprod, "000004");
}

// The row has nothing but its code. In the full form texts become empty and numbers 0, except that
// the conversion factor becomes 1 and Multdivide "M", so that converting a quantity leaves it
// unchanged.
TEST_F(ProdutoDaoTest, NullColumnsGiveEmptyValuesAndTheFillRules) {
    db_.ExecuteScript("INSERT INTO PRODUTO (CODPROD) VALUES ('000900');");
    Conectar();
    Flags codigo;
    codigo.somenteCodigo = true;
    auto p = Pesquisar("900", codigo, "01", true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Descricao, "");
    EXPECT_EQ(p->Dt_cadastro, DateTime());
    EXPECT_DOUBLE_EQ(p->Fatorconversao, 1);
    EXPECT_EQ(p->Multdivide, "M");
    EXPECT_EQ(p->EscalaRelevante, 0);  // a NULL column reads as 0, unlike a new product
    EXPECT_EQ(p->EnviarGTIN, 0);
    EXPECT_EQ(p->TipoEstoque, teNormal);
    // Details were asked for and no row exists, hence null.
    EXPECT_EQ(p->Produtodetalhe, nullptr);
    EXPECT_NE(p->Clasfisc, nullptr);  // no classification code: the new record's
}

// The serial number wins over the lot, and the lot over the grade: "S", "N", 2 gives teSerie, not
// teGrade2. Only a capital S counts, and a grade outside 1 to 3, such as 7, falls back to
// teNormal.
TEST(TProduto, StockControlKind) {
    struct {
        const char* serie;
        const char* lote;
        int grade;
        int esperado;
    } casos[] = {
        {"S", "S", 0, teSerie}, {"S", "N", 2, teSerie}, {"N", "S", 1, teLote}, {"", "", 1, teGrade1},
        {"N", "N", 2, teGrade2}, {"N", "N", 3, teGrade3}, {"N", "N", 7, teNormal}, {"s", "s", 0, teNormal},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TProduto::CalcularTipoEstoque(c.serie, c.lote, c.grade), c.esperado)
            << c.serie << "/" << c.lote << "/" << c.grade;
    }
    // The defaults of a new record, which the look-up tests rely on wherever a column or a
    // sub-record is not read.
    TProduto novo;
    EXPECT_EQ(novo.TipoEstoque, teNormal);
    EXPECT_EQ(novo.EscalaRelevante, 1);
    EXPECT_EQ(novo.EnviarGTIN, 1);
    EXPECT_NE(novo.Precofilial, nullptr);
    EXPECT_NE(novo.Produtodetalhe, nullptr);
    EXPECT_NE(novo.Clasfisc, nullptr);
    EXPECT_EQ(novo.Produnid, nullptr);
    EXPECT_EQ(novo.Precosespeciais, nullptr);
}

// An ERP database of an older version: PRODUTO without the columns that
// later versions added.
TEST(ProdutoEsquemaAntigo, MissingOptionalColumnsKeepDefaults) {
    std::vector<std::string> arquivos = testsupport::DefaultSqlFiles();
    arquivos.push_back("variants/300_erp_antigo.sql");
    testsupport::TestDatabase db("erp_antigo", arquivos);
    SqlConnection conn(ParamsOf(db));
    TConfigPesquisaProduto cfg = ConfigPadrao();
    // The callback refers to cfg, which is declared before the DAO and so outlives it.
    TProdutoDaoImpl dao(&conn, [&cfg] { return cfg; });

    // By code, full form, with details. The columns this database lacks must leave the defaults of
    // a new TProduto in place instead of making the look-up fail.
    auto porCodigo = dao.pesquisaProduto("2", "", true, true, false, false, true);
    ASSERT_NE(porCodigo, nullptr);
    EXPECT_EQ(porCodigo->EnviarGTIN, 1);  // the row holds 0, but the column is gone
    EXPECT_EQ(porCodigo->Id_Marca, 0);
    EXPECT_EQ(porCodigo->Descricao, "INSTALACAO DE EQUIPAMENTO");

    // The statement by field lists its columns by name: only those this database has.
    auto porReferencia = dao.pesquisaProduto("INST01", "", false, false, false, false, true);
    ASSERT_NE(porReferencia, nullptr);
    EXPECT_EQ(porReferencia->Codprod, "000002");
    EXPECT_EQ(porReferencia->EnviarGTIN, 1);
}

}  // namespace
