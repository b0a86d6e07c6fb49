#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace foundation {

// Turns the English message of a Firebird error into the Portuguese text
// that tells the shop's user what happened and what to do; a message that
// matches none of the known patterns comes back unchanged. Patterns are
// searched without regard to case; the first one in the table wins.
//
// A NULL in a NOT NULL column names the column as the engine does, without
// its quotes: Firebird 3's `validation error for column "T"."A", value
// "*** null ***"` names 'T.A'; older engines' `... for column A, ...`
// name 'A'.
std::string TraduzirErroBanco(std::string_view mensagem);
std::string TraduzirErroBanco(const std::exception& erro);

}  // namespace foundation
