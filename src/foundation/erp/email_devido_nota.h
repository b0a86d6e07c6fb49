#pragma once
#include <string>
#include <vector>

#include "foundation/erp/identidade_nota.h"

namespace foundation {

class SqlConnection;

// The consumer e-mail a note still owes, kept in the note's own row
// (COMPLNFCE.EMAILPENDENTE "S"), where every machine of the shop sees it:
// the point of sale and the monitor usually run on different machines.
// The point of sale marks the note before its submission starts (from
// then on SEFAZ may come to hold the note, however the transmission ends)
// and takes the mark back once it has e-mailed the authorised note itself,
// or when no e-mail is due; the monitor takes what is left into its outbox.
class TEmailDevidoNota {
public:
    struct Marcada {
        TIdentidadeNota nota;  // as the row stores it
        std::string codPedido;
        std::string numeroGravado, serieGravada;  // the row's key as read
    };

    // One statement each, committed at once unless the caller holds a
    // transaction on the connection. Database errors propagate. On an
    // older database without the column each does nothing (the general
    // log says so once): a sale or a run is never held up by it.
    static void Marcar(SqlConnection& conexao, const TIdentidadeNota& nota);
    static void Desmarcar(SqlConnection& conexao, const TIdentidadeNota& nota);
    // The mark of a row Marcadas read, by the key the row holds: whatever
    // form its series is stored in, the mark read is the mark cleared.
    static void Desmarcar(SqlConnection& conexao, const Marcada& marcada);
    // The branch's marked notes the point of sale is done with (authorised,
    // or in contingency); a row that names no note is left out.
    static std::vector<Marcada> Marcadas(SqlConnection& conexao, const std::string& codEmpresa);
};

}  // namespace foundation
