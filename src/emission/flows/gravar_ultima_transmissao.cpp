#include "emission/flows/gravar_ultima_transmissao.h"

#include "foundation/database/sql_query.h"
#include "foundation/util/date_time.h"
#include "foundation/util/texto.h"

namespace emission {

void GravarUltimaTransmissao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                             const std::string& texto) {
    foundation::SqlQuery query(conexao,
                               "Update ComplNFCe Set UltimaTransmissao = :PUltimaTransmissao, UltimoRetornoSefaz = "
                               ":PUltimoRetornoSefaz Where CodEmpresa = :PCodEmpresa And NumNFCE = :PNumNFCE And "
                               "Serie = :PSerie");
    query.ParamByName("PUltimaTransmissao").SetDateTime(foundation::Clock::Now());
    query.ParamByName("PUltimoRetornoSefaz").SetString(foundation::Copy(texto, 1, 100));
    nota.Vincular(query, "PCodEmpresa", "PNumNFCE", "PSerie");
    query.ExecSQL();
}

}  // namespace emission
