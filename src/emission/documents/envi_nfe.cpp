#include "emission/documents/envi_nfe.h"

#include "emission/documents/no_xml.h"
#include "emission/documents/texto.h"
#include "foundation/util/funcoes.h"

namespace emission {

std::string MontarEnviNFe(const std::string& versao, int64_t lote, bool sincrono) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + "<enviNFe xmlns=\"" + kNamespaceNFe +
           "\" versao=\"" + texto::EscaparXml(versao) + "\">" + "<idLote>" +
           foundation::ZerosEsquerda(std::to_string(lote), 15) + "</idLote>" +
           (sincrono ? "<indSinc>1</indSinc>" : "<indSinc>0</indSinc>");
}

std::string DocumentoParaLote(const std::string& assinada) {
    std::string_view resto(assinada);
    const auto semBrancos = [&resto] {
        const size_t inicio = resto.find_first_not_of(" \t\r\n");
        resto.remove_prefix(inicio == std::string_view::npos ? resto.size() : inicio);
    };
    if (resto.substr(0, 3) == "\xEF\xBB\xBF") resto.remove_prefix(3);
    semBrancos();
    if (resto.substr(0, 5) == "<?xml") {
        const size_t fim = resto.find("?>");
        resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 2);
        semBrancos();
    }
    const size_t ultimo = resto.find_last_not_of(" \t\r\n");
    resto = ultimo == std::string_view::npos ? std::string_view() : resto.substr(0, ultimo + 1);
    return std::string(resto);
}

std::string MontarLoteNFe(const std::string& cabecalho, const std::string& assinada) {
    return cabecalho + DocumentoParaLote(assinada) + "\r\n</enviNFe>\r\n";
}

}  // namespace emission
