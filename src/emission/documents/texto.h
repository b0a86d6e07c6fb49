#pragma once
#include <string>
#include <string_view>

// Small text rules used by the SEFAZ answer services. Texts are UTF-8.
namespace emission::texto {

// Removes characters up to the blank (blanks and control characters) from both ends.
std::string Trim(std::string_view s);
// Only the characters "0" to "9", in order.
std::string SomenteNumeros(std::string_view s);
// Tax substitution by CSOSN (Simples) or CST: a 4-character CSOSN and a
// 3-character CST lose their first (origin) character.
bool TemSubstituicaoTributaria(std::string_view csosn, std::string_view cst, bool simples);
// & < > and " written as entities, so a value can go into element text or
// a double-quoted attribute; every other character stays as it is.
std::string EscaparXml(std::string_view s);

// UTF-8 <-> characters. A byte that is not part of valid UTF-8 is taken as
// the Windows-1252 character of that byte, so no input is ever refused.
std::u32string Caracteres(std::string_view utf8);
std::string Utf8(std::u32string_view caracteres);

// Upper case as the Windows-1252 code page knows it (ASCII and the accented
// Latin letters); other characters unchanged.
std::string MaiusculasAnsi(std::string_view s);

// Every non-overlapping occurrence, left to right.
std::string SubstituirTodos(std::string_view s, std::string_view de, std::string_view por);
// The same, comparing ASCII letters without regard to case.
std::string SubstituirTodosSemCaixa(std::string_view s, std::string_view de, std::string_view por);

}  // namespace emission::texto
