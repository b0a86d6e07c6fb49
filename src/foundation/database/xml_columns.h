#pragma once
#include <string_view>

namespace foundation {

// The ERP's columns that hold a document exchanged with SEFAZ or a
// municipality: the signed note, its batch, the answers, the events and
// the QR code. Such a column keeps the document's own bytes, UTF-8 as its
// declaration says and as its signature covers, whatever the character set
// the database declares for it; the query wrapper reads and writes them so
// (SqlConnection). Names compare without ASCII case.
bool IsXmlDocumentColumn(std::string_view table, std::string_view column);

}  // namespace foundation
