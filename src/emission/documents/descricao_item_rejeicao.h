#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// "<cProd> - <xProd>" of the item `item` (counted from 1 in document
// order) of the note's stored signed XML (COMPLNFCE.NFCEASSINADAXML),
// read in memory. Raises "Não foi possivel localizar o item
// rejeitado.\r\n" + the reason when the note or the item is not there.
std::string DescricaoItemRejeicao(const foundation::TIdentidadeNota& nota, foundation::SqlConnection& conexao,
                                  int item);

}  // namespace emission
