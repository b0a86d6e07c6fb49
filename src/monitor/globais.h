#pragma once
#include <string>

namespace monitor {

// Texts the program entry sets before anything else runs.
inline constexpr const char* kCodigoModulo = "KDX";
inline constexpr const char* kVersaoPrograma = "v.29.07vi0";

// The version text appended to the main window's caption.
std::string VersaoPrograma();

// The branch the program works for, copied from the monitor settings at
// start-up (CodEmpresaGlobal); the transmission check reads it.
std::string CodEmpresaGlobal();
void DefinirCodEmpresaGlobal(const std::string& codigo);

}  // namespace monitor
