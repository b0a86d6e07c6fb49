#pragma once
#include <string>
#include <string_view>

namespace foundation {

// The text without leading and trailing blanks and control characters
// (every byte up to " "), as the ERP's Trim.
std::string Trim(std::string_view texto);

// Integer conversion as the ERP's StrToInt: an optional sign, then decimal
// digits or hexadecimal ones after "$" or "0x"; nothing else, not even
// blanks. False when the text is not such a number or leaves 32 bits.
bool TentarTextoParaInteiro(std::string_view texto, int& valor);
// The same, raising foundation::Erro "'<text>' is not a valid integer
// value" (the platform's conversion error).
int TextoParaInteiro(std::string_view texto);

}  // namespace foundation
