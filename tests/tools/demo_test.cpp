// ctest-label: monitor-startup
// The demo shop's tools as a user meets them: its mail server started
// again on the demo's e-mail folder numbers on after the messages already
// there.
#include <gtest/gtest.h>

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
