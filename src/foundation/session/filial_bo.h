#pragma once
#include <memory>
#include <string>

#include "foundation/erp/filiais.h"

namespace foundation {

class SqlConnection;

// Business object of the branches; no state of its own.
class TFilialBO {
public:
    static TFilialBO& getInstancia();

    // The branch of the company code, read on the given connection or, when
    // none is given, on the shared one; null when the company does not
    // exist. The caller owns the result. Any failure raises
    // "Falha ao buscar dados da Filial \"<code>\".\r" + its message.
    std::unique_ptr<TFiliais> buscaFilial(const std::string& codigoEmpresa, SqlConnection* conexao = nullptr);
};

}  // namespace foundation
