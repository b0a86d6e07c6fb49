#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Keeps what the program needs to stay clear of SEFAZ's block for
// excessive use (cStat 656): the rejections of each note, the hourly
// count of consultations of each note and the end of a block SEFAZ has
// imposed (written by the front end into PARANFCE.CONSUMO_INDEVIDO).
//
// One process-wide instance without state of its own: every operation
// works on the connection its caller gives (the front end and the
// point-of-sale threads each pass their own) and on the company the
// caller works for. Database failures propagate.
class TConsumoIndevidoBO {
public:
    static TConsumoIndevidoBO& getInstancia();

    // The same rejection recorded this many times makes a note excessive.
    static constexpr int kLimiteRejeicoes = 15;

    // True when some cStat occurs 15 or more times among the note's rejections.
    bool excessoRejeicoes(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                          const std::string& numero, const std::string& serie);
    // Records one rejection of the note. Returns true.
    bool registrarRejeicao(foundation::SqlConnection& conexao, const std::string& codEmpresa, int cStat,
                           const std::string& numero, const std::string& serie);
    // Deletes the note's rejections (after an authorisation). Returns true.
    bool limparRejeicoes(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                         const std::string& numero, const std::string& serie);
    // The cStat of the note's most recently recorded rejection; 0 when none.
    int ultimaRejeicao(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                       const std::string& numero, const std::string& serie);

    // Consultations of the note in its current one-hour window: CONTACONSULTA
    // while now is before DATAHORACONSULTA + 1 hour, else 0 (also 0 without
    // a complement row). `inicioJanela` receives DATAHORACONSULTA (null
    // without a row or a window).
    int quantidadeConsultas(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                            const std::string& numero, const std::string& serie,
                            foundation::DateTime& inicioJanela);
    // Counts one consultation: at or after the end of the window a new one
    // starts now with a count of 1, otherwise the count grows by 1. Only
    // the two consultation columns are written, in one statement, so what
    // other writers change in the row meanwhile stays. False when the note
    // has no complement row.
    bool registrarConsulta(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                           const std::string& numero, const std::string& serie);

    // True while now is before the end of SEFAZ's block stored for the
    // company; `fimBloqueio`, when given, receives that end (null when
    // none is stored).
    bool emissaoBloqueadaSefaz(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                               foundation::DateTime* fimBloqueio = nullptr);

private:
    TConsumoIndevidoBO() = default;
};

}  // namespace emission
