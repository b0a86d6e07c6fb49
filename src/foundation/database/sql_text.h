#pragma once
#include <string>
#include <vector>

namespace foundation {

// SQL text with its named parameters replaced by "?".
struct ParsedSql {
    std::string text;                 // as sent to the engine
    std::vector<std::string> params;  // upper-cased name of each "?", in order (a name may repeat)
};

// Replaces every ":NAME" outside quotes and comments by "?". Text between
// single or double quotes (a string constant in dialect 1, an identifier
// in dialect 3), "--" line comments and "/* */" comments are copied as
// they are, so a colon inside a value is not a parameter.
ParsedSql ParseNamedParameters(const std::string& sql);

}  // namespace foundation
