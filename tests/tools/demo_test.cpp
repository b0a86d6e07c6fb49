// ctest-label: monitor-startup
// The demo shop's tools as a user meets them: its mail server started
// again on the demo's e-mail folder numbers on after the messages already
// there, and a second scripts/demo while a monitor runs in the demo folder
// refuses, says how to stop that monitor and leaves its folder alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/smtp_test_server.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Sends one message with the given subject to the server's account.
int Enviar(const testsupport::SmtpTestServer& servidor, const std::string& assunto) {
    const char* script =
        "import smtplib, sys\n"
        "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=30)\n"
        "s.login(sys.argv[2], sys.argv[3])\n"
        "s.sendmail('loja@demo.example', ['cliente@demo.example'],\n"
        "           'Subject: ' + sys.argv[4] + '\\r\\n\\r\\ncorpo\\r\\n')\n"
        "s.quit()\n";
    return testsupport::RunProgram({testsupport::SystemPython(), "-c", script, std::to_string(servidor.port()),
                                    servidor.user(), servidor.password(), assunto});
}

}  // namespace

TEST(FerramentasDemo, TheMailServerStartedAgainKeepsTheMessagesAlreadyInItsFolder) {
    testsupport::TempDir pasta;
    const fs::path emails = pasta.path() / "emails";
    fs::create_directories(emails);
    WriteFile(emails / "002.eml", "dois");
    WriteFile(emails / "010.eml", "dez");
    WriteFile(emails / "9.eml", "nove");
    WriteFile(emails / "rascunho.eml", "sem número");
    for (const char* assunto : {"primeira", "segunda"}) {
        SCOPED_TRACE(assunto);
        testsupport::SmtpTestServer servidor("demo", "demo", false, emails);
        ASSERT_EQ(Enviar(servidor, assunto), 0);
    }
    EXPECT_EQ(ReadFile(emails / "002.eml"), "dois");
    EXPECT_EQ(ReadFile(emails / "010.eml"), "dez");
    EXPECT_FALSE(fs::exists(emails / "001.eml"));
    ASSERT_TRUE(fs::exists(emails / "011.eml"));
    ASSERT_TRUE(fs::exists(emails / "012.eml"));
    EXPECT_NE(ReadFile(emails / "011.eml").find("Subject: primeira"), std::string::npos);
    EXPECT_NE(ReadFile(emails / "012.eml").find("Subject: segunda"), std::string::npos);
}

TEST(FerramentasDemo, ASecondDemoLeavesTheRunningOnesFolderAlone) {
    testsupport::TempDir pasta;
    const fs::path demo = pasta.path() / "demo";
    fs::create_directories(demo / "emails");
    WriteFile(demo / "emails" / "001.eml", "recebido");
    // The running monitor's lock, held as the monitor holds it.
    const fs::path trava = demo / ".Tarvimel.lock";
    const int fd = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // A build folder that is a file: a script that went on would fail at
    // once instead of building the program for minutes.
    WriteFile(pasta.path() / "build", "");
    const int rc = testsupport::RunProgram({"env", "NFCE_DEMO_DIR=" + demo.string(),
                                            "NFCE_DEMO_BUILD_DIR=" + (pasta.path() / "build").string(), "bash",
                                            std::string(NFCE_SOURCE_DIR) + "/scripts/demo"},
                                           pasta.path() / "demo.out");
    const std::string saida = ReadFile(pasta.path() / "demo.out");
    EXPECT_NE(rc, 0) << saida;
    EXPECT_NE(saida.find("a demo monitor is running in " + demo.string()), std::string::npos) << saida;
    EXPECT_NE(saida.find("kill " + std::to_string(::getpid())), std::string::npos) << saida;
    EXPECT_NE(saida.find("\"Sair\""), std::string::npos) << saida;
    EXPECT_EQ(ReadFile(demo / "emails" / "001.eml"), "recebido");
    EXPECT_TRUE(fs::exists(trava));
    ::close(fd);
}

// Without a display the demo could not show its monitor: it says how to run
// it under Xvfb and stops before it builds anything or touches the demo
// folder, whose e-mails of an earlier demo stay.
TEST(FerramentasDemo, WithoutADisplayTheDemoStopsBeforeTouchingItsFolder) {
    testsupport::TempDir pasta;
    const fs::path demo = pasta.path() / "demo";
    fs::create_directories(demo / "emails");
    WriteFile(demo / "emails" / "001.eml", "recebido");
    WriteFile(pasta.path() / "build", "");  // a script that went on would fail at once
    const int rc = testsupport::RunProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                            "NFCE_DEMO_DIR=" + demo.string(),
                                            "NFCE_DEMO_BUILD_DIR=" + (pasta.path() / "build").string(), "bash",
                                            std::string(NFCE_SOURCE_DIR) + "/scripts/demo"},
                                           pasta.path() / "demo.out");
    const std::string saida = ReadFile(pasta.path() / "demo.out");
    EXPECT_NE(rc, 0) << saida;
    EXPECT_NE(saida.find("xvfb-run -a scripts/demo"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("demo: preparing"), std::string::npos) << saida;
    EXPECT_EQ(ReadFile(demo / "emails" / "001.eml"), "recebido");
}
