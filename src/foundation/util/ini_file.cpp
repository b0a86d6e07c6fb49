#include "foundation/util/ini_file.h"

#include <optional>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace fs = std::filesystem;
namespace {

std::string_view TrimView(std::string_view s) {
    const char* blanks = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool ParseHeader(std::string_view line, std::string_view& name) {
    std::string_view t = TrimView(line);
    if (t.empty() || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = TrimView(t.substr(1, close - 1));
    return true;
}

bool ParseKey(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = TrimView(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = TrimView(t.substr(0, eq));
    if (key.empty()) return false;
    value = TrimView(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsBlank(std::string_view s) { return TrimView(s).empty(); }

// Calls f(index, key, value) for each key line of the sections named `section`.
template <class F>
void ForEachKey(const std::vector<std::string>& lines, std::string_view section, F&& f) {
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, key, value;
        if (ParseHeader(lines[i], name)) {
            in = EqualsNoCase(name, section);
        } else if (in && ParseKey(lines[i], key, value)) {
            if (!f(i, key, value)) return;
        }
    }
}

std::optional<std::string> FindValue(const std::vector<std::string>& lines, std::string_view section,
                                     std::string_view key) {
    std::optional<std::string> found;
    ForEachKey(lines, section, [&](size_t, std::string_view k, std::string_view v) {
        if (!EqualsNoCase(k, key)) return true;
        found = std::string(v);
        return false;
    });
    return found;
}

}  // namespace

TIniFile::TIniFile(const fs::path& file) : TIniFile(file, Mode::WriteThrough) {}

TIniFile::TIniFile(const fs::path& file, Mode mode) : path_(ResolvePathNoCase(file)), mode_(mode) {
    if (mode_ == Mode::InMemory) Load();
}

void TIniFile::Load() const {
    lines_.clear();
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        // Another spelling may have appeared since the object was made.
        path_ = ResolvePathNoCase(path_);
        if (!fs::exists(path_, ec)) return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) throw Erro("Não foi possível ler o arquivo " + path_.string());
    lines_ = SplitLines(DecodeFileText(bytes.str()));
}

void TIniFile::Save() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    // A file that already holds these bytes is left as it is: the signer's
    // ini is written with the same text before every note, and comparing
    // costs less than writing a new file.
    {
        std::error_code ec;
        if (fs::file_size(path_, ec) == text.size() && !ec) {
            std::ifstream in(path_, std::ios::binary);
            std::string atual(text.size(), '\0');
            if (in.read(atual.data(), static_cast<std::streamsize>(atual.size())) && atual == text) return;
        }
    }
    fs::path tmp = path_;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        struct stat anterior {};
        const bool substitui = ::stat(path_.c_str(), &anterior) == 0;
        // A file replacing another is made anew for its owner alone until it
        // has the other's mode: one left at this name, or opened by someone
        // before its mode is set, would keep a reader of what is written.
        std::error_code rm_ec;
        fs::remove(tmp, rm_ec);
        if (substitui) {
            const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) throw Erro("Não foi possível gravar o arquivo " + path_.string());
            ::close(fd);
        }
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // The rewritten file keeps the owner and the permissions of the one
        // it replaces (a file of secrets stays readable by its owner alone).
        if (substitui) {
            // Giving the file back to its owner needs the rights to; without
            // them the mode below still keeps it private.
            if ((anterior.st_uid != ::geteuid() || anterior.st_gid != ::getegid()) &&
                ::chown(tmp.c_str(), anterior.st_uid, anterior.st_gid) != 0) {
            }
            std::error_code perm_ec;
            fs::permissions(tmp, static_cast<fs::perms>(anterior.st_mode & 07777), perm_ec);
        }
        out << text;
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw Erro("Não foi possível gravar o arquivo " + path_.string());
        }
    }
    std::error_code ec;
    fs::rename(tmp, path_, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw Erro("Não foi possível gravar o arquivo " + path_.string());
    }
}

void ReservarAoDono(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 07700);
    ::close(fd);
}

void TIniFile::BeforeRead() const {
    if (mode_ == Mode::WriteThrough) Load();
}

void TIniFile::BeforeChange() {
    if (mode_ == Mode::WriteThrough) Load();
}

void TIniFile::AfterChange() {
    if (mode_ == Mode::WriteThrough) Save();
}

void TIniFile::UpdateFile() {}

void TMemIniFile::UpdateFile() { TIniFile::Save(); }

void TMemIniFile::Reload() { TIniFile::Load(); }

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    BeforeRead();
    auto value = FindValue(lines_, section, key);
    return value ? *value : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int value;
    return TentarTextoParaInteiro(ReadString(section, key), value) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view tkey = TrimView(key), tsection = TrimView(section);
    if (tkey.empty() || tkey.find('=') != std::string_view::npos || HasLineBreak(key) || tkey.front() == '[' ||
        tkey.front() == ';') {
        throw std::invalid_argument("invalid ini key: " + std::string(key));
    }
    if (tsection.empty() || tsection.find(']') != std::string_view::npos || HasLineBreak(section)) {
        throw std::invalid_argument("invalid ini section: " + std::string(section));
    }
    BeforeChange();
    std::vector<std::string> value_lines = SplitLines(value);
    if (value_lines.empty()) value_lines.emplace_back();

    // The first line of the key, if any.
    std::optional<size_t> key_line;
    std::string key_spelling(tkey);
    ForEachKey(lines_, section, [&](size_t i, std::string_view k, std::string_view) {
        if (!EqualsNoCase(k, tkey)) return true;
        key_line = i;
        key_spelling = std::string(k);
        return false;
    });

    size_t at;  // where the value's first line goes
    if (key_line) {
        at = *key_line;
        lines_[at] = key_spelling + "=" + value_lines[0];
    } else {
        // End of the first section of that name (before its trailing blank lines).
        std::optional<size_t> header, last;
        for (size_t i = 0; i < lines_.size(); ++i) {
            std::string_view name;
            if (ParseHeader(lines_[i], name)) {
                if (header) break;
                if (EqualsNoCase(name, section)) header = last = i;
            } else if (header && !IsBlank(lines_[i])) {
                last = i;
            }
        }
        if (!header) {
            if (!lines_.empty() && !IsBlank(lines_.back())) lines_.emplace_back();
            lines_.push_back("[" + std::string(tsection) + "]");
            last = lines_.size() - 1;
        }
        at = *last + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key_spelling + "=" + value_lines[0]);
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at) + 1, value_lines.begin() + 1, value_lines.end());
    AfterChange();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const {
    BeforeRead();
    for (const auto& line : lines_) {
        std::string_view name;
        if (ParseHeader(line, name) && EqualsNoCase(name, section)) return true;
    }
    return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    BeforeRead();
    return FindValue(lines_, section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    BeforeRead();
    std::vector<std::string> keys;
    ForEachKey(lines_, section, [&](size_t, std::string_view k, std::string_view) {
        keys.emplace_back(k);
        return true;
    });
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    BeforeRead();
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        std::string_view name;
        if (!ParseHeader(line, name)) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || EqualsNoCase(n, name);
        if (!seen) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    BeforeRead();
    std::vector<std::string> values;
    ForEachKey(lines_, section, [&](size_t, std::string_view k, std::string_view v) {
        values.push_back(std::string(k) + "=" + std::string(v));
        return true;
    });
    return values;
}

std::vector<std::string> TIniFile::ReadSectionLines(std::string_view section) const {
    BeforeRead();
    std::vector<std::string> out;
    bool in = false;
    size_t keep = 0;  // size of `out` without its trailing blank lines
    for (const auto& line : lines_) {
        std::string_view name;
        if (ParseHeader(line, name)) {
            in = EqualsNoCase(name, section);
            out.resize(keep);
            continue;
        }
        if (!in) continue;
        out.push_back(line);
        if (!IsBlank(line)) keep = out.size();
    }
    out.resize(keep);
    return out;
}

std::vector<std::string> TIniFile::FileLines() const {
    BeforeRead();
    return lines_;
}

void TIniFile::EraseSection(std::string_view section) {
    BeforeChange();
    std::vector<std::string> kept;
    bool in = false, changed = false;
    for (auto& line : lines_) {
        std::string_view name;
        if (ParseHeader(line, name)) in = EqualsNoCase(name, section);
        if (in) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    if (changed) AfterChange();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    BeforeChange();
    std::vector<size_t> doomed;
    ForEachKey(lines_, section, [&](size_t i, std::string_view k, std::string_view) {
        if (EqualsNoCase(k, key)) doomed.push_back(i);
        return true;
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    if (!doomed.empty()) AfterChange();
}

}  // namespace foundation
