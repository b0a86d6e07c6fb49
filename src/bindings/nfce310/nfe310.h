#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"
#include "bindings/nfce310/fechamento.h"
#include "bindings/nfce310/identificacao.h"
#include "bindings/nfce310/itens.h"
#include "bindings/nfce310/partes.h"
#include "bindings/nfce310/totais.h"

namespace bindings::nfce310 {

class IXMLInfNFeType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLInfNFeType";
    using TXMLNode::TXMLNode;

    // "NFe" followed by the access key.
    std::string Id() const { return Texto("Id"); }
    std::string versao() const { return Texto("versao"); }
    IXMLIdeType ide() const { return Filho<IXMLIdeType>("ide"); }
    IXMLEmitType emit() const { return Filho<IXMLEmitType>("emit"); }
    IXMLDestType dest() const { return Filho<IXMLDestType>("dest"); }
    IXMLDetTypeList det() const { return Lista<IXMLDetType>("det"); }
    IXMLTotalType total() const { return Filho<IXMLTotalType>("total"); }
    IXMLPagTypeList pag() const { return Lista<IXMLPagType>("pag"); }
    IXMLInfAdicType infAdic() const { return Filho<IXMLInfAdicType>("infAdic"); }
};

// The note's document element.
class IXMLNFeType : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLNFeType";
    using TXMLNode::TXMLNode;

    IXMLInfNFeType infNFe() const { return Filho<IXMLInfNFeType>("infNFe"); }
    TXMLNode Signature() const { return Filho("Signature"); }
};

// Reads a stored note of layout 3.10. Failures: ErroLeituraXml (missing,
// unreadable or not well-formed file), ErroInterfaceNaoSuportada (the
// document element is not NFe in the national NF-e namespace).
IXMLNFeType CarregarNFe310(const std::string& arquivo);

}  // namespace bindings::nfce310
