#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace foundation::mail {

// Hands a message to the user's desktop mail program through `xdg-email`
// (found on PATH, run without a shell), which opens a new message with the
// recipients, subject, body and attachments filled in. The desktop tool has
// no place for a sender or recipient names: the mail program uses its own
// account, and recipient names are left out.
class TMail {
public:
    std::string NomeRemetente;
    std::string EmailRemetente;
    std::string NomeDestinatario;
    std::string Destinatarios;  // one address per line (also "," or ";" between addresses)
    std::string Assunto;
    std::string Mensagem;
    std::vector<std::string> Anexos;
    // The tool's exit status (0: the mail program took the message); 26
    // until a send completes, 128 + signal when it was killed.
    int32_t Resultado = 26;

    // Runs the tool and waits for it. Raises foundation::Erro when the tool
    // cannot be started.
    void Enviar();
    bool Enviado() const { return Resultado == 0; }

    // The tool's arguments after its name.
    std::vector<std::string> Argumentos() const;
};

// The addresses of a recipient text: split at line breaks, "," and ";",
// trimmed, blanks dropped.
std::vector<std::string> SepararDestinatarios(const std::string& texto);

}  // namespace foundation::mail
