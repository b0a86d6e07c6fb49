#pragma once
#include <string>
#include <vector>

#include "devices/printers/dados_impressao_direta.h"

namespace devices::danfe {
class TdmDANFE;
}

// The direct (text) printing of the DANFE, the TEF receipt and the exchange
// document from what the DANFE data module holds.
namespace devices::relatorios {

// The rows of the module's Filial, ItensVenda, FormasPagto, InfoNota and
// TEF data sets, every field by its name, in the data sets' order.
TDadosImpressaoDireta DadosImpressaoDireta(const danfe::TdmDANFE& dm);

bool ImprimirDanfeDireto(const danfe::TdmDANFE& dm, bool homologacao, bool contingencia, int via);
bool ImprimirComprovanteDireto(const danfe::TdmDANFE& dm);
void ImprimirDocumentoTrocaDireto(const danfe::TdmDANFE& dm, const std::string& dataVenda,
                                  const std::string& documento, const std::vector<std::string>* linhas,
                                  const std::string& mensagem, const std::string& serie);

}  // namespace devices::relatorios
