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

// A parameter's place in a statement that writes a row.
struct ParameterTarget {
    std::string table;   // upper-cased; empty when the parameter goes to no column
    std::string column;  // upper-cased, without its qualifier
};

// The column each "?" of a parsed SQL text (ParseNamedParameters) is
// written to, in order: an INSERT's or UPDATE OR INSERT's value by its
// place in the column list, an UPDATE's assignment anywhere in the value
// given to the column (SET A = IIF(..., ?, A)). Parameters elsewhere (a
// WHERE, a SELECT, a procedure's arguments) have no target.
std::vector<ParameterTarget> ParameterTargets(const std::string& parsed_text);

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
