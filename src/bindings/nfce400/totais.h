#pragma once
#include <string>
#include <string_view>

#include "bindings/core/xml_node.h"

namespace bindings::nfce400 {

class IXMLICMSTot : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLICMSTot";
    IXMLICMSTot() = default;
    explicit IXMLICMSTot(TXMLNode no) : TXMLNode(std::move(no)) {}

    std::string vProd() const { return Texto("vProd"); }
    std::string vDesc() const { return Texto("vDesc"); }
    std::string vOutro() const { return Texto("vOutro"); }
    std::string vNF() const { return Texto("vNF"); }
};

class IXMLISSQNtot : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLISSQNtot";
    IXMLISSQNtot() = default;
    explicit IXMLISSQNtot(TXMLNode no) : TXMLNode(std::move(no)) {}

    std::string vServ() const { return Texto("vServ"); }
};

// The note's totals.
class IXMLTotal : public TXMLNode {
public:
    static constexpr std::string_view kClasse = "TXMLTotal";
    IXMLTotal() = default;
    explicit IXMLTotal(TXMLNode no) : TXMLNode(std::move(no)) {}

    IXMLICMSTot ICMSTot() const { return Filho<IXMLICMSTot>("ICMSTot"); }
    IXMLISSQNtot ISSQNtot() const { return Filho<IXMLISSQNtot>("ISSQNtot"); }
};

}  // namespace bindings::nfce400
