#pragma once
#include <string>

namespace monitor {

// COMPLNFCE keeps a note's number and series as free text. A row whose
// number or series names no note ("313" / "x") is kept out of the list
// and out of the deadline e-mail: files and queries named after it could
// go anywhere. So that the note does not vanish unnoticed, the log says so
// at every reading and the alerts list once per program start (the number
// and series as stored, and why).
//
// True when the row names a note; otherwise reports it as said and gives false.
bool LinhaNomeiaNota(const std::string& filial, const std::string& numero, const std::string& serie);

// The text that reports such a row.
std::string MotivoLinhaSemNota(const std::string& numero, const std::string& serie);

}  // namespace monitor
