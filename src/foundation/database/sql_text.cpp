#include "foundation/database/sql_text.h"

#include <cctype>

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

}  // namespace foundation
