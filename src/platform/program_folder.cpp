/*
 * Answers from the override when one is set, otherwise from the link of the running executable;
 * the mutex guards the override alone.
 */
#include "platform/program_folder.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
std::filesystem::path g_override;

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe;
}
}  // namespace

std::filesystem::path ProgramFolder() {
    std::lock_guard lock(g_mutex);
    if (!g_override.empty()) return g_override;
    return ExecutablePath().parent_path();
}

std::string ProgramFolderWithSeparator() {
    std::string text = ProgramFolder().string();
    // Adds the slash only when missing: "/opt/nfce" becomes "/opt/nfce/", while "/" stays as it
    // is.
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

void SetProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

// Reads the executable's link directly, so SetProgramFolder does not change the name.
std::string ExecutableBaseName() { return ExecutablePath().stem().string(); }

}  // namespace platform
