#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace monitor {

// The small pieces of state through which the monitor, the point of sale
// and SEFAZ's rules meet: a note's status letter, the ERP's contingency
// flag, the branch's permission to keep issuing in contingency after a
// denial and the end of SEFAZ's excessive-use block. All on the monitor
// connection, every value bound.

// Writes the note's status in a transaction of its own; a failure rolls
// back and shows "Erro ao gravar ComplNFCE: " + its message (the caller
// goes on).
void GravarStatusNota(foundation::SqlConnection& conexao, const std::string& status,
                      const foundation::TIdentidadeNota& nota);

// ParaNFCE.Contingencia of the branch, "S" or "N"; a failure is ignored
// (false then; true when written).
bool GravarContingencia(bool ativa, const std::string& filial);

// ParaNFCE.PERMITECONTINGENCIA of ConfigNFCe's branch; raises "Falha ao
// atualizar registro na PARANFCE. Erro: " + the message.
void BloquearContingencia(int valor);

// The end of SEFAZ's block for excessive use: the last transmission of the
// note whose key follows "[chNFe:" in the failure text (now when there is
// none), plus 1 hour 5 minutes, written to ParaNFCE.CONSUMO_INDEVIDO of
// ConfigNFCe's branch. Raises like BloquearContingencia. Returns the end.
foundation::DateTime BloquearConsumoIndevido(const std::string& numero, const std::string& serie,
                                             const std::string& textoFalha);

// ULTIMATRANSMISSAO of the note with that current or original key; null
// without a row or a value.
foundation::DateTime BuscarUltimaTransmissao(const std::string& chave);

// False while ParaNFCE.PERMITECONTINGENCIA is 0 and the branch's newest
// note is a denied one (Contingencia "N" is then written again).
bool TransmissaoPermitida();

// An automatic run skips a note whose last recorded rejection is a status
// other than 656 (excessive use) and 999.
bool UltimoStatusImpedeEnvio(const foundation::TIdentidadeNota& nota);
// The same rule on a last rejection already read (0: none).
bool UltimoStatusImpedeEnvio(int ultimaRejeicao);

// The end of SEFAZ's block as ParaNFCE holds it now (null when none): the
// start-up copy in ConfigNFCe does not see a block armed later.
foundation::DateTime FimBloqueioAtual();

}  // namespace monitor
