// ctest-label: monitor-startup
// ctest-needs: firebird
// The monitor's own connection: the three places it looks for the ERP
// database, in order, and what it does once connected.
#include "foundation/util/criptografia.h"
#include "monitor/monitor_fixture.h"

using namespace testmonitor;
using testsupport::WriteFile;

namespace {

class ConexaoMonitorTest : public MonitorTest {
protected:
    void EscreverAlias(const std::string& caminho) {
        WriteFile(programa_.path() / "bde_aliases.ini", "[QUORVIX]\r\nSERVER NAME=" + caminho + "\r\nUSER NAME=SYSDBA\r\n");
    }
    void EscreverCaminhoIni(const std::string& caminho, const std::string& usuario, const std::string& senha) {
        WriteFile(programa_.path() / "caminho.ini", "[DATABASEESTOQUE]\r\nCAMINHO=" + caminho + "\r\nUSUARIO=" +
                                                        usuario + "\r\nSENHA=" + senha + "\r\n");
    }
};

TEST_F(ConexaoMonitorTest, TheThreeLocationsAreTriedInOrderAndTheFirstThatOpensWins) {
    const std::string banco = db_.path().string();
    const std::string naoBanco = (programa_.path() / "nao_e_banco.txt").string();
    WriteFile(naoBanco, "isto não é um banco de dados\n");
    const std::string usuario = foundation::Criptografar("SYSDBA");
    const std::string senha = foundation::Criptografar("masterkey");
    struct Caso {
        const char* nome;
        std::string caminhoDir;  // "" = no file
        std::string alias;
        std::string caminhoIni;
        std::string ini_usuario;
        bool esperado;
        std::string usuarioEsperado;
    };
    const std::vector<Caso> casos = {
        {"Caminho.Dir alone", banco, "", "", "", true, "SYSDBA"},
        {"Caminho.Dir naming a file that is no database: the alias next", naoBanco, banco, "", "", true, "SYSDBA"},
        {"alias naming nothing: caminho.ini with decoded credentials", naoBanco, naoBanco, banco, usuario, true,
         "SYSDBA"},
        {"caminho.ini alone", "", "", banco, usuario, true, "SYSDBA"},
        {"caminho.ini with credentials that decode to nonsense: tried, no crash", "", "", banco, "%%%%~~", true, ""},
        {"no location works", naoBanco, naoBanco, naoBanco, usuario, false, ""},
        {"no file at all", "", "", "", "", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* f : {"Caminho.Dir", "bde_aliases.ini", "caminho.ini"}) fs::remove(programa_.path() / f);
        if (!c.caminhoDir.empty()) EscreverCaminhoDir(c.caminhoDir);
        if (!c.alias.empty()) EscreverAlias(c.alias);
        if (!c.caminhoIni.empty()) EscreverCaminhoIni(c.caminhoIni, c.ini_usuario, senha);
        monitor::DescartarConexaoMonitor();
        auto& conexao = monitor::CriarConexao();
        EXPECT_FALSE(conexao.Conectada());
        EXPECT_EQ(conexao.BancoDisponivel(), c.esperado);
        if (c.esperado) {
            EXPECT_EQ(conexao.Parametros().database, banco);
            // Reading is checked only as SYSDBA: what an unknown name may read depends on the engine's
            // rights for it, and an empty name is the machine's own user, which is SYSDBA only for root.
            if (!c.usuarioEsperado.empty()) {
                EXPECT_EQ(conexao.Parametros().user, c.usuarioEsperado);
                foundation::SqlQuery q(conexao.Conexao(), "Select CodEmpresa From Filiais Where CodEmpresa = '01'");
                q.Open();
                EXPECT_FALSE(q.Eof());
            }
        }
    }
}

TEST_F(ConexaoMonitorTest, CaminhoDirIsLookedForInTheWorkingFolderWithoutUpperCasingIt) {
    // The working folder has lower-case letters: upper-casing it would miss the file on Linux.
    testsupport::TempDir outra;
    const fs::path pasta = outra.path() / "trabalho";
    fs::create_directories(pasta);
    WriteFile(pasta / "caminho.dir", db_.path().string() + "\n");
    auto& conexao = monitor::CriarConexao();
    EXPECT_FALSE(conexao.BancoDisponivel());  // the program folder has none
    fs::current_path(pasta);
    EXPECT_TRUE(conexao.BancoDisponivel());
    EXPECT_EQ(conexao.CaminhoLocalizado(), db_.path().string());
    fs::current_path(programa_.path());
}

TEST_F(ConexaoMonitorTest, OnceConnectedTheTestAnswersAtOnceWithoutTouchingAnyFile) {
    Conectar();
    fs::remove(programa_.path() / "Caminho.Dir");
    EXPECT_TRUE(monitor::GetConexaoMonitor().BancoDisponivel());
}

TEST_F(ConexaoMonitorTest, AFailureAfterConnectingMakesTheTestFalseOnceThenTrue) {
    EscreverCaminhoDir(db_.path().string());
    auto& conexao = monitor::CriarConexao();
    int aberturas = 0;
    conexao.DefinirAoConectar([&aberturas](const foundation::ConnectionParams&) {
        ++aberturas;
        throw std::runtime_error("componente do alias não abriu");
    });
    EXPECT_FALSE(conexao.BancoDisponivel());
    EXPECT_TRUE(conexao.Conectada());
    EXPECT_TRUE(conexao.BancoDisponivel());
    EXPECT_EQ(aberturas, 1);
}

TEST_F(ConexaoMonitorTest, ASearchPastAFailingLocationKeepsTheObjectItsHoldersUse) {
    // A stale "Caminho.Dir" first, the alias that works next: the search
    // moves the connection twice. The run holds the connection (and a unit
    // of work on it) across the engine's wait, in which the heartbeat may
    // search again: what it holds must stay the connection in use.
    const std::string naoBanco = (programa_.path() / "nao_e_banco.txt").string();
    WriteFile(naoBanco, "isto não é um banco de dados\n");
    EscreverCaminhoDir(naoBanco);
    EscreverAlias(db_.path().string());
    auto& conexao = monitor::CriarConexao();
    foundation::SqlConnection& segura = conexao.Conexao();
    ASSERT_TRUE(conexao.BancoDisponivel());
    EXPECT_EQ(&conexao.Conexao(), &segura);
    {
        foundation::SqlUnitOfWork unidade(segura);
        foundation::SqlQuery antes(segura, "Select CodEmpresa From Filiais Where CodEmpresa = '01'");
        antes.Open();
        EXPECT_FALSE(antes.Eof());
        antes.Close();
        // The attachment drops; the next heartbeat searches again.
        segura.Close();
        ASSERT_TRUE(conexao.BancoDisponivel());
        EXPECT_EQ(&conexao.Conexao(), &segura);
        foundation::SqlQuery depois(segura, "Select CodEmpresa From Filiais Where CodEmpresa = '01'");
        depois.Open();
        EXPECT_FALSE(depois.Eof());
    }
    EXPECT_EQ(conexao.Parametros().database, db_.path().string());
}

TEST_F(ConexaoMonitorTest, ServerPathsAreToldApartFromEmbeddedFiles) {
    const std::vector<std::pair<std::string, bool>> casos = {
        {"/var/lib/firebird/erp.fdb", false}, {"localhost:/var/lib/erp.fdb", true},
        {"localhost/3051:/var/erp.fdb", true}, {"servidor:C:\\ERP\\ERP.FDB", true},
        {"C:\\ERP\\ERP.FDB", false},         {"", false},
        {"./erp.fdb", false},
    };
    for (const auto& [caminho, servidor] : casos) EXPECT_EQ(monitor::CaminhoUsaServidor(caminho), servidor) << caminho;
}

}  // namespace
