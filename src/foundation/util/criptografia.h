#pragma once
#include <string>
#include <string_view>

namespace foundation {

// The two reversible schemes in which the ERP's tools store credentials in
// ini files. Both are obfuscation, not encryption.
//
// Stored forms are made of Windows-1252 characters: the functions take and
// give UTF-8 and convert at the boundary, so "ção" survives a round trip.

// The constants of the pair scheme, kept here alone. The ERP's own tools
// use values of their own: until these are set to theirs, credentials that
// those tools scrambled cannot be read (see README).
struct ConstantesPares {
    static constexpr const char* kChave = "QVXMTR";   // six capital letters
    static constexpr int kMultiplicadorNibble = 16;   // applied to the second symbol's index
    static constexpr int kModuloPequeno = 7;          // applied to the state's high byte ...
    static constexpr int kMultiplicadorAlto = 37;     // ... then multiplied by this
    static constexpr int kMultiplicadorEstado = 193;  // advancing the state
    static constexpr int kModuloEstado = 65521;       // (at most 65536: the state is 16 bits)
};

// Pair scheme: each character is two symbols of "0".."9","A".."Z" mixed
// with a running 16-bit state and the key. Decoding never fails: a symbol
// outside the alphabet counts as 0, a final odd symbol is ignored and the
// result is cut before its first NUL character.
std::string Descriptografar(std::string_view texto);
// The matching encoder: Descriptografar(Criptografar(t)) == t for every
// text without NUL (a NUL and what follows it are lost on decoding).
// Characters outside Windows-1252 become "?".
std::string Criptografar(std::string_view texto);

// 3-digit-code scheme: CodificarTexto(text, n) writes the decimal code of
// characters n down to 1, each in 3 digits; a text shorter than n (or than
// 11 when n is below 10) is taken as padded with blanks. n counts
// characters, not UTF-8 bytes. "AB", 2 -> "066065".
std::string CodificarTexto(std::string_view texto, int n);
// CodificarTexto(texto, number of characters of texto).
std::string CodificarTexto(std::string_view texto);

// Reads n groups of 3 digits (group i from position 3i-2), last group
// first, each giving one character (codes up to 255 are Windows-1252,
// higher ones Unicode). A group that is not a number raises foundation::Erro
// "'xx' is not a valid integer value" (the platform's conversion error).
std::string DecodificarTexto(std::string_view texto, int n);
// DecodificarTexto(texto, length of texto div 3).
std::string DecodificarTexto(std::string_view texto);

// The class through which the connection provider and the utility
// functions reach the schemes (one implementation for all of them).
struct TCriptografia {
    static std::string Descriptografar(std::string_view t) { return foundation::Descriptografar(t); }
    static std::string Criptografar(std::string_view t) { return foundation::Criptografar(t); }
    static std::string CodificarTexto(std::string_view t, int n) { return foundation::CodificarTexto(t, n); }
    static std::string DecodificarTexto(std::string_view t, int n) { return foundation::DecodificarTexto(t, n); }
};

}  // namespace foundation
