#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"

namespace monitor {

// The consumer e-mails still owed: a file per note in "EmailsPendentes"
// beside the program, named after the note's identity
// (TIdentidadeNota::NomeArquivoComFilial: one name for one note). An entry is
// written (and flushed to disk, folder included) before the note's
// authorisation can be recorded and removed once the SMTP server has taken
// the message, so a process that dies in between leaves it for the next
// run: an e-mail may go twice, never not at all.
//
// A send that fails in a way that may pass (no server, a silent one, a
// refusal that is not the mailbox's) is counted on the entry, and the next
// attempt waits the longer the more have failed; the entry remembers the
// last refusal and when it was listed, so that the same refusal again is
// listed once a day. One the server refuses for good (a mailbox refused) is set aside
// as "<name>.recusado" with the server's answer and never sent again; renamed
// back to "<name>.txt" it is owed again and goes with the next run.
class CaixaSaidaEmail {
public:
    struct Entrada {
        foundation::TIdentidadeNota nota;
        std::string codPedido;
        int tentativas = 0;            // sends that failed so far
        foundation::DateTime proxima;  // not tried again before this (null: at once)
        std::string recusa;            // the last refusal's name; set aside: the server's answer ("" when none)
        foundation::DateTime listada;  // when that refusal was last listed (null: never)
        bool Devida(const foundation::DateTime& agora) const { return proxima.IsNull() || agora >= proxima; }
    };

    static std::filesystem::path Pasta();
    // Raises when the entry cannot be made durable. True when the note had
    // no entry before (one an earlier run left is written over).
    static bool Registrar(const foundation::TIdentidadeNota& nota, const std::string& codPedido);
    static void Remover(const foundation::TIdentidadeNota& nota);
    // One more failed send: the entry waits Espera(tentativas) from now.
    // Nothing when the entry is gone; a failure to rewrite it leaves it as it was.
    static void AdiarEnvio(const foundation::TIdentidadeNota& nota);
    // The same for a send the server refused: `recusa` names the refusal,
    // the same name for the same refusal (the command, reply code and
    // enhanced code, not the reply's text, which may change each time).
    // True when the refusal is to be listed (not the entry's last one, or
    // listed a day ago or more), which the entry then remembers.
    static bool AdiarEnvioRecusado(const foundation::TIdentidadeNota& nota, const std::string& recusa);
    // The server refused the e-mail for good: the entry leaves the outbox,
    // kept aside with the server's answer.
    static void Recusar(const foundation::TIdentidadeNota& nota, const std::string& resposta);
    // The entries owed, oldest first; unreadable files are skipped, the
    // half-written files a killed process left are removed, and an entry
    // under another name than its note's (the number as it entered, as
    // earlier versions named them) is renamed, or removed when the note's
    // own entry is there.
    static std::vector<Entrada> Pendentes();
    // The wait before the next attempt after `tentativas` failed sends: the
    // first failure is tried again by the next run, then the wait doubles
    // from half an hour up to six hours.
    static std::chrono::minutes Espera(int tentativas);

private:
    static std::filesystem::path Arquivo(const foundation::TIdentidadeNota& nota);
    static std::optional<Entrada> Ler(const std::filesystem::path& arquivo);
};

}  // namespace monitor
