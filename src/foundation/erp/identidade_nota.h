#pragma once
#include <optional>
#include <string>
#include <vector>

#include "foundation/database/generic_dao.h"

namespace foundation {

class SqlQuery;

// Who a note is: its branch, number and series, and its access key once
// known. The ERP keeps the series of a note in a stored form (920 as "B0")
// and shows another; it keeps the number with or without zeros in front.
// Which form goes where is decided here and nowhere else: a query binds a
// note through Vincular, a file name or a text shown to a person takes the
// form it needs from the methods below.
//
// Two identities of one note are equal however their callers wrote them
// ("1" and "01", "402" and "00000402", 910 and "A0"): equality and
// Identificador() compare the canonical forms. What the program writes
// under a note of its own (REJEICOESEMISSAO) is written in the canonical
// forms, and looked up among every form older rows may hold.
//
// A default-built identity is empty: it names no note, and every method
// that would bind it, name a file after it or give its order code refuses
// it with foundation::Erro.
//
// An identity is built only from a valid note: a number of 1 to 10 digits
// and a series of the ERP's forms (1 to 3 digits, or a letter A to G and a
// digit, or the single series "U"). Anything else (a free-text NUMNFCE
// such as "1/../../x") is refused with foundation::Erro where it enters,
// so a file name made from an identity never leaves its folder and a query
// never looks for a note in another form than the one stored.
class TIdentidadeNota {
public:
    TIdentidadeNota() = default;

    // A note as the ERP holds or shows it: `numero` as stored (or as the
    // sale carries it), `serie` in any of its forms. Raises on an invalid one.
    TIdentidadeNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                    const std::string& chave = "");

    // A note as a table row holds it (the series in its stored form); it
    // enters in the form it is shown in, so the files named after it are
    // those of the note as the list shows it. Raises on an invalid one.
    static TIdentidadeNota DaLinha(const std::string& codEmpresa, const std::string& numero,
                                   const std::string& serieGravada);

    // The note an access key names (series: characters 23 to 25, number:
    // 26 to 34), with the key; none when the key is not 44 digits. The
    // number is in the key's form: a query finds the row among
    // FormasNumero().
    static std::optional<TIdentidadeNota> DaChave(const std::string& codEmpresa, const std::string& chave);

    // The same check without raising.
    static bool Valida(const std::string& codEmpresa, const std::string& numero, const std::string& serie);

    bool Vazia() const { return numero_.empty(); }

    const std::string& CodEmpresa() const { return codEmpresa_; }
    // The access key (44 digits), "" when not known.
    const std::string& Chave() const { return chave_; }
    // Sets the key once known; raises unless it is 44 digits ("" clears it).
    void DefinirChave(const std::string& chave);
    TIdentidadeNota ComChave(const std::string& chave) const;

    // The number as the ERP stores it for this note ("000123").
    const std::string& Numero() const { return numero_; }
    // Without zeros in front ("123"), as nNF and the DANFE show it.
    std::string NumeroSemZeros() const;
    // Zero-padded to 8 digits ("00000123"), as the device object formats it.
    std::string NumeroFormatado() const;
    // Every form the ERP may have stored the number in ("123" to
    // "0000000123"), shortest first.
    std::vector<std::string> FormasNumero() const;
    // The number in its canonical form: NumeroFormatado().
    std::string NumeroCanonico() const { return NumeroFormatado(); }

    // The series as the note entered with it ("1", "01", "910", "A0"): the
    // files the engine and the signer exchange for a note are named with it.
    const std::string& Serie() const { return serie_; }
    // The series as the tables store it ("A0" for 910, "01" for 1).
    std::string SerieGravada() const;
    // The series as it is shown and written into file names ("910", "01").
    std::string SerieMostrada() const;
    // The series in its canonical form, as the document's `serie` and the
    // point of sale write it: digits without zeros in front ("1", "910"),
    // or "U".
    std::string SerieCanonica() const;
    // Every form a table may hold the series in ("1", "01", "001"; "910",
    // "A0"), the canonical one first.
    std::vector<std::string> FormasSerie() const;

    // The branch, number and series in their canonical forms, as one text:
    // equal for two identities of one note, so it serves as a key.
    std::string Identificador() const;

    // The code of the ERP's order behind the note (order type "56"): the
    // series in its stored form followed by the last 6 digits of the
    // 8-digit number ("01000123", "A0000457").
    std::string CodigoPedido() const;

    // The name of a file of this note: prefixo + number + "_" + series +
    // extensao, with the number and series in the forms the note entered
    // with, so every file a road writes for the note is found again by
    // that road. Both are validated, so the name never leaves its folder.
    std::string NomeArquivo(const std::string& prefixo, const std::string& extensao) const;
    // The same with the series in its shown form ("01", "910"): the files a
    // person or the consumer's e-mail sees (the DANFE PDF, the authorised
    // XML), named alike whichever form the note entered with.
    std::string NomeArquivoMostrado(const std::string& prefixo, const std::string& extensao) const;

    // Fills the named parameters (an empty name is skipped) with the
    // branch, the number and the series in their stored forms.
    void Vincular(SqlQuery& query, const std::string& parametroEmpresa, const std::string& parametroNumero,
                  const std::string& parametroSerie) const;
    void Vincular(SqlParametros& parametros, const std::string& parametroEmpresa,
                  const std::string& parametroNumero, const std::string& parametroSerie) const;

    // The shown form of a series read from a table (a record keeps it so);
    // a text that is no ERP series comes back as it is.
    static std::string SerieMostradaDe(const std::string& serieLida);
    // The stored form of a series held apart from a note (the point of
    // sale's current series); a text that is no ERP series comes back as it is.
    static std::string SerieGravadaDe(const std::string& serie);

    // "<number>/<series>" for messages and logs.
    std::string Descricao() const;
    // "<branch>_<8-digit number>_<series shown>": a file name that tells the
    // notes of every branch apart (a folder shared by the monitors of several
    // branches), the same for two identities of one note.
    std::string NomeArquivoComFilial() const;

    // The same note: branch, number and series compared in their canonical
    // forms; the access key is what the note carries, not who it is.
    bool operator==(const TIdentidadeNota& outra) const;

private:
    // Raises when the identity is empty (default-built).
    void ExigirNota() const;

    std::string codEmpresa_;
    std::string numero_;
    std::string serie_;  // as it entered
    std::string chave_;
};

}  // namespace foundation
