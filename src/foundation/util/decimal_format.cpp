/*
 * Rounds, cuts, prints and parses floating-point numbers by way of their decimal digits instead of
 * binary arithmetic. A finite value is first reduced to at most 15 significant digits with a sign
 * and an exponent; rounding or cutting edits those digits, and the result is either written as
 * text or read back as a double. FormatFloat adds a picture language on top: it splits the picture
 * into sections, picks one by the sign of the value, rounds to its decimal places and then fills
 * the places. Non-finite values leave each path before any digits are extracted.
 */
#include "foundation/util/decimal_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

// A finite value as decimal digits: value = ±0.d1d2d3... × 10^exponent.
// No trailing zeros in `digits`; zero has no digits and no sign.
struct Digitos {
    bool negativo = false;
    std::string digits;
    int exponent = 0;

    // Restores the canonical form after an edit. Digits "00120" with exponent 1 become "12" with
    // exponent -1, still 0.012. Other code relies on an empty `digits` meaning zero, and a
    // negative value reduced to zero loses its sign here.
    void Normalise() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        size_t lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
        } else if (lead > 0) {
            digits.erase(0, lead);
            exponent -= static_cast<int>(lead);
        }
        if (digits.empty()) {
            negativo = false;
            exponent = 0;
        }
    }
};

// Gives 12.345 as digits "12345" with exponent 2. The 15-digit limit hides binary noise: 1.005 is
// stored slightly below that value, yet its digits are exactly "1005", so it later rounds to 1.01.
Digitos Para15Digitos(double value) {
    Digitos d;
    d.negativo = std::signbit(value);
    // "d.dddddddddddddde+XX", correctly rounded as printf's "%.14e" writes
    // it, without printf's cost (this runs for every value of a document).
    char buf[48];
    const auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char* e = ec == std::errc() ? buf : fim;
    while (e != fim && *e != 'e') ++e;
    if (e == fim) return d;  // not reached for a finite value
    d.digits.push_back(buf[0]);
    // buf[1] is the decimal point, so the remaining digits start at buf + 2.
    d.digits.append(static_cast<const char*>(buf + 2), e);
    int expoente = 0;
    // from_chars accepts a minus sign but not a plus, so a "+" has to be stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), fim, expoente);
    // The text has one digit before the point while Digitos has none, hence the extra power of
    // ten.
    d.exponent = expoente + 1;
    d.Normalise();
    return d;
}

// Keeps `decimais` places after the point, rounding half away from zero.
void ArredondarDigitos(Digitos& d, int decimais) {
    // The count of leading digits that survive. If negative, the value is under a tenth of the
    // last kept place and becomes zero. If 0, nothing is kept, but the first digit still decides:
    // 0.5 to 0 places rounds up to 1.
    const long keep = static_cast<long>(d.exponent) + decimais;
    if (keep < 0) {
        d.digits.clear();
    } else if (static_cast<size_t>(keep) < d.digits.size()) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            // Carries leftwards through the nines. For 9.995 to 2 places, "999" turns into "000",
            // a "1" goes in front and the exponent grows from 1 to 2, giving 10.
            long i = keep - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
                d.digits[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            } else {
                ++d.digits[static_cast<size_t>(i)];
            }
        }
    }
    d.Normalise();
}

// Keeps `decimais` places after the point, dropping the rest.
void CortarDigitos(Digitos& d, int decimais) {
    const long keep = static_cast<long>(d.exponent) + decimais;
    // Unlike rounding, a count of exactly 0 also clears the digits, since no digit can push the
    // value up: 0.999 cut to 0 places is 0.
    if (keep <= 0) d.digits.clear();
    else if (static_cast<size_t>(keep) < d.digits.size()) d.digits.resize(static_cast<size_t>(keep));
    d.Normalise();
}

// Integer digits ("" below 1).
std::string ParteInteira(const Digitos& d) {
    if (d.exponent <= 0) return "";
    std::string out = d.digits.substr(0, static_cast<size_t>(d.exponent));
    // Restores the zeros that normalising removed: 100 is held as "1" with exponent 3, so two
    // zeros are added.
    out.append(static_cast<size_t>(d.exponent) - out.size(), '0');
    return out;
}

// All significant digits after the point.
std::string ParteFracao(const Digitos& d) {
    if (d.digits.empty()) return "";
    if (d.exponent >= static_cast<int>(d.digits.size())) return "";
    if (d.exponent >= 0) return d.digits.substr(static_cast<size_t>(d.exponent));
    // A negative exponent stands for zeros right after the point: 0.05 is "5" with exponent -1, so
    // the fraction is "05".
    return std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
}

std::string ParaTexto(const Digitos& d, char separador) {
    std::string inteira = ParteInteira(d);
    std::string fracao = ParteFracao(d);
    std::string out = d.negativo ? "-" : "";
    out += inteira.empty() ? "0" : inteira;
    if (!fracao.empty()) {
        out += separador;
        out += fracao;
    }
    return out;
}

// The value of the digits, read back as "0.<digits>e<exponent>": the
// same decimal number as its plain text, so the same double.
double ParaDouble(const Digitos& d) {
    if (d.digits.empty()) return 0;
    char buf[64];
    char* p = buf;
    if (d.negativo) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    for (char c : d.digits) *p++ = c;  // 15 digits at most
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, d.exponent).ptr;
    double v = 0;
    std::from_chars(buf, p, v);
    return v;
}

std::string NaoFinito(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// One section of a picture, split into tokens.
struct Secao {
    enum class Tipo { Zero, Cerquilha, Ponto, Literal };
    struct Token {
        Tipo tipo;
        std::string texto;  // Literal only
    };
    std::vector<Token> tokens;
    bool milhar = false;
    int inteiros = 0;      // digit places before the point
    int minInteiros = 0;   // from the first "0" before the point
    int decimais = 0;      // digit places after the point
    int minDecimais = 0;   // up to the last "0" after the point
    bool temDigitos() const { return inteiros + decimais > 0; }
};

// Splits at semicolons outside quotes. The quotes stay in the section text because AnalisarSecao
// needs them to recognise literals. The result has at least one section, and sections may be
// empty.
std::vector<std::string> DividirSecoes(std::string_view mascara) {
    std::vector<std::string> secoes(1);
    char aspas = 0;
    for (char c : mascara) {
        if (aspas) {
            if (c == aspas) aspas = 0;
        } else if (c == '\'' || c == '"') {
            aspas = c;
        } else if (c == ';') {
            secoes.emplace_back();
            continue;
        }
        secoes.back() += c;
    }
    return secoes;
}

// Turns one section into tokens and counts its digit places. A comma leaves no token and turns on
// grouping for the whole section, wherever it stands; a second "." is taken as literal text.
Secao AnalisarSecao(std::string_view texto) {
    Secao s;
    bool aposPonto = false;
    int primeiroZero = -1;
    auto literal = [&](std::string_view t) {
        if (!s.tokens.empty() && s.tokens.back().tipo == Secao::Tipo::Literal) s.tokens.back().texto += t;
        else s.tokens.push_back({Secao::Tipo::Literal, std::string(t)});
    };
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\'' || c == '"') {
            size_t fim = texto.find(c, i + 1);
            // An unclosed quote makes the rest of the section literal.
            if (fim == std::string_view::npos) fim = texto.size();
            literal(texto.substr(i + 1, fim - i - 1));
            i = fim;
        } else if (c == '0' || c == '#') {
            s.tokens.push_back({c == '0' ? Secao::Tipo::Zero : Secao::Tipo::Cerquilha, {}});
            if (aposPonto) {
                ++s.decimais;
                // Overwritten at each "0", so it ends at the last one: "0.0#0#" needs at least 3
                // decimals, and the "#" between the zeros is written too.
                if (c == '0') s.minDecimais = s.decimais;
            } else {
                if (c == '0' && primeiroZero < 0) primeiroZero = s.inteiros;
                ++s.inteiros;
            }
        } else if (c == '.' && !aposPonto) {
            aposPonto = true;
            s.tokens.push_back({Secao::Tipo::Ponto, {}});
        } else if (c == ',') {
            s.milhar = true;
        } else {
            literal(std::string_view(&texto[i], 1));
        }
    }
    // A "#" after the first "0" counts as compulsory too. "#,##0" has 4 places with the first "0"
    // at index 3, so the minimum is 1; "0##" gives 3.
    s.minInteiros = primeiroZero < 0 ? 0 : s.inteiros - primeiroZero;
    return s;
}

// Expects `d` already rounded to the section's decimal places; it pads and places digits but does
// not round.
std::string AplicarSecao(const Secao& s, const Digitos& d, bool comSinal, const FormatoNumerico& formato) {
    std::string inteira = ParteInteira(d);
    if (static_cast<int>(inteira.size()) < s.minInteiros) {
        inteira.insert(0, static_cast<size_t>(s.minInteiros) - inteira.size(), '0');
    }
    std::string fracao = ParteFracao(d);
    // Pads to the full number of places, then the loop drops zeros beyond the compulsory ones.
    // With "#,##0.00##", 1.5 goes from "5" to "5000" and back to "50".
    fracao.resize(static_cast<size_t>(s.decimais), '0');
    while (static_cast<int>(fracao.size()) > s.minDecimais && fracao.back() == '0') fracao.pop_back();

    std::string out = comSinal ? "-" : "";
    const int n = static_cast<int>(inteira.size());
    auto digito = [&](int p) {
        out += inteira[static_cast<size_t>(p)];
        // Grouping depends on how many integer digits are still to come, so a separator follows
        // the first digit of 1234567, which has 6 after it.
        const int restantes = n - 1 - p;
        if (s.milhar && restantes > 0 && restantes % 3 == 0) out += formato.separadorMilhar;
    };
    int lugarInteiro = 0, lugarDecimal = 0;
    bool aposPonto = false;
    for (const auto& t : s.tokens) {
        switch (t.tipo) {
            case Secao::Tipo::Literal:
                out += t.texto;
                break;
            case Secao::Tipo::Ponto:
                aposPonto = true;
                // With no decimals left the separator is dropped as well, so "#.##" writes 2 as
                // "2".
                if (!fracao.empty()) out += formato.separadorDecimal;
                break;
            case Secao::Tipo::Zero:
            case Secao::Tipo::Cerquilha:
                if (aposPonto) {
                    if (lugarDecimal < static_cast<int>(fracao.size())) out += fracao[static_cast<size_t>(lugarDecimal)];
                    ++lugarDecimal;
                } else {
                    // Digits are right-aligned on the places; the first place
                    // takes every digit that has no place of its own.
                    const int p = n - s.inteiros + lugarInteiro;
                    // For 1234 in "#0" the first place has p = 2 and writes "123", and the second
                    // writes "4". For 5 in "#,##0" p starts at -3, so the first three places write
                    // nothing.
                    if (lugarInteiro == 0) {
                        for (int k = 0; k <= p; ++k) digito(k);
                    } else if (p >= 0) {
                        digito(p);
                    }
                    ++lugarInteiro;
                }
                break;
        }
    }
    return out;
}

}  // namespace

std::string FloatToStr(double value, const FormatoNumerico& formato) {
    if (!std::isfinite(value)) return NaoFinito(value);
    return ParaTexto(Para15Digitos(value), formato.separadorDecimal);
}

std::optional<double> TryStrToFloat(std::string_view text, const FormatoNumerico& formato) {
    std::string t = Trim(text);
    if (formato.separadorDecimal != '.') {
        // With another decimal separator a point is refused, so "1.234" read with a comma
        // separator fails instead of passing as 1.234.
        if (t.find('.') != std::string::npos) return std::nullopt;
        for (char& c : t) {
            if (c == formato.separadorDecimal) c = '.';
        }
    }
    std::string_view v = t;
    std::string_view corpo = v;
    if (!v.empty() && v[0] == '+') {
        v.remove_prefix(1);
        // The plus is removed because from_chars does not accept it. The rest must then start with
        // a digit or a point, which also turns away "+-5" and a lone sign.
        corpo = v;
    } else if (!v.empty() && v[0] == '-') {
        corpo.remove_prefix(1);
    }
    if (corpo.empty() || !((corpo[0] >= '0' && corpo[0] <= '9') || corpo[0] == '.')) return std::nullopt;
    // Only plain decimal notation with an optional exponent: no "inf", "nan" or hex.
    for (char c : v) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
    }
    double out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::general);
    // The whole text must be consumed, which rejects "1.2.3"; a number out of range for a double,
    // such as "1e999", fails too.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return out;
}

double StrToFloat(std::string_view text, const FormatoNumerico& formato) {
    auto v = TryStrToFloat(text, formato);
    if (!v) throw Erro("'" + std::string(text) + "' is not a valid floating point value");
    return *v;
}

namespace {

// A picture of optional "#" places, one "0" and optionally a point with
// "0" places only ("0.00", "########0.000"): it writes exactly what
// FormatarDecimal writes for its number of decimals.
bool PictureDeCasasFixas(std::string_view mascara, int& casas) {
    size_t i = 0;
    while (i < mascara.size() && mascara[i] == '#') ++i;
    if (i == mascara.size() || mascara[i] != '0') return false;
    ++i;
    casas = 0;
    if (i == mascara.size()) return true;
    if (mascara[i] != '.') return false;
    for (++i; i < mascara.size(); ++i, ++casas)
        if (mascara[i] != '0') return false;
    return true;
}

}  // namespace

std::string FormatFloat(std::string_view mascara, double valor, const FormatoNumerico& formato) {
    if (!std::isfinite(valor)) return NaoFinito(valor);
    if (mascara.empty()) return FloatToStr(valor, formato);
    // Money and quantities are formatted with such pictures all the time:
    // written directly instead of reading the picture on every call.
    if (int casas = 0; PictureDeCasasFixas(mascara, casas)) {
        std::string texto = FormatarDecimal(casas, valor);
        if (formato.separadorDecimal != '.')
            if (auto ponto = texto.find('.'); ponto != std::string::npos) texto[ponto] = formato.separadorDecimal;
        return texto;
    }
    const auto secoes = DividirSecoes(mascara);
    // An empty section counts as absent, so "0.00;;" falls back to its first section for negatives
    // and zero.
    auto secao = [&](size_t i) -> const std::string* {
        return i < secoes.size() && !secoes[i].empty() ? &secoes[i] : nullptr;
    };

    const Digitos bruto = Para15Digitos(valor);
    size_t indice = 0;
    if (bruto.digits.empty()) indice = secao(2) ? 2 : 0;
    else if (bruto.negativo && secao(1)) indice = 1;

    Secao s = AnalisarSecao(secoes[indice]);
    Digitos d = bruto;
    ArredondarDigitos(d, s.decimais);
    // The section was chosen before rounding, but a small value may have become zero since. With
    // "0.00;;'-'", 0.001 starts in the first section and ends up written as "-".
    if (d.digits.empty() && indice != 2 && secao(2)) {
        indice = 2;
        s = AnalisarSecao(secoes[2]);
    }
    if (!s.temDigitos()) {
        // A picture without digit places writes its literal text only.
        std::string out;
        for (const auto& t : s.tokens) out += t.texto;
        return out;
    }
    // Tested on the rounded digits, so -0.001 at two places has no sign. The second section
    // supplies its own marks: "0.00;(0.00)" writes -5 as "(5.00)".
    const bool comSinal = indice == 0 && d.negativo;
    return AplicarSecao(s, d, comSinal, formato);
}

double ArredondarDecimais(int casas, double valor) {
    if (!std::isfinite(valor)) return valor;
    Digitos d = Para15Digitos(valor);
    ArredondarDigitos(d, std::max(casas, 0));
    return ParaDouble(d);
}

double Arredondar(int n, double x) {
    if (!std::isfinite(x)) return x;
    const double potencia = std::pow(10.0, n);
    const double escalado = x * potencia;
    // An extreme `n` makes the power infinite or zero; `x` is then returned unchanged instead of
    // becoming infinite or NaN.
    if (!std::isfinite(escalado) || potencia == 0) return x;
    Digitos d = Para15Digitos(escalado);
    ArredondarDigitos(d, 0);
    return ParaDouble(d) / potencia;
}

// What FormatFloat writes for the picture "0.00…0" (n zeros), without
// reading a picture: at least one integer digit, exactly n decimals.
std::string FormatarDecimal(int n, double v) {
    if (!std::isfinite(v)) return NaoFinito(v);
    const int decimais = std::max(n, 0);
    Digitos d = Para15Digitos(v);
    ArredondarDigitos(d, decimais);
    std::string out;
    out.reserve(24 + static_cast<size_t>(decimais));
    if (d.negativo) out += '-';
    if (d.exponent <= 0) {
        out += '0';
    } else {
        const size_t inteiros = static_cast<size_t>(d.exponent);
        out.append(d.digits, 0, std::min(inteiros, d.digits.size()));
        if (inteiros > d.digits.size()) out.append(inteiros - d.digits.size(), '0');
    }
    if (decimais == 0) return out;
    out += '.';
    for (int i = 0; i < decimais; ++i) {
        const long posicao = static_cast<long>(d.exponent) + i;  // index in digits of the i-th decimal
        // Positions before the first digit or past the last one are zeros. For 0.05 with n = 2 the
        // exponent is -1, so index -1 gives "0" and index 0 gives "5".
        out += posicao >= 0 && static_cast<size_t>(posicao) < d.digits.size() ? d.digits[static_cast<size_t>(posicao)]
                                                                                : '0';
    }
    return out;
}

// Cutting works on the 15 digits, so 0.3 - 0.1, stored just below 0.2, stays 0.2 when cut to one
// place instead of dropping to 0.1.
double TruncarDecimais(int n, double v) {
    if (!std::isfinite(v)) return v;
    Digitos d = Para15Digitos(v);
    CortarDigitos(d, std::max(n, 0));
    return ParaDouble(d);
}

}  // namespace foundation
