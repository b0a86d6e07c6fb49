#pragma once
#include <cstdint>
#include <string>

// Utility functions of the point-of-sale code. Their rules differ from
// TFuncoes on purpose: ZerosEsquerda never cuts, Arredondar rounds through
// the number picture.
namespace foundation {

class TFuncoesQuorvix {
public:
    // x rounded to n decimals with the picture "########0." + n zeros,
    // read back (halves away from zero).
    static double Arredondar(int n, double x);
    // Trimmed, "0" in front up to n characters; a longer text stays whole.
    static std::string ZerosEsquerda(const std::string& texto, int n);
    static std::string ZerosEsquerdaInteiro(int64_t numero, int n);
    static std::string Espacos(int n);
    // With `cortar` only the first n characters; then blanks up to n.
    static std::string CompletarDireita(const std::string& texto, int n, bool cortar);
    // Decodes `quantidade` characters of the 3-digit-code scheme of stored
    // credentials.
    static std::string DecodificarTexto(const std::string& texto, int quantidade);
    // Passes the text to the device log (GravarLogECF) when the
    // point-of-sale configuration exists and asks for logging.
    static void GravarLog(const std::string& texto);
    // A GTIN-8, -12, -13 or -14 of digits only whose last digit is the
    // GS1 check digit of the others.
    static bool GtinValido(const std::string& codigo);
    // Whether a GTIN starts with a prefix that GS1 has assigned.
    static bool PrefixoGtinValido(const std::string& codigo);
};

// The one instance through which the point-of-sale code calls them.
inline TFuncoesQuorvix FuncoesQuorvix;

}  // namespace foundation
