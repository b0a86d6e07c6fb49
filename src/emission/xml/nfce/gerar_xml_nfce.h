#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emission/xml/gerar_xml_nfe.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

struct TConfigECF;
struct ContextoGeracao;

// Turns one stored sale (NFSAIDC with its NFSAIDI items) into a signed NFC-e
// with its access key and QR code, keeps it in COMPLNFCE and writes the
// batch file that the transmission sends. Used by the point of sale (a new
// note) and by the monitor's regeneration (the XML of a stored note made
// again). Every document gets a context of its own; nothing is kept between
// two calls. Two generations must not run at the same time (they share the
// signer's settings file and the log).
class TClassGerarXmlNFCe : public TClassGerarXmlNfe {
public:
    // Generates, signs, stores and batches the note `numero`/`serie`
    // (series in document form). `config.Contingencia` is refreshed from
    // ParaNFCe. As soon as the document is built, the number, the trimmed
    // series and the key are appended to the three lists (they stay there
    // when a later step fails). `regerar`: the XML of a stored note is made
    // again (STATUS untouched, stored key kept); `rejeitada704`: its last
    // SEFAZ answer was a 704, so the key is rebuilt with tpEmis 9. `erro`
    // is empty on success, else the reason. Raises only
    // EAssinadorEncerramento: the program is ending and the signer was not
    // started.
    static void GerarXMLNFe(foundation::SqlConnection& conexao, const std::string& numero, const std::string& serie,
                            TConfigECF& config, std::vector<std::string>& numeros, std::vector<std::string>& series,
                            std::vector<std::string>& chaves, bool regerar, bool rejeitada704, std::string& erro);

    // Builds the unsigned document of the sale and saves it as
    // XML_NFCE<n>_<s>.XML in the settings' XML folder. `chave` receives the
    // access key used (set as soon as it is decided). The header is read on
    // `query`, the other look-ups on queries of their own.
    static void GerarNFCe(foundation::SqlConnection& conexao, foundation::SqlQuery& query, ContextoGeracao& contexto,
                          const TConfigECF& config, const std::string& numero, const std::string& serie,
                          std::string& chave, bool regerar, bool rejeitada704, std::string& erro);

    // The steps after the assembly, on the XML_NFCE<n>_<s>.XML already in
    // the XML folder: the three lists, the empty-namespace clean-up, then
    // the A3 hand-over, or signing, storing with the QR code, the schema
    // check and the batch (kept in COMPLNFCE.XMLLOTE and written as
    // XML_LOTE<n>_<s>.XML). A batch that cannot be stored or written fails
    // the run: the transmission would otherwise send the previous one.
    // Raises EAssinadorEncerramento as GerarXMLNFe does.
    static void ConcluirNFCe(foundation::SqlConnection& conexao, ContextoGeracao& contexto,
                             const TConfigECF& config, const std::string& numero, const std::string& serie,
                             const std::string& chave, std::vector<std::string>& numeros,
                             std::vector<std::string>& series, std::vector<std::string>& chaves, bool regerar,
                             std::string& erro);

    // validar false: the signer program signs infNFe of XML_NFCE<n>_<s>.XML
    // into NFE_ASSINADA<n>_<s>.XML (its output is not examined here; the
    // caller checks the file). validar true: NFE_ASSINADA<n>_<s>.XML is
    // checked against the company's "NFC" schemas; a violation becomes the
    // rejection-hint text in `erro`.
    static void FAssinaNFCe(foundation::SqlConnection& conexao, const std::string& pasta,
                            const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                            bool certificadoA3, bool gerarLog, bool validar, std::string& erro);

    // Inserts or updates the note's COMPLNFCE row with the signed text
    // (`assinada`, the QR code filled in when it can be built), the key,
    // the QR code and the environment; STATUS "I" unless regenerating. A
    // note whose stored cancellation was registered is refused.
    static void FGravarNFCEAssinada(foundation::SqlConnection& conexao, const ContextoGeracao& contexto,
                                    const std::string& codEmpresa, const std::string& numero,
                                    const std::string& serie, const std::string& chave, const std::string& assinada,
                                    const std::string& arquivoAssinada, bool regerar, std::string& erro);

    // The QR-code text of the signed note and the signed text with the two
    // placeholders filled (and written to `arquivoAssinada`). False, with
    // whatever was produced so far, when it cannot be built; never raises.
    // An empty signed text (the A3 flow signs later) gives false at once.
    static bool GerarQRCodeNFCe(foundation::SqlConnection& conexao, const ContextoGeracao& contexto,
                                const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                                const std::string& chave, const std::string& assinada,
                                const std::string& arquivoAssinada, std::string& qrCode, std::string& xmlComQRCode);

    // Replaces "&QR-CODE&" by the QR-code text and, with layout 4.00,
    // "*URL-QR*" by the consultation address, in the text itself, and writes
    // the result to `arquivoAssinada` byte for byte: the signed infNFe is
    // never parsed and saved again, so its signature stays valid. A file
    // that cannot be written is reported through the user interface.
    static void InserirQRCodeXML(foundation::SqlConnection& conexao, const std::string& assinada,
                                 const std::string& qrCode, const std::string& codEmpresa,
                                 const std::string& arquivoAssinada, const std::string& urlConsulta,
                                 std::string& xml);

    // Head of the batch envelope (see envi_nfe.h).
    static void MontarEnviNFe(const std::string& versao, int64_t lote, bool sincrono, std::string& cabecalho);

    // The access key of the note and its tpEmis. tpEmis is "9", or the 35th
    // character of the stored key when there is one and no 704 rejection.
    // A stored key is kept byte for byte when regenerating without 704.
    // Otherwise the stored key gets tpEmis and a new check digit, or,
    // without one, a new key is made (`novaChave`, given tpEmis); that key
    // is then made to agree with the emission month and the branch's CNPJ.
    struct ChaveNota {
        std::string chave;
        std::string tipoEmissao;
    };
    static ChaveNota DecidirChaveAcesso(const std::string& chaveArmazenada, bool regerar, bool rejeitada704,
                                        const std::string& cnpj, const foundation::DateTime& dataEmissao,
                                        const std::function<std::string(const std::string& tipoEmissao)>& novaChave);

    // Text of the stored cancellation answer tells a registered
    // cancellation: the event status 135 or 101, or 155 (cancelled out of
    // time), which is just as final.
    static bool CancelamentoRegistrado(const std::string& cancelamentoXml);
};

}  // namespace emission
