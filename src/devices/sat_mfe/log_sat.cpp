#include "devices/sat_mfe/log_sat.h"

#include "devices/base/contexto_pdv.h"
#include "devices/sat_mfe/logfuncoessat_dao.h"
#include "devices/sat_mfe/retorno_sat.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"

namespace devices::sat_mfe {

TLogSat& TLogSat::getInstancia() {
    static TLogSat instancia;
    return instancia;
}

void TLogSat::gravarLog(const TLogfuncoessat& log, foundation::SqlConnection* conexao) {
    if (!conexao) {
        auto dm = DmPDV();
        if (!dm) return;
        conexao = dm->Conexao();
        if (!conexao) return;
    }
    try {
        TLogfuncoessatDao(*conexao).inserir(log);
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string("Erro ao gravar log do SAT. Motivo: ") + e.what());
    }
}

void GravarLogFuncaoSAT(const std::string& nomeFuncao, const std::string& resposta,
                        foundation::SqlConnection* conexao) {
    try {
        const auto config = ConfigPDV();
        if (!EstadoPDV() || !config) return;
        const auto campos = SepararRetornoSAT(resposta);
        const foundation::DateTime agora = foundation::Clock::Now();
        TLogfuncoessat log;
        log.SetCodempresa(config->CodEmpresa);
        log.SetPdv(config->NumeroPDV);
        log.SetNumsessao(campos.empty() ? "" : campos[0]);
        log.SetNumeroserie(config->NumeroSerieSAT);
        log.SetData(agora);
        log.SetHora(foundation::FormatDateTime("hh:mm:ss.zzz", agora));
        log.SetNomefuncao(nomeFuncao);
        log.SetRetorno_sat(resposta);
        TLogSat::getInstancia().gravarLog(log, conexao);
    } catch (...) {
        // the log never changes the outcome of the sale
    }
}

}  // namespace devices::sat_mfe
