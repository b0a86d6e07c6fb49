#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Records SEFAZ's last answer on the note: UltimaTransmissao = now,
// UltimoRetornoSefaz = the first 100 characters of `texto`. One statement,
// committed by the connection unless the caller holds a transaction.
void GravarUltimaTransmissao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                             const std::string& texto);

}  // namespace emission
