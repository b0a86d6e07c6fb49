// ctest-label: email
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "mail_test_support.h"
#include "support/scripted_smtp_server.h"
#include "support/smtp_test_server.h"

using namespace foundation;
using namespace foundation::mail;
using testsupport::WriteFile;

namespace {

std::string Base64Decode(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -8;
    for (char c : in) {
        auto pos = chars.find(c);
        if (pos == std::string::npos) continue;
        val = (val << 6) + static_cast<int>(pos);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

const char* kUser = "loja@exemplo.com.br";
const char* kPassword = "s3nh@ çerta";

class SendBySmtp : public mailtest::MailTest {
protected:
    void SetUp() override {
        server_ = std::make_unique<testsupport::SmtpTestServer>(kUser, kPassword);
        OpcoesSmtp o;
        o.tempo_limite_ms = 10000;
        o.arquivo_ca = server_->certificate().string();
        DefinirOpcoesSmtp(o);
    }
    void TearDown() override { DefinirOpcoesSmtp(OpcoesSmtp{}); }

    // A sender over the test server, as a saved ConfigMail.ini would give.
    std::unique_ptr<TEnviarEmailNFCe> Sender(int port, const std::string& password = kPassword) {
        auto e = std::make_unique<TEnviarEmailNFCe>();
        e->config = ConfigEmail{"Loja Ação", "loja@exemplo.com.br", "127.0.0.1", std::to_string(port), true, true,
                                kEnvioSmtp, kUser, password};
        e->AoAvisar = [this](const std::string& t) { avisos_lbl_.push_back(t); };
        return e;
    }

    std::unique_ptr<testsupport::SmtpTestServer> server_;
    std::vector<std::string> avisos_lbl_;
};

}  // namespace

TEST_F(SendBySmtp, AnHtmlMessageWithTwoAttachmentsOverStartTls) {
    WriteFile(folder() / "xml" / "XML_NFCE_123_001.XML", "<nfeProc versao=\"4.00\">ção</nfeProc>");
    WriteFile(folder() / "xml" / "DANFE_NFCE123_001.pdf", AllBytes());
    auto e = Sender(server_->port());
    e->Para = "cliente@exemplo.com.br";
    e->Assunto = "Nota Fiscal ao Consumidor Eletrônica - Número: 123";
    e->AdicionarLinha("<html><body><p>Prezado(a) Sr(a) João</p>");
    e->AdicionarLinha("<p>Atenciosamente, </p></body></html>");
    e->Anexos = {(folder() / "xml" / "XML_NFCE_123_001.XML").string(),
                 " " + (folder() / "xml" / "DANFE_NFCE123_001.pdf").string() + " "};
    e->Anexo = (folder() / "xml" / "ignorado.txt").string();  // the list wins

    EXPECT_TRUE(e->EnviarEmail(true));
    EXPECT_FALSE(e->Ocupado());
    EXPECT_TRUE(e->Anexos.empty());
    EXPECT_TRUE(e->Anexo.empty());
    EXPECT_EQ(e->UltimaFalha(), "");
    EXPECT_EQ(avisos_lbl_, (std::vector<std::string>{"Aguarde... enviando e-mail", "E-mail(s) enviado(s) com sucesso!"}));

    auto messages = server_->Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ(m["login"], kUser);
    EXPECT_EQ(m["mail_from"], "loja@exemplo.com.br");
    EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"cliente@exemplo.com.br"}));
    EXPECT_EQ(m["from"], "Loja Ação <loja@exemplo.com.br>");
    EXPECT_EQ(m["to"], "cliente@exemplo.com.br");
    EXPECT_EQ(m["subject"], "Nota Fiscal ao Consumidor Eletrônica - Número: 123");
    EXPECT_EQ(m["content_type"], "multipart/mixed");
    EXPECT_EQ(m["body_type"], "text/html");
    EXPECT_EQ(m["body"], "<html><body><p>Prezado(a) Sr(a) João</p>\r\n<p>Atenciosamente, </p></body></html>\r\n");
    ASSERT_EQ(m["attachments"].size(), 2u);
    EXPECT_EQ(m["attachments"][0]["filename"], "XML_NFCE_123_001.XML");
    EXPECT_EQ(Base64Decode(m["attachments"][0]["data"]), "<nfeProc versao=\"4.00\">ção</nfeProc>");
    EXPECT_EQ(m["attachments"][1]["filename"], "DANFE_NFCE123_001.pdf");
    EXPECT_EQ(m["attachments"][1]["content_type"], "application/pdf");
    EXPECT_EQ(Base64Decode(m["attachments"][1]["data"]), AllBytes());
}

TEST_F(SendBySmtp, AttachmentsBelongToOneMessage) {
    WriteFile(folder() / "a.xml", "<a/>");
    WriteFile(folder() / "nota fiscal ção.xml", "<b/>");
    auto e = Sender(server_->port());
    e->Para = "um@exemplo.com.br";
    e->Assunto = "primeira";
    e->Mensagem = "<p>1</p>";
    e->Anexos = {(folder() / "a.xml").string()};
    ASSERT_TRUE(e->EnviarEmail(true));

    e->Para = "dois@exemplo.com.br; tres@exemplo.com.br";
    e->Assunto = "segunda";
    e->Mensagem = " ";  // a blank body goes as two blanks
    ASSERT_TRUE(e->EnviarEmail(true));

    e->Para = "um@exemplo.com.br";
    e->Assunto = "terceira";
    e->Anexo = (folder() / "nota fiscal ção.xml").string();  // the single attachment of the dialog
    ASSERT_TRUE(e->EnviarEmail(false));

    auto messages = server_->Messages(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0]["attachments"].size(), 1u);
    EXPECT_EQ(messages[1]["subject"], "segunda");
    EXPECT_EQ(messages[1]["content_type"], "text/html");
    EXPECT_TRUE(messages[1]["attachments"].empty());
    EXPECT_EQ(messages[1]["body"], "  ");
    EXPECT_EQ(messages[1]["rcpt_tos"], nlohmann::json::array({"dois@exemplo.com.br", "tres@exemplo.com.br"}));
    ASSERT_EQ(messages[2]["attachments"].size(), 1u);
    EXPECT_EQ(messages[2]["attachments"][0]["filename"], "nota fiscal ção.xml");
    EXPECT_EQ(messages[2]["attachments"][0]["content_type"], "application/octet-stream");
}

TEST_F(SendBySmtp, WrongPassword) {
    auto e = Sender(server_->port(), "errada");
    e->Para = "cliente@exemplo.com.br";
    e->Assunto = "x";
    try {
        e->EnviarEmail(true);
        FAIL() << "no error";
    } catch (const Erro& err) {
        std::string text = err.what();
        EXPECT_EQ(text.rfind(kFalhaConexao, 0), 0u) << text;
        EXPECT_NE(text.find("535"), std::string::npos) << text;
    }
    EXPECT_FALSE(e->Ocupado());
    EXPECT_EQ(e->EtapaUltimaFalha(), EtapaSmtp::Conexao);
    EXPECT_FALSE(e->UltimaFalhaDefinitiva());  // the settings' fault, not the message's
    EXPECT_TRUE(server_->Messages().empty());
}

// A mailbox the server refuses (550) refuses this message for good, with
// the server's answer in the failure; the next message goes.
TEST_F(SendBySmtp, ARefusedMailboxIsARefusalForGood) {
    auto e = Sender(server_->port());
    e->Para = "recusado@exemplo.com.br";
    e->Assunto = "x";
    EXPECT_FALSE(e->EnviarEmail(false));
    EXPECT_TRUE(e->UltimaFalhaDefinitiva());
    EXPECT_EQ(e->EtapaUltimaFalha(), EtapaSmtp::Envio);
    EXPECT_NE(e->UltimaFalha().find("550 5.1.1 Mailbox unavailable"), std::string::npos) << e->UltimaFalha();
    e->Para = "cliente@exemplo.com.br";
    EXPECT_TRUE(e->EnviarEmail(false)) << e->UltimaFalha();
    EXPECT_FALSE(e->UltimaFalhaDefinitiva());
}

TEST_F(SendBySmtp, AnUnreadableAttachmentFailsTheSendingAndIsDropped) {
    auto e = Sender(server_->port());
    e->Para = "cliente@exemplo.com.br";
    e->Assunto = "x";
    e->Anexos = {(folder() / "nao-existe.pdf").string()};
    EXPECT_FALSE(e->EnviarEmail(false));
    EXPECT_EQ(e->UltimaFalha().rfind(kFalhaEnvio, 0), 0u) << e->UltimaFalha();
    EXPECT_TRUE(LoggedError(e->UltimaFalha()));
    EXPECT_TRUE(e->Anexos.empty());
    // The next message goes, without the attachment of the failed one.
    EXPECT_TRUE(e->EnviarEmail(false));
    auto messages = server_->Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0]["attachments"].empty());
}

// A large attachment (20 MB) goes whole.
TEST_F(SendBySmtp, ATwentyMegabyteAttachmentArrivesWhole) {
    // The program's own reply bound: on a loaded machine the test server is
    // still reading the message many seconds after the last byte was sent.
    OpcoesSmtp o = GetOpcoesSmtp();
    o.tempo_limite_ms = OpcoesSmtp{}.tempo_limite_ms;
    DefinirOpcoesSmtp(o);
    std::string dados(20 * 1024 * 1024, '\0');
    for (size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>((i * 7919) >> 3);
    WriteFile(folder() / "grande.pdf", dados);
    auto e = Sender(server_->port());
    e->Para = "cliente@exemplo.com.br";
    e->Assunto = "anexo grande";
    e->Anexos = {(folder() / "grande.pdf").string()};
    EXPECT_TRUE(e->EnviarEmail(false)) << e->UltimaFalha();
    EXPECT_FALSE(e->Ocupado());
    auto messages = server_->Messages(1, std::chrono::seconds(120));
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0]["attachments"].size(), 1u);
    const std::string recebido = Base64Decode(messages[0]["attachments"][0]["data"]);
    EXPECT_EQ(recebido.size(), dados.size());
    EXPECT_TRUE(recebido == dados);
}

namespace {
class SmtpFailures : public mailtest::MailTest {
protected:
    void TearDown() override { DefinirOpcoesSmtp(OpcoesSmtp{}); }
    TEnviarEmailNFCe Sender(int port) {
        TEnviarEmailNFCe e;
        e.config = ConfigEmail{"Loja", "loja@exemplo.com.br", "127.0.0.1", std::to_string(port), true, true,
                               kEnvioSmtp, "u", "s"};
        e.Para = "cliente@exemplo.com.br";
        e.Assunto = "assunto";
        return e;
    }
};
}  // namespace

TEST_F(SmtpFailures, RefusedConnectionWithAndWithoutException) {
    const int port = testsupport::FreeLoopbackPort();  // nothing listens there
    auto e = Sender(port);
    try {
        e.EnviarEmail(true);
        FAIL() << "no error";
    } catch (const Erro& err) {
        EXPECT_EQ(std::string(err.what()).rfind(kFalhaConexao, 0), 0u) << err.what();
        EXPECT_GT(std::string(err.what()).size(), std::string(kFalhaConexao).size());
    }
    EXPECT_FALSE(LoggedError(kFalhaConexao));

    EXPECT_FALSE(e.EnviarEmail(false));  // the monitor: logged
    EXPECT_TRUE(LoggedError(e.UltimaFalha()));
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_FALSE(e.Ocupado());

    DefinirCodigoModulo("PDV");  // another program: shown
    EXPECT_FALSE(e.EnviarEmail(false));
    ASSERT_EQ(Avisos().size(), 1u);
    EXPECT_EQ(Avisos()[0], e.UltimaFalha());
}

TEST_F(SmtpFailures, AServerThatNeverAnswers) {
    testsupport::SilentServer silent;
    OpcoesSmtp o;
    o.tempo_limite_ms = 1500;
    DefinirOpcoesSmtp(o);
    // The main thread's events are handled all the while it waits.
    int eventos = 0;
    ui::SetProcessPendingEvents([&] { ++eventos; });
    auto e = Sender(silent.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.EnviarEmail(false));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ui::SetProcessPendingEvents({});
    EXPECT_LT(elapsed, std::chrono::seconds(8));
    EXPECT_GE(eventos, 2);
    EXPECT_EQ(e.UltimaFalha().rfind(kFalhaConexao, 0), 0u) << e.UltimaFalha();
    EXPECT_FALSE(e.UltimaFalhaDefinitiva());  // it may answer next time
    EXPECT_TRUE(LoggedError(e.UltimaFalha()));
    EXPECT_THROW(e.EnviarEmail(true), Erro);
}

// A program that is ending does not wait out the time-out: the send is
// abandoned as soon as the interruption says so.
TEST_F(SmtpFailures, AnInterruptionEndsTheWaitOnASilentServer) {
    testsupport::SilentServer silent;
    OpcoesSmtp o;
    o.tempo_limite_ms = 60000;
    DefinirOpcoesSmtp(o);
    const auto start = std::chrono::steady_clock::now();
    int eventos = 0;
    bool encerrando = false;
    ui::SetProcessPendingEvents([&] { encerrando = ++eventos >= 3; });  // the end is asked from an event
    DefinirInterrupcaoSmtp([&] { return encerrando; });
    auto e = Sender(silent.port());
    EXPECT_FALSE(e.EnviarEmail(false));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    DefinirInterrupcaoSmtp({});
    ui::SetProcessPendingEvents({});
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_EQ(eventos, 3);
    EXPECT_FALSE(e.UltimaFalhaDefinitiva());
}

// Only the recipient's mailbox refused sets one message aside, and only
// when the reply's enhanced code says so (X.1.1, X.1.2, X.1.3, X.1.6,
// X.1.10). What the server refuses of the settings (the sender, also when
// it checks it at RCPT TO, a login it requires, its policy, a relay) or of
// the message as a whole holds for every message, and a 4xx may pass. A
// bare 550, 551 or 553 to RCPT TO says nothing of whose fault it is: the
// settings', unless the caller knows the server took a recipient of the
// same domain.
TEST_F(SmtpFailures, EachRefusalIsTheMailboxsTheSettingsOrPasses) {
    struct Caso {
        std::map<std::string, std::string> roteiro;
        bool mailbox;      // UltimaFalhaDefinitiva
        bool settings;     // UltimaFalhaConfiguracao
        EtapaSmtp etapa;
        bool ambigua = false;  // UltimaFalhaAmbigua
    };
    const Caso casos[] = {
        {{{"MAIL", "530 5.7.0 Authentication required"}}, false, true, EtapaSmtp::Conexao},
        {{{"MAIL", "553 5.7.1 Sender address rejected"}}, false, true, EtapaSmtp::Conexao},
        {{{"MAIL", "550 Sender refused"}}, false, true, EtapaSmtp::Conexao},
        {{{"MAIL", "421 4.7.0 Try again later"}}, false, false, EtapaSmtp::Conexao},
        {{{"RCPT", "550 5.1.1 Mailbox unavailable"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "550 5.1.2 Host unknown"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "553 5.1.3 Bad recipient address syntax"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "551 5.1.6 User has moved"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "550 5.1.10 Recipient address has null MX"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "551 User not local"}}, false, true, EtapaSmtp::Envio, true},
        {{{"RCPT", "550 relay not permitted"}}, false, true, EtapaSmtp::Envio, true},
        {{{"RCPT", "553 sorry, that domain isn't in my list of allowed rcpthosts"}}, false, true, EtapaSmtp::Envio, true},
        // qmail gives its enhanced code last, in parentheses.
        {{{"RCPT", "553 sorry, that domain isn't in my list of allowed rcpthosts (#5.7.1)"}}, false, true,
         EtapaSmtp::Envio},
        {{{"RCPT", "550 sorry, no mailbox here by that name. (#5.1.1)"}}, true, false, EtapaSmtp::Envio},
        {{{"RCPT", "550 5.1.0 <loja@exemplo.com.br>: Sender address rejected: User unknown"}}, false, true,
         EtapaSmtp::Envio},
        {{{"RCPT", "553 5.1.7 <loja@exemplo.com.br>: Sender address syntax"}}, false, true, EtapaSmtp::Envio},
        {{{"RCPT", "553 5.1.8 <loja@exemplo.com.br>: Sender address rejected: Domain not found"}}, false, true,
         EtapaSmtp::Envio},
        {{{"RCPT", "550 5.1.11 Unknown"}}, false, true, EtapaSmtp::Envio},
        {{{"RCPT", "550 5.7.1 Relaying denied"}}, false, true, EtapaSmtp::Envio},
        {{{"RCPT", "554 5.1.1 Rejected"}}, false, true, EtapaSmtp::Envio},
        {{{"RCPT", "450 4.2.1 Mailbox busy"}}, false, false, EtapaSmtp::Envio},
        {{{"DATA", "554 5.6.0 Message refused"}}, false, true, EtapaSmtp::Envio},
        {{{"DATA", "550 5.1.1 Mailbox unavailable"}}, false, true, EtapaSmtp::Envio},
    };
    for (const Caso& c : casos) {
        const auto& [comando, resposta] = *c.roteiro.begin();
        SCOPED_TRACE(comando + " " + resposta);
        testsupport::ScriptedSmtpServer servidor(c.roteiro);
        auto e = Sender(servidor.port());
        e.config.ssl = false;
        e.config.autenticado = false;
        EXPECT_FALSE(e.EnviarEmail(false));
        EXPECT_EQ(e.UltimaFalhaDefinitiva(), c.mailbox);
        EXPECT_EQ(e.UltimaFalhaConfiguracao(), c.settings);
        EXPECT_EQ(e.UltimaFalhaAmbigua(), c.ambigua);
        EXPECT_EQ(e.EtapaUltimaFalha(), c.etapa);
        EXPECT_NE(e.UltimaFalha().find(resposta), std::string::npos) << e.UltimaFalha();
        EXPECT_EQ(servidor.Accepted(), 0);
    }
    // Without a script the same server takes the message.
    testsupport::ScriptedSmtpServer servidor({});
    auto e = Sender(servidor.port());
    e.config.ssl = false;
    e.config.autenticado = false;
    EXPECT_TRUE(e.EnviarEmail(false)) << e.UltimaFalha();
    EXPECT_EQ(servidor.Recipients(), std::vector<std::string>{"cliente@exemplo.com.br"});
}

// A bare refusal of a recipient is its mailbox's only once the same server
// took a recipient of the same domain: a server that does not relay for a
// domain refuses all of it, and another server's word proves nothing.
TEST_F(SmtpFailures, ABareRefusalIsTheMailboxsOnlyAfterTheSameServerTookItsDomain) {
    testsupport::ScriptedSmtpServer loja(std::map<std::string, std::string>{
        {"RCPT:ana@outra.com.br", "550 relay not permitted"}, {"RCPT:bia@exemplo.com.br", "550 relay not permitted"}});
    testsupport::ScriptedSmtpServer outro(std::map<std::string, std::string>{});
    auto enviar = [&](const testsupport::ScriptedSmtpServer& servidor, const std::string& para,
                      DominiosAceitos& aceitos) -> std::string {
        auto e = Sender(servidor.port());
        e.config.ssl = false;
        e.config.autenticado = false;
        e.Para = para;
        if (e.EnviarEmail(false)) {
            aceitos.Registrar(e);
            return "enviado";
        }
        return aceitos.RecusaDaCaixaPostal(e) ? "caixa postal" : "configuracao";
    };
    DominiosAceitos aceitos;
    EXPECT_EQ(enviar(loja, "bia@exemplo.com.br", aceitos), "configuracao");  // nothing taken yet
    EXPECT_EQ(enviar(outro, "cris@outra.com.br", aceitos), "enviado");
    EXPECT_EQ(enviar(loja, "ana@outra.com.br", aceitos), "configuracao");  // another server took that domain
    EXPECT_EQ(enviar(loja, "cliente@EXEMPLO.com.br", aceitos), "enviado");
    EXPECT_EQ(enviar(loja, "bia@exemplo.com.br", aceitos), "caixa postal");
    EXPECT_EQ(enviar(loja, "ana@outra.com.br", aceitos), "configuracao");
    // A message to two recipients: the refusal is a mailbox's only when the
    // server took every domain the message names; one domain it never took
    // may be refused whole for relaying, and the message stays owed.
    EXPECT_EQ(enviar(loja, "cliente@exemplo.com.br; ana@outra.com.br", aceitos), "configuracao");
    EXPECT_EQ(enviar(loja, "dani@outra.com.br", aceitos), "enviado");
    EXPECT_EQ(enviar(loja, "cliente@exemplo.com.br; ana@outra.com.br", aceitos), "caixa postal");
    // Kept for one run: another run starts with nothing taken.
    DominiosAceitos outraRun;
    EXPECT_EQ(enviar(loja, "bia@exemplo.com.br", outraRun), "configuracao");
}

// A refusal is known by the command refused, its reply code and enhanced
// code: the reply's text may carry a token of its own each time (a message
// id), and the same refusal must read the same.
TEST_F(SmtpFailures, ARefusalIsKnownByItsCommandAndCodesNotByItsText) {
    const std::pair<std::string, std::string> casos[][2] = {
        {{"MAIL", "553 5.7.1 Sender address rejected"}, {"MAIL", "553 5.7.1 Sender address rejected"}},
        {{"RCPT", "550 5.7.1 Relaying denied. https://support.example/relay 41be03b00d2f7-b9b3c4d5e6f - gsmtp"},
         {"RCPT", "550 5.7.1 Relaying denied. https://support.example/relay 98aa17c20e3f1-0c1d2e3f4a5 - gsmtp"}},
        {{"RCPT", "550 relay not permitted"}, {"RCPT", "550 relay not permitted (id 2)"}},
        {{"RCPT", "553 sorry, that domain isn't in my list of allowed rcpthosts (#5.7.1)"},
         {"RCPT", "553 5.7.1 that domain isn't in my list of allowed rcpthosts"}},
        {{"DATA", "554 5.6.0 Message refused, queue id 4Qx1"}, {"DATA", "554 5.6.0 Message refused, queue id 9Zk7"}},
    };
    std::vector<std::string> assinaturas;
    for (const auto& par : casos) {
        std::string anterior;
        for (const auto& [comando, resposta] : par) {
            SCOPED_TRACE(comando + " " + resposta);
            testsupport::ScriptedSmtpServer servidor(std::map<std::string, std::string>{{comando, resposta}});
            auto e = Sender(servidor.port());
            e.config.ssl = false;
            e.config.autenticado = false;
            ASSERT_FALSE(e.EnviarEmail(false));
            EXPECT_FALSE(e.AssinaturaUltimaFalha().empty());
            if (!anterior.empty()) {
                EXPECT_EQ(e.AssinaturaUltimaFalha(), anterior);
            }
            anterior = e.AssinaturaUltimaFalha();
        }
        assinaturas.push_back(anterior);
    }
    // Another command, reply code or enhanced code is another refusal.
    std::sort(assinaturas.begin(), assinaturas.end());
    EXPECT_EQ(std::unique(assinaturas.begin(), assinaturas.end()), assinaturas.end());
    // A send that went leaves none.
    testsupport::ScriptedSmtpServer servidor({});
    auto e = Sender(servidor.port());
    e.config.ssl = false;
    e.config.autenticado = false;
    EXPECT_TRUE(e.EnviarEmail(false)) << e.UltimaFalha();
    EXPECT_TRUE(e.AssinaturaUltimaFalha().empty());
}

// A refused reply the client got past (EHLO refused, HELO taken) is no
// cause of a later failure: a server silent after the message's data is a
// time-out, neither the settings nor the message refused.
TEST_F(SmtpFailures, ARefusalTheClientGotPastIsNotTheCauseOfALaterTimeOut) {
    OpcoesSmtp o;
    o.tempo_limite_ms = 1000;
    DefinirOpcoesSmtp(o);
    testsupport::ScriptedSmtpServer servidor({{"EHLO", "502 5.5.2 Command not recognized"}, {"DATA", ""}});
    auto e = Sender(servidor.port());
    e.config.ssl = false;
    e.config.autenticado = false;
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_FALSE(e.UltimaFalhaConfiguracao());
    EXPECT_FALSE(e.UltimaFalhaDefinitiva());
    EXPECT_FALSE(e.UltimaFalhaAmbigua());
    EXPECT_FALSE(e.UltimoInterrompido());
    EXPECT_EQ(e.EtapaUltimaFalha(), EtapaSmtp::Envio);
    EXPECT_EQ(e.UltimaFalha().rfind(kFalhaEnvio, 0), 0u) << e.UltimaFalha();
    EXPECT_EQ(e.UltimaFalha().find("502"), std::string::npos) << e.UltimaFalha();
    EXPECT_NE(AsciiLower(e.UltimaFalha()).find("timeout"), std::string::npos) << e.UltimaFalha();
    EXPECT_EQ(servidor.Accepted(), 0);
}

// A send its caller asks to stop ends at once, and is no failure to show
// or raise: only the log has it.
TEST_F(SmtpFailures, ASendAskedToStopEndsQuietly) {
    testsupport::SilentServer silent;
    OpcoesSmtp o;
    o.tempo_limite_ms = 60000;
    DefinirOpcoesSmtp(o);
    int eventos = 0;
    ui::SetProcessPendingEvents([&] { ++eventos; });
    DefinirCodigoModulo("PDV");  // a program that would show a failure
    auto e = Sender(silent.port());
    e.Interromper = [&] { return eventos >= 3; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.EnviarEmail(true));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ui::SetProcessPendingEvents({});
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_TRUE(e.UltimoInterrompido());
    EXPECT_FALSE(e.UltimaFalhaDefinitiva());
    EXPECT_FALSE(e.UltimaFalhaConfiguracao());
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_NE(LogText().find("envio interrompido."), std::string::npos);
}

// SSL is asked and the server offers no STARTTLS: nothing goes in clear text.
TEST_F(SmtpFailures, AServerWithoutTlsIsRefusedWhenSslIsAsked) {
    testsupport::SmtpTestServer semTls(kUser, kPassword, false);
    auto e = Sender(semTls.port());
    e.config.usuario = kUser;
    e.config.senha = kPassword;
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_EQ(e.UltimaFalha().rfind(kFalhaConexao, 0), 0u) << e.UltimaFalha();
    EXPECT_TRUE(LoggedError(e.UltimaFalha()));
    EXPECT_FALSE(e.Ocupado());
    EXPECT_THROW(e.EnviarEmail(true), Erro);
    EXPECT_TRUE(semTls.Messages(0, std::chrono::milliseconds(200)).empty());

    // The same server takes the message when SSL is not asked.
    e.config.ssl = false;
    EXPECT_TRUE(e.EnviarEmail(false)) << e.UltimaFalha();
    EXPECT_EQ(semTls.Messages(1).size(), 1u);
}

TEST_F(SmtpFailures, BlankRecipientOrSubject) {
    const int port = testsupport::FreeLoopbackPort();
    auto e = Sender(port);
    e.Para = " ";
    e.Anexos = {"/tmp/x.pdf"};
    EXPECT_FALSE(e.EnviarEmail(true));  // the monitor: logged, no dialog, no exception
    EXPECT_TRUE(LoggedError(kParaEmBranco));
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_TRUE(e.Anexos.empty());

    e.Para = "cliente@exemplo.com.br";
    e.Assunto = "";
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_TRUE(LoggedError(kAssuntoEmBranco));

    DefinirCodigoModulo("PDV");
    EXPECT_FALSE(e.EnviarEmail(true));  // a caller that asked for errors elsewhere: the warning
    EXPECT_EQ(Avisos(), std::vector<std::string>{kAssuntoEmBranco});
    EXPECT_FALSE(e.EnviarEmail(false));  // without: logged
    EXPECT_EQ(Avisos().size(), 1u);
    EXPECT_FALSE(e.Ocupado());
}

TEST_F(SmtpFailures, ARecipientWithALineBreakIsRefused) {
    testsupport::SilentServer silent;  // never reached
    auto e = Sender(silent.port());
    e.Para = "cliente@exemplo.com.br\r\nBcc: outro@exemplo.com.br";
    EXPECT_FALSE(e.EnviarEmail(false));
    EXPECT_EQ(e.UltimaFalha(), std::string(kFalhaEnvio) + kQuebraNoDestino);
    EXPECT_THROW(e.EnviarEmail(true), Erro);
}

TEST_F(SmtpFailures, APortThatIsNoNumberRaisesAnyway) {
    auto e = Sender(25);
    e.config.porta = "vinte";
    e.Anexo = "/tmp/x.xml";
    try {
        e.EnviarEmail(false);
        FAIL() << "no error";
    } catch (const Erro& err) {
        EXPECT_STREQ(err.what(), "'vinte' is not a valid integer value");
    }
    EXPECT_TRUE(e.Anexo.empty());
    EXPECT_FALSE(e.Ocupado());
}

TEST(MimeMessage, HeadersCannotBeInjected) {
    MensagemSmtp m;
    m.nome_remetente = "Loja\r\nBcc: x@y.z";
    m.email_remetente = "loja@exemplo.com.br";
    m.destinatarios = {"a@exemplo.com.br"};
    m.assunto = "Assunto\r\nBcc: x@y.z";
    m.corpo_html = "<p>x</p>";
    std::string mime = MontarMensagemMime(m);
    EXPECT_EQ(mime.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mime.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(mime.find("\r\nContent-Type: text/html; charset=UTF-8\r\n"), std::string::npos);
}

// A body that reaches the message in Windows-1252 (a text the ERP stored in
// it) goes out as the UTF-8 its label says, as the headers already do; a
// body already in UTF-8 is sent as it is.
TEST(MimeMessage, TheBodyIsTheUtf8ItsLabelSays) {
    const struct {
        std::string corpo;
        std::string esperado;
    } casos[] = {
        {"<p>Concei\xE7\xE3o</p>", "<p>Concei\xC3\xA7\xC3\xA3o</p>"},
        {"<p>Concei\xC3\xA7\xC3\xA3o</p>", "<p>Concei\xC3\xA7\xC3\xA3o</p>"},
    };
    for (const auto& caso : casos) {
        for (bool com_anexo : {false, true}) {
            MensagemSmtp m;
            m.email_remetente = "loja@exemplo.com.br";
            m.destinatarios = {"a@exemplo.com.br"};
            m.assunto = "Nota";
            m.corpo_html = caso.corpo;
            const auto anexo = std::filesystem::temp_directory_path() / ("corpo_utf8_anexo_" + std::to_string(::getpid()) + ".xml");
            if (com_anexo) {
                std::ofstream(anexo) << "<x/>";
                m.anexos.push_back({anexo.string(), ""});
            }
            const std::string mime = MontarMensagemMime(m);
            const std::string tipo = "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
            const size_t inicio = mime.find(tipo);
            ASSERT_NE(inicio, std::string::npos) << mime;
            const size_t fim = mime.find("\r\n\r\n", inicio + tipo.size());
            std::string base64 = mime.substr(inicio + tipo.size(), fim == std::string::npos ? std::string::npos : fim - inicio - tipo.size());
            if (const size_t fronteira = base64.find("--"); fronteira != std::string::npos) base64.resize(fronteira);
            std::erase(base64, '\r');
            std::erase(base64, '\n');
            EXPECT_EQ(testsupport::DecodificarBase64(base64), caso.esperado) << (com_anexo ? "with an attachment" : "alone");
            std::filesystem::remove(anexo);
        }
    }
}
