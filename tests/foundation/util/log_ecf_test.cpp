// ctest-label: utils
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/logging/logs.h"
#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/util/funcoes_pdv.h"
#include "foundation/util/funcoes_quorvix.h"
#include "support/temp_dir.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// Checks the point-of-sale logs, whose writing depends on the LOG switch in QuorvixECF.Ini. The
// fixture gives each test a program folder and a clock fixed at 2024-06-01 09:05:07, so file names
// and time stamps can be compared as exact text. A test writes the switch with Chave, calls the
// logging functions and reads the result with Ler. The general log is started as well, because a
// failed write is reported there.
class LogEcfTest : public ::testing::Test {
protected:
    LogEcfTest() : relogio_(DateTime::FromParts(2024, 6, 1, 9, 5, 7)) {
        ResetLogsForTests();
        IniciarLog("Teste", "S");
    }
    // The body runs before the members are destroyed, so the logs are reset while the folder and
    // the fixed clock are still in place.
    ~LogEcfTest() override { ResetLogsForTests(); }

    void Chave(const std::string& conteudo) { testsupport::WriteFile(pasta_.path() / "QuorvixECF.Ini", conteudo); }
    // A missing file reads as empty text, so a check on a log that was not written fails by
    // comparison instead of by an exception.
    std::string Ler(const std::string& nome) const {
        auto arquivo = pasta_.path() / nome;
        return fs::exists(arquivo) ? testsupport::ReadFile(arquivo) : std::string();
    }
    std::string LogTeste() const { return Ler("log/LogTeste20240601.txt"); }

    testsupport::ProgramFolderGuard pasta_;
    ScopedClock relogio_;
};

// The flag is a plain member so that a test can flip it after the object has been registered.
struct ConfiguracaoFalsa : pdv::TConfiguracaoPDV {
    bool log = false;
    std::string CaminhoBanco() const override { return ""; }
    std::string UsuarioBanco() const override { return ""; }
    std::string SenhaBanco() const override { return ""; }
    bool LogHabilitado() const override { return log; }
    std::string SenhaLiberacao() const override { return ""; }
};

}  // namespace

TEST_F(LogEcfTest, SwitchIsReadOnEveryCall) {
    // Section and key match in any case and blanks around the value are ignored, but the value
    // itself must be SIM in capitals: "sim" leaves the log off.
    struct {
        const char* ini;  // nullptr: no file
        bool ligado;
    } casos[] = {
        {nullptr, false},
        {"[LOCALCONFIG]\r\nLOG=SIM\r\n", true},
        {"[localconfig]\r\nlog = SIM \r\n", true},
        {"[LOCALCONFIG]\r\nLOG=NAO\r\n", false},
        {"[LOCALCONFIG]\r\nLOG=sim\r\n", false},
        {"[OUTRA]\r\nLOG=SIM\r\n", false},
    };
    for (const auto& c : casos) {
        fs::remove(pasta_.path() / "QuorvixECF.Ini");
        if (c.ini) Chave(c.ini);
        EXPECT_EQ(LogECFHabilitado(), c.ligado) << (c.ini ? c.ini : "(none)");
    }
}

TEST_F(LogEcfTest, LinesGoToTheFixedFileAndToOneFilePerDay) {
    GravarLogECF("sem chave");
    GravarLogNFCe("sem chave");
    EXPECT_FALSE(fs::exists(pasta_.path() / "QUORVIXECF.LOG"));
    EXPECT_FALSE(fs::exists(pasta_.path() / "QUORVIXECFNFCE-20240601.LOG"));

    Chave("[LOCALCONFIG]\r\nLOG=SIM\r\n");
    GravarLogECF("abertura do cupom");
    GravarLogECF("fechamento");
    GravarLogNFCe("primeiro dia");
    // Moving the clock past midnight gives the NFCe log a new file; the ECF log's name carries no
    // date.
    relogio_.SetNow(DateTime::FromParts(2024, 6, 2, 23, 59, 59));
    GravarLogNFCe("segundo dia");
    EXPECT_EQ(Ler("QUORVIXECF.LOG"), "01/06/24 09:05:07 abertura do cupom\r\n01/06/24 09:05:07 fechamento\r\n");
    EXPECT_EQ(Ler("QUORVIXECFNFCE-20240601.LOG"), "01/06/24 09:05:07 primeiro dia\r\n");
    EXPECT_EQ(Ler("QUORVIXECFNFCE-20240602.LOG"), "02/06/24 23:59:59 segundo dia\r\n");

    Chave("[LOCALCONFIG]\r\nLOG=NAO\r\n");
    GravarLogECF("desligado");
    EXPECT_EQ(Ler("QUORVIXECF.LOG").find("desligado"), std::string::npos);
}

// A log that cannot be written must not break the sale that logs.
TEST_F(LogEcfTest, WriteFailureIsNotedAndDoesNotReachTheCaller) {
    Chave("[LOCALCONFIG]\r\nLOG=SIM\r\n");
    fs::create_directory(pasta_.path() / "QUORVIXECF.LOG");  // a folder where the file should be
    EXPECT_NO_THROW(GravarLogECF("linha perdida"));
    EXPECT_NE(LogTeste().find("Falha ao gravar o log do ECF"), std::string::npos) << LogTeste();
    EXPECT_NO_THROW(GravarLogNFCe("esta vai"));
    EXPECT_EQ(Ler("QUORVIXECFNFCE-20240601.LOG"), "01/06/24 09:05:07 esta vai\r\n");
}

TEST_F(LogEcfTest, PointOfSaleLogFollowsTheConfigurationFlag) {
    Chave("[LOCALCONFIG]\r\nLOG=SIM\r\n");
    TFuncoesQuorvix::GravarLog("sem configuracao");  // the monitor: no point-of-sale configuration
    auto configuracao = std::make_shared<ConfiguracaoFalsa>();
    pdv::SetConfiguracaoPDV(configuracao);
    TFuncoesQuorvix::GravarLog("flag desligada");
    configuracao->log = true;
    FuncoesQuorvix.GravarLog("flag ligada");
    // The configuration is shared by the whole process, so it is cleared before the next test. Of
    // the three calls, only the one made with a configuration whose flag is on has left a line.
    pdv::SetConfiguracaoPDV(nullptr);
    EXPECT_EQ(Ler("QUORVIXECF.LOG"), "01/06/24 09:05:07 flag ligada\r\n");
}
