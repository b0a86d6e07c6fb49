#pragma once
#include <string>

#include <pugixml.hpp>

namespace emission {

// Every text and attribute of the note is well-formed UTF-8: a value that
// reached the note in another encoding (bytes of a column the database
// gave as they were stored) would make a note no reader takes. Empty when
// all are, else the text that names the first field that is not and the
// note.
std::string ConferirTextosUtf8(pugi::xml_node raiz, const std::string& numero);

}  // namespace emission
