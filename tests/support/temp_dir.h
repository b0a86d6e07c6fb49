#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Points the program folder at a fresh temporary folder for the object's life.
class ProgramFolderGuard {
public:
    ProgramFolderGuard();
    ~ProgramFolderGuard();
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& content);

}  // namespace testsupport
