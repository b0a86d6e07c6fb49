#pragma once
#include "emission/publish/dados_nfe.h"

namespace foundation {
class SqlConnection;
}

namespace emission {


// Queues issued and cancelled notes for publication: marks the note's
// publication state (SINCEMISSAO or SINCCANCELAMENTO of its complement
// table) as 1; the publication thread does the rest.
class TClassDisponibilizaNFeWSZyn {
public:
    explicit TClassDisponibilizaNFeWSZyn(foundation::SqlConnection& conexao) : conexao_(conexao) {}

    // Validates the record's key fields and marks the note as queued. With
    // `comTransacao` the mark commits in a transaction of its own;
    // without, it runs in whatever transaction the caller has open.
    // A failure (rolled back when the transaction is this call's) raises
    // "Ao adicionar a <kind> na fila de sincronização com o webservice,
    // o seguinte erro foi encontrado:\r\r<reason>". Kind tpNulo does nothing.
    void adicionarNaFila(TDadosNFe& dados, bool comTransacao);

private:
    foundation::SqlConnection& conexao_;
};

}  // namespace emission
