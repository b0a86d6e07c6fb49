// ctest-label: monitor-settings
// ctest-needs: firebird
#include "monitor/alertas/email_alerta.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/logging/logs.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/util/modulo.h"
#include "monitor/alertas/linha_sem_nota.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/window/banco_lista.h"
#include "support/fuso_maquina.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using listatest::Nota;
using namespace monitor;

namespace {

// Checks the e-mails that warn about notes still unauthorised after a set delay and about the
// digital certificate. The first tests call the deadline, date and HTML builders directly with
// fixed values. The fixture tests go the whole way: a note is inserted as a database row, selected
// by its age, written into the HTML and read back from the message that a local SMTP server
// received. They share a controlled clock, set to noon of 10/12/2026, and the expected ages are
// worked out from that moment unless a test moves the clock.
const DateTime kAgora = DateTime::FromParts(2026, 12, 10, 12, 0, 0);
// This user and the password below go both to the test server and to the saved mail settings, so
// the two sides must keep using the same constants.
const char* kUsuario = "monitor@loja.com.br";
const char* kSenha = "senha-do-monitor";

// The limit is inclusive to the second. At noon, an emission at 00:00:00 is exactly 12 hours old
// and counts, while 00:00:01 gives 11:59:59 and does not. A date without a time is read as
// midnight, so "10/12/2026" also reaches 12 hours. Text that is not a date answers false instead
// of failing.
TEST(PrazoAlertaAtingido, HoursSinceEmissionAgainstTheDelay) {
    foundation::ScopedClock relogio(kAgora);
    struct {
        const char* emissao;
        int horas;
        bool atingido;
    } casos[] = {
        {"10/12/2026 00:00:00", 12, true},  {"10/12/2026 00:00:01", 12, false}, {"10/12/2026 00:01", 12, false},
        {"09/12/2026 23:59", 12, true},      {"10/12/2026", 12, true},           {"10/12/2026 11:00", 1, true},
        {"10/12/2026 11:00:01", 1, false},   {"10/12/2026 12:00", 0, true},      {"", 12, false},
        {"abc", 1, false},
    };
    for (const auto& c : casos) EXPECT_EQ(PrazoAlertaAtingido(c.emissao, c.horas, kAgora), c.atingido) << c.emissao;
}

// The expiry is the same hour on the next calendar day, so 28/2 leads to 1/3 in 2026 but to 29/2
// in 2028, a leap year. Day and month carry no leading zero, seconds are cut (08:00:59 becomes
// 08:00), a missing hour becomes 00:00, and a note without a date gives an empty text.
TEST(MontarDataExpiracao, OneCalendarDayLaterAcrossMonthAndYearEnds) {
    struct {
        DateTime dia;
        const char* hora;
        const char* esperado;
    } casos[] = {
        {DateTime::FromParts(2026, 1, 31), "09:30", "1/2/2026 09:30"},
        {DateTime::FromParts(2026, 12, 31), "23:05", "1/1/2027 23:05"},
        {DateTime::FromParts(2026, 2, 28), "08:00:59", "1/3/2026 08:00"},
        {DateTime::FromParts(2028, 2, 28), "08:00", "29/2/2028 08:00"},
        {DateTime::FromParts(2026, 10, 9), "", "10/10/2026 00:00"},
        {DateTime(), "10:00", ""},
    };
    for (const auto& c : casos) {
        NotaPrazoEnvio n;
        n.DtEmissao = c.dia;
        n.HoraSaida = c.hora;
        EXPECT_EQ(MontarDataExpiracao(n), c.esperado) << c.hora;
    }
}

// Texts read from the database stay text in the deadline alert's HTML.
TEST(MontarCorpoEmailAlerta, DatabaseTextsAreEscaped) {
    foundation::ScopedClock relogio(kAgora);
    // Each text field carries a different character that HTML treats specially: angle brackets, an
    // ampersand and double quotes. A field that skipped the escaping would therefore show up in
    // its own expectation below.
    NotaPrazoEnvio n;
    n.CodEmpresa = "<b>01</b>";
    n.NumNFCe = "7&8";
    n.Serie = "\"1\"";
    n.DtEmissao = DateTime::FromParts(2026, 12, 8, 0, 0, 0);
    n.HoraSaida = "10:00<script>";
    n.UltimaTransmissao = kAgora;
    std::string corpo;
    // The builder returns separate lines; joining them lets the searches below ignore which line a
    // cell falls on.
    for (const auto& linha : MontarCorpoEmailAlerta({n}, 24, kAgora)) corpo += linha + "\n";
    EXPECT_NE(corpo.find("<th scope=\"col\">&lt;b&gt;01&lt;/b&gt;</th>"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("<th scope=\"col\">7&amp;8</th>"), std::string::npos);
    EXPECT_NE(corpo.find("<th scope=\"col\">&quot;1&quot;</th>"), std::string::npos);
    EXPECT_NE(corpo.find("10:00&lt;script&gt;</th>"), std::string::npos);
    // The escaped forms being present is not enough, since a raw copy could still appear elsewhere
    // in the body. These two searches rule that out.
    EXPECT_EQ(corpo.find("<script>"), std::string::npos);
    EXPECT_EQ(corpo.find("<b>01"), std::string::npos);
    // Index 2 is the first sentence, because the title and a rule take indexes 0 and 1. The
    // certificate body escapes its text too.
    EXPECT_EQ(MontarCorpoEmailCertificado("Prazo: 1 < 2 & 3.")[2], "<h4>Prazo: 1 &lt; 2 &amp; 3.</h4>");
}

// The text is cut after each full stop and the stop stays with its sentence. What follows it, a
// line break or a space, opens the next heading untrimmed, hence "<h4>\nNão" and "<h4> Segunda".
TEST(MontarCorpoEmailCertificado, OneHeadingPerSentence) {
    const auto linhas = MontarCorpoEmailCertificado(
        "Uma situação de não conformidade ocorreu no sistema.\nNão foi possível verificar a validade do certificado "
        "digital.");
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "<h3><ins>Sistema Monitor NFC-e Zyn</ins></h3>", "<hr>",
                          "<h4>Uma situação de não conformidade ocorreu no sistema.</h4>",
                          "<h4>\nNão foi possível verificar a validade do certificado digital.</h4>", "<hr>",
                          "<p><h6>Esta é uma mensagem automática. Por favor não responda.</h6>"}));
    const auto semPonto = MontarCorpoEmailCertificado("Primeira. Segunda sem ponto");
    // Four fixed lines (title, rule, rule, footer) surround the headings, so two sentences make
    // six lines. The last sentence is kept even without a full stop.
    ASSERT_EQ(semPonto.size(), 6u);
    EXPECT_EQ(semPonto[2], "<h4>Primeira.</h4>");
    EXPECT_EQ(semPonto[3], "<h4> Segunda sem ponto</h4>");
    // With no sentence at all, only the four fixed lines remain and no empty heading is added.
    EXPECT_EQ(MontarCorpoEmailCertificado("").size(), 4u);
}

// Gives each test its own program folder, clock, mail server and database, and settings under
// which an alert is due after 12 hours. Mail options, module code and logs are global to the
// process, so the constructor sets them and the destructor puts them back; a new global setting
// needs the same pair of steps.
class EmailsDeAlerta : public ::testing::Test {
protected:
    EmailsDeAlerta() : relogio_(kAgora), smtp_(kUsuario, kSenha) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Alertas", "S");
        foundation::DefinirCodigoModulo("KDX");
        foundation::mail::OpcoesSmtp opcoes;
        opcoes.tempo_limite_ms = 10000;
        // The test server presents its own certificate, so the client is given that certificate as
        // its authority file to be able to verify the connection.
        opcoes.arquivo_ca = smtp_.certificate().string();
        foundation::mail::DefinirOpcoesSmtp(opcoes);
        // The port is taken from the running server, which is why the settings can only be written
        // after smtp_ has been constructed.
        foundation::mail::GravarConfigEmail({"Loja do Centro", kUsuario, "127.0.0.1", std::to_string(smtp_.port()),
                                             true, true, foundation::mail::kEnvioSmtp, kUsuario, kSenha});
        config_.Filial = "07";
        config_.GerarAlertas = true;
        // With the clock at noon, a 12-hour delay puts the limit exactly at midnight of
        // 10/12/2026; the rows in the tests are placed around that instant.
        config_.TempoAposEmissao = 12;
        config_.EmailAlerta = "contador@escritorio.com.br";
    }
    // The body of a destructor runs before the members are destroyed, so the global options stop
    // pointing at the server's certificate while the server and the folder still exist.
    ~EmailsDeAlerta() override {
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
    }
    std::string Log() const { return testsupport::ReadFile(foundation::GetLog().NomeArquivo()); }

    // Members are built in this order and destroyed in reverse: the folder is in place before the
    // server and the database start, and goes away after them.
    testsupport::ProgramFolderGuard pasta_;
    foundation::ScopedClock relogio_;
    testsupport::SmtpTestServer smtp_;
    listatest::BancoLista banco_;
    ConfiguracaoAlertas config_;
};

TEST_F(EmailsDeAlerta, DeadlineAlertListsTheNotesPastTheDelay) {
    banco_.Inserir(Nota("501", "T", DateTime::FromParts(2026, 12, 10, 0, 0)).UltimaTransmissao(
        DateTime::FromParts(2026, 12, 10, 1, 2, 3)));
    // By its hour this note is only 2 hours old. It is listed because its age runs from midnight,
    // which makes 12 hours, unlike the "T" note of 00:01 in the next test, whose minute counts.
    banco_.Inserir(Nota("502", "R", DateTime::FromParts(2026, 12, 10, 10, 0)).Contingencia("N"));
    // The oldest row of the four, so its absence from the e-mail can only come from its status and
    // not from its age.
    banco_.Inserir(Nota("503", "A", DateTime::FromParts(2026, 12, 8, 10, 0)));
    banco_.Inserir(Nota("504", "T", DateTime::FromParts(2026, 12, 9, 20, 0)).HoraSaida(" "));
    EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
    const auto mensagens = smtp_.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u);
    const auto& m = mensagens[0];
    EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"contador@escritorio.com.br"}));
    EXPECT_EQ(m["subject"], "Aviso de Expiração do Prazo de Envio de NFC-e em Contingência");
    EXPECT_EQ(m["body_type"], "text/html");
    const std::string corpo = m["body"];
    EXPECT_NE(corpo.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(corpo.find("<h2>AVISO DE EXPIRAÇÃO DO PRAZO DE ENVIO</h2><h2>DE NFC-E EM CONTINGÊNCIA</h2>"),
              std::string::npos);
    // 501 (12 hours) and 502 (emitted today, counted from midnight) are
    // listed, 504 too (no exit time: midnight); the authorised note is not.
    EXPECT_NE(corpo.find("<th scope=\"col\">501</th>\r\n<th scope=\"col\">01</th>\r\n<th scope=\"col\">10/12/2026 "
                         "00:00:00</th>\r\n<th scope=\"col\">11/12/2026 00:00</th>\r\n<th scope=\"col\">10/12/2026 "
                         "01:02</th>"),
              std::string::npos)
        << corpo;
    EXPECT_NE(corpo.find("<th scope=\"col\">502</th>"), std::string::npos);
    // A blank exit time leaves only the date and a space in the emission cell, while the expiry
    // still gets an hour, 00:00 of the next day.
    EXPECT_NE(corpo.find("<th scope=\"col\">504</th>\r\n<th scope=\"col\">01</th>\r\n<th scope=\"col\">09/12/2026 "
                         "</th>\r\n<th scope=\"col\">10/12/2026 00:00</th>"),
              std::string::npos)
        << corpo;
    EXPECT_EQ(corpo.find("<th scope=\"col\">503</th>"), std::string::npos);
    EXPECT_NE(corpo.find("ESTE E-MAIL É GERADO AUTOMATICAMENTE!"), std::string::npos);
}

TEST_F(EmailsDeAlerta, NothingIsSentBeforeTheDelayOrWithAlertsOff) {
    banco_.Inserir(Nota("501", "T", DateTime::FromParts(2026, 12, 10, 0, 1)));
    // This note is 26 hours old and would be due, but it belongs to company 08 while the settings
    // name branch 07, so it must not cause an e-mail.
    banco_.Inserir(Nota("502", "T", DateTime::FromParts(2026, 12, 9, 10, 0)).Empresa("08"));
    EXPECT_FALSE(VerificarPrazoEnvio(banco_.conexao(), config_)) << "11 h 59 min is not 12 h";
    // One minute later note 501 is exactly 12 hours old. From here on only the GerarAlertas switch
    // holds the e-mail back, for the deadline and the certificate alike.
    relogio_.SetNow(kAgora.AddMinutes(1));
    config_.GerarAlertas = false;
    EXPECT_FALSE(VerificarPrazoEnvio(banco_.conexao(), config_));
    EXPECT_FALSE(EnviarEmailCertificado(config_, "Prazo de validade do certificado digital expirou."));
    EXPECT_EQ(smtp_.Accepted(), 0u);  // the sends return only once the server has answered
    config_.GerarAlertas = true;
    // The same note at the same moment is sent once the switch is on, which proves that the
    // refusals above came from the switch and did not mark the note as already told.
    EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
    EXPECT_EQ(smtp_.Messages(1).size(), 1u);
}

// A machine whose clock is on UTC serving a shop at -03:00: a note's age
// is the time between two instants, never the shop's wall time against
// the machine's.
TEST_F(EmailsDeAlerta, TheDelayIsCountedBetweenInstantsAndANoteNeverSentHasNoDate) {
    testsupport::FusoMaquina utc("UTC0");
    banco_.FilialNoCeara();
    config_.TempoAposEmissao = 2;
    // The emission is on the shop's clock: 10:53 at -03:00 is 13:53 UTC. Subtracting it directly
    // from the machine's 14:00 would give 3 h 07 min and send the alert too early.
    banco_.Inserir(Nota("501", "T", DateTime::FromParts(2026, 12, 10, 10, 53)));
    // 14:00 UTC is 11:00 at the shop: the note is 7 minutes old.
    relogio_.SetNow(DateTime::FromParts(2026, 12, 10, 14, 0));
    EXPECT_FALSE(VerificarPrazoEnvio(banco_.conexao(), config_)) << "7 minutes are not 2 hours";
    // 12:53 at the shop: two hours.
    relogio_.SetNow(DateTime::FromParts(2026, 12, 10, 15, 53));
    EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
    const auto mensagens = smtp_.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u);
    const std::string corpo = mensagens[0]["body"];
    EXPECT_NE(corpo.find("<th scope=\"col\">501</th>"), std::string::npos) << corpo;
    // The row has no last transmission, so its cell must hold words and not an empty date printed
    // as a day in 1899.
    EXPECT_EQ(corpo.find("1899"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("<th scope=\"col\">Não Transmitida</th>"), std::string::npos) << corpo;
}

// The last attempt was stored from the machine's clock (UTC): the e-mail
// shows it on the shop's (-03:00), beside the emission.
TEST_F(EmailsDeAlerta, TheLastAttemptIsOnTheShopsClock) {
    testsupport::FusoMaquina utc("UTC0");
    banco_.FilialNoCeara();
    config_.TempoAposEmissao = 2;
    // The two times sit on different clocks: 10:53 is the shop's own time, while 14:30:05 is the
    // machine's UTC.
    banco_.Inserir(Nota("501", "T", DateTime::FromParts(2026, 12, 10, 10, 53))
                       .UltimaTransmissao(DateTime::FromParts(2026, 12, 10, 14, 30, 5)));
    relogio_.SetNow(DateTime::FromParts(2026, 12, 10, 15, 53));
    EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
    const auto mensagens = smtp_.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u);
    const std::string corpo = mensagens[0]["body"];
    // Only the last attempt is shifted, from 14:30 UTC to 11:30. The emission and the expiry are
    // already shop time and must stay at 10:53.
    EXPECT_NE(corpo.find("<th scope=\"col\">10/12/2026 10:53:00</th>\r\n<th scope=\"col\">11/12/2026 10:53</th>\r\n"
                         "<th scope=\"col\">10/12/2026 11:30</th>"),
              std::string::npos)
        << corpo;
}

// A rejected note is enough by itself: no waiting note has to be present for the e-mail to go out.
// This one is 26 hours old.
TEST_F(EmailsDeAlerta, OnlyRejectedNotesPastTheDelayStillAlert) {
    banco_.Inserir(Nota("501", "R", DateTime::FromParts(2026, 12, 9, 10, 0)));
    EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
}

// As in the list, a row whose number or series names no note is left out
// of the e-mail, and the alerts list is told of it once per program start
// (no other test of this program has these rows).
TEST_F(EmailsDeAlerta, ARowThatNamesNoNoteIsLeftOutAndToldOnce) {
    // The alerts list is static and outlives a test. This call comes before the rows are inserted
    // and is repeated at the end, so that the exact comparison below concerns only this test's
    // entries.
    TfrmAlertaInformacao::ExibirAlertas();
    const DateTime ontem = DateTime::FromParts(2026, 12, 9, 10, 0);
    banco_.Inserir(Nota("313", "T", ontem).Serie("x"));
    banco_.Inserir(Nota("314/1", "R", ontem));
    banco_.Inserir(Nota("501", "T", ontem));
    // The second round sends the e-mail again but must add no new alert. The server keeps earlier
    // messages, so round 2 expects two of them and reads the newest from the back.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_TRUE(VerificarPrazoEnvio(banco_.conexao(), config_));
        const auto mensagens = smtp_.Messages(vez);
        ASSERT_EQ(mensagens.size(), static_cast<size_t>(vez));
        const std::string corpo = mensagens.back()["body"];
        EXPECT_NE(corpo.find("<th scope=\"col\">501</th>"), std::string::npos) << corpo;
        EXPECT_EQ(corpo.find("313"), std::string::npos) << corpo;
        EXPECT_EQ(corpo.find("314/1"), std::string::npos) << corpo;
    }
    std::vector<std::string> alertas;
    for (const auto& a : TfrmAlertaInformacao::Alertas()) {
        EXPECT_EQ(a.Mensagem, MotivoLinhaSemNota(a.NumeroNFCe, a.SerieNFCe));
        alertas.push_back(a.NumeroNFCe + "|" + a.SerieNFCe);
    }
    // Sorting keeps the comparison independent of the order in which the rows were reported.
    std::sort(alertas.begin(), alertas.end());
    // Two entries after two rounds show that each row was told once. Row 314/1 was inserted
    // without a series and carries the default 01.
    EXPECT_EQ(alertas, (std::vector<std::string>{"313|x", "314/1|01"}));
    const std::string log = testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("NFC-e de número \"313\" e série \"x\" fora da lista"), std::string::npos) << log;
    TfrmAlertaInformacao::ExibirAlertas();
}

TEST_F(EmailsDeAlerta, CertificateAlertAndABadAddress) {
    // The message holds three sentences. The date at the end has no full stop inside it, so it
    // stays whole within the third heading.
    const std::string mensagem =
        "Prazo de validade do certificado digital expirou.\nO sistema não pode transmitir com certificado digital "
        "expirado.\n\nPrazo de validade do certificado digital: 10/12/2026 10:00:00.";
    EXPECT_TRUE(EnviarEmailCertificado(config_, mensagem));
    const auto mensagens = smtp_.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0]["subject"], "Validade do certificado digital expirou.");
    EXPECT_EQ(mensagens[0]["rcpt_tos"], nlohmann::json::array({"contador@escritorio.com.br"}));
    const std::string corpo = mensagens[0]["body"];
    EXPECT_NE(corpo.find("<h4>Prazo de validade do certificado digital expirou.</h4>"), std::string::npos) << corpo;
    // Only the end of the third heading is searched, because it begins with the two line breaks
    // that follow the second sentence.
    EXPECT_NE(corpo.find("digital: 10/12/2026 10:00:00.</h4>"), std::string::npos) << corpo;

    // A line break in an address would end the recipient header and begin another one, here a Bcc.
    // The whole send is refused, not just the part after the break.
    config_.EmailAlerta = "contador@escritorio.com.br\r\nBcc: outro@exemplo.com";
    EXPECT_FALSE(EnviarEmailCertificado(config_, mensagem));
    // The one message is still that of the first send; the short wait gives a second one the
    // chance to show up before the count is taken.
    EXPECT_EQ(smtp_.Messages(1, std::chrono::milliseconds(300)).size(), 1u);
    EXPECT_NE(Log().find("quebra de linha"), std::string::npos);
}

}  // namespace
