#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
}

namespace emission {

// The values of a signed NFC-e the QR code is built from (empty when absent).
struct DadosQRCode {
    std::string dhEmi;
    std::string versaoQRCode;  // PARADIV VERSAOQRCODE
    std::string vICMS;
    std::string vNF;
    std::string documentoConsumidor;  // CPF under dest, else CNPJ under dest
    std::string tpAmb;
    std::string digestValue;
};

// The text of an NFC-e's QR code: the state's consultation address, the
// note's parameters and a SHA-1 hash binding them to the taxpayer's
// security code (CSC). Needs no point-of-sale device; no state.
class TQRCodeNFCe {
public:
    // QR-code text of the signed note. VERSAOQRCODE "2" gives the
    // pipe-separated form (online: key|2|tpAmb|id; offline, tpEmis 9:
    // key|2|tpAmb|day|vNF|digest hex|id), any other value the older
    // query-string form ending in cHashQRCode. The version is read from
    // PARADIV through the parameter service on `conexao` (null: the shared
    // connection). Failures reading the document are shown through the
    // user-interaction seam and leave their values empty.
    static std::string MontarUrlQRCode(const std::string& xmlAssinado, const std::string& codEmpresa,
                                       int numeroNota, const std::string& serie, const std::string& chaveAcesso,
                                       const std::string& idToken, const std::string& csc,
                                       const std::string& urlBase, foundation::SqlConnection* conexao = nullptr);
    // The same from values already read (the version included).
    static std::string MontarUrlQRCode(const DadosQRCode& dados, const std::string& chaveAcesso,
                                       const std::string& idToken, const std::string& csc,
                                       const std::string& urlBase);

    // Reads the document values; VERSAOQRCODE is left empty here (see
    // MontarUrlQRCode). An empty text or a document that does not parse
    // shows "Erro ao processar emissão de DANFE!\r" + the reason.
    static DadosQRCode LerDadosQRCode(const std::string& xmlAssinado);

    // Text of the last element named `nome` (under a parent named `pai`
    // when given) found walking the document element's children depth
    // first; a match is not descended further. "" when there is none.
    static std::string BuscarValorXML(const pugi::xml_document& documento, const std::string& nome,
                                      const std::string& pai = "");
    static std::string BuscarValorNo(pugi::xml_node no, const std::string& nome, const std::string& pai = "");

    // Every byte as two hexadecimal digits: "abc" -> "616263", ":" -> "3A".
    static std::string TextoParaHex(const std::string& texto, bool minusculas = false);
    // SHA-1 (FIPS 180) of the bytes, 40 lower-case hexadecimal digits.
    static std::string SHA1Hex(const std::string& texto);
    // The QR hash: SHA-1 of the parameters followed by the CSC, in
    // upper-case hexadecimal as the national QR-code manual writes it.
    static std::string HashQRCode(const std::string& parametros, const std::string& csc);
};

// Makes this builder the point-of-sale device's QR method, for the callers
// that reach it through that seam.
void RegistrarMontarUrlQRCode();

}  // namespace emission
