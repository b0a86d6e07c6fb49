#pragma once
#include <string>

namespace testsupport {

// Validates an XML text against one of the project's schemas (a file name
// under data/schemas, e.g. "enviNFe_v4.00.xsd") with libxml2. Returns the
// validation errors, one a line, or an empty text when the document is
// valid. A text that is not well-formed gives its parse errors. Parsed
// schemas are kept for the life of the test program.
std::string ValidateAgainstSchema(const std::string& xml_text, const std::string& schema_file);

}  // namespace testsupport
