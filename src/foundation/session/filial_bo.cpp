/*
 * Looks up a branch by company code through a DAO created for each call. The connection is chosen
 * inside the try, so a failure there also gets the prefix that names the company code.
 */
#include "foundation/session/filial_bo.h"

#include "foundation/erp/filiais_dao.h"
#include "foundation/session/conexao_padrao.h"
#include "foundation/util/errors.h"

namespace foundation {

TFilialBO& TFilialBO::getInstancia() {
    static TFilialBO instancia;
    return instancia;
}

std::unique_ptr<TFiliais> TFilialBO::buscaFilial(const std::string& codigoEmpresa, SqlConnection* conexao) {
    try {
        TFiliaisDao dao(ConexaoOuCompartilhada(conexao));
        return dao.buscaPorEmpresa(codigoEmpresa);
    } catch (const std::exception& e) {
        throw ErroComPrefixo("Falha ao buscar dados da Filial \"" + codigoEmpresa + "\".", e.what());
    }
}

}  // namespace foundation
