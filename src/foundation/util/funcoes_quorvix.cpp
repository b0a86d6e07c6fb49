/*
 * Formats text and numbers, passes log lines on and checks GTIN codes for the point-of-sale code.
 * The formatting functions are thin layers over shared helpers, and no function here keeps state.
 * The two GTIN checks are independent: one tests length and check digit, the other length and
 * prefix, so a code can pass one and fail the other.
 */
#include "foundation/util/funcoes_quorvix.h"

#include <algorithm>
#include <utility>

#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_pdv.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

bool SomenteDigitos(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool TamanhoGtin(size_t n) { return n == 8 || n == 12 || n == 13 || n == 14; }

// The three-digit prefixes that GS1 has assigned to its member
// organisations (first and last prefix of each run).
constexpr std::pair<int, int> kPrefixosGs1[] = {
    {0, 139},   {200, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 389}, {400, 440}, {450, 471},
    {474, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 549}, {560, 560}, {569, 579}, {590, 590},
    {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613}, {615, 616}, {618, 629},
    {640, 649}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 771}, {773, 773}, {775, 775},
    {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 850}, {858, 860}, {865, 865}, {867, 880},
    {884, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919}, {930, 951}, {955, 955},
    {958, 958}, {960, 969}, {977, 984}, {990, 999},
};

}  // namespace

double TFuncoesQuorvix::Arredondar(int n, double x) { return ArredondarDecimais(n, x); }

std::string TFuncoesQuorvix::ZerosEsquerda(const std::string& texto, int n) { return PreencherZeros(Trim(texto), n); }

std::string TFuncoesQuorvix::ZerosEsquerdaInteiro(int64_t numero, int n) { return ZerosEsquerda(IntToStr(numero), n); }

std::string TFuncoesQuorvix::Espacos(int n) { return StringOfChar(' ', n); }

// With n = 3 and cortar, "ABCDE" becomes "ABC" and gets no blanks; "AB" gets one.
std::string TFuncoesQuorvix::CompletarDireita(const std::string& texto, int n, bool cortar) {
    const std::string t = cortar ? Copy(texto, 1, n) : texto;
    return t + Espacos(n - Length(t));
}

std::string TFuncoesQuorvix::DecodificarTexto(const std::string& texto, int quantidade) {
    // The namespace is required: the bare name would find this method and recurse without end.
    return foundation::DecodificarTexto(texto, quantidade);
}

void TFuncoesQuorvix::GravarLog(const std::string& texto) {
    auto configuracao = pdv::ConfiguracaoPDV();
    // Two switches must be on for a line to be written: this one and the ini file that
    // GravarLogECF tests itself.
    if (configuracao && configuracao->LogHabilitado()) GravarLogECF(texto);
}

bool TFuncoesQuorvix::GtinValido(const std::string& codigo) {
    if (!TamanhoGtin(codigo.size()) || !SomenteDigitos(codigo)) return false;
    const bool treze = codigo.size() == 13;
    int soma = 0;
    for (size_t i = 0; i + 1 < codigo.size(); ++i) {
        const bool posicaoImpar = (i + 1) % 2 == 1;
        // The digit beside the check digit must weigh 3. It stands at an even position in 13-digit
        // codes and at an odd one in the other lengths, hence the comparison with treze.
        const int peso = (posicaoImpar != treze) ? 3 : 1;
        soma += (codigo[i] - '0') * peso;
    }
    // The outer % 10 turns 10 into 0: "12345670" sums to 60, giving digit 0.
    const int digito = (10 - soma % 10) % 10;
    return digito == codigo.back() - '0';
}

bool TFuncoesQuorvix::PrefixoGtinValido(const std::string& codigo) {
    const std::string t = Trim(codigo);
    if (t.empty() || !TamanhoGtin(t.size()) || !SomenteDigitos(t)) return false;
    // Must precede the table search, whose first range, 0 to 139, would accept these zeros.
    if (t.starts_with("00000")) return false;
    for (const char* livre : {"00001", "0001", "0009", "00009", "99"}) {
        if (t.starts_with(livre)) return true;
    }
    const int prefixo = (t[0] - '0') * 100 + (t[1] - '0') * 10 + (t[2] - '0');
    return std::any_of(std::begin(kPrefixosGs1), std::end(kPrefixosGs1),
                       [&](const auto& faixa) { return prefixo >= faixa.first && prefixo <= faixa.second; });
}

}  // namespace foundation
