#pragma once
#include <memory>
#include <vector>

#include "devices/danfe/report/relatorio.h"

// The receipt layouts of the DANFE data module besides the DANFE itself:
// the TEF receipts, the linked coupon, the exchange documents, the
// digital-wallet movement receipt and the service-invoice document. They
// read the module's data sets by their report names and the variables
// LARGURA_PAG, MARGEM_ESQ, MARGEM_DIR and MARGEM_SUP.
namespace devices::relatorios {

std::unique_ptr<relatorio::TRelatorio> CriarComprovanteTEF();
std::unique_ptr<relatorio::TRelatorio> CriarComprovanteTEFEconomico();
std::unique_ptr<relatorio::TRelatorio> CriarComprovanteTEFSimples();  // frxReport1
std::unique_ptr<relatorio::TRelatorio> CriarCupomVinculado();
std::unique_ptr<relatorio::TRelatorio> CriarComprovanteTroca();
std::unique_ptr<relatorio::TRelatorio> CriarComprovanteTrocaItens();
std::unique_ptr<relatorio::TRelatorio> CriarComprovanteCartDigital();
std::unique_ptr<relatorio::TRelatorio> CriarDANFSE();

// Every layout above, for the data module to publish.
std::vector<std::unique_ptr<relatorio::TRelatorio>> CriarLayoutsRecibos();

// The start script of the receipts: the paper width from LARGURA_PAG (75 mm
// when it holds no width), then the margin variables.
void LarguraEMargens(relatorio::TRelatorio& r);

}  // namespace devices::relatorios
