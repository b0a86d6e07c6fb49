/*
 * Gathers the settings of a product search from the parameter records and the session into one
 * value, so the search itself touches neither.
 */
#include "foundation/erp/produto_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"

namespace foundation {

TConfigPesquisaProduto LerConfigPesquisaProduto(SqlConnection& conexao) {
    TConfigPesquisaProduto cfg;
    auto parametros = TParametrosBO::getInstancia(&conexao);
    // A parameter record that is absent leaves its settings at the defaults of
    // TConfigPesquisaProduto.
    if (auto paracad = parametros->getParacad()) cfg.Codempresaprod = paracad->Codempresaprod;
    if (auto parafat = parametros->getParafat()) {
        cfg.Controlegrade = parafat->Controlegrade;
        cfg.Precoporfilial = parafat->Precoporfilial;
    }
    if (auto parapesq = parametros->getParapesq()) {
        cfg.Chave1 = parapesq->Chave1;
        cfg.Chave2 = parapesq->Chave2;
        cfg.Chave3 = parapesq->Chave3;
    }
    TSessao& sessao = TSessao::getInstancia();
    // A branch must already be logged in, as its code is read straight from the session.
    cfg.CodEmpresaLogada = sessao.getFilialLogada()->Codempresa;
    cfg.DataSessao = sessao.getDataSessao();
    return cfg;
}

}  // namespace foundation
