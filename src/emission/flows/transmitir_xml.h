#pragma once
#include <string>

#include "emission/config_ecf.h"
#include "emission/flows/gravar_protocolo.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Sends the first note of `notas` (signed, wrapped in its batch file
// XML_LOTE<n>_<s>.XML of the XML folder) to SEFAZ through the signer
// program, obtains SEFAZ's decision (from the submission answer in
// synchronous mode, else by asking for the batch result), records it in
// COMPLNFCE and returns "" when the note is authorised, else why not.
// "" is returned only when the authorisation is recorded: status A, the
// protocol, its moment and the nfeProc, queued for publication. A failure
// leaves the status as it was (or records R or D) and keeps SEFAZ's last
// answer (first 100 characters) on the note. The publication thread is
// started at the end, whatever the outcome. An entry that names no note
// (a key that is not 44 digits, say) is such a failure too, found before
// anything is sent: returned, never raised. The one failure raised is
// EAssinadorEncerramento, when the work of this thread ends (the program's
// end, the point of sale's stop of its signer) before the submission's
// signer started: SEFAZ has nothing of the note, and nothing is recorded
// nor published. Once the submission ran, SEFAZ may hold the note: such an
// end interrupts the transmission (no signer starts, no wait goes on) and
// ends it as a failure, recorded and returned as any other: the note keeps
// its status, and its last SEFAZ answer is the decision read by then (a
// rejection, a batch in processing, a duplicate) or, when none was read
// (an asynchronous batch received, 103, whose result was not yet asked),
// the text that no answer came; the receipt number is not recorded on the
// note. The next consultation of the note finds out what SEFAZ holds.
std::string FTransmitirXML(foundation::SqlConnection& conexao, const std::string& codEmpresa, const NotasLote& notas,
                           const TConfigECF& config);

// Rebuilds the batch file XML_LOTE<first number>_<first series>.XML of
// `pasta` from the stored signed notes: a new batch number, the enviNFe
// head of `versao` (indSinc after `sincrono`, as the generation writes it:
// a synchronous transmission must ask for a synchronous answer), the notes,
// "</enviNFe>", one per line.
void GerarXMLLote(foundation::SqlConnection& conexao, const std::string& codEmpresa, const std::string& versao,
                  const std::string& pasta, const NotasLote& notas, bool sincrono);

}  // namespace emission
