#pragma once
#include <string>

#include "emission/config_ecf.h"
#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// The note a consultation is about, with its access key.
using NotaConsultada = foundation::TIdentidadeNota;

// The front end's consultation of one note: asks SEFAZ and applies the
// answer to the note's COMPLNFCE row. Returns "Autorizada" when SEFAZ holds
// the note authorised (status A, protocol, nfeProc, queued for
// publication). Every other outcome raises ESefaz with the user text of the
// answer and its cStat: a cancelled note (101) gets the cancellation
// recorded, a denied one (301, 205) status D. `statusNota` and
// `assinadaXml` ("S"/"N") are what the caller holds for the note.
std::string ConsultarNFCe(foundation::SqlConnection& conexao, const std::string& statusNota,
                          const std::string& assinadaXml, const NotaConsultada& nota, const TConfigECF& config);

// Records the authorisation of the consultation answer RetConsulta<chave>.xml
// of `pasta`, in one transaction: STATUS "A", STATUSPROC, PROTOCOLO,
// DATAHORAPROTOCOLO, SINCEMISSAO 1, the nfeProc when the stored one is
// missing, empty or a placeholder ("<tpAmb></tpAmb>"), the signed note when
// `nfceAssinada` is given, SEFAZ's message when the answer carries one, and
// the key itself with `gravarChave`. Returns SEFAZ's reason for the note.
// An answer without the protocol number or its moment is not recorded:
// it raises the text that names what is missing.
// An unreadable answer raises "Erro na leitura do arquivo de retorno
// <file>"; a database failure rolls back and raises "Ocorreu erro na
// gravação do protocolo. Motivo: <message>".
std::string AplicarRetornoConsulta(foundation::SqlConnection& conexao, const NotaConsultada& nota,
                                   const std::string& pasta, const std::string* nfceAssinada = nullptr,
                                   bool gravarChave = false);

// The transmission's rescue: consults the note and, when SEFAZ holds it
// authorised, records it as AplicarRetornoConsulta does. True when the
// authorisation is recorded; false otherwise (also when recording failed,
// rolled back).
bool ConsultarAutorizacao(foundation::SqlConnection& conexao, const NotaConsultada& nota, const TConfigECF& config);

// Records an authorisation found in the consultation answer already on
// disk; raises ESefaz (user text and cStat) when it is no authorisation.
void ProcessarRetornoConsulta(foundation::SqlConnection& conexao, const NotaConsultada& nota);

}  // namespace emission
