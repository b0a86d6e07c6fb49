#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::mail {

// The e-mail settings kept in "ConfigMail.ini", section [Email], in the
// program folder. User and password are stored in the 3-digit-code scheme.
struct ConfigEmail {
    std::string nome_empresa;   // NomeEmpresa: the sender's display name
    std::string de;             // De: the sender's address
    std::string servidor_smtp;  // Servidor_smtp
    std::string porta = "25";   // Porta (text, as typed)
    bool autenticado = true;    // Autenticado "S": the server wants a login
    bool ssl = false;           // SSL "S": STARTTLS with TLS 1.2 or later
    int opcao_envio = 0;        // OpcaoEnvio: 0 SMTP, 1 the desktop mail program
    std::string usuario;        // Usuario (clear text here)
    std::string senha;          // Senha (clear text here)
};

inline constexpr int kEnvioSmtp = 0;
inline constexpr int kEnvioProgramaEmail = 1;

// Defaults of keys missing from an existing file.
inline constexpr const char* kPadraoNomeEmpresa = "NOME DA EMPRESA";
inline constexpr const char* kPadraoDe = "email@suaempresa.com.br";
inline constexpr const char* kPadraoServidor = "smtp.suaempresa.com.br";
inline constexpr const char* kPadraoUsuario = "SEU LOGIN";
inline constexpr const char* kPadraoSenha = "OLA MUNDO";

inline constexpr const char* kSalvasComSucesso = "Configurações salvas com sucesso.";
inline constexpr const char* kErroAoSalvar = "Ocorreu o seguinte erro ao salvar os dados :";

// The fields of the settings and sending dialog.
enum class CampoEmail { Nome, De, Servidor, Porta, Usuario, Senha, Para, Assunto };

struct FalhaValidacao {
    CampoEmail campo;
    std::string texto;
};

// The path of ConfigMail.ini in the program folder (found without regard to case).
std::filesystem::path ArquivoConfigMail();

// Reads the settings. Without the file: nullopt. With it: the keys with
// their defaults; scrambled user and password decoded (a value of 2
// characters or fewer reads as empty); plain ones are written back at once,
// scrambled. Without "Autenticado" user and password read as empty. An
// "OpcaoEnvio" that is not a number, or a scrambled value whose length is
// not a multiple of 3, raises the conversion error (foundation::Erro).
std::optional<ConfigEmail> CarregarConfigEmail();

// Writes the settings (no validation), in the order OpcaoEnvio, NomeEmpresa,
// De, Servidor_smtp, Porta, Autenticado, Criptografia, Usuario, Senha, SSL;
// values trimmed; user and password scrambled when authenticated, empty
// otherwise. Raises foundation::Erro when the file cannot be written.
void GravarConfigEmail(const ConfigEmail& config);

// True when name, sender, host, user and password are all blank: saving
// then deletes the file instead.
bool ConfigEmailEmBranco(const ConfigEmail& config);

// The checks of the save button, first failure wins.
std::optional<FalhaValidacao> ValidarConfigEmail(const ConfigEmail& config);

// The check of one field when the user leaves it with Enter (the texts
// differ slightly from those of ValidarConfigEmail). Porta runs the user
// check. nullopt when the field passes.
std::optional<std::string> VerificarCampoEmail(CampoEmail campo, const ConfigEmail& config,
                                               std::string_view para = {});

// The address check of the settings dialog: lower-cased, at most 255
// characters; empty is valid. See the implementation for its rules.
bool EmailValido(std::string_view email);

}  // namespace foundation::mail
