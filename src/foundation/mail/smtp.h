#pragma once
#include <functional>
#include <string>
#include <vector>

namespace foundation::mail {

// One message for the SMTP route.
struct MensagemSmtp {
    std::string servidor;
    int porta = 25;
    bool ssl = false;          // STARTTLS, required, TLS 1.2 or later
    bool autenticado = false;  // log in with usuario/senha
    std::string usuario, senha;
    std::string nome_remetente, email_remetente;
    std::vector<std::string> destinatarios;
    std::string assunto;
    std::string corpo_html;
    struct Anexo {
        std::string caminho;
        std::string tipo;  // MIME type; empty: from the file's extension
    };
    std::vector<Anexo> anexos;  // none: a single HTML body; some: multipart/mixed
};

// Process-wide options of the SMTP client.
struct OpcoesSmtp {
    long tempo_limite_ms = 60000;         // connecting, and each reply of the server (whole seconds)
    long tempo_limite_total_ms = 300000;  // the whole send, however slowly the server answers
    std::string arquivo_ca;            // CA certificates to trust instead of the system's (empty: the system's)
    bool verificar_certificado = true;  // verify the server's certificate and name
};
void DefinirOpcoesSmtp(const OpcoesSmtp& opcoes);
OpcoesSmtp GetOpcoesSmtp();

enum class EtapaSmtp {
    Conexao,  // connecting, greeting, STARTTLS, login
    Envio,    // sender, recipients, message
};

struct ResultadoSmtp {
    bool ok = false;
    EtapaSmtp etapa = EtapaSmtp::Conexao;  // where it failed (a refused sender counts as the settings')
    std::string motivo;                    // the failure's message, with the server's reply when any
    // The server refused the recipient's mailbox (550, 551 or 553 to RCPT
    // TO with the enhanced code 5.1.1, 5.1.2, 5.1.3, 5.1.6 or 5.1.10): sent
    // again this message would be refused again, another one may go.
    bool recusada = false;
    // The server refused what every message has alike: the sender (also
    // when it checks it at RCPT TO: 5.1.0, 5.1.7, 5.1.8), the login, its
    // policy (any 5.7.x, a relay refused) or the message's data as a whole.
    // No message goes until the settings (or the server) change.
    bool configuracao_recusada = false;
    // The refusal was a bare 550, 551 or 553 to RCPT TO (set along with
    // configuracao_recusada): it does not say whose fault it is, and a
    // relay refused reads the same as a mailbox unknown. A caller that
    // knows the server took a recipient of the same domain may take it for
    // the mailbox's (DominiosAceitos, enviar_email_nfce.h).
    bool recusa_ambigua = false;
    // The refusal as the server meant it: the command refused, the reply
    // code and the enhanced code when there is one ("RCPT 550 5.7.1"). The
    // reply's text is left out: it may carry a token of its own each time
    // (a message id), and the same refusal reads the same. "" without a
    // reply that refused.
    std::string assinatura_recusa;
    // Given up because the send was asked to stop (the program ending, the user).
    bool interrompida = false;
};

// Asked while a send waits on the server: true abandons the send (a
// failure). None by default; an empty function removes it. A send also
// stops once the program is asked to end (foundation/ui pending_events.h
// EndRequested), so that no wait on a server holds the end up.
void DefinirInterrupcaoSmtp(std::function<bool()> interromper);

// Sends through libcurl. Never raises. While it waits on the server it
// handles the pending events of the main thread (foundation/ui
// pending_events.h) every moment, so a window and its timers stay alive;
// `interromper`, when given, is asked as the process-wide one is.
ResultadoSmtp EnviarSmtp(const MensagemSmtp& mensagem, const std::function<bool()>& interromper = {});

// The RFC 5322 message as sent (CRLF lines; headers encoded as RFC 2047
// words where they hold more than plain ASCII; bodies and attachments in
// base64). Raises foundation::Erro when an attachment cannot be read.
std::string MontarMensagemMime(const MensagemSmtp& mensagem);

}  // namespace foundation::mail
