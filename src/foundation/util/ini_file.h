#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Ini files with the rules of the Windows profile functions that the ERP's
// tools use:
//
// - section and key names are matched without regard to case, and the
//   first match wins (a key is looked for in every section of that name,
//   in file order);
// - names and values are trimmed of blanks; a value enclosed in a pair of
//   double or single quotes loses them on reading;
// - lines starting with ";" are comments; lines before the first section
//   and lines without "=" are not keys;
// - the file is read as UTF-8 when its bytes are valid UTF-8 (a byte-order
//   mark is dropped) and as Windows-1252 otherwise; it is written as UTF-8
//   with CRLF line ends; a missing file reads as empty;
// - a value with line breaks is written as it stands: its second and later
//   lines become lines of their own in the section (the monitor stores its
//   certificate text so). Reading the key gives its first line;
//   ReadSectionLines gives every line. Rewriting such a key replaces only
//   its first line: erase the section first to replace the whole value;
// - the file is looked for without regard to case (FindFileNoCase); a new
//   file gets the spelling given.
//
// TIniFile works like the Windows functions: every read looks at the file
// as it is now and every change is written at once. TMemIniFile reads the
// file once and keeps changes in memory until UpdateFile. Neither object is
// meant for use from two threads at once.
class TIniFile {
public:
    explicit TIniFile(const std::filesystem::path& file);
    virtual ~TIniFile() = default;

    // The file's path (the spelling found on disk, or the one given).
    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def = "") const;
    // The value as an integer (decimal, or hexadecimal with "$" or "0x");
    // `def` when missing or not a number.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // ReadInteger(key, def ? 1 : 0) != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Sets a value (creating the section at the end of the file and the key
    // at the end of the section when missing). Raises std::invalid_argument
    // for a key that is empty or holds "=" or a line break, or a section
    // that is empty or holds "]" or a line break.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of the section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names, in file order, each once (first spelling).
    std::vector<std::string> ReadSections() const;
    // "key=value" of each key of the section (values as ReadString gives them).
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // Every line of the section as stored, comments and continuation lines
    // included (trailing blank lines left out).
    std::vector<std::string> ReadSectionLines(std::string_view section) const;
    // Every line of the file as stored (decoded, without line ends).
    std::vector<std::string> FileLines() const;

    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);
    // Removes every line of that key from the sections of that name.
    void DeleteKey(std::string_view section, std::string_view key);

    // TMemIniFile: writes the file. TIniFile: nothing (already written).
    virtual void UpdateFile();

protected:
    enum class Mode { WriteThrough, InMemory };
    TIniFile(const std::filesystem::path& file, Mode mode);
    void Load() const;
    void Save() const;

private:
    void BeforeRead() const;
    void BeforeChange();
    void AfterChange();

    mutable std::filesystem::path path_;
    Mode mode_;
    mutable std::vector<std::string> lines_;
};

class TMemIniFile : public TIniFile {
public:
    explicit TMemIniFile(const std::filesystem::path& file) : TIniFile(file, Mode::InMemory) {}
    void UpdateFile() override;
    // Reads the file again, dropping changes not yet written.
    void Reload();
};

// Keeps a settings file that holds a secret to its owner: a missing file is
// created empty with mode 0600, an existing one loses its group's and
// others' access (its owner stays). Call it before writing the file: the
// writer keeps the mode and the owner of the file it rewrites. A file that
// cannot be opened is left to the write that follows to report.
void ReservarAoDono(const std::filesystem::path& file);

}  // namespace foundation
