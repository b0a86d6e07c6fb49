#pragma once
#include <string>

#include "emission/cancel/registro_cancel_fatur.h"
#include "emission/config_ecf.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Cancellation of an authorised NFC-e by the SEFAZ event 110111, run by the
// point of sale. Failures come back as texts (empty = done); only the
// storing of the answer and the date-time formatting raise.

// Cancels the note `numero`/`serie` (series in numeric form) of the company
// with the reason `justificativa`: consults the note first (a note SEFAZ
// reports cancelled already is recorded from that answer and not sent
// again), builds the event request CancAssinada<ddmmyyhhnnss>.xml in the
// XML folder, has the signer sign it, checks it against the schema set,
// sends it (cartacorrecao), reads the answer RetCancela<...>.xml, stores the
// cancellation on COMPLNFCE and starts the publication thread. ParaNFCe's
// folder, environment, state and versions are read fresh for the company.
// Nothing is sent for a number that is not a whole number or for a note
// without access key or authorisation protocol.
std::string CancelarNFCe(foundation::SqlConnection& conexao, const std::string& codEmpresa, const TConfigECF& config,
                         const std::string& justificativa, const std::string& serie, const std::string& numero);

// Builds, signs, checks and sends the event of the record (already filled);
// the first failure text, empty when it was sent and its answer came.
std::string GerarEventoCancelamento(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                    TRegistroCancelFatur& registro, const TConfigECF& config,
                                    const std::string& justificativa, const std::string& serie,
                                    const std::string& numero);

// Checks the record's values (the validators of validacoes_evento.h, in
// order), builds the request and saves it to the record's ArquivoEnvio.
// `uf` is the company's state (its offset goes into dhEvento), `cnpj` its
// CNPJ. Any failure: "Erro ao gerar xml. Motivo: " + its message.
std::string XmlLeiauteTEvento(foundation::SqlConnection& conexao, TRegistroCancelFatur& registro,
                              const TConfigECF& config, const std::string& uf, const std::string& cnpj);

// Signs the request file in place (assina infEvento); the program's fatal
// report as the text to show, empty when there is none.
std::string AssinarXML(foundation::SqlConnection& conexao, const TConfigECF& config, TRegistroCancelFatur& registro);

// Sends the signed request (cartacorrecao) to the events address of the
// company's state and waits for the answer file.
std::string TransimitirXMLManifDest(foundation::SqlConnection& conexao, const TConfigECF& config,
                                    TRegistroCancelFatur& registro);

}  // namespace emission
