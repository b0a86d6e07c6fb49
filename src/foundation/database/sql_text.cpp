#include "foundation/database/sql_text.h"

#include <cctype>
#include <string_view>

namespace foundation {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

ParsedSql ParseNamedParameters(const std::string& sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    size_t i = 0, n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t end = sql.find(c, i + 1);
            end = end == std::string::npos ? n : end + 1;  // a doubled quote closes and reopens: same result
            out.text.append(sql, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            end = end == std::string::npos ? n : end;
            out.text.append(sql, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            out.text.append(sql, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < n && IsNameStart(sql[i + 1])) {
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
        if (c == '\'' || c == '"') {
            size_t end = sql.find(c, i + 1);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (IsNameStart(c) && (i == 0 || !IsNameChar(sql[i - 1]))) {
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

bool IsDdlText(const std::string& sql) {
    const std::vector<std::string> words = SqlWords(sql, 2);
    if (words.empty()) return false;
    static const std::set<std::string, std::less<>> kDdl = {"CREATE", "ALTER",   "DROP",  "RECREATE",
                                                           "DECLARE", "COMMENT", "GRANT", "REVOKE"};
    if (kDdl.count(words[0])) return true;
    return words[0] == "SET" && words.size() > 1 && (words[1] == "GENERATOR" || words[1] == "STATISTICS");
}

bool IsReadOnlySelectText(const std::string& sql, const std::set<std::string>& routines) {
    const std::vector<std::string> words = SqlWords(sql);
    if (words.empty() || (words[0] != "SELECT" && words[0] != "WITH")) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (routines.count(words[i])) return false;
        if (i + 1 < words.size() && ((words[i] == "FOR" && words[i + 1] == "UPDATE") ||
                                     (words[i] == "WITH" && words[i + 1] == "LOCK")))
            return false;
    }
    return true;
}

}  // namespace foundation
