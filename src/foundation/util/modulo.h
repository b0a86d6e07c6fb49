#pragma once
#include <string>

namespace foundation {

// The module code of the running program ("KDX" for the contingency
// monitor), set by the program entry before anything else runs. Shared
// services compare it with "KDX" to choose between logging a failure and
// showing it. Empty until set.
std::string CodigoModulo();
void DefinirCodigoModulo(const std::string& codigo);

}  // namespace foundation
