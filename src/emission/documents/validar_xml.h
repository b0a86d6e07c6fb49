#pragma once
#include <string>

namespace foundation {
class SqlConnection;
}

namespace emission {

// Checks an XML file of the company's XML folder against the schema set of
// its layout: the files that ParaNFCeXSD lists for `tipoArquivo` ("NFC" for
// a note) and the company's VersaoLayout, in their order, taken from the
// company's DiretorioXSD under its PortalFiscal namespace. `nomeArquivo` is
// relative to the company's DiretorioXML. Empty when the file is valid;
// otherwise
//   "Erro ao carregar os XSD's: <message>"         the schema set does not load
//   "Erro ao carregar o XML. <message>"             the file is missing or not well-formed
//   "Erro na linha <l>, coluna <c>: <reason>\r\n<source line>"   the first violation
// Starts the engine's log as "NFe" when nobody did (enabled per `gerarLog`).
std::string FValidarXML(foundation::SqlConnection& conexao, const std::string& tipoArquivo,
                        const std::string& codEmpresa, const std::string& nomeArquivo, bool gerarLog);

// Version of the XML parser the schema checks use (libxml2's).
std::string VersaoValidadorXML();

}  // namespace emission
