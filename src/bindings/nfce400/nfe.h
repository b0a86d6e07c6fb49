#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"
#include "bindings/nfce400/identificacao.h"
#include "bindings/nfce400/informacoes_adicionais.h"
#include "bindings/nfce400/itens.h"
#include "bindings/nfce400/pagamento.h"
#include "bindings/nfce400/partes.h"
#include "bindings/nfce400/totais.h"

namespace bindings::nfce400 {

// The note's information group.
class IXMLInfNFe : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLInfNFe";
    using TXMLNode::TXMLNode;

    std::string versao() const { return Texto("versao"); }
    // "NFe" followed by the access key.
    std::string Id() const { return Texto("Id"); }
    IXMLIde ide() const { return Filho<IXMLIde>("ide"); }
    IXMLEmit emit() const { return Filho<IXMLEmit>("emit"); }
    IXMLDest dest() const { return Filho<IXMLDest>("dest"); }
    IXMLDetList det() const { return Lista<IXMLDet>("det"); }
    IXMLTotal total() const { return Filho<IXMLTotal>("total"); }
    IXMLPag pag() const { return Filho<IXMLPag>("pag"); }
    IXMLInfAdic infAdic() const { return Filho<IXMLInfAdic>("infAdic"); }
};

// The note's document element. The signature group reads empty on a signed
// note: its element lies in the XML-signature namespace and is not found.
class IXMLTNFe : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLTNFe";
    using TXMLNode::TXMLNode;

    IXMLInfNFe infNFe() const { return Filho<IXMLInfNFe>("infNFe"); }
    TXMLNode Signature() const { return Filho("Signature"); }
};

// Reads a stored note of layout 4.00. Failures: ErroLeituraXml (missing,
// unreadable or not well-formed file), ErroInterfaceNaoSuportada (the
// document element is not NFe in the national NF-e namespace).
IXMLTNFe LoadNFe(const std::string& arquivo);

}  // namespace bindings::nfce400
