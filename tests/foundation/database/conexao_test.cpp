// ctest-label: database
// ctest-needs: firebird
#include "foundation/database/conexao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// The order is path, user, password. The table test pairs these names by index with the three
// values of a row, so reordering them would mix up its cases.
const char* const kVariaveis[] = {"CAMINHOBANCOQUORVIX", "USUARIOBANCOQUORVIX", "SENHABANCOQUORVIX"};

// Program folder, system alias folder and environment of one test.
class ConexaoTest : public ::testing::Test {
protected:
    // Each test starts without the variables, with an empty system alias folder and no connection
    // left on this thread; otherwise the machine's own settings or an earlier test could decide
    // the result. The folder members are built before this body runs, so sistema_ already has its
    // path.
    ConexaoTest() {
        for (const char* v : kVariaveis) ::unsetenv(v);
        TConexao::SetPastaAliasSistema(sistema_.path());
        TConexao::DescartarConexaoDaThreadParaTestes();
        ResetLogsForTests();
    }
    // This body runs before the members are destroyed, so the thread's connection is dropped and
    // the alias folder pointed away from sistema_ while both temporary folders still exist.
    ~ConexaoTest() override {
        for (const char* v : kVariaveis) ::unsetenv(v);
        TConexao::DescartarConexaoDaThreadParaTestes();
        TConexao::SetPastaAliasSistema("/etc");
        ResetLogsForTests();
    }

    // Changes the variables of the whole process, replacing earlier values. An empty argument sets
    // an empty variable and does not unset it.
    void Ambiente(const std::string& caminho, const std::string& usuario, const std::string& senha) {
        ::setenv("CAMINHOBANCOQUORVIX", caminho.c_str(), 1);
        ::setenv("USUARIOBANCOQUORVIX", usuario.c_str(), 1);
        ::setenv("SENHABANCOQUORVIX", senha.c_str(), 1);
    }
    void Arquivo(const std::string& nome, const std::string& conteudo) {
        testsupport::WriteFile(pasta_.path() / nome, conteudo);
    }
    // Gives an empty string while no log file exists, so a check that looks for a message fails on
    // the text and not on opening the file.
    std::string LogDoDia() {
        fs::path arquivo = GetLogArquivo().NomeArquivo();
        return fs::exists(arquivo) ? testsupport::ReadFile(arquivo) : "";
    }

    testsupport::ProgramFolderGuard pasta_;
    testsupport::TempDir sistema_;
};

// The rows layer the sources. The environment counts only with all three variables; Caminho.ini or
// Caminho.Dir then replaces it, and the alias is looked up only when neither gave settings.
// Quorvix.ini next replaces user and password, and QuorvixCheckout.ini replaces the path as well.
TEST_F(ConexaoTest, SettingsSourcesInTheirOrder) {
    // The files carry these scrambled forms while the rows expect the plain text, so a value
    // passed through without unscrambling fails the comparison.
    const std::string u1 = Criptografar("gerente"), s1 = Criptografar("segredo");
    const std::string u2 = Criptografar("estoque"), s2 = Criptografar("senhaestoque");
    struct Case {
        const char* nome;
        std::vector<std::string> ambiente;  // empty: not set; otherwise the three values ("" = unset)
        std::map<std::string, std::string> arquivos;
        std::map<std::string, std::string> alias_sistema;
        std::string caminho, usuario, senha;  // expected
        std::string erro;                     // expected failure text instead
    };
    // Traced for the row where Quorvix.ini has an empty user: Caminho.ini gives /db/nf.fdb and the
    // user gerente, then Quorvix.ini keeps the path, turns the user into SYSDBA and brings its own
    // password.
    const Case cases[] = {
        {"environment alone, trimmed", {" /db/a.fdb ", " joao ", " pw "}, {}, {}, "/db/a.fdb", "joao", "pw", ""},
        {"two of three variables: ignored", {"/db/a.fdb", "joao", ""}, {}, {},
         "", "", "", "Não foi possível conectar ao banco de dados. \rAlias não encontrado: QUORVIX"},
        {"Caminho.ini wins over the environment, scrambled credentials",
         {"/db/a.fdb", "joao", "pw"},
         {{"Caminho.ini", "[DATABASENF]\r\nCaminho=srv:/db/nf.fdb\r\nUsuario=" + u1 + "\r\nSenha=" + s1 + "\r\n"}},
         {}, "srv:/db/nf.fdb", "gerente", "segredo", ""},
        {"caminho.ini spelled otherwise, DATABASEESTOQUE when DATABASENF is empty",
         {"/db/a.fdb", "joao", "pw"},
         {{"caminho.INI", "[DATABASENF]\nCaminho=\n[DATABASEESTOQUE]\nCaminho=/db/estoque.fdb\nUsuario=" + u2 +
                              "\nSenha=" + s2 + "\n"}},
         {}, "/db/estoque.fdb", "estoque", "senhaestoque", ""},
        {"Caminho.ini with nothing in it empties the environment's values",
         {"/db/a.fdb", "joao", "pw"}, {{"Caminho.ini", "[OUTRA]\nX=1\n"}}, {}, "", "", "", ""},
        {"Caminho.Dir: first line, SYSDBA and the default password whatever the environment",
         {"/db/a.fdb", "joao", "pw"}, {{"Caminho.Dir", "/srv/ERP/Dados.FDB\r\nsegunda linha\r\n"}}, {},
         "/srv/ERP/Dados.FDB", "SYSDBA", "plovrinte", ""},
        {"the alias in the program folder", {},
         {{"bde_aliases.ini", "[OUTRO]\nPATH=/x\n[quorvix]\nSERVER NAME=localhost:/var/erp/ERP.FDB\nUSER NAME=X\n"}},
         {}, "localhost:/var/erp/ERP.FDB", "SYSDBA", "plovrinte", ""},
        {"the alias in the system folder", {}, {},
         {{"bde_aliases.ini", "[QUORVIX]\nDATABASE NAME=/var/erp/a=b.fdb\n"}}, "/var/erp/a=b.fdb", "SYSDBA", "plovrinte", ""},
        {"an alias without parameter lines", {}, {}, {{"bde_aliases.ini", "[QUORVIX]\n"}},
         "", "", "", "Não foi possível conectar ao banco de dados. \rO alias QUORVIX não tem parâmetros."},
        {"the environment keeps the alias away", {"/db/a.fdb", "joao", "pw"}, {}, {{"bde_aliases.ini", "[QUORVIX]\nP=/alias.fdb\n"}},
         "/db/a.fdb", "joao", "pw", ""},
        {"Quorvix.ini with an empty user gives SYSDBA over Caminho.ini's",
         {},
         {{"Caminho.ini", "[DATABASENF]\nCaminho=/db/nf.fdb\nUsuario=" + u1 + "\nSenha=" + s1 + "\n"},
          {"QUORVIX.ini", "[Conexao]\nUsuario=\nSenha=" + s2 + "\n"}},
         {}, "/db/nf.fdb", "SYSDBA", "senhaestoque", ""},
        {"Quorvix.ini scrambled user, empty password", {"/db/a.fdb", "joao", "pw"},
         {{"Quorvix.ini", "[conexao]\nUsuario=" + u2 + "\n"}}, {}, "/db/a.fdb", "estoque", "plovrinte", ""},
        {"QuorvixCheckout.ini replaces the path even with an empty one; user as read; 3-digit password",
         {"/db/a.fdb", "joao", "pw"},
         {{"QuorvixCheckout.ini", "[CONEXAO]\nCaminho=\nUsuario=caixa\nSenha=" + CodificarTexto("abc") + "\n"}},
         {}, "", "caixa", "abc", ""},
        {"QuorvixCheckout.ini with empty user and password", {"/db/a.fdb", "joao", "pw"},
         {{"QuorvixCheckout.ini", "[CONEXAO]\nCaminho=/pdv/pdv.fdb\n"}}, {}, "/pdv/pdv.fdb", "SYSDBA", "plovrinte", ""},
        {"no source at all", {}, {}, {}, "", "", "", "Não foi possível conectar ao banco de dados. \rAlias não encontrado: QUORVIX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // What one row leaves behind would be a source for the next. The folders are emptied and
        // not merely overwritten, because names such as Caminho.ini and caminho.INI can exist side
        // by side.
        for (const char* v : kVariaveis) ::unsetenv(v);
        for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove_all(e.path());
        for (const auto& e : fs::directory_iterator(sistema_.path())) fs::remove_all(e.path());
        // A row that sets the environment must list exactly three values. An empty one stays
        // unset, which is how the "two of three" row gets its missing password.
        if (!c.ambiente.empty()) {
            for (size_t i = 0; i < 3; ++i)
                if (!c.ambiente[i].empty()) ::setenv(kVariaveis[i], c.ambiente[i].c_str(), 1);
        }
        for (const auto& [nome, conteudo] : c.arquivos) Arquivo(nome, conteudo);
        for (const auto& [nome, conteudo] : c.alias_sistema) testsupport::WriteFile(sistema_.path() / nome, conteudo);

        // The same instance serves all rows, so a load must also clear what the previous one left:
        // the row with nothing useful in Caminho.ini expects three empty values right after a row
        // that filled them.
        TConexao& conexao = TConexao::getInstancia();
        if (!c.erro.empty()) {
            try {
                conexao.carregarConfiguracao();
                ADD_FAILURE() << "no failure";
            } catch (const Erro& e) {
                EXPECT_EQ(e.what(), c.erro);
            }
            continue;
        }
        // Loading only reads settings and does not connect; paths such as /db/a.fdb need not
        // exist.
        conexao.carregarConfiguracao();
        EXPECT_EQ(conexao.caminhoBanco(), c.caminho);
        EXPECT_EQ(conexao.usuario(), c.usuario);
        EXPECT_EQ(conexao.senha(), c.senha);
    }
}

TEST_F(ConexaoTest, NewConnectionsBelongToTheCaller) {
    testsupport::TestDatabase db;
    Ambiente(db.path().string(), "SYSDBA", "masterkey");
    // Both connections are alive at the same time, so different addresses prove two separate
    // objects.
    auto a = GetConexao().novaConexaoBanco();
    auto b = GetConexao().novaConexaoBanco();
    ASSERT_TRUE(a->Connected());
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->Dialect(), 1);
    EXPECT_EQ(&GetConexao(), &TConexao::getInstancia());
}

TEST_F(ConexaoTest, MissingDatabaseIsTranslatedAndLogged) {
    Ambiente((pasta_.path() / "nao_existe.fdb").string(), "SYSDBA", "masterkey");
    const std::string traducao =
        "Banco de dados inacessível. \rA situação pode ocorrer por alguma mudança no endereço do seu banco de dados, "
        "sendo assim será necessário efetuar a correção. Acione o suporte para validar a causa e realizar a possível "
        "correção.";
    // The second attempt must give the same text as the first, so a failure neither changes the
    // next request nor wraps its message twice.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            GetConexao().getConexaoBanco();
            FAIL();
        } catch (const Erro& e) {
            EXPECT_EQ(e.what(), "Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: " + traducao);
        }
    }
    std::string log = LogDoDia();
    EXPECT_NE(log.find("ERRO : [TConexao"), std::string::npos) << log;
    // In the log the translation's break is an indented line of its own.
    std::string traducaoNoLog = traducao;
    // The translation has a single carriage return, so replacing the first one found is enough.
    traducaoNoLog.replace(traducaoNoLog.find('\r'), 1, "\n    ");
    EXPECT_NE(log.find(traducaoNoLog), std::string::npos) << log;

    // The shared connection stayed absent: once the settings point at a
    // database, the next request makes it.
    testsupport::TestDatabase db;
    Ambiente(db.path().string(), "SYSDBA", "masterkey");
    EXPECT_TRUE(GetConexao().getConexaoBanco().Connected());
}

// The embedded engine opens a database file without checking the password
// (a server on loopback would refuse a wrong one); the settings pass it on.
TEST_F(ConexaoTest, EmbeddedEngineIgnoresThePassword) {
    testsupport::TestDatabase db;
    Ambiente(db.path().string(), "SYSDBA", "errada");
    auto c = GetConexao().novaConexaoBanco();
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(c->params().password, "errada");
}

TEST_F(ConexaoTest, SharedConnectionIsPerThreadAndReopenedWhenDropped) {
    testsupport::TestDatabase db;
    Ambiente(db.path().string(), "SYSDBA", "masterkey");
    SqlConnection& principal = GetConexao().getConexaoBanco();
    // On one thread a second request hands back the same object.
    EXPECT_EQ(&principal, &GetConexao().getConexaoBanco());

    SqlConnection* outra = nullptr;
    // The thread has its own connection and uses it there. Joining before outra is read makes the
    // read safe; afterwards the pointer is only compared, never followed, since its object may
    // have ended with the thread.
    std::thread t([&] {
        outra = &GetConexao().getConexaoBanco();
        SqlQuery q(*outra, "SELECT 1 AS UM FROM RDB$DATABASE");
        q.Open();
        EXPECT_EQ(q.FieldByName("UM").AsInteger(), 1);
    });
    t.join();
    EXPECT_NE(outra, &principal);

    // The server drops the shared connection.
    auto admin = GetConexao().novaConexaoBanco();
    // Deleting rows of MON$ATTACHMENTS makes Firebird close those attachments. The condition
    // spares admin's own, which is running the statement.
    SqlQuery kill(*admin, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.ExecSQL();
    {
        SqlQuery q(principal, "SELECT COUNT(*) AS N FROM RDB$RELATIONS");
        // The loss is met by the next statement, so Connected() is checked after this failing Open
        // and not straight after the DELETE.
        EXPECT_THROW(q.Open(), Erro);
    }
    EXPECT_FALSE(principal.Connected());

    // While the database cannot be reached, the request fails translated and logged.
    admin.reset();
    // The file is moved and not deleted, so the same database can return to the same path later.
    // admin is released first, so it does not stay attached to a file that moves.
    fs::path longe = db.path().string() + ".fora";
    fs::rename(db.path(), longe);
    try {
        GetConexao().getConexaoBanco();
        ADD_FAILURE();
    } catch (const Erro& e) {
        // rfind with position 0 tests only how the message begins; whatever follows the translated
        // first line is not compared.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: "
                                              "Banco de dados inacessível. \r", 0), 0u) << e.what();
    }
    EXPECT_NE(LogDoDia().find("ERRO : [TConexao"), std::string::npos);
    fs::rename(longe, db.path());

    // The connection is reopened inside the same object, so a reference taken before the drop,
    // like principal, can still be used.
    SqlConnection& de_novo = GetConexao().getConexaoBanco();
    EXPECT_EQ(&de_novo, &principal);
    EXPECT_TRUE(de_novo.Connected());
    SqlQuery q(de_novo, "SELECT COUNT(*) AS N FROM RDB$RELATIONS");
    q.Open();
    EXPECT_GT(q.FieldByName("N").AsInteger(), 0);
}

// The point-of-sale configuration as the device layer fills it.
class ConfiguracaoPDVTeste : public pdv::TConfiguracaoPDV {
public:
    // Public fields let the test change the settings after the object has been handed over.
    std::string caminho, usuario = "SYSDBA", senha = "masterkey";
    std::string CaminhoBanco() const override { return caminho; }
    std::string UsuarioBanco() const override { return usuario; }
    std::string SenhaBanco() const override { return senha; }
    bool LogHabilitado() const override { return false; }
    std::string SenhaLiberacao() const override { return {}; }
};

// The worker-thread connection reads the point-of-sale configuration object
// itself, the one the rest of the point of sale reads.
TEST_F(ConexaoTest, WorkerThreadConnectionFromThePointOfSaleSettings) {
    testsupport::TestDatabase db;
    std::vector<std::string> avisos;
    // The handler holds a reference to the local avisos, so it must be cleared before the test
    // returns. The checks here are EXPECT and not ASSERT, so a failed one still reaches that
    // cleanup at the end.
    SetFalhaConexaoThread([&](const std::string& m) { avisos.push_back(m); });

    pdv::SetConfiguracaoPDV(nullptr);  // the monitor never fills it
    // Without a configuration the caller still gets an object, unconnected, and the problem goes
    // to the handler instead of being thrown.
    auto sem = CriarConexaoThread("CnThreadTrans");
    EXPECT_FALSE(sem->Connected());

    auto config = std::make_shared<ConfiguracaoPDVTeste>();
    config->caminho = (pasta_.path() / "nao_existe.fdb").string();
    pdv::SetConfiguracaoPDV(config);
    auto falha = CriarConexaoThread("CnThreadCons");
    EXPECT_FALSE(falha->Connected());
    // One notice came from the missing configuration and one from the missing file, both with the
    // same text.
    EXPECT_EQ(avisos, (std::vector<std::string>(2, "Não foi possível conectar ao banco de dados no diretório informado!")));

    // The object already registered is edited and not registered again, so this succeeds only if
    // each creation reads the settings afresh.
    config->caminho = db.path().string();
    config->usuario = db.user();
    config->senha = db.password();
    auto boa = CriarConexaoThread("CnThreadTrans");
    EXPECT_TRUE(boa->Connected());
    // Still two: a successful connection adds no notice.
    EXPECT_EQ(avisos.size(), 2u);
    pdv::SetConfiguracaoPDV(nullptr);
    SetFalhaConexaoThread(nullptr);
}

}  // namespace
