#pragma once
// The SAT call log: every device answer the point of sale evaluates becomes
// one LOGFUNCOESSAT row. Recording is best effort: GravarLogFuncaoSAT never
// lets a failure reach the sale.
#include <string>

#include "devices/sat_mfe/logfuncoessat.h"

namespace foundation {
class SqlConnection;
}

namespace devices::sat_mfe {

class TLogSat {
public:
    static TLogSat& getInstancia();
    // Writes the row on the given connection, the one of the thread that
    // evaluated the answer; without one, on the point-of-sale data module's;
    // nothing when there is neither. A failure is raised again as
    // "Erro ao gravar log do SAT. Motivo: " + its message.
    void gravarLog(const TLogfuncoessat& log, foundation::SqlConnection* conexao = nullptr);

private:
    TLogSat() = default;
};

// Records one evaluated answer: the point of sale's company, PDV and SAT
// serial number, the session (the answer's first field), the operation, now
// (date and "hh:mm:ss.zzz") and the whole answer, on the given connection
// (see gravarLog). Nothing unless the point-of-sale state and configuration
// exist; every failure is swallowed.
void GravarLogFuncaoSAT(const std::string& nomeFuncao, const std::string& resposta,
                        foundation::SqlConnection* conexao = nullptr);

}  // namespace devices::sat_mfe
