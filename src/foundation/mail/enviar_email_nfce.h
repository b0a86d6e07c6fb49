#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"

namespace foundation::mail {

inline constexpr const char* kFalhaConexao =
    "Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:";
inline constexpr const char* kFalhaEnvio =
    "Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail de destino.\r\nMotivo:";
inline constexpr const char* kFalhaProgramaEmail = "Email não foi enviado!";
inline constexpr const char* kParaEmBranco = "E-mail de destino não pode ficar em branco.";
inline constexpr const char* kAssuntoEmBranco = "Assunto não pode ficar em branco.";
inline constexpr const char* kAguardeEnviando = "Aguarde... enviando e-mail";
inline constexpr const char* kEnviadoComSucesso = "E-mail(s) enviado(s) com sucesso!";
inline constexpr const char* kQuebraNoDestino = "O e-mail de destino não pode conter quebra de linha.";
inline constexpr const char* kQuebraNoRemetente = "O e-mail do remetente não pode conter quebra de linha.";

// The e-mail settings and sender: the core of the settings dialog
// (mail/qt) that also runs without any window. Callers fill the message
// fields and call EnviarEmail; the settings come from ConfigMail.ini when
// the object is made. Main thread only (one sender per thread otherwise).
class TEnviarEmailNFCe {
public:
    // Loads the settings; raises the conversion error of a broken file.
    TEnviarEmailNFCe();

    // ---- settings ----
    ConfigEmail config;  // the dialog's fields
    // ConfigMail.ini existed at the last load (without it e-mail is not configured).
    bool ArquivoExiste() const { return arquivo_existe_; }
    void CarregarConfiguracao();
    std::optional<FalhaValidacao> ValidarConfiguracao() const { return ValidarConfigEmail(config); }
    void GravarConfiguracao() const { GravarConfigEmail(config); }
    // The save button: deletes the file when the five main fields are
    // blank; otherwise validates, writes and loads again. Shows its
    // messages through the user interface. The validation failure, when
    // any, tells the dialog which field to focus.
    struct Salvamento {
        bool ok = false;
        std::optional<FalhaValidacao> falha;
    };
    Salvamento SalvarConfiguracao();
    // Shows the registered settings dialog (interacao_email.h), if any.
    void ExibirConfiguracao();
    static bool EmailValido(std::string_view email) { return mail::EmailValido(email); }

    // ---- the message ----
    std::string Para;       // recipients ("," or ";" between addresses)
    std::string Assunto;
    std::string Mensagem;   // HTML body
    std::string Anexo;      // one attachment, used when Anexos is empty
    std::vector<std::string> Anexos;
    // Appends a line to the body (the lines of the body memo).
    void AdicionarLinha(std::string_view linha);

    // Sends by the route of the settings (SMTP, or the desktop mail
    // program). True when the message was handed over. A failure raises
    // foundation::Erro with its text when levantarExcecao, otherwise
    // returns false after logging the text (module "KDX") or showing it.
    // A blank recipient or subject on the SMTP route ends with false: the
    // text is shown when levantarExcecao outside module "KDX", logged
    // otherwise. The attachments (Anexos, Anexo) belong to one message:
    // they are cleared after every call, sent or not. A port that is not
    // a number raises the conversion error whatever levantarExcecao says.
    bool EnviarEmail(bool levantarExcecao);

    bool Ocupado() const { return ocupado_; }
    // The text of the last failure ("" after a success).
    const std::string& UltimaFalha() const { return ultima_falha_; }
    // Where the last SMTP failure happened (the dialog then shows the settings page).
    std::optional<EtapaSmtp> EtapaUltimaFalha() const { return etapa_falha_; }
    // The SMTP server refused the last message's recipient for good
    // (ResultadoSmtp::recusada).
    bool UltimaFalhaDefinitiva() const { return falha_definitiva_; }
    // The SMTP server refused the settings themselves at the last message
    // (ResultadoSmtp::configuracao_recusada): no message goes until they change.
    bool UltimaFalhaConfiguracao() const { return falha_configuracao_; }
    // The last refusal said nothing of whose fault it is
    // (ResultadoSmtp::recusa_ambigua): the settings', unless the server took
    // a recipient of the same domain (DominiosAceitos).
    bool UltimaFalhaAmbigua() const { return falha_ambigua_; }
    // The last refusal as the server meant it (ResultadoSmtp::assinatura_recusa).
    const std::string& AssinaturaUltimaFalha() const { return assinatura_falha_; }
    // The last message was given up because it was asked to stop.
    bool UltimoInterrompido() const { return interrompido_; }
    // Receives the progress texts ("" hides them).
    std::function<void(const std::string&)> AoAvisar;
    // Asked while the SMTP route waits on the server: true gives the
    // message up. An interrupted message is no failure to report: it is
    // logged, never raised or shown. A program that is ending stops every
    // send without it.
    std::function<bool()> Interromper;

private:
    bool EnviarViaSmtp(bool levantarExcecao);
    bool EnviarViaProgramaEmail(bool levantarExcecao);
    MensagemSmtp PrepararMensagem(int porta) const;
    bool Falhar(const std::string& texto, bool levantarExcecao);
    bool CampoEmBranco(const std::string& texto, bool levantarExcecao);
    void Avisar(const std::string& texto);

    bool arquivo_existe_ = false;
    bool ocupado_ = false;
    std::string ultima_falha_;
    std::optional<EtapaSmtp> etapa_falha_;
    bool falha_definitiva_ = false;
    bool falha_configuracao_ = false;
    bool falha_ambigua_ = false;
    std::string assinatura_falha_;
    bool interrompido_ = false;
};

// The recipients' domains the SMTP servers took messages for, to tell
// whose fault a bare refusal of a recipient is (UltimaFalhaAmbigua). A
// server that does not relay for a domain refuses all of it, one that has
// no such mailbox refuses that recipient alone: a bare refusal is the
// mailbox's once the same server took a recipient of the same domain, and
// the settings' otherwise (another domain taken proves nothing). Kept for
// one run of sends.
class DominiosAceitos {
public:
    // After EnviarEmail gave true: its server took the message's recipients.
    void Registrar(const TEnviarEmailNFCe& remetente);
    // After EnviarEmail gave false: the server refused the recipient's
    // mailbox, by its code or by a bare one to a domain it took before.
    bool RecusaDaCaixaPostal(const TEnviarEmailNFCe& remetente) const;

private:
    std::set<std::string> aceitos_;  // server and domain
};

}  // namespace foundation::mail
