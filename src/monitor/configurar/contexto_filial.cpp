/*
 * Copies the branch held in ParamMonitor to the global company code and the session, then has the
 * NFC-e record rebuilt from those settings.
 */
#include "monitor/configurar/contexto_filial.h"

#include "foundation/session/sessao.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"

namespace monitor {

void ReconstruirContextoFilial() {
    const std::string filial = ParamMonitor().Filial;
    DefinirCodEmpresaGlobal(filial);
    foundation::GetSessao().setFilialLogada(filial, &GetConexaoMonitor().Conexao());
    CarregarConfigNFCe();
}

}  // namespace monitor
