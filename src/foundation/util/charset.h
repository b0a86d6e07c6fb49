#pragma once
#include <string>
#include <string_view>

namespace foundation {

// Text inside the program is UTF-8. Files and stored values written on
// Windows by the ERP's tools are often Windows-1252: these helpers convert
// at the boundary.

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). The empty text is valid.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, as Windows itself converts them.
std::string Win1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. A character the code page cannot hold, and
// every byte of a malformed sequence, becomes `replacement`.
std::string Utf8ToWin1252(std::string_view utf8, char replacement = '?');

// UTF-8 to Windows-1252 bytes appended to `out`, refusing what the code
// page cannot hold: false at the first such character (its code point in
// `rejected`, U+FFFD for a malformed sequence), `out` then incomplete.
bool Utf8ToWin1252Exact(std::string_view utf8, std::string& out, char32_t& rejected);

// Appends the UTF-8 form of Windows-1252 bytes to `out` (as Win1252ToUtf8).
void AppendWin1252AsUtf8(std::string& out, std::string_view bytes);

// The Windows-1252 byte of one Unicode code point, or -1 when the code
// page has none.
int Win1252FromCodePoint(char32_t cp);
// The Unicode code point of one Windows-1252 byte.
char32_t CodePointFromWin1252(unsigned char byte);
// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);

// The text of a file's bytes: a UTF-8 byte-order mark is dropped; valid
// UTF-8 is taken as it is; anything else is read as Windows-1252.
std::string DecodeFileText(std::string_view bytes);

// Compares without regard to case, as Windows does for file, section and
// key names: ASCII letters and the accented Latin-1 letters (À..Þ / à..þ)
// fold to one case; everything else compares byte for byte.
bool EqualsNoCase(std::string_view a, std::string_view b);
// The folded (lower-case) form used by EqualsNoCase.
std::string FoldCase(std::string_view text);

// ASCII upper and lower case, as the ERP upper-cases its texts: accented
// letters stay as they are.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace foundation
