// ctest-label: device-email
// ctest-needs: firebird
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QTextDocument>

#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "devices/nfce/banco_dispositivos.h"
#include "devices/nfce/controle_nfce.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/mail/interacao_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/date_time.h"
#include "foundation/util/modulo.h"
#include "support/ambiente_qt.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"

using devices::TControleNFCe;
using foundation::ui::RecordingUserInterface;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The server is built with this user and password and ConfigurarEmail saves the same pair, so the
// login the client sends is one the server was told to expect.
const char* kUsuario = "loja@exemplo.com.br";
const char* kSenha = "s3nha";
// Stored in PARANFCEWS for both environment types, and expected again as the link in the bodies.
const char* kUrl = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
// Nota writes this same key into each row it inserts, so finding it in a received body shows that
// the note's row was found and read.
const char* kChave = "35240611222333000181650010000001231000001236";
// The denial notice is read back through a rich-text document, which wants an application.
const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);

// Nine characters of PDF header followed by each byte value from 0 to 255, 265 bytes in all. NUL,
// CR, LF and bytes above 127 are among them, so an attachment handled as text on its way would no
// longer compare equal.
std::string BytesPdf() {
    std::string s = "%PDF-1.4\n";
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

// Sends real messages to a local SMTP server, from notes stored in a test database, and checks
// what arrived, what was logged, what was shown and which files are left. Database and server live
// for the whole suite, so the constructor resets the rows the tests depend on and remembers how
// many messages had already arrived. A test inserts its note and addresses, puts the files in
// xml_, calls controle_ and then reads the results through Recebidas, Log and ui_.
class EmailNFCeTest : public ::testing::Test {
protected:
    // Runs before the first fixture is constructed, which the constructor relies on: it reads db_
    // and servidor_ straight away.
    static void SetUpTestSuite() {
        db_ = new testsupport::TestDatabase(testdevices::BancoDispositivos());
        servidor_ = new testsupport::SmtpTestServer(kUsuario, kSenha);
    }
    // Runs after the last fixture is gone, so no conexao_ is still using the database when it is
    // deleted.
    static void TearDownTestSuite() {
        delete servidor_;
        delete db_;
    }

    // The clock is held at 1 June 2024, the date that Log() expects in the log's file name.
    EmailNFCeTest() : relogio_(foundation::DateTime::FromParts(2024, 6, 1, 12, 0, 0)), conexao_(Parametros()) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Teste", "S");
        // Under this module code the tests expect problems in the log and no box on the screen;
        // those that want the box switch to "PDV" themselves.
        foundation::DefinirCodigoModulo("KDX");
        foundation::mail::OpcoesSmtp o;
        o.tempo_limite_ms = 10000;
        // The test server's own certificate is given as the CA file, so that the client has
        // something to check the server against.
        o.arquivo_ca = servidor_->certificate().string();
        foundation::mail::DefinirOpcoesSmtp(o);
        ConfigurarEmail(servidor_->port());
        conexao_.Open();
        // The database is shared, so rows of an earlier test would still be here. Note 134, for
        // one, is inserted by two different tests.
        for (const char* t : {"COMPLNFCE", "NFSAIDC", "FILIAISEMAIL", "CLIENTECONTATOS", "PARANFCEWS"})
            Executar(std::string("DELETE FROM ") + t);
        // There is no WHERE: whatever rows PARANFCE has now point at this test's own folder. The
        // environment goes back to '1' here because some tests change it to '2' and leave it so.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', TIPOAMBIENTE = '1'");
        // One row for each environment type, both with the same address, so a test that switches
        // to '2' still gets the link in its message.
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '1', '4.00', '" +
                 std::string(kUrl) + "')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', '" +
                 std::string(kUrl) + "')");
        // The server keeps the messages of the whole suite. With 3 already there, inicio_ is 3 and
        // Recebidas(1) asks for 4 and returns from index 3 on.
        inicio_ = servidor_->Messages().size();
    }
    // The SMTP options, module code and logs belong to the process, not to the fixture. Putting
    // them back here also covers a test that changed the module code and then stopped at a failed
    // ASSERT.
    ~EmailNFCeTest() override {
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
    }

    // Called while conexao_ is still being initialised, so it must not touch any member of the
    // object; it reads the static db_ alone.
    static foundation::ConnectionParams Parametros() { return testdevices::Parametros(*db_); }
    // Takes the port so that a test can save the same settings again with a port where nothing
    // answers.
    void ConfigurarEmail(int porta) {
        foundation::mail::GravarConfigEmail({"Loja Modelo", kUsuario, "127.0.0.1", std::to_string(porta), true, true,
                                             foundation::mail::kEnvioSmtp, kUsuario, kSenha});
    }
    // The SQL goes as written, so a value joined into it must not contain an apostrophe. Nota and
    // EmailFilial bind parameters instead.
    void Executar(const std::string& sql) { foundation::SqlQuery(conexao_, sql).ExecSQL(); }
    // The series is given as the table holds it, for example "B0", which may differ from the "920"
    // used to ask for the note. The e-mail is bound as it comes, blanks and line breaks included.
    void Nota(const std::string& numero, const std::string& serieArmazenada, const std::string& email,
              const std::string& nome = "Maria da Silva") {
        foundation::SqlQuery q(conexao_,
                               "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NOME, EMAIL) "
                               "VALUES ('01', :N, :S, 'A', :C, :NOME, :E)");
        q.ParamByName("N").SetString(numero);
        q.ParamByName("S").SetString(serieArmazenada);
        q.ParamByName("C").SetString(kChave);
        q.ParamByName("NOME").SetString(nome);
        q.ParamByName("E").SetString(email);
        q.ExecSQL();
    }
    // Adds one address to company 01. An empty one is stored too, and the tests expect the
    // messages in the order of insertion.
    void EmailFilial(const std::string& email) {
        foundation::SqlQuery q(conexao_, "INSERT INTO FILIAISEMAIL (CODEMPRESA, EMAIL) VALUES ('01', :E)");
        q.ParamByName("E").SetString(email);
        q.ExecSQL();
    }
    // The messages this test made the server receive.
    std::vector<nlohmann::json> Recebidas(size_t n) {
        // Waits up to 10 seconds when messages are expected and 1 second when none is. The result
        // is not cut to n, so a message too many shows up in the caller's size check.
        auto todas = servidor_->Messages(inicio_ + n, std::chrono::seconds(n ? 10 : 1));
        // The min keeps the start inside the vector if the server returns fewer messages than
        // there were at the start of the test.
        return std::vector<nlohmann::json>(todas.begin() + static_cast<long>(std::min(inicio_, todas.size())),
                                           todas.end());
    }
    // The name joins the "Teste" given to IniciarLog and the date of the fixed clock. A missing
    // file counts as an empty log, so Ocorrencias then gives 0.
    std::string Log() const {
        auto arquivo = pasta_.path() / "log" / "LogTeste20240601.txt";
        return std::filesystem::exists(arquivo) ? ReadFile(arquivo) : std::string();
    }
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    size_t Ocorrencias(const std::string& texto) const {
        auto log = Log();
        size_t n = 0;
        for (auto p = log.find(texto); p != std::string::npos; p = log.find(texto, p + 1)) ++n;
        return n;
    }
    // Builds the path without creating the file. The series is the printed one, so the note stored
    // as "B0" has its PDF under "920".
    std::string Pdf(const std::string& numero, const std::string& serie) {
        return (xml_.path() / ("DANFE_NFCE" + numero + "_" + serie + ".pdf")).string();
    }
    // Unlike Pdf, this writes the file as well, and its name carries no series.
    std::string Xml(const std::string& numero) {
        auto caminho = (xml_.path() / ("XML_NFCE_" + numero + ".XML")).string();
        WriteFile(caminho, "<nfeProc versao=\"4.00\">autorizada</nfeProc>");
        return caminho;
    }

    static testsupport::TestDatabase* db_;
    static testsupport::SmtpTestServer* servidor_;
    // Members are built in this order and destroyed in reverse, so conexao_ goes before the
    // folders xml_ and pasta_ do.
    testdevices::ContextoVazio contexto_;
    testsupport::ProgramFolderGuard pasta_;
    foundation::ScopedClock relogio_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    testsupport::TempDir xml_;
    foundation::SqlConnection conexao_;
    TControleNFCe controle_;
    size_t inicio_ = 0;
};
testsupport::TestDatabase* EmailNFCeTest::db_ = nullptr;
testsupport::SmtpTestServer* EmailNFCeTest::servidor_ = nullptr;

// EmailValido is static, so its rules are checked without the fixture, database or server.
TEST(EmailValido, TrimmedUpperCasedAddressRules) {
    const std::pair<const char*, bool> casos[] = {
        {"cliente@exemplo.com.br", true},
        {"  Cliente@Exemplo.COM  ", true},
        {"a@bc.de", true},
        {"a@b.com", false},            // one character before the domain's first point
        {"cliente@exemplo", false},    // no point in the domain
        {"@exemplo.com", false},
        {"cliente@", false},
        {"cliente@.com", false},
        {"cli@ente@exemplo.com", false},  // a second "@"
        {"", false},
        {"   ", false},
        {"cliente exemplo.com", false},
    };
    for (const auto& [endereco, valido] : casos) EXPECT_EQ(TControleNFCe::EmailValido(endereco), valido) << endereco;
}

TEST_F(EmailNFCeTest, ConsumerReceivesXmlThenPdfAndThePdfIsDeleted) {
    // The blanks around the address must be gone from the recipient, and the name's markup
    // characters must reach the HTML body escaped.
    Nota("123", "01", " cliente@exemplo.com.br ", "Ana <b> & Cia");
    const auto xml = Xml("123");
    WriteFile(Pdf("123", "01"), BytesPdf());
    // Stops the test here if the saved settings are not accepted, before a failed send could hide
    // the reason.
    ASSERT_TRUE(TControleNFCe::EnvioEmailConfigurado());

    // The first flag asks for the cancellation message, the second for the branch's addresses in
    // place of the consumer's. Both are off here.
    EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "123", "01"), xml, false, false));

    auto m = Recebidas(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["rcpt_tos"], nlohmann::json::array({"cliente@exemplo.com.br"}));
    EXPECT_EQ(m[0]["subject"], "Nota Fiscal ao Consumidor Eletrônica - Número: 123");
    EXPECT_EQ(m[0]["body_type"], "text/html");
    const std::string esperado =
        "<html>    <body>    \t <p> Prezado(a) Sr(a) Ana &lt;b&gt; &amp; Cia </p>       \t <p> Atendendo a "
        "solicitação da Secretaria da Fazenda, estamos lhe enviando este e-mail referente a nota fiscal ao "
        "consumidor eletrônica (NFC-e) de número: 123, série: 01</p><p> Para consultar a Nota Fiscal ao "
        "Consumidor Eletrônica, copie a chave de acesso " +
        std::string(kChave) + " e clique no link ao lado <a href=\"" + kUrl + "\">" + kUrl +
        "</a></p> <p> Atenciosamente, </p><p>LOJA MODELO</p>       </body>    </html>";
    // The builder receives the raw name and does the escaping itself. Its result is compared
    // whole, with the four closing blanks, while the received body is only searched for the text.
    EXPECT_EQ(devices::MontarCorpoEmailNFCe("Ana <b> & Cia", "LOJA MODELO", "123", "01", "1", kChave, kUrl),
              std::vector<std::string>{esperado + "    "});
    EXPECT_NE(m[0]["body"].get<std::string>().find(esperado), std::string::npos) << m[0]["body"];
    const auto& anexos = m[0]["attachments"];
    ASSERT_EQ(anexos.size(), 2u);
    EXPECT_EQ(anexos[0]["filename"], "XML_NFCE_123.XML");
    EXPECT_EQ(testsupport::DecodificarBase64(anexos[0]["data"]), "<nfeProc versao=\"4.00\">autorizada</nfeProc>");
    EXPECT_EQ(anexos[1]["filename"], "DANFE_NFCE123_01.pdf");
    // Compares all 265 bytes, so encoding and decoding must leave the PDF unchanged.
    EXPECT_EQ(testsupport::DecodificarBase64(anexos[1]["data"]), BytesPdf());
    // Sending deletes the PDF but leaves the XML where it was.
    EXPECT_FALSE(std::filesystem::exists(Pdf("123", "01")));
    EXPECT_TRUE(std::filesystem::exists(xml));  // the caller deletes the XML
    EXPECT_TRUE(ui_->Chamadas().empty());
}

// No PDF is written for this note. Its absence does not stop the message, which leaves with the
// XML as its one attachment.
TEST_F(EmailNFCeTest, WithoutThePdfTheAuthorisedXmlStillGoes) {
    Nota("124", "01", "cliente@exemplo.com.br");
    EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "124", "01"), Xml("124"), false, false));
    auto m = Recebidas(1);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0]["attachments"].size(), 1u);
    EXPECT_EQ(m[0]["attachments"][0]["filename"], "XML_NFCE_124.XML");
}

TEST_F(EmailNFCeTest, HomologationSentenceAndCancellationSubject) {
    // Replaces the '1' set by the constructor, which the next test's constructor sets again.
    Executar("UPDATE PARANFCE SET TIPOAMBIENTE = '2'");
    Nota("125", "01", "cliente@exemplo.com.br");
    WriteFile(Pdf("125", "01"), BytesPdf());
    EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "125", "01"), Xml("125"), true, false));
    auto m = Recebidas(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["subject"], "Cancelamento de Nota Fiscal ao Consumidor Eletrônica - Número: 125");
    EXPECT_NE(m[0]["body"].get<std::string>().find(
                  "série: 01 Nota Fiscal ao Consumidor Eletrônica em fase de homologação.</p>"),
              std::string::npos);
    // Both files exist when the call is made, yet this message carries neither, and the PDF is
    // deleted all the same.
    EXPECT_TRUE(m[0]["attachments"].empty());
    EXPECT_FALSE(std::filesystem::exists(Pdf("125", "01")));
}

// The row holds series "B0". Asking with "920" or with "B0" must find it, and both messages and
// the PDF's name show 920.
TEST_F(EmailNFCeTest, SpecialSeriesFoundInItsStoredForm) {
    Nota("5", "B0", "cliente@exemplo.com.br");
    WriteFile(Pdf("5", "920"), BytesPdf());
    for (const char* serie : {"920", "B0"}) {
        // Each send deletes the PDF, so the second round needs it written again.
        WriteFile(Pdf("5", "920"), BytesPdf());
        EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "5", serie), "", false, false)) << serie;
    }
    auto m = Recebidas(2);
    ASSERT_EQ(m.size(), 2u);
    for (const auto& msg : m) {
        // The paragraph closing right after the series also shows that the homologation sentence
        // is absent in environment '1'.
        EXPECT_NE(msg["body"].get<std::string>().find("de número: 5, série: 920</p>"), std::string::npos);
        EXPECT_NE(msg["body"].get<std::string>().find(kChave), std::string::npos);
        ASSERT_EQ(msg["attachments"].size(), 1u);
        EXPECT_EQ(msg["attachments"][0]["filename"], "DANFE_NFCE5_920.pdf");
    }
    EXPECT_TRUE(Log().empty() || Log().find(devices::kSemEmailConsumidor) == std::string::npos);
}

// The same failed send is made under two module codes: "KDX" writes the reason to the log and
// shows nothing, "PDV" shows it as a message.
TEST_F(EmailNFCeTest, NoConsumerAddressIsLoggedInTheMonitorAndShownElsewhere) {
    Nota("126", "01", "");
    WriteFile(Pdf("126", "01"), BytesPdf());
    EXPECT_FALSE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "126", "01"), "", false, false));
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_EQ(Ocorrencias(devices::kSemEmailConsumidor), 1u);
    // The PDF goes even though no message was sent.
    EXPECT_FALSE(std::filesystem::exists(Pdf("126", "01")));

    foundation::DefinirCodigoModulo("PDV");
    EXPECT_FALSE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "126", "01"), "", false, false));
    // Comparing the whole list proves that the message was shown exactly once.
    EXPECT_EQ(ui_->Textos(RecordingUserInterface::Tipo::Mensagem), std::vector<std::string>{devices::kSemEmailConsumidor});
    EXPECT_TRUE(Recebidas(0).empty());
}

// A CR LF inside the address would end the header line and begin a new one, here a Bcc. The send
// is refused as a whole, with the reason logged once and nothing delivered.
TEST_F(EmailNFCeTest, ALineBreakInTheAddressNeverReachesAHeader) {
    Nota("127", "01", "ab@cd.com\r\nBcc: espiao@exemplo.com");
    EXPECT_FALSE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "127", "01"), "", false, false));
    EXPECT_TRUE(Recebidas(0).empty());
    EXPECT_EQ(Ocorrencias(foundation::mail::kQuebraNoDestino), 1u) << Log();
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(EmailNFCeTest, PdfDeletedAfterAFailedSendWithoutAnyBox) {
    // Saved over the constructor's settings, so the connection itself fails and no message is
    // handed over.
    ConfigurarEmail(testsupport::FreeLoopbackPort());  // nobody listens there
    Nota("128", "01", "cliente@exemplo.com.br");
    WriteFile(Pdf("128", "01"), BytesPdf());
    EXPECT_FALSE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "128", "01"), Xml("128"), false, false));
    // A failed send deletes the PDF just as a successful one does.
    EXPECT_FALSE(std::filesystem::exists(Pdf("128", "01")));
    EXPECT_EQ(Ocorrencias("Não foi possível conectar ao servidor de e-mail."), 1u) << Log();
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(EmailNFCeTest, ThePdfCleanUpNeverRaises) {
    Nota("129", "01", "cliente@exemplo.com.br");
    WriteFile(Pdf("129", "01"), BytesPdf());
    ::chmod(xml_.path().c_str(), 0555);
    // The folder is read-only during this call, so the PDF in it cannot be removed unless the
    // process runs as root. Only the absence of an exception is checked, and write permission
    // returns afterwards so that the temporary folder can be cleared.
    EXPECT_NO_THROW(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "129", "01"), "", false, false));
    ::chmod(xml_.path().c_str(), 0755);
    // A path that does not exist and an empty path are both accepted quietly.
    EXPECT_NO_THROW(TControleNFCe::ApagarArquivo((xml_.path() / "nao-existe.pdf").string()));
    EXPECT_NO_THROW(TControleNFCe::ApagarArquivo(""));
}

TEST_F(EmailNFCeTest, TheSettingsDialogNeverStopsTheMonitor) {
    foundation::mail::GravarConfigEmail({"Loja Modelo", kUsuario, "", "25", true, false, foundation::mail::kEnvioSmtp,
                                         kUsuario, kSenha});
    int exibicoes = 0;
    // Stands in for the dialog and counts how often it is asked for. It holds a reference to the
    // local exibicoes, so it must be taken off before the test returns.
    foundation::mail::DefinirExibidorConfiguracaoEmail([&](foundation::mail::TEnviarEmailNFCe&) { ++exibicoes; });
    Nota("134", "01", "cliente@exemplo.com.br");
    EXPECT_FALSE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "134", "01"), "", false, false));
    EXPECT_EQ(exibicoes, 0);
    EXPECT_TRUE(ui_->Chamadas().empty());
    // Elsewhere the user may complete the settings before the message goes.
    foundation::DefinirCodigoModulo("PDV");
    controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "134", "01"), "", false, false);
    EXPECT_EQ(exibicoes, 1);
    // Nothing above is an ASSERT, so a failed check still reaches this line and the reference to
    // exibicoes does not outlive it.
    foundation::mail::DefinirExibidorConfiguracaoEmail(nullptr);
}

// The middle one of three branch addresses is refused. The sending goes on to the next and still
// returns true, with the refusal logged once.
TEST_F(EmailNFCeTest, CompanyAddressesOneRefusedTheOthersStillReceive) {
    Nota("130", "01", "cliente@exemplo.com.br");
    EmailFilial("gerencia@exemplo.com.br");
    EmailFilial("recusado@exemplo.com.br");
    EmailFilial("fiscal@exemplo.com.br");
    // With the last flag on, the consumer's own address receives nothing, although the note has
    // one.
    EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "130", "01"), "", false, true));
    auto m = Recebidas(2);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]["rcpt_tos"], nlohmann::json::array({"gerencia@exemplo.com.br"}));
    EXPECT_EQ(m[1]["rcpt_tos"], nlohmann::json::array({"fiscal@exemplo.com.br"}));
    EXPECT_EQ(Ocorrencias("Não foi possível enviar o e-mail ao destinatário."), 1u) << Log();
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(EmailNFCeTest, DenialNoticeToEveryBranchAddress) {
    Executar("UPDATE PARANFCE SET TIPOAMBIENTE = '2'");
    Nota("131", "B0", "cliente@exemplo.com.br");
    EmailFilial("gerencia@exemplo.com.br");
    // The empty address is passed over, so four rows give three messages.
    EmailFilial("");
    EmailFilial("fiscal@exemplo.com.br");
    EmailFilial("contador@exemplo.com.br");
    // Asked for as "920" while the row holds "B0"; the notice shows 920.
    EXPECT_TRUE(controle_.EnviarEmailDenegacao(conexao_, foundation::TIdentidadeNota("01", "131", "920")));
    auto m = Recebidas(3);
    ASSERT_EQ(m.size(), 3u);
    // Thirteen lines, two of them optional: the homologation sentence, present for environment
    // "2", and the line with the key and link, present when there is an address to give.
    const std::vector<std::string> linhas = {
        "Prezado(a) Sr(a) LOJA MODELO",
        "",
        "",
        "NFC-e de número: 131, Série: 920 denegada, favor entrar em contato com o contador para verificar a "
        "situação fiscal da sua empresa junto à SEFAZ antes da emissão da próxima NFC-e.",
        "",
        "Nota Fiscal ao Consumidor Eletrônica em fase de homologação.",
        "",
        "Para consultar a Nota Fiscal ao Consumidor Eletrônica, copie a chave de acesso " + std::string(kChave) +
            ", e clique no link ao lado " + kUrl,
        "",
        "",
        "Atenciosamente, ",
        "",
        "LOJA MODELO",
    };
    EXPECT_EQ(devices::MontarCorpoEmailDenegacao("LOJA MODELO", "131", "920", "2", kChave, kUrl), linhas);
    const char* esperados[] = {"gerencia@exemplo.com.br", "fiscal@exemplo.com.br", "contador@exemplo.com.br"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i]["rcpt_tos"], nlohmann::json::array({esperados[i]}));
        EXPECT_EQ(m[i]["subject"], "Nota Fiscal ao Consumidor Eletrônica - Número: 131");
        EXPECT_TRUE(m[i]["attachments"].empty());
        EXPECT_NE(m[i]["body"].get<std::string>().find(kChave), std::string::npos);
    }
    // Production without an address of the service: the optional lines go.
    auto curto = devices::MontarCorpoEmailDenegacao("X", "1", "01", "1", kChave, "");
    // Both optional lines are gone, 13 - 2 = 11; the blank lines around them stay.
    EXPECT_EQ(curto.size(), 11u);
}

// The notice goes as HTML: what the shop reads must keep each line of the
// notice apart (blank lines too) and the company's name as written.
TEST_F(EmailNFCeTest, DenialNoticeReadsLineByLineAsSent) {
    // "&", "<" and ">" have a meaning in HTML, so the name reads correctly only if it was escaped
    // on the way into the body.
    const std::string empresa = "CASA & CIA <LOJA 1>";
    Executar("UPDATE FILIAIS SET NOMEEMPRESA = '" + empresa + "' WHERE CODEMPRESA = '01'");
    Nota("134", "01", "cliente@exemplo.com.br");
    EmailFilial("gerencia@exemplo.com.br");
    // The result is kept, not asserted at once: a failed ASSERT would leave the test with the
    // changed name still in the shared database.
    const bool enviado = controle_.EnviarEmailDenegacao(conexao_, foundation::TIdentidadeNota("01", "134", "01"));
    // The constructor does not reset FILIAIS, so the name must be put back here for the tests that
    // expect LOJA MODELO.
    Executar("UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA MODELO' WHERE CODEMPRESA = '01'");
    ASSERT_TRUE(enviado);
    auto m = Recebidas(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["body_type"], "text/html");

    // The body as a mail reader shows it, line by line (blanks at line ends aside).
    QTextDocument documento;
    documento.setHtml(QString::fromStdString(m[0]["body"].get<std::string>()));
    // Takes off blanks at the end of a line only, and is applied to both sides: "Atenciosamente, "
    // is compared as "Atenciosamente,".
    auto semBrancosAoFim = [](std::string linha) {
        while (!linha.empty() && linha.back() == ' ') linha.pop_back();
        return linha;
    };
    std::vector<std::string> vistas;
    // toPlainText gives paragraphs and line breaks alike as '\n', so the check holds whichever of
    // them the body uses to part its lines.
    for (const QString& linha : documento.toPlainText().split(QChar('\n')))
        vistas.push_back(semBrancosAoFim(linha.toStdString()));
    std::vector<std::string> esperadas;
    // The builder is given the raw name and its lines serve as plain text, unlike those of the
    // consumer's message, which are HTML already.
    for (const auto& linha : devices::MontarCorpoEmailDenegacao(empresa, "134", "01", "1", kChave, kUrl))
        esperadas.push_back(semBrancosAoFim(linha));
    // Environment "1" drops the homologation sentence and the link stays: 13 - 1 = 12.
    ASSERT_EQ(esperadas.size(), 12u);
    EXPECT_EQ(vistas, esperadas) << m[0]["body"].get<std::string>();
}

// The note has a consumer address, but the notice goes to the branch's addresses alone; with none
// stored the call returns false and shows no box.
TEST_F(EmailNFCeTest, DenialWithoutBranchAddressesSendsNothing) {
    Nota("132", "01", "cliente@exemplo.com.br");
    EXPECT_FALSE(controle_.EnviarEmailDenegacao(conexao_, foundation::TIdentidadeNota("01", "132", "01")));
    EXPECT_TRUE(Recebidas(0).empty());
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(EmailNFCeTest, PointOfSaleContactsAndProtocolledXml) {
    Nota("133", "01", "cliente@exemplo.com.br");
    // Ties note 133 to customer 77, whose contacts follow.
    Executar("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '133', '01', '77')");
    // Of the four contacts this one adds a recipient. The second repeats the consumer's address
    // and must not receive twice, the third is marked 'N', and the fourth has one character before
    // its domain's point, which EmailValido refuses.
    Executar("INSERT INTO CLIENTECONTATOS (CODCLIENTE, EMAIL, ENVIAREMAILNFE) VALUES ('77', 'compras@cliente.com.br', 'S')");
    Executar("INSERT INTO CLIENTECONTATOS (CODCLIENTE, EMAIL, ENVIAREMAILNFE) VALUES ('77', 'cliente@exemplo.com.br', 'S')");
    Executar("INSERT INTO CLIENTECONTATOS (CODCLIENTE, EMAIL, ENVIAREMAILNFE) VALUES ('77', 'nao@cliente.com.br', 'N')");
    Executar("INSERT INTO CLIENTECONTATOS (CODCLIENTE, EMAIL, ENVIAREMAILNFE) VALUES ('77', 'x@y.com', 'S')");
    Executar("UPDATE COMPLNFCE SET PROTNFEASSINADAXML = '<nfeProc>ok</nfeProc>' WHERE NUMNFCE = '133'");
    auto config = std::make_shared<devices::TConfigPDV>();
    config->ClientePadrao = "1";
    config->DiretorioXML = xml_.path().string();
    devices::SetConfigPDV(config);

    // The note is asked for with series "1" and found in the row that holds "01", the form that
    // also goes into the file's name.
    auto caminho = controle_.GravarXMLProtocolado(conexao_, foundation::TIdentidadeNota("01", "133", "1"));
    EXPECT_EQ(caminho, (xml_.path() / "XML_NFCE_133_01.XML").string());
    // The stored text is written with a CR LF added at its end.
    EXPECT_EQ(ReadFile(caminho), "<nfeProc>ok</nfeProc>\r\n");
    // A note that is not in the table gives an empty path.
    EXPECT_EQ(controle_.GravarXMLProtocolado(conexao_, foundation::TIdentidadeNota("01", "999", "1")), "");

    // No PDF exists for this note, so the XML just written is the one attachment each message
    // carries.
    EXPECT_TRUE(controle_.EnviarEmailNFCeConsumidor(conexao_, foundation::TIdentidadeNota("01", "133", "01"), caminho, false, false));
    auto m = Recebidas(2);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]["rcpt_tos"], nlohmann::json::array({"cliente@exemplo.com.br"}));
    EXPECT_EQ(m[1]["rcpt_tos"], nlohmann::json::array({"compras@cliente.com.br"}));
    // Every recipient gets the attachments.
    EXPECT_EQ(m[1]["attachments"].size(), 1u);

    // Removes the configuration set above. Without it the same note that was written before now
    // gives an empty path.
    devices::LimparContextoPDV();
    EXPECT_EQ(controle_.GravarXMLProtocolado(conexao_, foundation::TIdentidadeNota("01", "133", "1")), "");
}

}  // namespace
