#include "foundation/erp/produto_dao.h"
#include "foundation/parameters/para_pesq.h"

namespace foundation {

TConfigPesquisaProduto LerConfigPesquisaProduto(SqlConnection& conexao) {
    TConfigPesquisaProduto cfg;
    if (auto parapesq = TParapesqDao(&conexao).busca()) {
        cfg.Chave1 = parapesq->Chave1;
        cfg.Chave2 = parapesq->Chave2;
        cfg.Chave3 = parapesq->Chave3;
    }
    cfg.DataSessao = Clock::Today();
    return cfg;
}

}  // namespace foundation
