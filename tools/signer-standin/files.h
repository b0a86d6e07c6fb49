#pragma once
#include <filesystem>
#include <string>

namespace standin {

namespace fs = std::filesystem;

// The request file as text; a missing, unreadable or empty file is fatal.
std::string ReadRequest(const fs::path& file);

// Writes the file under a temporary name in the same folder and renames it
// into place, so a reader polling for the name never sees half a file.
void WriteAtomically(const fs::path& target, const std::string& content);

// The report beside an output file: the same name with ".txt" in place of
// its extension ("/x/NFE_ASSINADA1_1.XML" -> "/x/NFE_ASSINADA1_1.txt").
fs::path ReportBeside(const fs::path& output);

}  // namespace standin
