#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

class TComplnfceDao;

// One row of COMPLNFCE: what the NFC-e adds to its sale (NFSAIDC). Keyed by
// company, note number and series; `Serie` holds the numeric form of the
// series (the table holds the stored form, see TIdentidadeNota).
//
// Status letters: "I" signed and stored, not yet transmitted; "T" waiting
// for transmission in offline contingency; "E" batch sent, answer pending;
// "A" authorised; "R" rejected (waits for regeneration); "D" denied.
//
// Texts are empty and integers 0 when the column is NULL; date-times are
// null (never 30/12/1899) when the column is NULL or unset.
//
// A record read by TComplnfceDao remembers the values it was read with, so
// that TComplnfceDao::atualiza writes back only what the caller changed.
struct TComplnfce {
    std::string Codempresa;             // key
    std::string Numnfce;                // key; NFSAIDC.NUMNF
    std::string Serie;                  // key, numeric form
    std::string Status;                 // one letter, see above
    std::string Chaveacesso;            // access key of the current XML (44 digits)
    std::string Nfceassinadaxml;        // signed NFC-e
    std::string Retornoautorizacaoxml;  // SEFAZ's authorisation answer
    std::string Cancelamentoxml;        // cancellation answer
    std::string Protocolo;              // authorisation protocol
    DateTime Datahoraprotocolo;
    std::string Impdanfe;            // "S" once the DANFE was printed or rendered
    std::string Tipoambiente;        // "1" production, "2" homologation
    std::string Motivocanc;          // not empty: the note was cancelled
    std::string Statuscontingencia;  // "S": issued in offline contingency
    std::string Cancelassinadaxml;   // signed cancellation event
    std::string Protnfeassinadaxml;  // nfeProc: the authorised document
    std::string Sitservxml;
    std::string Recebimentoxml;
    std::string Statusproc;  // cStat of SEFAZ's last processing answer
    DateTime Datahoraemissao;
    DateTime Ultimatransmissao;      // null: never transmitted
    std::string Ultimoretornosefaz;  // SEFAZ's last answer or the last failure
    int32_t Sincemissao = 0;         // publication: 0 none, 1 queued, 2 published, 3 failed
    int32_t Sinccancelamento = 0;    // same values, for the cancellation
    std::string Sincerro;            // last publication error
    std::string Xmllote;             // batch (enviNFe) sent to SEFAZ
    std::string Cpfcnpj;
    std::string IdEstrangeiro;
    std::string Nome;
    std::string Email;   // consumer's address for the DANFE e-mail
    std::string Qrcode;  // QR-code text
    std::string VersaoLayout;
    std::string CODRETORNOSEFAZ;
    std::string CHAVEACESSOORIGINAL;  // key the note had when first stored
    DateTime DATAHORACONSULTA;        // start of the current one-hour consult window
    int32_t CONTACONSULTA = 0;        // consults counted in that window

    static const PropertyTable& Properties();

private:
    friend class TComplnfceDao;
    struct Leitura;
    // The row as it was read (values and the series as stored); null for a
    // record the caller built itself.
    std::shared_ptr<const Leitura> lido_;
};

}  // namespace foundation
