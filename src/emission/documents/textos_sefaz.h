#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "emission/documents/envi_nfe.h"  // MontarEnviNFe, the head of the batch envelope

namespace foundation {
class SqlConnection;
}

namespace emission {

class TXMLTRetConsReciNFe;
class TXMLTRetConsSitNFe;

// The request documents the signer program sends to SEFAZ, and two answer
// fragments rebuilt from parsed answers, written as one-line texts after the
// declaration "<?xml version=\"1.0\" encoding=\"UTF-8\"?>". Texts are UTF-8;
// every inserted value is escaped (& < > "), so a value holding one of those
// characters still gives well-formed XML. A request written to a file is the
// text followed by "\r\n"; a file that cannot be written raises foundation::Erro.

// Wait for an answer file (the signer protocol's wait used right after a
// batch-result request): file name, show countdown. Returns whether the file exists.
using FuncaoAguardarArquivo = std::function<bool(const std::string& arquivo, bool mostrarProgresso)>;

// Writes the batch-result request consReciNFe (opening tag ending in "\" >"),
// then calls `aguardar` on that same file without countdown; since the file
// exists by then, the wait ends after its first pause.
void MontarConsReciNFe(const std::string& arquivo, const std::string& nRec, const std::string& tpAmb,
                       const std::string& versao, const FuncaoAguardarArquivo& aguardar);

// Writes the situation request consSitNFe (xServ CONSULTAR).
void MontarConsSitNFe(const std::string& arquivo, const std::string& chave, const std::string& tpAmb,
                      const std::string& versao);

// Writes the legacy cancellation request cancNFe (infCanc Id "ID" + key, xServ CANCELAR).
void MontarCancNFe(const std::string& versao, const std::string& arquivo, const std::string& chave,
                   const std::string& tpAmb, const std::string& nProt, const std::string& xJust);

// protNFe of the note `chave` from a batch result: the last entry for that
// key whose cStat is authorised (100, 150) or denied (301, 302, 303), under
// namespace `ns`; "---" when there is none.
std::string MontarProtNFe(const std::string& chave, const std::string& ns, const TXMLTRetConsReciNFe& retorno);

// A batch-result answer (cStat 104) carrying the protocol of a situation
// answer; `versao` empty gives "SEF". The answer must hold a protNFe.
std::string MontarRetConsReciNFe(const std::string& chave, const std::string& versao,
                                 const TXMLTRetConsSitNFe& retorno, const std::string& ns);

// Empty when the event answer file tells the event was registered for the
// note of access key `chave` (its infEvento's cStat 135 or 155, its chNFe
// that key), else the user text of its rejection; a batch answer without
// infEvento, or the event of another note, is never a registration. Raises
// the event reader's failures (missing file, unreadable answer).
std::string TratarRetornoEvento(foundation::SqlConnection& conexao, const std::string& arquivo,
                                const std::string& chave);

}  // namespace emission
