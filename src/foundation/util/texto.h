#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text primitives with the rules the rest of the program was written
// against: positions are 1-based and count characters (UTF-8 sequences;
// a byte that does not start a valid sequence counts as one character),
// out-of-range positions and counts are clamped, never undefined.
namespace foundation {

// Number of characters.
int Length(std::string_view text);

// Up to `count` characters from the 1-based position `index`. An index
// below 1 counts as 1; an index past the end or a count of 0 or less
// gives "".
std::string Copy(std::string_view text, int index, int count);

// 1-based position of the first occurrence of `part` in `text`; 0 when it
// does not occur or when `part` is empty.
int Pos(std::string_view part, std::string_view text);
// The same, starting the search at the 1-based position `offset`; 0 for an
// offset below 1 or past the end.
int PosEx(std::string_view part, std::string_view text, int offset);

// The text without leading and trailing blanks and control characters
// (every byte up to " "), as the ERP's Trim.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII letters only (AsciiUpper/AsciiLower of charset.h).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// ASCII and the accented letters of Latin-1 (à..þ <-> À..Þ) in UTF-8.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
// Equal ignoring the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);

// Replaces `from` by `to`: the first occurrence, or all of them; with
// `ignoreCase` ASCII letters match without regard to case. An empty
// `from` leaves the text as it is.
std::string StringReplace(std::string_view text, std::string_view from, std::string_view to, bool all = true,
                          bool ignoreCase = false);

std::string StringOfChar(char c, int count);  // "" for count <= 0

// Integer conversion as the ERP's StrToInt: an optional sign, then decimal
// digits or hexadecimal ones after "$" or "0x"; nothing else, not even
// blanks. False when the text is not such a number or leaves 32 bits.
bool TentarTextoParaInteiro(std::string_view texto, int& valor);
// The same, raising foundation::Erro "'<text>' is not a valid integer
// value" (the platform's conversion error).
int TextoParaInteiro(std::string_view texto);
// The same, answering nullopt instead of raising.
std::optional<int> TextoParaInteiroOpcional(std::string_view texto);

std::string IntToStr(int64_t value);

}  // namespace foundation
