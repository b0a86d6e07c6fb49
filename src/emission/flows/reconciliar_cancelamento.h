#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Records on the note a cancellation that SEFAZ reports for it: reads the
// consultation answer RetConsulta<chave>.xml of the XML folder and, when
// it says cancelled (101) with a registered event (135) that the note's
// row does not already hold as registered, stores that event and its
// answer (GravarRetornoCancelamento) with the event's reason (xJust), else
// the reason the row holds, else "Desistiu da compra".
// The event and its answer are left beside the answer as
// CANCELASSINADAXML<number>.XML and CANCELAMENTOXML<number>.XML (number in
// 8 digits). `nota` carries its access key. No row, no readable answer or no cancellation: nothing
// happens. True when a cancellation was stored. Storage failures raise.
bool ReconciliarCancelamento(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota);

}  // namespace emission
