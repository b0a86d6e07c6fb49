#include "foundation/database/xml_columns.h"

#include <array>

#include "foundation/util/charset.h"

namespace foundation {
namespace {

struct XmlColumn {
    std::string_view table;
    std::string_view column;
};

constexpr std::array kXmlColumns{
    // NFC-e complement: the note, SEFAZ's answers, the cancellation event,
    // the authorised nfeProc, the batch and the QR code.
    XmlColumn{"COMPLNFCE", "NFCEASSINADAXML"},
    XmlColumn{"COMPLNFCE", "RETORNOAUTORIZACAOXML"},
    XmlColumn{"COMPLNFCE", "CANCELAMENTOXML"},
    XmlColumn{"COMPLNFCE", "CANCELASSINADAXML"},
    XmlColumn{"COMPLNFCE", "PROTNFEASSINADAXML"},
    XmlColumn{"COMPLNFCE", "SITSERVXML"},
    XmlColumn{"COMPLNFCE", "RECEBIMENTOXML"},
    XmlColumn{"COMPLNFCE", "XMLLOTE"},
    XmlColumn{"COMPLNFCE", "QRCODE"},
    // NF-e complement: the authorised note and its cancellation event.
    XmlColumn{"COMPLNFE", "PROTNFEASSINADAXML"},
    XmlColumn{"COMPLNFE", "CANCELASSINADAXML"},
    // NFS-e batches: the municipality's note and its cancellation.
    XmlColumn{"LOTENFSE", "NFSEGERADA"},
    XmlColumn{"LOTENFSE", "CANCELXML"},
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return AsciiUpper(a) == AsciiUpper(b);
}

}  // namespace

bool IsXmlDocumentColumn(std::string_view table, std::string_view column) {
    for (const XmlColumn& c : kXmlColumns)
        if (SameName(c.column, column) && SameName(c.table, table)) return true;
    return false;
}

}  // namespace foundation
