/*
 * Keeps the branch code in file-local state, empty until set, and returns copies of it.
 */
#include "monitor/globais.h"

namespace monitor {

namespace {
std::string g_codEmpresa;
}

std::string VersaoPrograma() { return kVersaoPrograma; }

std::string CodEmpresaGlobal() { return g_codEmpresa; }
void DefinirCodEmpresaGlobal(const std::string& codigo) { g_codEmpresa = codigo; }

}  // namespace monitor
