/*
 * Gives tests temporary folders and whole-file reading and writing. A folder lives as long as its
 * object, and the guard also makes its own one the program folder for that time.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/program_folder.h"

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nfce-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

ProgramFolderGuard::ProgramFolderGuard() { platform::SetProgramFolder(dir_.path()); }
// Runs before dir_ is destroyed, so the setting is reset while the folder still exists.
ProgramFolderGuard::~ProgramFolderGuard() { platform::SetProgramFolder({}); }

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace testsupport
