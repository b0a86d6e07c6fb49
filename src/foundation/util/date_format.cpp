/*
 * Writes dates and times from a picture and reads them back from text, with fixed Portuguese names
 * and separators. Formatar walks the picture one run of equal letters at a time and calls itself
 * for the named formats. Reading goes through Ler, which uses a Leitor to take a date, a time or
 * both and checks the values together at the end. The TryStrTo functions pass its nullopt on,
 * while the StrTo functions turn it into Erro through LerOuFalhar. A date missing from the text,
 * or a null value when writing, stands for 30/12/1899.
 */
#include "foundation/util/date_format.h"

#include <cstdio>

#include "foundation/util/errors.h"

namespace foundation {
namespace {

// Indexed by DayOfWeek() - 1, so Sunday must stay first.
constexpr const char* kDiasCurtos[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
constexpr const char* kDiasLongos[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                       "quinta-feira", "sexta-feira", "sábado"};
constexpr const char* kMesesCurtos[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
constexpr const char* kMesesLongos[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                        "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};

constexpr std::string_view kDataCurta = "dd/mm/yyyy";
// The quotes keep the "d" of " de " from being read as a day.
constexpr std::string_view kDataLonga = "dddd, d' de 'mmmm' de 'yyyy";
constexpr std::string_view kHoraCurta = "hh:nn";
constexpr std::string_view kHoraLonga = "hh:nn:ss";

// The date 0 of the stored data.
DateTime DiaZero() { return DateTime::FromParts(1899, 12, 30); }

char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void Numero(std::string& out, int valor, int digitos) {
    char buf[16];
    // `digitos` is a minimum width: 15 with 1 digit is still "15", and 5 with 2 is "05".
    std::snprintf(buf, sizeof buf, "%0*d", digitos, valor);
    out += buf;
}

// Appends to `out`. `profundidade` is 0 for the caller's picture and 1 inside a named format,
// where further named formats are ignored, so the recursion ends after one level.
void Formatar(std::string& out, std::string_view mascara, const DateTime& valor, int profundidade) {
    const DateTime::Parts p = valor.GetParts();
    const int diaSemana = valor.DayOfWeek();  // 1 = Sunday
    char ultimo = 0;
    size_t i = 0;
    while (i < mascara.size()) {
        const char c = mascara[i];
        if (c == '\'' || c == '"') {
            size_t fim = mascara.find(c, i + 1);
            // An unclosed quote runs to the end of the picture; `i` then passes the size and the
            // loop ends.
            if (fim == std::string_view::npos) fim = mascara.size();
            out.append(mascara.substr(i + 1, fim - i - 1));
            i = fim + 1;
            continue;
        }
        char token = Maiuscula(c);
        size_t n = 1;
        if (token >= 'A' && token <= 'Z') {
            while (i + n < mascara.size() && Maiuscula(mascara[i + n]) == token) ++n;
            // Separators and quoted text leave `ultimo` alone, so in "hh:mm" the M still sees H.
            // It then becomes N, and a later "mm" is the month again.
            if (token == 'M' && ultimo == 'H') token = 'N';
            ultimo = token;
        }
        const int count = static_cast<int>(n);
        switch (token) {
            case 'D':
                if (count <= 2) Numero(out, p.day, count);
                else if (count == 3) out += kDiasCurtos[diaSemana - 1];
                else if (count == 4) out += kDiasLongos[diaSemana - 1];
                else if (profundidade == 0) Formatar(out, count == 5 ? kDataCurta : kDataLonga, valor, 1);
                break;
            case 'M':
                if (count <= 2) Numero(out, p.month, count);
                else if (count == 3) out += kMesesCurtos[p.month - 1];
                else out += kMesesLongos[p.month - 1];
                break;
            case 'Y':
                // One or two letters give the last two digits of the year, three or more give
                // four.
                if (count <= 2) Numero(out, p.year % 100, 2);
                else Numero(out, p.year, 4);
                break;
            case 'H': Numero(out, p.hour, count > 2 ? 2 : count); break;
            case 'N': Numero(out, p.minute, count > 2 ? 2 : count); break;
            case 'S': Numero(out, p.second, count > 2 ? 2 : count); break;
            // 7 milliseconds are "7" with z and "007" with zzz.
            case 'Z': Numero(out, p.millisecond, count > 3 ? 3 : count); break;
            case 'T':
                if (profundidade == 0) Formatar(out, count == 1 ? kHoraCurta : kHoraLonga, valor, 1);
                break;
            case 'C':
                if (profundidade == 0) {
                    Formatar(out, kDataCurta, valor, 1);
                    // Milliseconds count too: 5 ms after midnight still gets its time written, as
                    // 00:00:00.
                    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0) {
                        out += ' ';
                        Formatar(out, kHoraLonga, valor, 1);
                    }
                }
                break;
            case '/': out += '/'; break;
            case ':': out += ':'; break;
            // Taken from the picture, not from `token`, so letters keep their case.
            default: out.append(mascara.substr(i, n)); break;
        }
        i += n;
    }
}

// A small reader over the text being parsed.
struct Leitor {
    std::string_view t;
    size_t i = 0;

    void PularBrancos() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    }
    bool Fim() const { return i >= t.size(); }
    bool Ver(char c) const { return i < t.size() && t[i] == c; }
    // Moves only on a match, which lets callers test for an optional separator and carry on from
    // the same place.
    bool Consumir(char c) {
        if (!Ver(c)) return false;
        ++i;
        return true;
    }
    // 1 to `maximo` digits; `lidos` tells how many.
    std::optional<int> Inteiro(int maximo, int* lidos = nullptr) {
        int valor = 0, n = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && n < maximo) {
            valor = valor * 10 + (t[i] - '0');
            ++i;
            ++n;
        }
        // A further digit after `maximo` is an error, not the start of the next field: "123/" is
        // refused for a two-digit day.
        if (n == 0 || (i < t.size() && t[i] >= '0' && t[i] <= '9')) return std::nullopt;
        if (lidos) *lidos = n;
        return valor;
    }
};

int AnoCom4Digitos(int ano) {
    const int pivo = Clock::Now().Year() - 50;
    // The result lies in pivo..pivo + 99. With 2030 as the current year, pivo is 1980: 80 gives
    // 1980, while 79 gives 1979, which is below it and becomes 2079.
    ano += pivo / 100 * 100;
    if (ano < pivo) ano += 100;
    return ano;
}

struct Data {
    int ano, mes, dia;
};
struct Hora {
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

std::optional<Data> LerData(Leitor& l) {
    auto dia = l.Inteiro(2);
    if (!dia || !l.Consumir('/')) return std::nullopt;
    auto mes = l.Inteiro(2);
    if (!mes) return std::nullopt;
    int ano = Clock::Now().Year();
    if (l.Consumir('/')) {
        int digitos = 0;
        auto lido = l.Inteiro(4, &digitos);
        if (!lido) return std::nullopt;
        // The number of digits decides, not the value: "24" is placed in a century, "0024" is the
        // year 24.
        ano = digitos <= 2 ? AnoCom4Digitos(*lido) : *lido;
    }
    return Data{ano, *mes, *dia};
}

std::optional<Hora> LerHora(Leitor& l) {
    Hora h;
    auto hora = l.Inteiro(2);
    if (!hora || !l.Consumir(':')) return std::nullopt;
    auto minuto = l.Inteiro(2);
    if (!minuto) return std::nullopt;
    h.hora = *hora;
    h.minuto = *minuto;
    if (l.Consumir(':')) {
        auto segundo = l.Inteiro(2);
        if (!segundo) return std::nullopt;
        h.segundo = *segundo;
        if (l.Consumir('.')) {
            int digitos = 0;
            auto ms = l.Inteiro(3, &digitos);
            if (!ms) return std::nullopt;
            // Read as a decimal fraction: ".5" is 500 ms, ".25" is 250 and ".007" is 7.
            h.milissegundo = *ms * (digitos == 1 ? 100 : digitos == 2 ? 10 : 1);
        }
    }
    return h;
}

enum class Partes { DataEHora, SoData, SoHora };

std::optional<DateTime> Ler(std::string_view texto, Partes partes) {
    Leitor l{texto};
    l.PularBrancos();
    std::optional<Data> data;
    std::optional<Hora> hora;
    // A date starts with digits followed by "/", a time with digits followed by ":".
    size_t k = l.i;
    while (k < texto.size() && texto[k] >= '0' && texto[k] <= '9') ++k;
    // Found by looking ahead without moving `l`, so LerData or LerHora starts at the first digit.
    const bool comecaComData = k < texto.size() && texto[k] == '/';
    if (comecaComData) {
        if (partes == Partes::SoHora) return std::nullopt;
        data = LerData(l);
        if (!data) return std::nullopt;
        l.PularBrancos();
        if (!l.Fim()) {
            if (partes == Partes::SoData) return std::nullopt;
            hora = LerHora(l);
            if (!hora) return std::nullopt;
        }
    } else {
        if (partes == Partes::SoData) return std::nullopt;
        hora = LerHora(l);
        if (!hora) return std::nullopt;
    }
    l.PularBrancos();
    // Refuses leftovers such as the "x" in "10:30x".
    if (!l.Fim()) return std::nullopt;
    const Data d = data.value_or(Data{1899, 12, 30});
    const Hora h = hora.value_or(Hora{});
    // LerData and LerHora limit only the digit counts, so a month of 99 gets this far; the check
    // has to come before FromParts.
    if (!DateTime::IsValid(d.ano, d.mes, d.dia, h.hora, h.minuto, h.segundo, h.milissegundo)) return std::nullopt;
    return DateTime::FromParts(d.ano, d.mes, d.dia, h.hora, h.minuto, h.segundo, h.milissegundo);
}

DateTime LerOuFalhar(std::string_view texto, Partes partes, const char* oQue) {
    auto v = Ler(texto, partes);
    // `texto` is quoted as given, blanks included.
    if (!v) throw Erro("'" + std::string(texto) + "' is not a valid " + oQue);
    return *v;
}

}  // namespace

std::string FormatDateTime(std::string_view mascara, const DateTime& valor) {
    std::string out;
    // A null value is replaced before Formatar, which reads the parts and the weekday right away.
    Formatar(out, mascara, valor.IsNull() ? DiaZero() : valor, 0);
    return out;
}

std::string DateToStr(const DateTime& valor) { return FormatDateTime(kDataCurta, valor); }
std::string TimeToStr(const DateTime& valor) { return FormatDateTime(kHoraLonga, valor); }
std::string DateTimeToStr(const DateTime& valor) { return FormatDateTime("c", valor); }

// The three differ only in `Partes`: DataEHora takes a date, a time or both.
std::optional<DateTime> TryStrToDateTime(std::string_view texto) { return Ler(texto, Partes::DataEHora); }
std::optional<DateTime> TryStrToDate(std::string_view texto) { return Ler(texto, Partes::SoData); }
std::optional<DateTime> TryStrToTime(std::string_view texto) { return Ler(texto, Partes::SoHora); }

DateTime StrToDateTime(std::string_view texto) { return LerOuFalhar(texto, Partes::DataEHora, "date and time"); }
DateTime StrToDate(std::string_view texto) { return LerOuFalhar(texto, Partes::SoData, "date"); }
DateTime StrToTime(std::string_view texto) { return LerOuFalhar(texto, Partes::SoHora, "time"); }

}  // namespace foundation
