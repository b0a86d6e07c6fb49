/*
 * Checks a note's branch, number and series on entry, then derives from the entered text each form
 * that queries, file names and messages need. The number and series are stored as entered, trimmed
 * and the series in upper case, and other forms are computed on demand. Forms made for comparison
 * drop the zeros in front and convert the series, so differently written identities meet there.
 * Methods that bind or name a note call ExigirNota first, because a default-built identity skips
 * the constructor's checks.
 */
#include "foundation/erp/identidade_nota.h"

#include <algorithm>
#include <cctype>

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace foundation {

namespace {

// Empty text is not a number here, so callers need no separate test for it. The unsigned char
// keeps isdigit defined for accented bytes.
bool Digitos(const std::string& texto) {
    if (texto.empty()) return false;
    for (unsigned char c : texto)
        if (!std::isdigit(c)) return false;
    return true;
}

// NUMNFCE holds up to 10 characters.
bool NumeroValido(const std::string& numero) { return Digitos(numero) && numero.size() <= 10; }

// 1 to 3 digits, the stored letter form ("A" to "G" and one digit), or the
// single series "U".
bool SerieValida(const std::string& serie) {
    // Digits are decided first, so a two-digit series such as "10" never reaches the letter test
    // below.
    if (Digitos(serie)) return serie.size() <= 3;
    if (serie == "U") return true;
    if (serie.size() != 2) return false;
    const char letra = static_cast<char>(std::toupper(static_cast<unsigned char>(serie[0])));
    return letra >= 'A' && letra <= 'G' && std::isdigit(static_cast<unsigned char>(serie[1]));
}

// A branch code of the ERP: letters and digits.
bool EmpresaValida(const std::string& codEmpresa) {
    if (codEmpresa.empty() || codEmpresa.size() > 10) return false;
    for (unsigned char c : codEmpresa)
        if (!std::isalnum(c)) return false;
    return true;
}

// Pads but never cuts: "402" to 8 gives "00000402", while a text already longer than tamanho comes
// back whole.
std::string Preencher(const std::string& digitos, size_t tamanho) {
    return digitos.size() >= tamanho ? digitos : std::string(tamanho - digitos.size(), '0') + digitos;
}

}  // namespace

TIdentidadeNota::TIdentidadeNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                                 const std::string& chave)
    : codEmpresa_(Trim(codEmpresa)), numero_(Trim(numero)) {
    const std::string s = UpperCase(Trim(serie));
    if (!EmpresaValida(codEmpresa_) || !NumeroValido(numero_) || !SerieValida(s))
        throw Erro("Nota inválida: empresa \"" + codEmpresa + "\", número \"" + numero + "\", série \"" + serie +
                   "\".");
    serie_ = s;
    // Comes last because the error for a bad key quotes Descricao(), which needs the number and
    // series already set.
    DefinirChave(chave);
}

TIdentidadeNota TIdentidadeNota::DaLinha(const std::string& codEmpresa, const std::string& numero,
                                         const std::string& serieGravada) {
    TIdentidadeNota nota(codEmpresa, numero, serieGravada);
    // The constructor accepts the stored form, and the shown one replaces it afterwards: "B0"
    // enters and serie_ becomes "920".
    nota.serie_ = nota.SerieMostrada();
    return nota;
}

std::optional<TIdentidadeNota> TIdentidadeNota::DaChave(const std::string& codEmpresa, const std::string& chave) {
    const std::string c = Trim(chave);
    if (c.size() != 44 || !Digitos(c) || !EmpresaValida(Trim(codEmpresa))) return std::nullopt;
    // Offsets count from 0, so 22 and 25 are the 23rd and 26th characters. The 3-digit series and
    // 9-digit number always pass the constructor's limits, and the number keeps its zeros, as in
    // "000000402".
    return TIdentidadeNota(codEmpresa, c.substr(25, 9), c.substr(22, 3), c);
}

bool TIdentidadeNota::Valida(const std::string& codEmpresa, const std::string& numero, const std::string& serie) {
    return EmpresaValida(Trim(codEmpresa)) && NumeroValido(Trim(numero)) && SerieValida(UpperCase(Trim(serie)));
}

void TIdentidadeNota::ExigirNota() const {
    if (Vazia()) throw Erro("Nota não informada.");
}

void TIdentidadeNota::DefinirChave(const std::string& chave) {
    const std::string c = Trim(chave);
    // An empty key passes and clears the stored one. The check precedes the assignment, so a
    // refused key leaves the old one in place.
    if (!c.empty() && (c.size() != 44 || !Digitos(c)))
        throw Erro("Chave de acesso inválida para a nota " + Descricao() + ": \"" + chave + "\".");
    chave_ = c;
}

TIdentidadeNota TIdentidadeNota::ComChave(const std::string& chave) const {
    TIdentidadeNota outra = *this;
    outra.DefinirChave(chave);
    return outra;
}

std::string TIdentidadeNota::NumeroSemZeros() const {
    const size_t primeiro = numero_.find_first_not_of('0');
    // A number made of zeros only gives "0", which keeps it distinct from the empty identity's "".
    return primeiro == std::string::npos ? (numero_.empty() ? "" : "0") : numero_.substr(primeiro);
}

std::string TIdentidadeNota::NumeroFormatado() const { return Preencher(NumeroSemZeros(), 8); }

std::vector<std::string> TIdentidadeNota::FormasNumero() const {
    ExigirNota();
    std::vector<std::string> formas;
    const std::string base = NumeroSemZeros();
    // Starts at the bare number and adds one zero at a time up to the 10 characters NUMNFCE holds:
    // "402" gives eight forms, from "402" to "0000000402".
    for (size_t tamanho = base.size(); tamanho <= 10; ++tamanho) formas.push_back(Preencher(base, tamanho));
    return formas;
}

std::string TIdentidadeNota::SerieGravada() const { return TFuncoes::ConverterSerie(serie_, true, false); }

std::string TIdentidadeNota::SerieMostrada() const { return TFuncoes::ConverterSerie(serie_, false, false); }

std::string TIdentidadeNota::SerieCanonica() const {
    const std::string mostrada = SerieMostrada();
    // A series with a letter, such as "U", has no zeros to drop; "001" becomes "1" and "000"
    // becomes "0".
    if (!Digitos(mostrada)) return mostrada;
    const size_t primeiro = mostrada.find_first_not_of('0');
    return primeiro == std::string::npos ? "0" : mostrada.substr(primeiro);
}

std::vector<std::string> TIdentidadeNota::FormasSerie() const {
    ExigirNota();
    const std::string canonica = SerieCanonica();
    std::vector<std::string> formas{canonica};
    // Skips forms already listed, since padding a 3-digit series changes nothing: "910" yields
    // "910" and "A0", while "1" yields "1", "01" and "001".
    const auto acrescentar = [&formas](const std::string& forma) {
        if (std::find(formas.begin(), formas.end(), forma) == formas.end()) formas.push_back(forma);
    };
    if (Digitos(canonica)) {
        acrescentar(Preencher(canonica, 2));
        acrescentar(Preencher(canonica, 3));
    }
    acrescentar(SerieGravada());
    return formas;
}

std::string TIdentidadeNota::Identificador() const {
    ExigirNota();
    // Branch and number hold only letters and digits, so the "|" cannot occur inside them and two
    // different notes cannot run together into one text.
    return codEmpresa_ + "|" + NumeroCanonico() + "|" + SerieCanonica();
}

std::string TIdentidadeNota::CodigoPedido() const {
    ExigirNota();
    const std::string numero = NumeroFormatado();
    // NumeroFormatado gives at least 8 characters, so the subtraction cannot wrap below zero.
    // Number "402" becomes "00000402" and contributes "000402".
    return SerieGravada() + numero.substr(numero.size() - 6);
}

std::string TIdentidadeNota::NomeArquivo(const std::string& prefixo, const std::string& extensao) const {
    ExigirNota();
    return prefixo + numero_ + "_" + serie_ + extensao;
}

std::string TIdentidadeNota::NomeArquivoMostrado(const std::string& prefixo, const std::string& extensao) const {
    ExigirNota();
    return prefixo + numero_ + "_" + SerieMostrada() + extensao;
}

void TIdentidadeNota::Vincular(SqlQuery& query, const std::string& parametroEmpresa,
                               const std::string& parametroNumero, const std::string& parametroSerie) const {
    ExigirNota();
    if (!parametroEmpresa.empty()) query.ParamByName(parametroEmpresa).SetString(codEmpresa_);
    // Bound as entered, without padding. A search that must also find rows with more or fewer
    // zeros has to go through FormasNumero().
    if (!parametroNumero.empty()) query.ParamByName(parametroNumero).SetString(numero_);
    if (!parametroSerie.empty()) query.ParamByName(parametroSerie).SetString(SerieGravada());
}

void TIdentidadeNota::Vincular(SqlParametros& parametros, const std::string& parametroEmpresa,
                               const std::string& parametroNumero, const std::string& parametroSerie) const {
    ExigirNota();
    if (!parametroEmpresa.empty()) parametros.emplace_back(parametroEmpresa, SqlValue::Text(codEmpresa_));
    if (!parametroNumero.empty()) parametros.emplace_back(parametroNumero, SqlValue::Text(numero_));
    if (!parametroSerie.empty()) parametros.emplace_back(parametroSerie, SqlValue::Text(SerieGravada()));
}

std::string TIdentidadeNota::SerieMostradaDe(const std::string& serieLida) {
    const std::string s = UpperCase(Trim(serieLida));
    // The trimmed upper-case copy serves the test and the conversion; a text that fails the test
    // is returned untouched, spaces and case included.
    return SerieValida(s) ? TFuncoes::ConverterSerie(s, false, false) : serieLida;
}

std::string TIdentidadeNota::SerieGravadaDe(const std::string& serie) {
    const std::string s = UpperCase(Trim(serie));
    return SerieValida(s) ? TFuncoes::ConverterSerie(s, true, false) : serie;
}

std::string TIdentidadeNota::Descricao() const {
    ExigirNota();
    return numero_ + "/" + SerieMostrada();
}

std::string TIdentidadeNota::NomeArquivoComFilial() const {
    ExigirNota();
    // Takes the canonical number, unlike NomeArquivo, so "402" and "00000402" lead to the same
    // file.
    return codEmpresa_ + "_" + NumeroCanonico() + "_" + SerieMostrada();
}

bool TIdentidadeNota::operator==(const TIdentidadeNota& outra) const {
    // Compares derived forms, not the members, so "1" and "01" match as numbers and 910 matches
    // "A0" as a series.
    return codEmpresa_ == outra.codEmpresa_ && NumeroSemZeros() == outra.NumeroSemZeros() &&
           SerieGravada() == outra.SerieGravada();
}

}  // namespace foundation
