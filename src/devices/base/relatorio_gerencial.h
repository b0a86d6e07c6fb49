#pragma once
#include <string>
#include <vector>

namespace devices {

// Prints a managerial report on the point of sale's current device and
// records it as another fiscal document ("RG") through the data module.
// With `transacao` the record is written in a transaction of the data
// module, rolled back when printing fails or anything raises. False when
// nothing was printed, also when the point-of-sale context is absent.
bool ImprimirRelatorioGerencial(const std::vector<std::string>& linhas, bool transacao, const std::string& texto,
                                bool flag1, bool flag2);

}  // namespace devices
