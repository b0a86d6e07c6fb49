#pragma once
#include <string>

#include "foundation/logging/logs.h"

namespace testsupport {

// A message as a log line carries it (a break inside it on an indented
// line), to look for in a log file.
inline std::string ComoNoLog(const std::string& mensagem) {
    const std::string linha =
        foundation::FormatarLinhaLog(foundation::DateTime::FromParts(2000, 1, 1), 0, "", nullptr, mensagem);
    return linha.substr(linha.find("] ") + 2);
}

}  // namespace testsupport
