#pragma once
// The MFE answers with a five-digit return code whose block of 100 names
// the operation; each operation has one success code, the first of its block.
#include <string>

namespace devices::sat_mfe {

// The operation whose block holds the code; false and an empty name for 0
// and codes outside every block.
bool IndiceFuncaoMFE(int codigo, std::string& nome);
// The code text is the success code of the named operation ("06000" for
// "EnviarDadosVenda"); an unknown name never matches.
bool FuncaoMFEIgual(const std::string& nome, const std::string& codigo);

}  // namespace devices::sat_mfe
