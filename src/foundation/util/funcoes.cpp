/*
 * Collects stateless helpers for fixed-width text, fiscal document codes, check digits, folder
 * listing and ending processes by name. Several free functions simply forward to the TFuncoes
 * method of the same name, while PreencherZeros is the padding step that the series and code
 * routines build on. Bad input is mostly answered with an empty text, false or a default;
 * DigitoModulo11 is the one that throws. Text positions passed to Copy count from 1.
 */
#include "foundation/util/funcoes.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

// True for an empty text, so callers that need at least one digit must test for that themselves.
bool SomenteDigitos(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Real user id of a process, from /proc/<pid>/status; -1 when unreadable.
long long DonoDoProcesso(const std::filesystem::path& pasta) {
    // A process may end while it is being read. The stream then yields no line and the result is
    // -1, which matches no real user id.
    std::ifstream status(pasta / "status");
    std::string linha;
    while (std::getline(status, linha)) {
        if (linha.rfind("Uid:", 0) == 0) {
            std::istringstream campos(linha.substr(4));
            long long uid = -1;
            campos >> uid;
            return campos ? uid : -1;
        }
    }
    return -1;
}

bool NomeConfere(const std::string& executavel, const std::string& nome) {
    const std::string arquivo = std::filesystem::path(executavel).filename().string();
    return SameText(arquivo, nome) || SameText(executavel, nome);
}

}  // namespace

std::string TFuncoes::AlinharDireita(const std::string& texto, int n) {
    if (n <= 0) return "";
    const int tamanho = Length(texto);
    // Text that is too long loses its left end: "12345" in width 3 gives "345", while "7" gives
    // two blanks and "7".
    const std::string fim = tamanho > n ? Copy(texto, tamanho - n + 1, n) : texto;
    return Espacos(n - Length(fim)) + fim;
}

std::string TFuncoes::AlinharEsquerda(const std::string& texto, int n) {
    // Cuts first and trims afterwards, so leading blanks use up width: "  ab" in width 3 keeps
    // just "a", followed by two blanks.
    const std::string inicio = Trim(Copy(texto, 1, n));
    return inicio + Espacos(n - Length(inicio));
}

std::string TFuncoes::Espacos(int n) { return StringOfChar(' ', n); }

std::string TFuncoes::ZerosEsquerda(const std::string& texto, int n) {
    std::string t = Trim(texto);
    const int tamanho = Length(t);
    // Keeps the rightmost `n` characters: "12345" with n = 3 gives "345". The cut is made here
    // because PreencherZeros does not shorten.
    if (tamanho > n) t = n > 0 ? Copy(t, tamanho - n + 1, n) : std::string();
    return PreencherZeros(t, n);
}

std::string TFuncoes::SomenteNumeros(const std::string& texto) {
    std::string out;
    for (char c : texto) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

bool TFuncoes::TemSubstituicaoTributaria(const std::string& csosn, const std::string& cst, bool simples) {
    if (simples) {
        // A four-character code has its first character dropped before the comparison, so "0201"
        // is treated as "201". The three-character `cst` below is handled alike: "060" becomes
        // "60".
        const std::string c = Length(csosn) == 4 ? Copy(csosn, 2, 3) : csosn;
        return c == "201" || c == "202" || c == "203" || c == "500" || c == "900";
    }
    const std::string c = Length(cst) == 3 ? Copy(cst, 2, 2) : cst;
    return c == "10" || c == "30" || c == "60" || c == "70" || c == "90";
}

double TFuncoes::Dividir(double a, double b) { return b == 0 ? 0 : a / b; }

std::string TFuncoes::NomeComputador() {
    char buf[256] = {};
    // The last byte of the zeroed buffer is held back, so the name stays terminated even if it
    // fills the space given.
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    std::string nome(buf);
    nome = nome.substr(0, nome.find('.'));
    return nome.substr(0, 15);
}

bool TFuncoes::EmailContaMicrosoft(const std::string& endereco) {
    static const std::string kDominios = "@hotmail.com.br @live.com.br @outlook.com.br";
    // The address's domain is looked for inside the list, so "@live.com" matches as part of
    // "@live.com.br" and needs no entry of its own.
    const std::string dominio = Copy(endereco, Pos("@", endereco), Length(endereco));
    return Pos(dominio, kDominios) > 0;
}

bool TFuncoes::ServidorMicrosoft(const std::string& host) {
    return Pos("hotmail", host) > 0 || Pos("outlook", host) > 0;
}

// Needs all bits of the mask: 6 with mask 3 leaves 2, which is false. A zero mask gives true.
bool TFuncoes::BitLigado(int64_t valor, int64_t mascara) { return (valor & mascara) == mascara; }

// Subfolders are listed by name when asked for, but not entered. A folder that cannot be opened
// gives an empty list, and an error midway ends the listing with the names found so far.
std::vector<std::string> TFuncoes::ListarArquivos(const std::string& pasta, bool comSubpastas) {
    namespace fs = std::filesystem;
    std::vector<std::string> nomes;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        // A separate error code, so that failing to read one entry's type does not end the loop,
        // which stops on `ec`.
        std::error_code tipo;
        const bool ehPasta = it->is_directory(tipo);
        if (ehPasta && !comSubpastas) continue;
        nomes.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable; the common prefix
    // added afterwards does not disturb it.
    std::sort(nomes.begin(), nomes.end());
    const std::string prefixo = (!pasta.empty() && pasta.back() == '/') ? pasta : pasta + "/";
    for (auto& nome : nomes) nome = prefixo + nome;
    return nomes;
}

bool TFuncoes::FinalizarProcessoPorNome(const std::string& nome) {
    namespace fs = std::filesystem;
    const std::string nomeBusca = Trim(nome);
    if (nomeBusca.empty()) return false;
    // Holds the name without ".exe", so a request for "app.exe" also finds a program called "app".
    // It stays empty when there is no such ending.
    std::string semExe;
    if (Length(nomeBusca) > 4 && SameText(Copy(nomeBusca, Length(nomeBusca) - 3, 4), ".exe")) {
        semExe = nomeBusca.substr(0, nomeBusca.size() - 4);
    }
    const auto eu = static_cast<long long>(getuid());
    const pid_t euMesmo = getpid();
    bool resultado = false;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), fim; !ec && it != fim; it.increment(ec)) {
        // /proc also holds entries that are not processes; names that are not positive numbers are
        // skipped, and so is this process itself.
        const auto pid = TextoParaInteiroOpcional(it->path().filename().string());
        if (!pid || *pid <= 0 || *pid == euMesmo) continue;
        if (DonoDoProcesso(it->path()) != eu) continue;
        std::error_code link;
        std::string executavel = fs::read_symlink(it->path() / "exe", link).string();
        if (link || executavel.empty()) continue;
        // Linux adds this suffix to the link when the running program's file has been removed or
        // replaced; without stripping it the name would not match.
        const std::string apagado = " (deleted)";
        if (executavel.size() > apagado.size() && executavel.ends_with(apagado)) {
            executavel.resize(executavel.size() - apagado.size());
        }
        if (!NomeConfere(executavel, nomeBusca) && (semExe.empty() || !NomeConfere(executavel, semExe))) continue;
        // The loop goes on after a match, so all matching processes of this user are signalled.
        // SIGKILL gives them no chance to clean up.
        resultado = kill(static_cast<pid_t>(*pid), SIGKILL) == 0;
    }
    return resultado;
}

void TFuncoes::FinalizarProcesso(const std::string& nome) { FinalizarProcessoPorNome(nome); }

bool TFuncoes::SerieEspecial(const std::string& serie) {
    if (auto numero = TextoParaInteiroOpcional(serie)) return *numero > 909;
    return serie.find_first_of("ABCDEFG") != std::string::npos;
}

// Converts between series such as "912" and "A2", where 91 to 97 stand for A to G. Texts of four
// or more characters come back untouched.
std::string TFuncoes::ConverterSerie(const std::string& serie, bool paraLetra, bool reduzir) {
    static const char* const kLetras[] = {"A", "B", "C", "D", "E", "F", "G"};
    if (Length(Trim(serie)) >= 4) return serie;
    std::string s = Trim(serie);
    const auto numero = TextoParaInteiroOpcional(s);
    // Drops leading zeros so the length tests below see the bare number: "007" becomes "7" and
    // then leaves as "07".
    if (numero) s = IntToStr(*numero);
    if (Length(s) == 1) return numero ? PreencherZeros(s, 2) : s;
    if ((Length(s) == 2 || (numero && *numero < 80)) && numero) return s;
    if (paraLetra) {
        for (int k = 0; k < 7; ++k) s = StringReplace(s, IntToStr(91 + k), kLetras[k], true, true);
        return s;
    }
    // A numeric series leaves here, so `reduzir` affects just those written with letters.
    if (numero) return PreencherZeros(s, 3);
    for (int k = 0; k < 7; ++k) s = StringReplace(s, kLetras[k], IntToStr(91 + k), true, true);
    const auto valor = TextoParaInteiroOpcional(Trim(s));
    if (!valor) return "00";
    // "B5" has become 925 by now; reduced, it gives "25", otherwise "925".
    if (reduzir && *valor >= 910) return PreencherZeros(IntToStr(*valor - 900), 2);
    return PreencherZeros(IntToStr(*valor), 3);
}

bool TFuncoes::ValidarCodigoNumerico(int64_t codigo, int64_t numeroNota, int tamanho) {
    static const std::string kInvalidos =
        "00000000, 11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999, "
        "12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 01234567";
    // Leading zeros must be restored before the search: code 1234567 with size 8 becomes
    // "01234567", which is on the list.
    const std::string texto = ZerosEsquerda(IntToStr(codigo), tamanho);
    return Pos(texto, kInvalidos) == 0 && codigo != numeroNota;
}

std::string TFuncoes::MascaraCpfCnpj(const std::string& digitos) {
    return Length(digitos) < 12 ? "000\\.000\\.000\\-00;0;" : "00\\.000\\.000\\/0000\\-00;0;";
}

std::string ZerosEsquerda(const std::string& texto, int n) { return TFuncoes::ZerosEsquerda(texto, n); }
// Pads but never cuts: "12345" with n = 3 comes back whole, unlike in ZerosEsquerda.
std::string PreencherZeros(const std::string& texto, int n) {
    const int falta = n - Length(texto);
    return falta > 0 ? std::string(static_cast<size_t>(falta), '0') + texto : texto;
}
std::string AlinharDireita(const std::string& texto, int n) { return TFuncoes::AlinharDireita(texto, n); }
std::string AlinharEsquerda(const std::string& texto, int n) { return TFuncoes::AlinharEsquerda(texto, n); }
std::string Espacos(int n) { return TFuncoes::Espacos(n); }
std::string SomenteNumeros(const std::string& texto) { return TFuncoes::SomenteNumeros(texto); }
bool TemSubstituicaoTributaria(const std::string& csosn, const std::string& cst, bool simples) {
    return TFuncoes::TemSubstituicaoTributaria(csosn, cst, simples);
}

// Shorter text comes back without padding, which is the difference from AlinharDireita.
std::string Direita(const std::string& texto, int n) {
    if (n <= 0) return "";
    const int tamanho = Length(texto);
    return tamanho > n ? Copy(texto, tamanho - n + 1, n) : texto;
}

// Weights run 2 to 9 from the right and then start again. For "123" the sum is 3*2 + 2*3 + 1*4 =
// 16, the remainder is 5 and the digit is 6. An empty text gives "0".
std::string DigitoModulo11(const std::string& digitos) {
    const std::string t = Trim(digitos);
    if (!SomenteDigitos(t)) throw Erro("'" + t + "' is not a valid integer value");
    int soma = 0, peso = 2;
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        // Reducing at each step leaves the result unchanged and keeps the sum small however long
        // the text is.
        soma = (soma + (*it - '0') * peso) % 11;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto > 1 ? IntToStr(11 - resto) : "0";
}

bool ValidarCpfCnpj(const std::string& numero, const std::string& tipo) {
    if (numero.empty() || !SomenteDigitos(numero)) return false;
    // Needed because eleven equal digits satisfy both CPF check sums.
    if (numero.find_first_not_of(numero[0]) == std::string::npos) return false;
    if (tipo == "J") {
        if (numero.size() != 14) return false;
        // The second digit is computed over the given first one; if that one is wrong, the joined
        // text already differs.
        return numero.substr(12) == DigitoModulo11(numero.substr(0, 12)) + DigitoModulo11(numero.substr(0, 13));
    }
    if (numero.size() != 11) return false;
    // Weights fall from 10 to 2 for the first digit and from 11 to 3 for the second, where the
    // first digit joins with weight 2. For 123456789 the sums are 210 and 255, with remainders 1
    // and 2, giving 0 and 9.
    auto digito = [&](int pesoInicial, int comPrimeiro) {
        int soma = 0;
        for (int i = 0; i < 9; ++i) soma += (numero[static_cast<size_t>(i)] - '0') * (pesoInicial - i);
        soma += comPrimeiro * 2;
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    const int primeiro = digito(10, 0);
    const int segundo = digito(11, primeiro);
    return numero[9] - '0' == primeiro && numero[10] - '0' == segundo;
}

std::string SiglaContingenciaVirtualUF(const std::string& uf) {
    static const std::string kVA = "AC|AL|AP|DF|ES|MG|PB|RJ|RN|RO|RR|RS|SC|SE|SP|TO";
    static const std::string kVR = "AM|BA|CE|GO|MA|MS|MT|PA|PE|PI|PR";
    // Whole entries only: "" or "|" must not match.
    auto contem = [](const std::string& lista, const std::string& sigla) {
        // The length test also shuts out a text such as "AC|AL", which would otherwise be found
        // between the bars.
        return sigla.size() == 2 && Pos("|" + sigla + "|", "|" + lista + "|") > 0;
    };
    if (contem(kVA, uf)) return "VA";
    if (contem(kVR, uf)) return "VR";
    return "";
}

bool ContemTexto(const std::string& parte, const std::string& texto) { return Pos(parte, texto) > 0; }

std::string SubstituirTexto(const std::string& texto, const std::string& antigo, const std::string& novo) {
    if (antigo.empty()) return texto;
    // One pass may leave new matches: replacing two blanks by one turns four blanks into two, so
    // the loop below repeats until none remain.
    std::string resultado = StringReplace(texto, antigo, novo);
    // If the new text contains the old one, each pass would create fresh matches, so a single pass
    // has to do.
    if (antigo == novo || novo.find(antigo) != std::string::npos) return resultado;
    // Each pass removes occurrences; a pair of texts that keeps forming new
    // ones without end is stopped by these bounds.
    constexpr int kMaximoPassadas = 10000;
    // The larger of 16 times the input and 1 MiB. When a bound stops the loop, the result can
    // still contain `antigo`.
    const size_t kMaximoTamanho = std::max<size_t>(texto.size() * 16, 1 << 20);
    for (int passada = 0; passada < kMaximoPassadas && resultado.find(antigo) != std::string::npos &&
                          resultado.size() <= kMaximoTamanho;
         ++passada) {
        resultado = StringReplace(resultado, antigo, novo);
    }
    return resultado;
}

}  // namespace foundation
