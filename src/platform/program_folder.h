#pragma once
#include <filesystem>
#include <string>

namespace platform {

// The folder that holds the executable: ini files, logs, the signer program
// and Temp live there. Tests point it elsewhere with SetProgramFolder.
std::filesystem::path ProgramFolder();

// The program folder as text, ending with the separator ("/opt/nfce/").
std::string ProgramFolderWithSeparator();

// Redirects ProgramFolder (an empty path restores the executable's folder).
void SetProgramFolder(const std::filesystem::path& folder);

// The executable's file name without folder and extension ("DavavorUVId").
std::string ExecutableBaseName();

}  // namespace platform
