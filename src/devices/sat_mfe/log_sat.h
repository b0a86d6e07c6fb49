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
    // evaluated the answer; nothing without a connection. A failure is
    // raised again as "Erro ao gravar log do SAT. Motivo: " + its message.
    void gravarLog(const TLogfuncoessat& log, foundation::SqlConnection* conexao);

private:
    TLogSat() = default;
};

// What the point of sale tells about itself in each row.
struct DadosPdvLogSat {
    std::string codEmpresa;
    std::string pdv;
    std::string numeroSerie;
};

// Records one evaluated answer: the session (the answer's first field),
// the operation, now (date and "hh:mm:ss.zzz") and the whole answer. Nothing
// without the point of sale's data or a connection; every failure is
// swallowed.
void GravarLogFuncaoSAT(const DadosPdvLogSat* pdv, foundation::SqlConnection* conexao, const std::string& nomeFuncao,
                        const std::string& resposta);

}  // namespace devices::sat_mfe
