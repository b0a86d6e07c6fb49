#pragma once
#include <cstdint>
#include <set>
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

// The words of the SQL text outside quotes and comments, upper-cased, in
// order ("SELECT", "A", "FROM", "T"...), at most `limit` of them. Numbers
// and symbols are left out.
std::vector<std::string> SqlWords(const std::string& sql, size_t limit = SIZE_MAX);

// The text changes the database's metadata (CREATE, ALTER, DROP, RECREATE,
// DECLARE, COMMENT, GRANT, REVOKE, SET GENERATOR/STATISTICS).
bool IsDdlText(const std::string& sql);

// A SELECT that cannot write: no FOR UPDATE / WITH LOCK and none of the
// `routines` (names of stored procedures, functions and packages, upper
// case) named in it, since a selectable procedure may write.
bool IsReadOnlySelectText(const std::string& sql, const std::set<std::string>& routines);

}  // namespace foundation
