// The main window's list panel over a branch's contingency notes, as the
// benchmarks that reload it make it.
#pragma once
#include <memory>
#include <string>

#include "foundation/database/sql_connection.h"
#include "monitor/lista/qt/painel_notas.h"

namespace bench {

// The panel of `filial` on `conexao` (which must outlive it), shown at the
// window's size, with a 30-minute interval and runs allowed.
inline std::unique_ptr<monitor::qt::TPainelNotas> PainelLista(foundation::SqlConnection& conexao,
                                                              const std::string& filial) {
    monitor::qt::ContextoLista contexto;
    contexto.conexao = [&conexao]() -> foundation::SqlConnection& { return conexao; };
    contexto.filial = [filial] { return filial; };
    contexto.intervalo = [] { return 30; };
    contexto.transmissaoPermitida = [] { return true; };
    auto painel = std::make_unique<monitor::qt::TPainelNotas>(contexto);
    painel->resize(881, 604);
    painel->show();
    return painel;
}

}  // namespace bench
