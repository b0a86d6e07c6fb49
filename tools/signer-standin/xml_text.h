#pragma once
#include <filesystem>
#include <string>

namespace standin {

namespace fs = std::filesystem;

// libxml2's last error as one line ("linha 3: Opening and ending tag mismatch ...").
std::string LastXmlError();

// Empty when the document is valid against the schema file, else the first
// problem as one line.
std::string SchemaProblem(const std::string& xml, const fs::path& schema);

}  // namespace standin
