#pragma once
// The fiscal devices (SAT and MFE) answer every call with one line of
// fields separated by "|".
#include <string>
#include <vector>

namespace devices::sat_mfe {

// The non-empty pieces of a text split at `separador`: a carriage return or
// line feed also separates, and a single or double quotation mark opens a
// run, closed by the same mark, inside which nothing separates (the marks
// stay in the piece).
std::vector<std::string> ExtrairCampos(const std::string& texto, char separador);

// An answer's fields in order: line feeds removed, an empty field kept as
// an empty text, except an empty last field, which is lost; every "*" of
// the data is removed as well. (The same splitter serves the MFE answers.)
std::vector<std::string> SepararRetornoSAT(const std::string& resposta);

}  // namespace devices::sat_mfe
