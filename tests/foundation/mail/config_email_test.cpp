// ctest-label: email
#include "foundation/mail/config_email.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/mail/interacao_email.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/errors.h"
#include "mail_test_support.h"
#include "platform/program_folder.h"

using namespace foundation;
using namespace foundation::mail;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {
// Checks how TEnviarEmailNFCe loads, validates and saves the mail settings kept in an ini file in
// the program folder, and how the address and field checks behave on their own. Constructing the
// object loads the file and may rewrite it, so tests prepare the file first, construct, and then
// compare both the config and the bytes on disk. SalvarConfiguracao works on the public config
// member: it validates, writes the file, loads it again, and reports through its result and
// through messages the tests read with Informacoes and Avisos.
class ConfigMailIni : public mailtest::MailTest {};
}  // namespace

TEST_F(ConfigMailIni, WithoutTheFileTheDesignedValuesStand) {
    TEnviarEmailNFCe envio;
    EXPECT_FALSE(envio.ArquivoExiste());
    EXPECT_EQ(envio.config.porta, "25");
    EXPECT_TRUE(envio.config.autenticado);
    // Off when there is no file, yet on when the file exists without the key, as
    // MissingKeysTakeTheirDefaults shows. The two sets of defaults are separate and must not be
    // merged.
    EXPECT_FALSE(envio.config.ssl);
    EXPECT_EQ(envio.config.opcao_envio, kEnvioSmtp);
    EXPECT_EQ(envio.config.nome_empresa, "");
    EXPECT_EQ(envio.config.servidor_smtp, "");
    // Loading must not create the file just to hold defaults.
    EXPECT_FALSE(std::filesystem::exists(ConfigMail()));
}

TEST_F(ConfigMailIni, PlainCredentialsAreRewrittenScrambledOnLoad) {
    // The file name, the section name and the encoding all differ from what a save writes: lower
    // case, [EMAIL], and single bytes such as \xE7\xE3 for "çã". The last literal is split because
    // the "d" of "do" would be read as part of the hex escape.
    WriteFile(folder() / "configmail.ini",
              "[EMAIL]\r\nNomeEmpresa=Loja A\xE7\xE3o\r\nDe=loja@exemplo.com.br\r\nServidor_smtp=smtp.exemplo.com.br\r\n"
              "Porta=587\r\nAutenticado=S\r\nSSL=S\r\nOpcaoEnvio=0\r\nCriptografia=N\r\nUsuario=loja@exemplo.com.br\r\n"
              "Senha=segr\xEA" "do\r\n");
    TEnviarEmailNFCe envio;
    // Found in spite of its lower-case name.
    EXPECT_TRUE(envio.ArquivoExiste());
    EXPECT_EQ(envio.config.nome_empresa, "Loja Ação");
    EXPECT_EQ(envio.config.usuario, "loja@exemplo.com.br");
    EXPECT_EQ(envio.config.senha, "segrêdo");
    EXPECT_TRUE(envio.config.ssl);
    EXPECT_EQ(envio.config.porta, "587");
    // The same file (its spelling kept), keys in place, now scrambled and UTF-8.
    EXPECT_EQ(ReadFile(folder() / "configmail.ini"),
              "[EMAIL]\r\nNomeEmpresa=Loja Ação\r\nDe=loja@exemplo.com.br\r\nServidor_smtp=smtp.exemplo.com.br\r\n"
              "Porta=587\r\nAutenticado=S\r\nSSL=S\r\nOpcaoEnvio=0\r\nCriptografia=S\r\nUsuario=" +
                  CodificarTexto("loja@exemplo.com.br") + "\r\nSenha=" + CodificarTexto("segrêdo") + "\r\n");
    // Where file names are case sensitive, a rewrite under the standard spelling would leave a
    // second file beside the first.
    EXPECT_FALSE(std::filesystem::exists(folder() / "ConfigMail.ini"));

    // The file now says Criptografia=S, so this load has to undo the scrambling and arrive at the
    // same values.
    TEnviarEmailNFCe again;  // reads the scrambled form back
    EXPECT_EQ(again.config.usuario, "loja@exemplo.com.br");
    EXPECT_EQ(again.config.senha, "segrêdo");
}

TEST_F(ConfigMailIni, WithoutAuthenticationUserAndPasswordAreEmptied) {
    WriteFile(ConfigMail(), "[Email]\r\nAutenticado=N\r\nUsuario=joao\r\nSenha=x\r\n");
    TEnviarEmailNFCe envio;
    EXPECT_FALSE(envio.config.autenticado);
    EXPECT_EQ(envio.config.usuario, "");
    EXPECT_EQ(envio.config.senha, "");
    // Read again from disk: the old user and password must be gone from the file, not only from
    // the config. "?" tells an empty key from a missing one.
    TIniFile ini(ConfigMail());
    EXPECT_EQ(ini.ReadString("Email", "Usuario", "?"), "");
    EXPECT_EQ(ini.ReadString("Email", "Senha", "?"), "");
    // With nothing left to scramble, the flag is written as N.
    EXPECT_EQ(ini.ReadString("Email", "Criptografia"), "N");
    EXPECT_EQ(ini.ReadString("Email", "Autenticado"), "N");
}

TEST_F(ConfigMailIni, MissingKeysTakeTheirDefaults) {
    // The file exists but has no keys, so each value falls back to the default used for loading,
    // which for several of them is a placeholder text.
    WriteFile(ConfigMail(), "[Email]\r\n");
    TEnviarEmailNFCe envio;
    EXPECT_EQ(envio.config.nome_empresa, "NOME DA EMPRESA");
    EXPECT_EQ(envio.config.de, kPadraoDe);
    EXPECT_EQ(envio.config.servidor_smtp, kPadraoServidor);
    EXPECT_EQ(envio.config.porta, "25");
    EXPECT_TRUE(envio.config.autenticado);
    EXPECT_TRUE(envio.config.ssl);
    EXPECT_EQ(envio.config.opcao_envio, 0);
    EXPECT_EQ(envio.config.usuario, "SEU LOGIN");
    EXPECT_EQ(envio.config.senha, "OLA MUNDO");
}

TEST_F(ConfigMailIni, ScrambledValues) {
    WriteFile(ConfigMail(), "[Email]\r\nCriptografia=S\r\nUsuario=" + CodificarTexto("usuário") +
                                "\r\nSenha=12\r\nOpcaoEnvio=1\r\n");
    // The flag is S, so the values are taken as scrambled already and decoded on load.
    TEnviarEmailNFCe envio;
    EXPECT_EQ(envio.config.usuario, "usuário");
    EXPECT_EQ(envio.config.senha, "");  // 2 characters or fewer: empty
    EXPECT_EQ(envio.config.opcao_envio, kEnvioProgramaEmail);

    // The user has seven digits, which cannot be split into groups of three. The error leaves the
    // constructor, so no object exists afterwards.
    WriteFile(ConfigMail(), "[Email]\r\nCriptografia=S\r\nUsuario=0660651\r\nSenha=066\r\n");
    EXPECT_THROW(TEnviarEmailNFCe(), Erro);  // not a multiple of 3
    WriteFile(ConfigMail(), "[Email]\r\nOpcaoEnvio=SMTP\r\n");
    try {
        // FAIL is reached only if the constructor accepted the text; the message must quote the
        // value as it stands in the file.
        TEnviarEmailNFCe envio2;
        FAIL();
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "'SMTP' is not a valid integer value");
    }
}

TEST_F(ConfigMailIni, SavingWritesTheKeysInOrder) {
    TEnviarEmailNFCe envio;
    // Every text field but the password's start carries outer blanks, to show that saving trims
    // them: " 587 " is written as 587.
    envio.config = ConfigEmail{" Loja ", "loja@exemplo.com.br ", " smtp.exemplo.com.br", " 587 ", true, true, 0,
                               " usuario ", "senha "};
    auto r = envio.SalvarConfiguracao();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Informacoes(), std::vector<std::string>{"Configurações salvas com sucesso."});
    // Compares the whole file, so the order of the keys, the CR LF ends and the trimming are all
    // fixed here. A new key or another order needs a change in this text.
    EXPECT_EQ(ReadFile(ConfigMail()), "[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com.br\r\n"
                                      "Servidor_smtp=smtp.exemplo.com.br\r\nPorta=587\r\nAutenticado=S\r\n"
                                      "Criptografia=S\r\nUsuario=111105114097117115117\r\nSenha=097104110101115\r\n"
                                      "SSL=S\r\n");
    EXPECT_TRUE(envio.ArquivoExiste());
    // The value in memory was " usuario " before the save; it is trimmed now because it comes from
    // the file.
    EXPECT_EQ(envio.config.usuario, "usuario");  // loaded again

    // Without authentication the two login keys stay in the file but empty, and Criptografia turns
    // to N, even though config still held a user and a password.
    envio.config.autenticado = false;
    envio.config.opcao_envio = 1;
    envio.config.ssl = false;
    EXPECT_TRUE(envio.SalvarConfiguracao().ok);
    EXPECT_EQ(ReadFile(ConfigMail()), "[Email]\r\nOpcaoEnvio=1\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com.br\r\n"
                                      "Servidor_smtp=smtp.exemplo.com.br\r\nPorta=587\r\nAutenticado=N\r\n"
                                      "Criptografia=N\r\nUsuario=\r\nSenha=\r\nSSL=N\r\n");
}

TEST_F(ConfigMailIni, SavingWithTheFiveMainFieldsBlankDeletesTheFile) {
    WriteFile(ConfigMail(), "[Email]\r\nCriptografia=S\r\nUsuario=\r\nSenha=\r\n");
    TEnviarEmailNFCe envio;
    // Blanks alone count as blank. This case is settled before validation, which would otherwise
    // refuse the missing name.
    envio.config.nome_empresa = " ";
    envio.config.de = "";
    envio.config.servidor_smtp = "";
    envio.config.usuario = "  ";
    envio.config.senha = "";
    envio.config.porta = "999";  // not one of the five
    // Deleting the file counts as a successful save and shows the same message as writing it.
    EXPECT_TRUE(envio.SalvarConfiguracao().ok);
    EXPECT_FALSE(std::filesystem::exists(ConfigMail()));
    EXPECT_FALSE(envio.ArquivoExiste());
    EXPECT_EQ(Informacoes(), std::vector<std::string>{"Configurações salvas com sucesso."});
}

TEST_F(ConfigMailIni, ValidationTextsFirstFailureWins) {
    // A valid starting point; each row spoils a copy of it, so a failure can come only from what
    // the row changes.
    const ConfigEmail ok{"Loja", "loja@exemplo.com.br", "smtp.exemplo.com.br", "25", true, false, 0, "u", "s"};
    // Rows with two bad fields fix the order of the checks: name before address, address before
    // server, user before password. Blanks at the end of a text are part of what is expected.
    struct Row {
        std::function<void(ConfigEmail&)> change;
        CampoEmail campo;
        const char* texto;
    } rows[] = {
        {[](ConfigEmail& c) { c.nome_empresa = " "; c.de = ""; }, CampoEmail::Nome,
         "Nome do remetente não pode ficar em branco. "},
        {[](ConfigEmail& c) { c.de = " "; }, CampoEmail::De, "E-mail não pode ficar em branco. "},
        {[](ConfigEmail& c) { c.de = "loja@"; c.servidor_smtp = ""; }, CampoEmail::De, "E-mail de envio inválido."},
        {[](ConfigEmail& c) { c.servidor_smtp = ""; }, CampoEmail::Servidor, "Servidor SMTP não pode ficar em branco. "},
        {[](ConfigEmail& c) { c.servidor_smtp = " abc "; }, CampoEmail::Servidor,
         "Servidor SMTP Inválido. É necessário um para enviar e-mails."},
        {[](ConfigEmail& c) { c.usuario = ""; c.senha = ""; }, CampoEmail::Usuario, "Usuário não pode ficar em branco."},
        {[](ConfigEmail& c) { c.senha = " "; }, CampoEmail::Senha, "Senha não pode ficar em branco."},
    };
    // An empty result means the settings are valid.
    EXPECT_FALSE(ValidarConfigEmail(ok));
    for (const auto& r : rows) {
        ConfigEmail c = ok;
        r.change(c);
        auto f = ValidarConfigEmail(c);
        // Stops here when no failure came back, since the lines below dereference it.
        ASSERT_TRUE(f) << r.texto;
        EXPECT_EQ(f->campo, r.campo);
        EXPECT_EQ(f->texto, r.texto);
    }
    ConfigEmail mapi = ok;
    mapi.opcao_envio = kEnvioProgramaEmail;
    mapi.servidor_smtp = "";
    mapi.usuario = "";
    EXPECT_FALSE(ValidarConfigEmail(mapi));  // the mail program needs no server nor login
    // With authentication off, an empty user and password are valid even when sending by SMTP.
    ConfigEmail sem_login = ok;
    sem_login.autenticado = false;
    sem_login.usuario = sem_login.senha = "";
    EXPECT_FALSE(ValidarConfigEmail(sem_login));

    // The save button shows the failure and writes nothing.
    TEnviarEmailNFCe envio;
    // Starts from valid settings and breaks only the address, so the warning shown can be traced
    // to that one field.
    envio.config = ok;
    envio.config.de = "sem-arroba";
    auto r = envio.SalvarConfiguracao();
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(r.falha);
    EXPECT_EQ(r.falha->campo, CampoEmail::De);
    EXPECT_EQ(Avisos(), std::vector<std::string>{"E-mail de envio inválido."});
    EXPECT_FALSE(std::filesystem::exists(ConfigMail()));
}

TEST_F(ConfigMailIni, FieldChecksOnLeavingAField) {
    ConfigEmail c{"", "", "", "25", true, false, 0, "", ""};
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Nome, c), "Nome do remetente não pode ficar em branco. ");
    // This text has no blank at the end, while ValidarConfigEmail gives the same one with a blank.
    // The two functions have their own texts, and sharing one set would break a test.
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::De, c), "E-mail não pode ficar em branco.");
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Servidor, c), "Servidor SMTP não pode ficar em branco. ");
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Usuario, c), "Usuário não pode ficar em branco. ");
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Porta, c), "Usuário não pode ficar em branco. ");
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Senha, c), "Senha não pode ficar em branco. ");
    // The recipient is not part of ConfigEmail, so it is handed over as a third argument.
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Para, c, " "), "E-mail não pode ficar em branco.");
    // Refused because the domain begins with "com" right after the at sign, a rule EmailValido
    // applies.
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Para, c, "x@com.br"), "E-mail de destino inválido.");
    c = ConfigEmail{"L", "l@x.com.br", "smt", "25", true, false, 0, "u", "s"};
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::Servidor, c), "Servidor SMTP inválido. É necessário um para enviar e-mails. ");
    c.de = "l@x";
    EXPECT_EQ(VerificarCampoEmail(CampoEmail::De, c), "E-mail de envio inválido.");
    c = ConfigEmail{"L", "l@x.com.br", "smtp.x.com", "25", true, false, 0, "u", "s"};
    // With settings that are all valid, leaving any of these fields gives no text.
    for (auto campo : {CampoEmail::Nome, CampoEmail::De, CampoEmail::Servidor, CampoEmail::Porta, CampoEmail::Usuario,
                       CampoEmail::Senha})
        EXPECT_FALSE(VerificarCampoEmail(campo, c));
    EXPECT_FALSE(VerificarCampoEmail(CampoEmail::Para, c, "cliente@exemplo.com.br"));
}

TEST_F(ConfigMailIni, AWriteFailureIsShown) {
    TEnviarEmailNFCe envio;
    envio.config = ConfigEmail{"Loja", "loja@exemplo.com.br", "smtp.exemplo.com.br", "25", true, false, 0, "u", "s"};
    // Changed after construction, so the save must look up the folder at the moment it writes;
    // with the folder missing, the write fails.
    platform::SetProgramFolder(folder() / "nao-existe");
    auto r = envio.SalvarConfiguracao();
    // Put back before the checks, because a failing ASSERT leaves the test at once and the setting
    // belongs to the process.
    platform::SetProgramFolder(folder());
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(Avisos().size(), 1u);
    // rfind with position 0 tests for a prefix: the text goes on after it with details that vary,
    // so only the start is compared.
    EXPECT_EQ(Avisos()[0].rfind("Ocorreu o seguinte erro ao salvar os dados :Não foi possível gravar o arquivo ", 0), 0u)
        << Avisos()[0];
}

// The file holds the SMTP account: whichever write makes or rewrites it
// leaves it to its owner alone, and an existing file keeps its owner.
TEST_F(ConfigMailIni, TheFileIsForItsOwnerAlone) {
    const std::string plano = "[Email]\r\nAutenticado=S\r\nCriptografia=N\r\nUsuario=loja\r\nSenha=segredo\r\n";
    const ConfigEmail salva{"Loja", "loja@exemplo.com.br", "smtp.exemplo.com.br", "25", true, false, 0, "u", "s"};
    // modo 0 means no file beforehand. With another mode and no existente, the file is first made
    // by a save of the same settings.
    struct Caso {
        const char* nome;
        std::optional<std::string> existente;  // nullopt: no file before
        mode_t modo;
        bool salvar;  // the dialog's save; otherwise the load that rewrites plain credentials
    } casos[] = {
        {"new file, saved", std::nullopt, 0, true},
        {"existing 0644, saved", plano, 0644, true},
        {"existing 0666, rewritten on load", plano, 0666, false},
        {"existing 0640 already holding the same text", std::nullopt, 0640, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without a file, so the mode and owner left by the one before cannot
        // carry over.
        std::filesystem::remove(ConfigMail());
        // Stays empty when the file could not be given to another owner; the ownership checks are
        // then passed over.
        std::optional<uid_t> dono;
        if (c.modo != 0) {
            if (c.existente) {
                WriteFile(ConfigMail(), *c.existente);
            } else {  // the text the save is about to write
                TEnviarEmailNFCe antes;
                // The save under test will find exactly the text it wants to write. One that skips
                // unchanged files would still have to correct the mode.
                antes.config = salva;
                ASSERT_TRUE(antes.SalvarConfiguracao().ok);
            }
            // Set explicitly, since the mode of a newly written file depends on the umask.
            ASSERT_EQ(::chmod(ConfigMail().c_str(), c.modo), 0);
            // Another owner, where this user may give the file away.
            if (::geteuid() == 0 && ::chown(ConfigMail().c_str(), 4321, 4321) == 0) dono = 4321;
        }
        // For the case with salvar false, this construction is the whole action: loading plain
        // credentials rewrites the file.
        TEnviarEmailNFCe envio;
        if (c.salvar) {
            envio.config = salva;
            ASSERT_TRUE(envio.SalvarConfiguracao().ok);
        }
        struct stat st {};
        ASSERT_EQ(::stat(ConfigMail().c_str(), &st), 0);
        // The mask drops the file type bits. Whatever the mode was before, only the owner may read
        // and write afterwards.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (dono) {
            // Replacing the file with a newly created one would hand it to the current user, so a
            // writer that works that way must restore the owner and group.
            EXPECT_EQ(st.st_uid, *dono);
            EXPECT_EQ(st.st_gid, *dono);
        }
    }
}

TEST_F(ConfigMailIni, TheSettingsDialogIsTheRegisteredOne) {
    TEnviarEmailNFCe envio;
    envio.ExibirConfiguracao();  // none registered: nothing happens
    std::vector<TEnviarEmailNFCe*> exibidos;
    // The handler is kept outside any TEnviarEmailNFCe and receives the object whose dialog is to
    // be shown.
    DefinirExibidorConfiguracaoEmail([&](TEnviarEmailNFCe& e) { exibidos.push_back(&e); });
    envio.ExibirConfiguracao();
    // Removed before the test ends: the lambda holds a reference to the local vector, and a later
    // call would write to memory that is gone.
    DefinirExibidorConfiguracaoEmail(nullptr);
    // Exactly one entry, this very object and not a copy; the call made before the handler was
    // registered left no trace.
    EXPECT_EQ(exibidos, std::vector<TEnviarEmailNFCe*>{&envio});
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST(EmailValido, Table) {
    // An empty address passes: a missing one is reported by the field checks with their own text.
    // The false rows cover misplaced dots, at signs and punctuation.
    struct Row {
        std::string email;
        bool valid;
    } rows[] = {
        {"", true},
        {"cliente@exemplo.com.br", true},
        {"Nome.Sobrenome@Empresa.COM.BR", true},
        {"a_b@x-y.com", true},
        {"joão@exemplo.com.br", true},
        {"com espaco@exemplo.com.br", true},  // a blank is not in the table
        {"nome@x.com", true},
        {"semarroba.com.br", false},
        {"a@semponto", false},
        {"@exemplo.com", false},
        {"exemplo.com@", false},
        {",a@exemplo.com", false},
        {"a@b.", false},
        {"a.@exemplo.com", false},
        {"a@.exemplo.com", false},
        {"a..b@exemplo.com", false},
        {"a@exemplo..com", false},
        {"a@b@exemplo.com", false},
        {"a@exemplo.com.", false},
        {".a@exemplo.com", false},
        {"_a@exemplo.com", false},
        {"-a@exemplo.com", false},
        {"a@company.com", false},     // "com" right after the at sign
        {"a@comercial.com.br", false},
        {"a@Comercio.com.br", false},  // lower-cased first
        {"a-@exemplo.com", false},
        {"a@-exemplo.com", false},
        {"a-b@exemplo.com", true},
        {"a@ex-emplo.com", true},
        {"a@exemplo.com;b@exemplo.com", false},
        {std::string(300, 'a') + "@exemplo.com", false},  // cut at 255 characters: no at sign left
    };
    for (const auto& r : rows) EXPECT_EQ(EmailValido(r.email), r.valid) << r.email;
    // These are strings and not single characters, because several take more than one byte in
    // UTF-8. Each is put between "ab" and "c", away from the ends and the at sign, so only the
    // character itself can cause the refusal. "ç" is refused although "ã" passes in the table
    // above.
    for (const char* c : {"!", "#", "$", "%", "¨", "&", "*", "(", ")", "+", "=", "§", "¬", "¢", "¹", "²", "³", "£",
                          "´", "`", "ç", "Ç", ",", ";", ":", "<", ">", "~", "^", "?", "/", "\\", "|", "[", "]", "{",
                          "}", "º", "ª"}) {
        EXPECT_FALSE(EmailValido(std::string("ab") + c + "c@exemplo.com.br")) << c;
    }
    // The static member must agree with the free function.
    EXPECT_TRUE(TEnviarEmailNFCe::EmailValido("cliente@exemplo.com.br"));
}
