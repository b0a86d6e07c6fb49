#pragma once
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "support/temp_dir.h"

namespace testpag {

// The text of one element as the document holds it (no indentation).
inline std::string Texto(pugi::xml_node no) {
    std::ostringstream out;
    no.print(out, "", pugi::format_raw);
    return out.str();
}

// A complete minimal signed NFC-e of layout 4.00 whose pag group is the
// given one, for validating a produced group against the note's schema.
inline std::string NotaComPag(const std::string& pag) {
    std::string nota =
        testsupport::ReadFile(std::string(NFCE_SOURCE_DIR) + "/tests/fixtures/answers/nfce_assinada.xml");
    const size_t inicio = nota.find("<pag>");
    const size_t fim = nota.find("</pag>");
    return nota.replace(inicio, fim + 6 - inicio, pag);
}

}  // namespace testpag
