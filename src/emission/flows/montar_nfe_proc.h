#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

class TXMLTRetConsReciNFe;
class TXMLTRetConsSitNFe;

// The authorised document (nfeProc): the signed note followed by SEFAZ's
// protocol, as three CRLF-ended lines:
//   <?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="N" versao="V">
//   <NFe ...>...</NFe><protNFe ...>...</protNFe>
//   </nfeProc>
// A stored note that begins with a byte-order mark or its own XML
// declaration is pasted without them, so the result is one document.
std::string TextoNFeProc(const std::string& ns, const std::string& versao, const std::string& notaAssinada,
                         const std::string& protNFe);

// The note's text without a leading byte-order mark, blanks and XML declaration.
std::string NotaSemDeclaracao(const std::string& nota);

// Reads VersaoProcDistXML and PortalFiscal of ParaNFCE and the note's
// NFCEAssinadaXML; the protocol is the note's protNFe in the batch result
// (MontarProtNFe: "---" when the answer has none for the key).
std::string MontarNFeProc(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                          const TXMLTRetConsReciNFe& retorno);

// The fields of one infProt as a synchronous answer gave them.
struct InfProtLido {
    std::string tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat, xMotivo, cMsg, xMsg;
};

// The same with the protocol built from the synchronous answer's fields:
// "---" when it is for another key or not an authorisation.
std::string MontarNFeProcSincrono(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                  const InfProtLido& inf);

// The protNFe part of a situation answer (through the batch-result text of
// MontarRetConsReciNFe, version `versao`), without namespace of its own.
std::string ProtNFeDaConsulta(const std::string& chave, const std::string& versao, const std::string& ns,
                              const TXMLTRetConsSitNFe& retorno);

// nfeProc of layout 4.00 in the national namespace after a consultation.
std::string MontarNFeProc40(const std::string& notaAssinada, const std::string& protNFe);

}  // namespace emission
