#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace monitor {

// The consumer e-mails still owed: a file per note in "EmailsPendentes"
// beside the program. An entry is written (and flushed to disk) before the
// note's authorisation can be recorded and removed once the SMTP server has
// taken the message, so a process that dies in between leaves it for the
// next run: an e-mail may go twice, never not at all.
class CaixaSaidaEmail {
public:
    struct Entrada {
        std::string filial, numero, serie, codPedido;
    };

    static std::filesystem::path Pasta();
    // Raises when the entry cannot be made durable.
    static void Registrar(const Entrada& entrada);
    static void Remover(const std::string& filial, const std::string& numero, const std::string& serie);
    // The entries left, oldest first; unreadable files are skipped.
    static std::vector<Entrada> Pendentes();

private:
    static std::filesystem::path Arquivo(const std::string& filial, const std::string& numero,
                                         const std::string& serie);
};

}  // namespace monitor
