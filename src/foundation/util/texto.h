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

// Removes characters up to the blank (blanks and control characters).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII letters only.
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

// Integer text: optional leading blanks, an optional sign, then digits
// only (nothing after them). Out of range or malformed -> nullopt.
std::optional<int64_t> TryStrToInt64(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
// As above; a malformed text raises foundation::Erro
// ("'<text>' não é um valor inteiro válido").
int64_t StrToInt64(std::string_view text);
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int def);
std::string IntToStr(int64_t value);

}  // namespace foundation
