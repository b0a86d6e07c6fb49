/*
 * Stamps the time of day on the branch's ParaNFCE row in a short transaction and reports a
 * database failure there as false instead of raising it, so that a run can try again at its next
 * note.
 */
#include "monitor/temporizadores/atividade.h"

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/date_time.h"
#include "foundation/util/transacao.h"

namespace monitor {

bool GravarAtividade(foundation::SqlConnection& conexao, const std::string& filial) {
    if (conexao.InTransaction()) return false;
    try {
        foundation::IniciarTransacao(conexao, 1);
        foundation::SqlQuery query(conexao,
                                   "Update ParaNFCE Set FlagMonitor = :PFlagMonitor Where CodEmpresa = :PCodEmpresa");
        const auto agora = foundation::Clock::Now().GetParts();
        // The date part is fixed, so only the time of day varies: at 14:05:09 the value is
        // 1899-12-30 14:05:09.
        query.ParamByName("PFlagMonitor")
            .SetDateTime(foundation::DateTime::FromParts(1899, 12, 30, agora.hour, agora.minute, agora.second,
                                                         agora.millisecond));
        query.ParamByName("PCodEmpresa").SetString(filial);
        query.ExecSQL();
        foundation::ConfirmarTransacao(conexao, 1);
        return true;
    } catch (const std::exception&) {
        // A rollback that raises as well must not escape: the caller expects false, not an
        // exception.
        try {
            foundation::DesfazerTransacao(conexao, 1);
        } catch (const std::exception&) {
        }
        return false;
    }
}

}  // namespace monitor
