// ctest-label: email
#include <cstdlib>
#include <sys/stat.h>

#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/mail/tmail.h"
#include "foundation/util/errors.h"
#include "mail_test_support.h"

using namespace foundation;
using namespace foundation::mail;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A stand-in xdg-email first on PATH: records its arguments (NUL-separated)
// and exits with the status the test asks for.
class DesktopMail : public mailtest::MailTest {
protected:
    DesktopMail() {
        bin_ = folder() / "bin";
        // NUL separates the arguments because the message body itself holds line breaks.
        WriteFile(bin_ / "xdg-email",
                  "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$XDG_STANDIN_OUT\"\n"
                  "exit ${XDG_STANDIN_STATUS:-0}\n");
        ::chmod((bin_ / "xdg-email").c_str(), 0755);
        // getenv may return null, which a std::string cannot be built from. The value is copied
        // before setenv replaces it.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
        ::setenv("XDG_STANDIN_OUT", (folder() / "args.bin").c_str(), 1);
        Status(0);
    }
    ~DesktopMail() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        ::unsetenv("XDG_STANDIN_OUT");
        ::unsetenv("XDG_STANDIN_STATUS");
    }
    void Status(int s) { ::setenv("XDG_STANDIN_STATUS", std::to_string(s).c_str(), 1); }
    // The script overwrites args.bin on each run, so this gives the arguments of the latest run.
    // With no file the list is empty, which the tests read as "the tool never ran".
    std::vector<std::string> Args() const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(folder() / "args.bin")) return out;
        std::string all = ReadFile(folder() / "args.bin"), cur;
        for (char c : all) {
            if (c == '\0') out.push_back(cur), cur.clear();
            else cur += c;
        }
        return out;
    }
    TEnviarEmailNFCe Sender() {
        TEnviarEmailNFCe e;
        // The values are given by position and must follow the field order of ConfigEmail.
        e.config = ConfigEmail{"Loja", "loja@exemplo.com.br", "", "25", false, false, kEnvioProgramaEmail, "", ""};
        e.Para = "cliente@exemplo.com.br";
        e.Assunto = "Nota Fiscal ao Consumidor Eletrônica";
        e.Mensagem = "<p>Olá</p>\r\n";
        return e;
    }

    std::filesystem::path bin_;
    std::string old_path_;
};

}  // namespace

TEST_F(DesktopMail, HandsTheMessageWithItsAttachmentsToTheMailProgram) {
    auto e = Sender();
    e.Anexos = {"/dados/xml/nota.xml", "/dados/xml/DANFE nota.pdf"};
    EXPECT_TRUE(e.EnviarEmail(true));
    // A path with a space stays one argument, and the recipient comes after the attachments.
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--subject", "Nota Fiscal ao Consumidor Eletrônica", "--body",
                                                "<p>Olá</p>\r\n", "--attach", "/dados/xml/nota.xml", "--attach",
                                                "/dados/xml/DANFE nota.pdf", "cliente@exemplo.com.br"}));
    EXPECT_TRUE(e.Anexos.empty());
    EXPECT_FALSE(e.Ocupado());

    // The single attachment is trimmed of its outer spaces before it is passed on.
    e.Anexo = " /dados/xml/unico.xml ";
    e.Para = "a@exemplo.com.br; b@exemplo.com.br";
    EXPECT_TRUE(e.EnviarEmail(false));
    auto args = Args();
    // Skips the five arguments before the attachments: --utf8, then --subject and --body with
    // their values.
    EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()),
              (std::vector<std::string>{"--attach", "/dados/xml/unico.xml", "a@exemplo.com.br", "b@exemplo.com.br"}));
    EXPECT_TRUE(e.Anexo.empty());
}

TEST_F(DesktopMail, AFailureOfTheMailProgramIsNoSuccess) {
    Status(4);
    auto e = Sender();
    e.Anexos = {"/dados/x.pdf"};
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_EQ(e.UltimaFalha(), kFalhaProgramaEmail);
    EXPECT_TRUE(LoggedError(kFalhaProgramaEmail));
    EXPECT_NE(LogText().find("xdg-email terminou com o código 4."), std::string::npos);
    // A failed send drops the attachments too, so they do not carry over to the next message.
    EXPECT_TRUE(e.Anexos.empty());
    try {
        // The argument decides how failure is reported: false returns false, true throws Erro with
        // a general text.
        e.EnviarEmail(true);
        FAIL() << "no error";
    } catch (const Erro& err) {
        EXPECT_STREQ(err.what(), "Email não foi enviado!");
    }
    // The busy mark must be cleared even when the send ends in an exception.
    EXPECT_FALSE(e.Ocupado());
}

TEST_F(DesktopMail, WithoutTheToolNothingIsSent) {
    ::setenv("PATH", (folder() / "vazio").c_str(), 1);
    auto e = Sender();
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_TRUE(LoggedError(kFalhaProgramaEmail));
    EXPECT_THROW(e.EnviarEmail(true), Erro);
}

TEST_F(DesktopMail, ARecipientWithALineBreakIsRefused) {
    auto e = Sender();
    // No ";" or "," stands before the break, so it lies inside the one recipient instead of
    // between two.
    e.Para = "cliente@exemplo.com.br\nBcc: x@y.z";
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_TRUE(Args().empty());  // the tool never ran
}

TEST(TMail, ResultStartsAt26) {
    TMail m;
    EXPECT_EQ(m.Resultado, 26);
    EXPECT_FALSE(m.Enviado());
    // Splitting at ";" and "," gives five pieces; trimming blanks and line breaks leaves two of
    // them empty, and those are dropped.
    EXPECT_EQ(SepararDestinatarios(" a@x.com ;b@y.com,\r\nc@z.com;; "),
              (std::vector<std::string>{"a@x.com", "b@y.com", "c@z.com"}));
}
