// ctest-label: database
// ctest-needs: firebird
#include "foundation/database/generic_dao.h"

#include <gtest/gtest.h>

#include <optional>

#include "foundation/database/entity_rows.h"
#include "foundation/database/funcoes_bd.h"
#include "foundation/database/query_bde_dbexpress.h"
#include "foundation/util/errors.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

// A record of a settings table whose later columns an older ERP lacks.
struct Parametros {
    // Apart from the company code and the date, the defaults here differ from zero, empty and
    // false, so a test can tell a property that kept its default from one that was cleared or read
    // as zero.
    int CODEMPRESA = 0;
    std::string SERIE = "1";
    int INTERVALO = 30;       // added by a later ERP version
    bool USALOG = true;       // added by a later ERP version
    // The pair is the unscaled number and its count of decimals: 250 with 2 decimals is 2.50, and
    // a stored 1.5 reads back as 150 with 2.
    Decimal TAXA{250, 2};     // added by a later ERP version
    DateTime ULTIMOENVIO;

    static const PropertyTable& Properties() {
        // The table is a function-local static, built on the first call and shared by later ones.
        // Only properties marked Optional may be absent from a result; CODEMPRESA and SERIE must
        // be in the row or the read throws.
        static const EntityTable<Parametros> table("TParametros", {
            Prop<&Parametros::CODEMPRESA>("CODEMPRESA"),
            Prop<&Parametros::SERIE>("SERIE"),
            Prop<&Parametros::INTERVALO>("INTERVALO").Optional(),
            Prop<&Parametros::USALOG>("USALOG").Optional(),
            Prop<&Parametros::TAXA>("TAXA").Optional(),
            Prop<&Parametros::ULTIMOENVIO>("ULTIMOENVIO").Optional(),
        });
        return table;
    }
};

// No property is optional, so a query read into this entity has to return all six columns. CLIENTE
// also has an EXTRA column with no property here, which reading must pass over.
struct Cliente {
    std::string CODCLIE;
    std::string NOME;
    int64_t LIMITE = 0;
    bool ATIVO = false;
    DateTime CADASTRO;
    std::string OBSERVACAO;

    static const PropertyTable& Properties() {
        static const EntityTable<Cliente> table("TCliente", {
            Prop<&Cliente::CODCLIE>("CODCLIE"),
            Prop<&Cliente::NOME>("NOME"),
            Prop<&Cliente::LIMITE>("LIMITE"),
            Prop<&Cliente::ATIVO>("ATIVO"),
            Prop<&Cliente::CADASTRO>("CADASTRO"),
            Prop<&Cliente::OBSERVACAO>("OBSERVACAO"),
        });
        return table;
    }
};

class ClienteDao : public TGenericDAO<Cliente> {
public:
    // The constructor takes the connection as a plain pointer and accepts null; the failure tests
    // rely on the error coming later, at the search.
    ClienteDao(const std::string& tabela, SqlConnection* c) : TGenericDAO<Cliente>(tabela, c) {}
};

// Only the database path is filled in; the other connection settings keep the defaults of
// ConnectionParams.
ConnectionParams ParamsOf(const testsupport::TestDatabase& db) {
    ConnectionParams p;
    p.database = db.path().string();
    return p;
}

class GenericDaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The COMMIT stands between the two halves because Firebird lets rows into a new table
        // only once its creation is committed. Text constants use double quotes, as SQL dialect 1
        // allows, so D'AV needs no escaping. The three clients cover distinct cases: a full row,
        // one with an apostrophe and NULLs, and one with a limit beyond 32 bits and an ATIVO that
        // is neither 0 nor 1.
        db_.ExecuteScript(
            "CREATE TABLE PARAMNOVO (CODEMPRESA INTEGER, SERIE VARCHAR(3), INTERVALO INTEGER, USALOG INTEGER, "
            "TAXA NUMERIC(15,2), ULTIMOENVIO DATE);\n"
            "CREATE TABLE PARAMVELHO (CODEMPRESA INTEGER, SERIE VARCHAR(3));\n"
            "CREATE TABLE CLIENTE (CODCLIE VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(40), LIMITE NUMERIC(18,0), "
            "ATIVO INTEGER, CADASTRO DATE, OBSERVACAO VARCHAR(100), EXTRA VARCHAR(5));\n"
            "CREATE TABLE PEDIDOC (CODCLIE VARCHAR(10), NOME VARCHAR(40), LIMITE NUMERIC(18,0), ATIVO INTEGER, "
            "CADASTRO DATE, OBSERVACAO BLOB SUB_TYPE TEXT);\n"
            "CREATE GENERATOR GEN_TESTE;\n"
            "COMMIT;\n"
            "INSERT INTO CLIENTE VALUES (\"001\", \"Ana\", 100, 1, \"2024-01-02 03:04:05\", NULL, \"x\");\n"
            "INSERT INTO CLIENTE VALUES (\"D'AV\", \"Somewhere Ltda\", NULL, 0, NULL, \"where\", NULL);\n"
            "INSERT INTO CLIENTE VALUES (\"003\", \"Carla\", 5000000000, 2, NULL, NULL, NULL);\n");
        conn_.Open();
    }

    // A database without the ERP tables: these tests create their own.
    testsupport::TestDatabase db_{"bare", {}};
    // Must stay declared after db_: its initializer reads the path from db_, and members are
    // destroyed in reverse order, so the connection goes before the database it uses.
    SqlConnection conn_{ParamsOf(db_)};
};

TEST_F(GenericDaoTest, ReadRowKeepsDefaultsForNullAndMissingOptionalColumns) {
    conn_.ExecuteDirect("INSERT INTO PARAMNOVO VALUES (1, \"2\", NULL, NULL, NULL, NULL)");
    conn_.ExecuteDirect("INSERT INTO PARAMNOVO VALUES (2, NULL, 45, 0, 1.5, \"2024-05-06 07:08:09\")");
    conn_.ExecuteDirect("INSERT INTO PARAMVELHO VALUES (3, \"9\")");

    SqlQuery q(conn_, "SELECT * FROM PARAMNOVO ORDER BY CODEMPRESA");
    q.Open();
    Parametros nulos;
    ReadRow(q, nulos);
    EXPECT_EQ(nulos.CODEMPRESA, 1);
    EXPECT_EQ(nulos.SERIE, "2");
    EXPECT_EQ(nulos.INTERVALO, 30);  // NULL keeps the record's default
    EXPECT_TRUE(nulos.USALOG);
    EXPECT_EQ(nulos.TAXA, (Decimal{250, 2}));

    Parametros limpos;
    // The cursor has not moved, so this reads the same row again, now with NULL overwriting the
    // defaults. A cleared decimal keeps its two places: 0 with 2 decimals.
    ReadRow(q, limpos, NullColumns::Clear);
    EXPECT_EQ(limpos.INTERVALO, 0);
    EXPECT_FALSE(limpos.USALOG);
    EXPECT_EQ(limpos.TAXA, (Decimal{0, 2}));

    q.Next();
    Parametros cheios;
    ReadRow(q, cheios);
    // SERIE is NULL in this row and keeps its default though it isn't optional: Optional concerns
    // a column missing from the result, not a NULL in it.
    EXPECT_EQ(cheios.SERIE, "1");
    EXPECT_EQ(cheios.INTERVALO, 45);
    EXPECT_FALSE(cheios.USALOG);
    EXPECT_EQ(cheios.TAXA, (Decimal{150, 2}));
    EXPECT_EQ(cheios.ULTIMOENVIO, DateTime::FromParts(2024, 5, 6, 7, 8, 9));

    // An older database without the later columns: they keep their defaults.
    SqlQuery velho(conn_, "SELECT * FROM PARAMVELHO");
    velho.Open();
    Parametros antigo;
    ReadRow(velho, antigo);
    EXPECT_EQ(antigo.CODEMPRESA, 3);
    EXPECT_EQ(antigo.SERIE, "9");
    EXPECT_EQ(antigo.INTERVALO, 30);
    EXPECT_TRUE(antigo.USALOG);
    EXPECT_TRUE(antigo.ULTIMOENVIO.IsNull());

    // A column that is not optional must be there.
    SqlQuery parcial(conn_, "SELECT CODEMPRESA FROM PARAMVELHO");
    parcial.Open();
    // SERIE is the missing column here; the other absent ones are optional and would have been
    // passed over.
    EXPECT_THROW(ReadRow(parcial, antigo), Erro);
}

// A row is read into an entity through the column of each property that
// the statement found once for the entity's table. Those positions belong
// to one statement and one table: two tables on one row, a table made
// where a freed one was, the same SQL text prepared again after the table
// changed, and a row read in a unit of work after the unit let its
// statement go.
TEST_F(GenericDaoTest, ReadRowFindsEachPropertysColumnPerStatementAndTable) {
    struct Par {
        std::string A;
        std::string B;
        // The -1 tells three outcomes apart: a column not in the result leaves it, a NULL read
        // with Clear gives 0, and a value replaces it.
        int N = -1;
    };
    // Every table lives in this one slot, so each new one sits where the last was.
    std::optional<EntityTable<Par>> tabela;
    // Builds a fresh table that maps A, B and N to the given column names, then reads the query's
    // current row through it. Only N may be missing. Since the entity is new on each call, nothing
    // can carry over from an earlier read.
    auto ler = [&](const SqlQuery& q, const char* a, const char* b, const char* n) {
        tabela.reset();
        tabela.emplace("TPar", std::vector<PropertyInfo>{Prop<&Par::A>(a), Prop<&Par::B>(b),
                                                         Prop<&Par::N>(n).Optional()});
        Par par;
        ReadRow(q, *tabela, &par, NullColumns::Clear);
        return par;
    };
    auto esperar = [](const Par& par, const std::string& a, const std::string& b, int n) {
        EXPECT_EQ(par.A, a);
        EXPECT_EQ(par.B, b);
        EXPECT_EQ(par.N, n);
    };
    const std::string sql = "SELECT * FROM CLIENTE WHERE CODCLIE = :C";
    SqlQuery q(conn_, sql);
    q.ParamByName("C").SetString("001");
    {
        SqlUnitOfWork unidade(conn_);
        q.Open();
        esperar(ler(q, "CODCLIE", "NOME", "NOVA"), "001", "Ana", -1);  // no NOVA column: kept
        // A and B swap columns compared with the previous read, so positions remembered from the
        // earlier table would give "001" and "Ana" the wrong way round. The mixed case also shows
        // that column names match regardless of case.
        esperar(ler(q, "nome", "CodClie", "ATIVO"), "Ana", "001", 1);
        SqlQuery outra(conn_, sql);  // the same text in the same unit
        outra.ParamByName("C").SetString("003");
        outra.Open();
        esperar(ler(outra, "NOME", "CODCLIE", "ATIVO"), "Carla", "003", 2);
    }
    // The unit has let its statements go; the row read stays readable, by tables old and new.
    esperar(ler(q, "CODCLIE", "NOME", "NOVA"), "001", "Ana", -1);
    esperar(ler(q, "EXTRA", "CODCLIE", "LIMITE"), "x", "001", 100);

    // The table gains a column: the same text prepared again finds it.
    q.Close();
    conn_.ExecuteDirect("ALTER TABLE CLIENTE ADD NOVA INTEGER");
    // Existing rows hold NULL in an added column, which Clear would read as 0. Storing 7 proves
    // that the value itself was found.
    conn_.ExecuteDirect("UPDATE CLIENTE SET NOVA = 7 WHERE CODCLIE = \"001\"");
    // The parameter set before the first Open is still in force after Close, so the same client
    // comes back.
    q.Open();
    esperar(ler(q, "CODCLIE", "NOME", "NOVA"), "001", "Ana", 7);

    // A mandatory column the result lacks, or a query not run yet: the query's own error.
    SqlQuery naoAberta(conn_, sql);
    for (const SqlQuery* consulta : {&q, &naoAberta}) {
        try {
            ler(*consulta, "FALTA", "CODCLIE", "NOVA");
            // Records the failure without leaving the test, so the second query is still checked;
            // FAIL would return at once.
            ADD_FAILURE() << "no error";
        } catch (const Erro& e) {
            EXPECT_STREQ(e.what(), "Campo 'FALTA' não encontrado.");
        }
    }
}

// A number read into an integer property that cannot hold it is refused
// naming the field, never wrapped (4294967326 into an int is not 30).
TEST_F(GenericDaoTest, ReadRowRefusesNumbersBeyondTheProperty) {
    struct Inteiro {
        int N = -1;
    };
    struct Grande {
        int64_t N = -1;
    };
    // The table name given here reappears in the refusal message, which is how the check below
    // knows which entity was read.
    const EntityTable<Inteiro> inteiro("TInteiro", {Prop<&Inteiro::N>("N")});
    const EntityTable<Grande> grande("TGrande", {Prop<&Grande::N>("N")});
    struct Caso {
        const char* coluna;
        const char* valor;
        bool em64;                      // read into an int64_t property, else an int
        std::optional<int64_t> lido;    // none: refused
    };
    // The refused values sit just past a limit or would wrap to something plausible: modulo 2^32,
    // 4294967303 becomes 7 and 4294967297 becomes 1. 2147483648 and -2147483649 are one step
    // outside an int, and 1e19 is above the int64_t maximum of about 9.2e18. The accepted ones
    // include both ends of int, and 12.5, which rounds to 13.
    const Caso casos[] = {
        {"VALOR", "4294967326", false, std::nullopt},
        {"ALIQ", "4294967303", false, std::nullopt},
        {"VALOR", "2147483648", false, std::nullopt},
        {"GRANDE", "4294967297", false, std::nullopt},
        {"GRANDE", "-2147483649", false, std::nullopt},
        {"VALOR", "1e19", true, std::nullopt},
        {"ALIQ", "2147483647", false, 2147483647},
        {"VALOR", "-2147483648", false, -2147483648LL},
        {"ALIQ", "12.5", false, 13},
        {"GRANDE", "4294967297", true, 4294967297LL},
        {"VALOR", "4294967326", true, 4294967326LL},
    };
    // One column for each way a number can be stored: floating point, decimal with four places,
    // and a whole number of up to 18 digits. The limits have to hold for each of them.
    conn_.ExecuteDirect("CREATE TABLE FAIXA (VALOR DOUBLE PRECISION, ALIQ NUMERIC(15,4), GRANDE NUMERIC(18,0))");
    for (const auto& c : casos) {
        const std::string caso = std::string(c.coluna) + " " + c.valor + (c.em64 ? " int64" : " int");
        // Leaves a single row per case, so the query below can only return the value just
        // inserted.
        conn_.ExecuteDirect("DELETE FROM FAIXA");
        conn_.ExecuteDirect(std::string("INSERT INTO FAIXA (") + c.coluna + ") VALUES (" + c.valor + ")");
        // The alias gives whichever column is under test the name N, the one both entities map.
        SqlQuery q(conn_, std::string("SELECT ") + c.coluna + " AS N FROM FAIXA");
        q.Open();
        Inteiro i;
        Grande g;
        std::string erro;
        try {
            if (c.em64) ReadRow(q, grande, &g);
            else ReadRow(q, inteiro, &i);
        } catch (const Erro& e) {
            erro = e.what();
        }
        const int64_t n = c.em64 ? g.N : i.N;
        if (c.lido) {
            EXPECT_EQ(erro, "") << caso;
            EXPECT_EQ(n, *c.lido) << caso;
        } else {
            const std::string nome = c.em64 ? "TGrande" : "TInteiro";
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The offending value follows the quote and is left unchecked, since its text
            // depends on the column's type.
            EXPECT_EQ(erro.rfind("Valor inválido no campo N de " + nome + ": '", 0), 0u) << caso << ": " << erro;
            // A refused read must leave the property as it was, not half-converted.
            EXPECT_EQ(n, -1) << caso;
        }
    }
}

TEST_F(GenericDaoTest, BindParamsWritesTheEntity) {
    Parametros p;
    p.CODEMPRESA = 9;
    p.USALOG = true;
    SqlQuery ins(conn_,
                 "INSERT INTO PARAMNOVO (CODEMPRESA, SERIE, INTERVALO, USALOG, TAXA, ULTIMOENVIO) "
                 "VALUES (:CODEMPRESA, :SERIE, :INTERVALO, :USALOG, :TAXA, :ULTIMOENVIO)");
    // Each parameter takes the value of the property with its name. SERIE, INTERVALO and TAXA were
    // not assigned above, so their defaults are written too.
    BindParams(ins, p);
    ins.ExecSQL();
    SqlQuery q(conn_, "SELECT * FROM PARAMNOVO WHERE CODEMPRESA = 9");
    q.Open();
    EXPECT_EQ(q.FieldByName("USALOG").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("TAXA").AsDecimal(2), (Decimal{250, 2}));
    // A DateTime that was never set is stored as NULL, not as some zero date.
    EXPECT_TRUE(q.FieldByName("ULTIMOENVIO").IsNull());

    SqlQuery semPropriedade(conn_, "SELECT * FROM PARAMNOVO WHERE SERIE = :OUTRO");
    // OUTRO matches no property, and the error comes while binding, before the statement is run.
    EXPECT_THROW(BindParams(semPropriedade, p), Erro);
}

TEST_F(GenericDaoTest, BuscaRegistroAddsWhereOnlyWhenTheConditionBeginsWithoutIt) {
    ClienteDao dao("CLIENTE", &conn_);
    struct Case {
        std::string condicao;
        std::string codigo;  // "" = no entity
    };
    // The condition may begin with WHERE in either case, after blanks and before a line break. The
    // word further inside, as in "Somewhere" or a quoted "where", must not count, or the statement
    // would lack its WHERE. An empty condition selects without a filter, so whichever row comes
    // first is accepted.
    const Case cases[] = {
        {"CODCLIE = \"001\"", "001"},
        {"where CODCLIE = \"003\"", "003"},
        {"  WHERE\nCODCLIE = \"003\"", "003"},
        {"NOME = \"Somewhere Ltda\"", "D'AV"},     // the word inside a value
        {"OBSERVACAO = \"where\"", "D'AV"},
        {"CODCLIE = \"999\"", ""},
        {"", "any"},
    };
    for (const auto& c : cases) {
        auto cliente = dao.buscaRegistro(c.condicao);
        if (c.codigo.empty()) {
            // No matching row is a null result, not an error.
            EXPECT_EQ(cliente, nullptr) << c.condicao;
        } else {
            ASSERT_NE(cliente, nullptr) << c.condicao;
            if (c.codigo != "any") {
                EXPECT_EQ(cliente->CODCLIE, c.codigo) << c.condicao;
            }
        }
    }
}

TEST_F(GenericDaoTest, BuscaRegistroBindsCodesWithApostrophes) {
    ClienteDao dao("CLIENTE", &conn_);
    // The value travels as a parameter and never becomes part of the SQL text, so the apostrophe
    // needs no doubling.
    auto cliente = dao.buscaRegistro("CODCLIE = :CODCLIE", {{"CODCLIE", SqlValue::Text("D'AV")}});
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->NOME, "Somewhere Ltda");
    // A code built to break out of a pasted constant is only a value here.
    EXPECT_EQ(dao.buscaRegistro("CODCLIE = :C", {{"C", SqlValue::Text("x' OR 1=1")}}), nullptr);
    // The same attempt with a double quote, which also delimits text constants in this database's
    // dialect.
    EXPECT_EQ(dao.buscaRegistro("CODCLIE = :C", {{"C", SqlValue::Text("x\" OR 1=1")}}), nullptr);
}

TEST_F(GenericDaoTest, CriarEntidadeSkipsNullsAndColumnsWithoutProperty) {
    ClienteDao dao("CLIENTE", &conn_);
    auto ana = dao.buscaRegistro("CODCLIE = \"001\"");
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->NOME, "Ana");
    EXPECT_EQ(ana->LIMITE, 100);
    EXPECT_TRUE(ana->ATIVO);
    EXPECT_EQ(ana->CADASTRO, DateTime::FromParts(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(ana->OBSERVACAO, "");  // NULL leaves it cleared; EXTRA has no property

    auto carla = dao.buscaRegistro("CODCLIE = \"003\"");
    // 5000000000 doesn't fit in 32 bits, so this fails if the value passes through an int on its
    // way to the property.
    EXPECT_EQ(carla->LIMITE, 5000000000LL);
    EXPECT_FALSE(carla->ATIVO);  // 2 is not 1
    EXPECT_TRUE(carla->CADASTRO.IsNull());
}

TEST_F(GenericDaoTest, BuscaRegistroFailures) {
    // An empty table name is accepted by the constructor and refused only when a search needs it.
    ClienteDao semTabela("", &conn_);
    try {
        semTabela.buscaRegistro("X = 1");
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "Entidade não definida.");
    }
    ClienteDao dao("CLIENTE", &conn_);
    try {
        dao.buscaRegistro("NAO_EXISTE = 1");
        FAIL();
    } catch (const Erro& e) {
        std::string text = e.what();
        // The DAO puts its own sentence, with the table name, in front of the database's message
        // and keeps the latter, so the cause stays visible to the caller.
        EXPECT_EQ(text.rfind("Não foi possível retornar o registro da tabela CLIENTE. Dynamic SQL Error", 0), 0u)
            << text;
        EXPECT_NE(text.find("Column unknown"), std::string::npos);
    }
    ClienteDao semConexao("CLIENTE", nullptr);
    EXPECT_THROW(semConexao.buscaRegistro(""), Erro);
}

TEST_F(GenericDaoTest, PreencherParametrosFollowsTheTableRules) {
    Cliente c;
    c.CODCLIE = "010";
    c.NOME = "Dora";
    c.LIMITE = 6000000000LL;  // more than 32 bits: goes whole
    c.ATIVO = true;
    c.CADASTRO = DateTime::FromParts(2024, 12, 31, 23, 59, 58, 900);
    // 70000 characters are more than a Firebird VARCHAR can hold, so the text only survives if it
    // really goes as a blob.
    std::string longa(70000, 'o');
    c.OBSERVACAO = "observação " + longa;

    // PEDIDOC.OBSERVACAO goes as a blob.
    ClienteDao pedidos("pedidoc", &conn_);
    SqlQuery ins(conn_, "INSERT INTO PEDIDOC (CODCLIE, NOME, LIMITE, ATIVO, CADASTRO, OBSERVACAO) "
                        "VALUES (:CODCLIE, :NOME, :LIMITE, :ATIVO, :CADASTRO, :OBSERVACAO)");
    EXPECT_FALSE(pedidos.preencherParametros(ins, c));
    // The kind follows the table's column and not the property: the same std::string goes as text
    // for CLIENTE further down. The DAO was given the table name in lower case and still finds the
    // column.
    EXPECT_EQ(ins.ParamByName("OBSERVACAO").value().kind(), SqlValue::Kind::Blob);
    // The date is bound as text with whole seconds. The 900 milliseconds are cut, not rounded, so
    // 23:59:58.900 stays at 58 and cannot roll over into the next year.
    EXPECT_EQ(ins.ParamByName("CADASTRO").value().AsString(), "31.12.2024 23:59:58");
    EXPECT_EQ(ins.ParamByName("ATIVO").value().AsInt64(), 1);
    ins.ExecSQL();

    c.CODCLIE = "011";
    c.CADASTRO = DateTime();
    c.ATIVO = false;
    c.OBSERVACAO = "curta";
    ClienteDao clientes("CLIENTE", &conn_);
    SqlQuery ins2(conn_, "INSERT INTO CLIENTE (CODCLIE, NOME, LIMITE, ATIVO, CADASTRO, OBSERVACAO) "
                         "VALUES (:CODCLIE, :NOME, :LIMITE, :ATIVO, :CADASTRO, :OBSERVACAO)");
    clientes.preencherParametros(ins2, c);
    EXPECT_EQ(ins2.ParamByName("OBSERVACAO").value().kind(), SqlValue::Kind::Text);
    // The entity is reused, so this also shows that an empty date binds NULL instead of the
    // earlier text.
    EXPECT_TRUE(ins2.ParamByName("CADASTRO").value().IsNull());
    ins2.ExecSQL();

    SqlQuery q(conn_, "SELECT * FROM PEDIDOC");
    q.Open();
    EXPECT_EQ(q.FieldByName("OBSERVACAO").AsString(), "observação " + longa);
    EXPECT_EQ(q.FieldByName("CADASTRO").AsDateTime(), DateTime::FromParts(2024, 12, 31, 23, 59, 58));
    EXPECT_EQ(q.FieldByName("LIMITE").AsInt64(), 6000000000LL);
    auto dora = clientes.buscaRegistro("CODCLIE = \"011\"");
    ASSERT_NE(dora, nullptr);
    EXPECT_TRUE(dora->CADASTRO.IsNull());
    EXPECT_FALSE(dora->ATIVO);
    EXPECT_EQ(dora->LIMITE, 6000000000LL);
}

TEST_F(GenericDaoTest, ValorGenerator) {
    // With true the call reads the current value; with false it advances by one and returns the
    // new value. The lines run in sequence, 0, 1, 2, 2, and depend on their order. The lower-case
    // name reaches the same generator.
    EXPECT_EQ(TFuncoesBD::ValorGenerator(conn_, "GEN_TESTE", true), 0);
    EXPECT_EQ(TFuncoesBD::ValorGenerator(conn_, "GEN_TESTE", false), 1);
    EXPECT_EQ(TFuncoesBD::ValorGenerator(conn_, "gen_teste", false), 2);
    EXPECT_EQ(TFuncoesBD::ValorGenerator(conn_, "GEN_TESTE", true), 2);  // reading does not advance

    struct Case {
        std::string nome;
        std::string texto;
    };
    // A blank name and one that isn't a plain identifier are refused with different messages, the
    // second quoting the name as given. Even a valid name in double quotes is refused.
    const Case cases[] = {
        {"", "Informe o nome do Genarator."},
        {"   ", "Informe o nome do Genarator."},
        {"GEN_TESTE, 100) AS VALOR FROM RDB$DATABASE --", "Nome de generator inválido: GEN_TESTE, 100) AS VALOR FROM RDB$DATABASE --"},
        {"\"GEN_TESTE\"", "Nome de generator inválido: \"GEN_TESTE\""},
    };
    for (const auto& c : cases) {
        try {
            TFuncoesBD::ValorGenerator(conn_, c.nome, false);
            ADD_FAILURE() << c.nome;
        } catch (const Erro& e) {
            EXPECT_EQ(e.what(), c.texto);
        }
    }
    try {
        // The name is well formed, so it passes the check and the error comes from the database.
        TFuncoesBD::ValorGenerator(conn_, "GEN_NAO_EXISTE", true);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_NE(std::string(e.what()).find("generator GEN_NAO_EXISTE is not defined"), std::string::npos) << e.what();
    }
    // Still 2: none of the refused or failed calls moved the generator.
    EXPECT_EQ(TFuncoesBD::ValorGenerator(conn_, "GEN_TESTE", true), 2);
}

TEST_F(GenericDaoTest, QueryBdeDbExpressRunsAgainOnEveryOpen) {
    try {
        // Unlike the DAO, this class rejects a null connection in its constructor.
        TQueryBdeDbExpress sem(nullptr);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "Objeto de conexão não informado");
    }
    TQueryBdeDbExpress q(&conn_);
    q.SQL().Add("SELECT COUNT(*) AS N FROM CLIENTE");
    // Added as a separate line without a leading space; the lines must be joined with a break
    // between them, or CLIENTE and WHERE would run together.
    q.SQL().Add("WHERE NOME <> :NOME");
    EXPECT_EQ(q.Params(), (std::vector<std::string>{"NOME"}));
    q.ParamByName("NOME").SetString("Ana");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    conn_.ExecuteDirect("INSERT INTO CLIENTE (CODCLIE, NOME) VALUES (\"004\", \"Davi\")");
    // Open on a query already open runs it again with the same parameter, so the count goes from 2
    // to 3 with the new row. A result kept from the first run would still say 2.
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    q.Close();
    // Clearing the text lets the same object run another statement, here one without parameters,
    // so the earlier NOME value must not get in the way.
    q.SQL().Clear();
    q.SQL().Add("SELECT NOME FROM CLIENTE WHERE CODCLIE = \"004\"");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Davi");
}

}  // namespace
