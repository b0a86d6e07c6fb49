#pragma once
#include <string>
#include <unordered_map>

#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// The last recorded rejection of each note of a company, read in one go
// (TConsumoIndevidoBO::ultimasRejeicoes): for every note, what
// ultimaRejeicao would give.
class UltimasRejeicoes {
public:
    // The cStat of the note's last recorded rejection, in whichever forms
    // of its number and series the rows hold it; 0 when none.
    int Da(const foundation::TIdentidadeNota& nota) const;
    // A rejection recorded after those registered before.
    void Registrar(const foundation::TIdentidadeNota& nota, int cStat);

private:
    std::unordered_map<std::string, int> porNota_;
};

// Keeps what the program needs to stay clear of SEFAZ's block for
// excessive use (cStat 656): the rejections of each note, the hourly
// count of consultations of each note and the end of a block SEFAZ has
// imposed (written by the front end into PARANFCE.CONSUMO_INDEVIDO).
// Notes are those of the company of the session's logged branch.
//
// A TConsumoIndevidoBO is a light handle bound to its caller's connection:
// the service keeps no connection of its own, so the front end and the
// point-of-sale threads each work on the connection they pass.
//
//   TConsumoIndevidoBO::getInstancia(&conexao)->excessoRejeicoes(nota)
//
// Database failures propagate.
class TConsumoIndevidoBO {
public:
    // A handle working on `conexao` (null: the calling thread's shared connection).
    static TConsumoIndevidoBO getInstancia(foundation::SqlConnection* conexao = nullptr);
    TConsumoIndevidoBO* operator->() { return this; }

    // The same rejection recorded this many times makes a note excessive.
    static constexpr int kLimiteRejeicoes = 15;

    // True when some cStat occurs 15 or more times among the note's rejections.
    bool excessoRejeicoes(const foundation::TIdentidadeNota& nota);
    // Records one rejection of the note. Returns true.
    bool registrarRejeicao(int cStat, const foundation::TIdentidadeNota& nota);
    // Deletes the note's rejections (after an authorisation). Returns true.
    bool limparRejeicoes(const foundation::TIdentidadeNota& nota);
    // The cStat of the note's most recently recorded rejection; 0 when none.
    int ultimaRejeicao(const foundation::TIdentidadeNota& nota);
    // The same for every note of the company, in one query.
    UltimasRejeicoes ultimasRejeicoes();

    // A rejection is written under the note's canonical number and series
    // (TIdentidadeNota::NumeroCanonico, SerieCanonica: "00000123", "1",
    // "910"), as the point of sale writes it; the other operations find a
    // note's rejections in every form rows may hold them, so one note's
    // rejections are counted and cleared together however each caller
    // named it. The two consultation operations find the note's
    // complement row whichever way the ERP stored its number ("123",
    // "000123", ...), so a note taken from its access key is found too.
    //
    // Consultations of the note in its current one-hour window: CONTACONSULTA
    // while now is before DATAHORACONSULTA + 1 hour, else 0 (also 0 without
    // a complement row). `inicioJanela` receives DATAHORACONSULTA (null
    // without a row or a window).
    int quantidadeConsultas(const foundation::TIdentidadeNota& nota, foundation::DateTime& inicioJanela);
    // Counts one consultation: at or after the end of the window a new one
    // starts now with a count of 1, otherwise the count grows by 1. Only
    // the two consultation columns are written, in one statement that
    // decides on the row as it stands, so what other writers change in the
    // row meanwhile stays. False when the note has no complement row.
    bool registrarConsulta(const foundation::TIdentidadeNota& nota);
    // Takes back one counted consultation that never went out (its program
    // could not be started). Taking back the only one clears the window and
    // the count (NULL, as a note never consulted); otherwise the window
    // stays. False when the note has no complement row or no count.
    bool desfazerConsulta(const foundation::TIdentidadeNota& nota);

    // True while now is before the end of SEFAZ's block stored for the
    // company; `fimBloqueio`, when given, receives that end (null when
    // none is stored).
    bool emissaoBloqueadaSefaz(foundation::DateTime* fimBloqueio = nullptr);

private:
    explicit TConsumoIndevidoBO(foundation::SqlConnection& conexao) : conexao_(&conexao) {}
    std::string Empresa() const;

    foundation::SqlConnection* conexao_;
};

}  // namespace emission
