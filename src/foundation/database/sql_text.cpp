/*
 * Scans SQL text character by character, without a full grammar, to rewrite named parameters, find
 * the column each one writes to and classify statements. The scans share one helper that steps
 * over quoted text and comments, so nothing inside those is taken for a parameter, word or symbol.
 * Parameter targets are worked out from the rewritten text, because they count "?" marks and not
 * names; target number k then belongs to name number k of the parse. The statement checks work on
 * the plain word list instead. No state is kept between calls.
 */
#include "foundation/database/sql_text.h"

#include <cctype>
#include <string_view>

namespace foundation {
namespace {

// The cast matters: std::isalpha and std::isalnum are undefined for negative values, which a plain
// char can hold for accented bytes.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Where a quoted text or a comment that starts at `i` ends (past it), or
// `i` when none starts there.
size_t SkipQuotedOrComment(const std::string& sql, size_t i) {
    const size_t n = sql.size();
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        // A quote that is never closed runs to the end of the text, so the callers still move
        // forward and finish.
        const size_t end = sql.find(c, i + 1);
        return end == std::string::npos ? n : end + 1;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        const size_t end = sql.find('\n', i);
        // The line break itself is not skipped, so it goes back to the caller as an ordinary
        // character.
        return end == std::string::npos ? n : end;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        const size_t end = sql.find("*/", i + 2);
        return end == std::string::npos ? n : end + 2;
    }
    return i;
}

}  // namespace

ParsedSql ParseNamedParameters(const std::string& sql) {
    ParsedSql out;
    // The result is never longer than the input: a parameter takes at least two characters and
    // becomes one.
    out.text.reserve(sql.size());
    size_t i = 0, n = sql.size();
    while (i < n) {
        char c = sql[i];
        // A doubled quote closes and reopens a quoted text: same result.
        if (const size_t end = SkipQuotedOrComment(sql, i); end != i) {
            out.text.append(sql, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < n && IsNameStart(sql[i + 1])) {
            // "WHERE A = :id_1 AND" gives the name "ID_1" and leaves "WHERE A = ? AND". A colon
            // followed by a digit, a space or another colon does not get here and is copied as it
            // stands.
            size_t end = i + 1;
            while (end < n && IsNameChar(sql[end])) ++end;
            std::string name = sql.substr(i + 1, end - i - 1);
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            out.params.push_back(std::move(name));
            out.text += '?';
            i = end;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

std::vector<std::string> SqlWords(const std::string& sql, size_t limit) {
    std::vector<std::string> words;
    size_t i = 0, n = sql.size();
    while (i < n && words.size() < limit) {
        char c = sql[i];
        if (const size_t end = SkipQuotedOrComment(sql, i); end != i) {
            i = end;
        } else if (IsNameStart(c) && (i == 0 || !IsNameChar(sql[i - 1]))) {
            // A letter right after a name character starts no word, so the "E5" of "1E5" is left
            // out. A dot does end a word: "C.XML" gives "C" and "XML".
            size_t end = i;
            std::string word;
            while (end < n && IsNameChar(sql[end])) word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[end++])));
            words.push_back(std::move(word));
            i = end;
        } else {
            ++i;
        }
    }
    return words;
}

namespace {

// A piece of SQL text as ParameterTargets walks it.
struct SqlToken {
    enum class Kind { Word, Parameter, Open, Close, Comma, Equals, Other } kind;
    std::string word;  // upper-cased, a qualified name kept whole ("C.XML")
};

std::vector<SqlToken> SqlTokens(const std::string& sql) {
    std::vector<SqlToken> tokens;
    size_t i = 0, n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (const size_t end = SkipQuotedOrComment(sql, i); end != i) {
            // Quoted text still counts as a token, so that it holds its place between commas and
            // equals signs; a comment leaves no token at all.
            if (c == '\'' || c == '"') tokens.push_back({SqlToken::Kind::Other, ""});  // a value
            i = end;
        } else if (IsNameStart(c)) {
            std::string word;
            // The dot joins the word only when a name follows it, so "C.XML" is one token.
            while (i < n && (IsNameChar(sql[i]) || (sql[i] == '.' && i + 1 < n && IsNameStart(sql[i + 1]))))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
            tokens.push_back({SqlToken::Kind::Word, std::move(word)});
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            SqlToken::Kind kind = c == '?'   ? SqlToken::Kind::Parameter
                                  : c == '(' ? SqlToken::Kind::Open
                                  : c == ')' ? SqlToken::Kind::Close
                                  : c == ',' ? SqlToken::Kind::Comma
                                  : c == '=' ? SqlToken::Kind::Equals
                                             : SqlToken::Kind::Other;
            tokens.push_back({kind, ""});
            ++i;
        }
    }
    return tokens;
}

// The name without its qualifier ("C.XML" -> "XML").
std::string Unqualified(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool IsWord(const std::vector<SqlToken>& t, size_t i, const char* word) {
    return i < t.size() && t[i].kind == SqlToken::Kind::Word && t[i].word == word;
}

}  // namespace

std::vector<ParameterTarget> ParameterTargets(const std::string& parsed_text) {
    const std::vector<SqlToken> t = SqlTokens(parsed_text);
    // One empty target per "?" is made before the statement is examined, so every early return
    // below still gives a list as long as the parameter list.
    std::vector<ParameterTarget> targets;
    for (const SqlToken& token : t)
        if (token.kind == SqlToken::Kind::Parameter) targets.emplace_back();

    size_t i = 0;
    bool insert = false;
    // UPDATE OR INSERT has to be tested before the plain UPDATE, since both begin with the same
    // word. On leaving this chain, i is where the table name should be.
    if (IsWord(t, 0, "INSERT") && IsWord(t, 1, "INTO")) {
        insert = true;
        i = 2;
    } else if (IsWord(t, 0, "UPDATE") && IsWord(t, 1, "OR") && IsWord(t, 2, "INSERT") && IsWord(t, 3, "INTO")) {
        insert = true;
        i = 4;
    } else if (!IsWord(t, 0, "UPDATE")) {
        return targets;
    } else {
        i = 1;
    }
    if (i >= t.size() || t[i].kind != SqlToken::Kind::Word) return targets;
    const std::string table = Unqualified(t[i].word);

    size_t parameter = 0;  // parameters seen so far
    // Counts the parameter even when it has no column; otherwise every later one would get its
    // neighbour's target.
    const auto give = [&](const std::string& column) {
        if (parameter < targets.size() && !column.empty()) targets[parameter] = {table, column};
        ++parameter;
    };
    if (insert) {
        // (A, B, ...) VALUES (a, b, ...): each value to the column of its place.
        std::vector<std::string> columns;
        size_t k = i + 1;
        if (k < t.size() && t[k].kind == SqlToken::Kind::Open)
            for (++k; k < t.size() && t[k].kind != SqlToken::Kind::Close; ++k)
                if (t[k].kind == SqlToken::Kind::Word) columns.push_back(Unqualified(t[k].word));
        // An INSERT without VALUES, such as INSERT ... SELECT, runs this loop to the end and
        // returns with its parameters untargeted.
        for (; k < t.size() && !IsWord(t, k, "VALUES"); ++k)
            if (t[k].kind == SqlToken::Kind::Parameter) give("");
        if (++k >= t.size() || t[k].kind != SqlToken::Kind::Open) return targets;
        int depth = 1;
        size_t place = 0;
        for (++k; k < t.size() && depth > 0; ++k) {
            switch (t[k].kind) {
                case SqlToken::Kind::Open: ++depth; break;
                case SqlToken::Kind::Close: --depth; break;
                // Only commas directly inside the VALUES list move to the next column. In "(?,
                // COALESCE(?, 0), ?)" the comma before 0 is at depth 2, so the three parameters
                // get places 0, 1 and 2.
                case SqlToken::Kind::Comma: place += depth == 1; break;
                case SqlToken::Kind::Parameter: give(place < columns.size() ? columns[place] : ""); break;
                default: break;
            }
        }
        return targets;
    }

    // UPDATE T [alias] SET A = value, B = value ... WHERE ...
    size_t k = i + 1;
    for (; k < t.size() && !IsWord(t, k, "SET"); ++k)
        if (t[k].kind == SqlToken::Kind::Parameter) give("");
    std::string column;
    bool item_start = true;
    int depth = 0;
    for (++k; k < t.size(); ++k) {
        const SqlToken& token = t[k];
        // These words end the assignments only outside parentheses. In "SET A = (SELECT X FROM T
        // WHERE Y = ?)" the WHERE is at depth 1, and the parameter still goes to A.
        if (depth == 0 && token.kind == SqlToken::Kind::Word &&
            (token.word == "WHERE" || token.word == "RETURNING" || token.word == "PLAN" || token.word == "ORDER" ||
             token.word == "ROWS"))
            break;
        // A name before "=" is the assigned column only at the start of an item; the "B =" in "SET
        // A = IIF(B = ?, 1, 0)" is a comparison and leaves A as the column.
        if (item_start && token.kind == SqlToken::Kind::Word && k + 1 < t.size() &&
            t[k + 1].kind == SqlToken::Kind::Equals) {
            column = Unqualified(token.word);
            item_start = false;
            ++k;
            continue;
        }
        item_start = false;
        switch (token.kind) {
            case SqlToken::Kind::Open: ++depth; break;
            case SqlToken::Kind::Close: --depth; break;
            case SqlToken::Kind::Comma:
                // A comma between function arguments does not end the assignment.
                if (depth == 0) {
                    item_start = true;
                    column.clear();
                }
                break;
            case SqlToken::Kind::Parameter: give(column); break;
            default: break;
        }
    }
    return targets;
}

bool IsDdlText(const std::string& sql) {
    // Two words are enough to decide, so a long script is not scanned to its end.
    const std::vector<std::string> words = SqlWords(sql, 2);
    if (words.empty()) return false;
    static const std::set<std::string, std::less<>> kDdl = {"CREATE", "ALTER",   "DROP",  "RECREATE",
                                                           "DECLARE", "COMMENT", "GRANT", "REVOKE"};
    if (kDdl.count(words[0])) return true;
    // SET needs its second word, since other SET statements do not count as metadata changes.
    return words[0] == "SET" && words.size() > 1 && (words[1] == "GENERATOR" || words[1] == "STATISTICS");
}

bool IsReadOnlySelectText(const std::string& sql, const std::set<std::string>& routines) {
    const std::vector<std::string> words = SqlWords(sql);
    if (words.empty() || (words[0] != "SELECT" && words[0] != "WITH")) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        // The match is on the bare word wherever it stands, so a column or alias that shares a
        // routine's name also makes the answer false. The test leans towards "may write".
        if (routines.count(words[i])) return false;
        if (i + 1 < words.size() && ((words[i] == "FOR" && words[i + 1] == "UPDATE") ||
                                     (words[i] == "WITH" && words[i + 1] == "LOCK")))
            return false;
    }
    return true;
}

}  // namespace foundation
