/*
 * Loads, saves and checks the e-mail settings, moving a ConfigEmail between memory, where user and
 * password are clear text, and an ini file, where they are scrambled when a login is used. Loading
 * can itself save: plain credentials go straight back through GravarConfigEmail. Neither loading
 * nor saving validates, so the caller runs the checks itself. The whole-form check and the
 * single-field check both rely on EmailValido, which works on character positions, not UTF-8
 * bytes. No settings are cached between calls.
 */
#include "foundation/mail/config_email.h"

#include <vector>

#include "foundation/util/charset.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/program_folder.h"

namespace foundation::mail {
namespace {

constexpr const char* kSecao = "Email";

bool EmBranco(std::string_view s) { return Trim(s).empty(); }

// Counts characters where size() on the UTF-8 text would count bytes: "ação" is 6 bytes but 4
// characters.
size_t Caracteres(std::string_view s) { return Utf8ToWin1252(s).size(); }

// Each character is stored as a group of three, so the length gives the count to decode: 6 stored
// characters decode to 2, while 4 raise the error. The length test for 2 or fewer comes first, so
// such values read as empty instead of raising.
std::string LerCodificado(const std::string& valor) {
    if (valor.size() <= 2) return "";
    if (valor.size() % 3 != 0) throw Erro("'" + valor + "' is not a valid integer value");
    return DecodificarTexto(valor, static_cast<int>(valor.size() / 3));
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    // The replacement 0x01 keeps one position per character and matches no character that
    // EmailValido tests for.
    std::string latin = Utf8ToWin1252(utf8, '\x01');
    // Positions are counted in characters; characters outside Windows-1252
    // are none of those the rules look for.
    for (char c : latin) out.push_back(CodePointFromWin1252(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::filesystem::path ArquivoConfigMail() {
    return ResolveFileNoCase(platform::ProgramFolder(), "ConfigMail.ini");
}

std::optional<ConfigEmail> CarregarConfigEmail() {
    const auto arquivo = ArquivoConfigMail();
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw; it counts as a missing file and
    // gives nullopt.
    if (!std::filesystem::exists(arquivo, ec)) return std::nullopt;
    TMemIniFile ini(arquivo);
    ConfigEmail c;
    c.nome_empresa = ini.ReadString(kSecao, "NomeEmpresa", kPadraoNomeEmpresa);
    c.de = ini.ReadString(kSecao, "De", kPadraoDe);
    c.servidor_smtp = ini.ReadString(kSecao, "Servidor_smtp", kPadraoServidor);
    c.porta = ini.ReadString(kSecao, "Porta", "25");
    // Just an exact "S" turns a flag on; other text reads as off. A missing key takes the "S"
    // default, so both this flag and SSL are then on.
    c.autenticado = ini.ReadString(kSecao, "Autenticado", "S") == "S";
    c.ssl = ini.ReadString(kSecao, "SSL", "S") == "S";
    c.opcao_envio = TextoParaInteiro(ini.ReadString(kSecao, "OpcaoEnvio", "0"));
    // The flag tells which form the two credentials have in the file, so it must be read before
    // they are interpreted.
    if (ini.ReadString(kSecao, "Criptografia", "N") == "S") {
        c.usuario = LerCodificado(ini.ReadString(kSecao, "Usuario", kPadraoUsuario));
        c.senha = LerCodificado(ini.ReadString(kSecao, "Senha", kPadraoSenha));
    } else {
        c.usuario = ini.ReadString(kSecao, "Usuario", kPadraoUsuario);
        c.senha = ini.ReadString(kSecao, "Senha", kPadraoSenha);
        // Runs after the other fields are read because it writes the whole section from c; a field
        // not yet loaded would be overwritten with its struct default. If the write raises, the
        // load fails with it.
        GravarConfigEmail(c);  // from now on stored scrambled
    }
    // The comma operator puts both clears under the one condition.
    if (!c.autenticado) c.usuario.clear(), c.senha.clear();
    return c;
}

void GravarConfigEmail(const ConfigEmail& c) {
    const auto arquivo = ArquivoConfigMail();
    ReservarAoDono(arquivo);  // it holds the SMTP account
    TMemIniFile ini(arquivo);
    ini.WriteString(kSecao, "OpcaoEnvio", std::to_string(c.opcao_envio));
    ini.WriteString(kSecao, "NomeEmpresa", Trim(c.nome_empresa));
    ini.WriteString(kSecao, "De", Trim(c.de));
    ini.WriteString(kSecao, "Servidor_smtp", Trim(c.servidor_smtp));
    ini.WriteString(kSecao, "Porta", Trim(c.porta));
    // Criptografia must agree with the form of the values beside it, since CarregarConfigEmail
    // picks its decoding by it. Without a login both values are emptied, so no old credentials
    // stay under these keys.
    if (c.autenticado) {
        ini.WriteString(kSecao, "Autenticado", "S");
        ini.WriteString(kSecao, "Criptografia", "S");
        ini.WriteString(kSecao, "Usuario", CodificarTexto(Trim(c.usuario)));
        ini.WriteString(kSecao, "Senha", CodificarTexto(Trim(c.senha)));
    } else {
        ini.WriteString(kSecao, "Autenticado", "N");
        ini.WriteString(kSecao, "Criptografia", "N");
        ini.WriteString(kSecao, "Usuario", "");
        ini.WriteString(kSecao, "Senha", "");
    }
    ini.WriteString(kSecao, "SSL", c.ssl ? "S" : "N");
    // Must stay last: the keys set above reach the file through this call.
    ini.UpdateFile();
}

// Port, flags and sending option are left out: the port starts as "25", so counting it would keep
// an untouched form from being blank.
bool ConfigEmailEmBranco(const ConfigEmail& c) {
    return EmBranco(c.nome_empresa) && EmBranco(c.de) && EmBranco(c.servidor_smtp) && EmBranco(c.usuario) &&
           EmBranco(c.senha);
}

std::optional<FalhaValidacao> ValidarConfigEmail(const ConfigEmail& c) {
    if (EmBranco(c.nome_empresa)) return FalhaValidacao{CampoEmail::Nome, "Nome do remetente não pode ficar em branco. "};
    // The blank test has to precede EmailValido, which accepts an empty address.
    if (EmBranco(c.de)) return FalhaValidacao{CampoEmail::De, "E-mail não pode ficar em branco. "};
    if (!EmailValido(c.de)) return FalhaValidacao{CampoEmail::De, "E-mail de envio inválido."};
    // The desktop mail program needs no server or login, so the checks end with the sender. Other
    // values of opcao_envio go on to the SMTP checks.
    if (c.opcao_envio == kEnvioProgramaEmail) return std::nullopt;
    if (EmBranco(c.servidor_smtp)) {
        return FalhaValidacao{CampoEmail::Servidor, "Servidor SMTP não pode ficar em branco. "};
    }
    // Measured after trimming: " a.b " has 3 characters and fails, "a.bc" has 4 and passes.
    if (Caracteres(Trim(c.servidor_smtp)) <= 3) {
        return FalhaValidacao{CampoEmail::Servidor, "Servidor SMTP Inválido. É necessário um para enviar e-mails."};
    }
    if (!c.autenticado) return std::nullopt;
    if (EmBranco(c.usuario)) return FalhaValidacao{CampoEmail::Usuario, "Usuário não pode ficar em branco."};
    if (EmBranco(c.senha)) return FalhaValidacao{CampoEmail::Senha, "Senha não pode ficar em branco."};
    return std::nullopt;
}

// Looks at the one field alone: opcao_envio and autenticado play no part, so a blank user fails
// here even when no login is wanted. The parameter para is read just for CampoEmail::Para, and its
// empty default fails there.
std::optional<std::string> VerificarCampoEmail(CampoEmail campo, const ConfigEmail& c, std::string_view para) {
    switch (campo) {
        case CampoEmail::Nome:
            if (EmBranco(c.nome_empresa)) return "Nome do remetente não pode ficar em branco. ";
            break;
        case CampoEmail::De:
            if (EmBranco(c.de)) return "E-mail não pode ficar em branco.";
            if (!EmailValido(c.de)) return "E-mail de envio inválido.";
            break;
        case CampoEmail::Servidor:
            if (EmBranco(c.servidor_smtp)) return "Servidor SMTP não pode ficar em branco. ";
            if (Caracteres(Trim(c.servidor_smtp)) <= 3) return "Servidor SMTP inválido. É necessário um para enviar e-mails. ";
            break;
        case CampoEmail::Porta:
        case CampoEmail::Usuario:
            if (EmBranco(c.usuario)) return "Usuário não pode ficar em branco. ";
            break;
        case CampoEmail::Senha:
            if (EmBranco(c.senha)) return "Senha não pode ficar em branco. ";
            break;
        case CampoEmail::Para:
            if (EmBranco(para)) return "E-mail não pode ficar em branco.";
            if (!EmailValido(para)) return "E-mail de destino inválido.";
            break;
        // The subject has no rule, so it passes even when blank.
        case CampoEmail::Assunto:
            break;
    }
    return std::nullopt;
}

// The rules, on the lower-cased address (positions of first occurrences):
//  - empty: valid;
//  - invalid without "@" or without "."; with "@" first or last; with ","
//    first; with the first "." last, or right before or after the "@";
//  - invalid with any of ! # $ % ¨ & * ( ) + = § ¬ ¢ ¹ ² ³ £ ´ ` ç Ç , ; :
//    < > ~ ^ ? / \ | [ ] { } º ª;
//  - invalid with "..", with two "@", ending with ".", or starting with
//    ".", "_" or "-";
//  - invalid when the first "com" starts right after the "@" (so
//    "x@company.com" and "x@comercial.com.br" are refused), or when the
//    first "-" stands right before or after the "@".
bool EmailValido(std::string_view email) {
    std::vector<char32_t> e = CodePoints(AsciiLower(email));
    // Characters past the 255th are dropped before the rules run, so "last" below means last of
    // what remains.
    if (e.size() > 255) e.resize(255);
    if (e.empty()) return true;
    const size_t n = e.size();
    auto pos = [&](char32_t c) -> size_t {  // 1-based; 0 when absent
        for (size_t i = 0; i < n; ++i)
            if (e[i] == c) return i + 1;
        return 0;
    };
    // Positions start at 1 so that 0 can mean absent; index i in e is position i + 1.
    const size_t arroba = pos(U'@'), ponto = pos(U'.');
    if (arroba == 0 || ponto == 0) return false;
    if (arroba == 1 || arroba == n) return false;
    if (e[0] == U',') return false;
    if (ponto == n) return false;
    // In "a.@b" the dot is 2 and the "@" is 3; in "a@.b" they are 3 and 2. Both are refused.
    if (ponto + 1 == arroba || ponto == arroba + 1) return false;

    // AsciiLower changes ASCII letters alone, so both cases of the cedilla are listed.
    static const char32_t kProibidos[] = {
        U'!', U'#', U'$', U'%', U'\u00A8', U'&', U'*', U'(', U')', U'+', U'=', U'\u00A7', U'\u00AC', U'\u00A2',
        U'\u00B9', U'\u00B2', U'\u00B3', U'\u00A3', U'\u00B4', U'`', U'\u00E7', U'\u00C7', U',', U';', U':', U'<',
        U'>', U'~', U'^', U'?', U'/', U'\\', U'|', U'[', U']', U'{', U'}', U'\u00BA', U'\u00AA', U'\u00BA',
    };
    // Changing the list means changing this number too, or the build stops.
    static_assert(sizeof kProibidos / sizeof kProibidos[0] == 40);
    for (char32_t c : e)
        for (char32_t p : kProibidos)
            if (c == p) return false;

    size_t arrobas = 0;
    for (size_t i = 0; i < n; ++i) {
        if (e[i] == U'@') ++arrobas;
        if (i + 1 < n && e[i] == U'.' && e[i + 1] == U'.') return false;
    }
    if (arrobas >= 2) return false;
    if (e[n - 1] == U'.') return false;
    if (e[0] == U'.' || e[0] == U'_' || e[0] == U'-') return false;

    // Same convention as pos: 1-based, 0 when absent. The search stops at the first match, so a
    // later "com" is not considered.
    size_t com = 0;
    for (size_t i = 0; i + 2 < n; ++i) {
        if (e[i] == U'c' && e[i + 1] == U'o' && e[i + 2] == U'm') {
            com = i + 1;
            break;
        }
    }
    if (com != 0 && com == arroba + 1) return false;
    const size_t hifen = pos(U'-');
    // The test for 0 keeps an address without a hyphen out of the comparison. "a-@b.c" has the
    // hyphen at 2 and the "@" at 3, so it is refused.
    if (hifen != 0 && (hifen + 1 == arroba || hifen == arroba + 1)) return false;
    return true;
}

}  // namespace foundation::mail
