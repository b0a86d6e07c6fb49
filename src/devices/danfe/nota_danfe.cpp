#include "devices/danfe/nota_danfe.h"

#include "bindings/nfce310/nfe310.h"
#include "bindings/nfce400/nfe.h"

namespace devices::danfe {

namespace {

class TNotaDanfe400 : public TNotaDanfe {
public:
    explicit TNotaDanfe400(bindings::nfce400::IXMLTNFe nfe) : nfe_(std::move(nfe)), inf_(nfe_.infNFe()) {}

    bool Layout400() const override { return true; }
    std::string Id() const override { return inf_.Id(); }
    std::string dhEmi() const override { return inf_.ide().dhEmi(); }
    bool AmbienteHomologacao() const override { return inf_.ide().tpAmb() == "2"; }
    std::string EmitCNPJ() const override { return inf_.emit().CNPJ(); }
    std::string EmitxNome() const override { return inf_.emit().xNome(); }
    std::string EmitIE() const override { return inf_.emit().IE(); }
    std::string EmitIM() const override { return inf_.emit().IM(); }
    std::string xLgr() const override { return inf_.emit().enderEmit().xLgr(); }
    std::string nro() const override { return inf_.emit().enderEmit().nro(); }
    std::string xCpl() const override { return inf_.emit().enderEmit().xCpl(); }
    std::string xBairro() const override { return inf_.emit().enderEmit().xBairro(); }
    std::string cMun() const override { return inf_.emit().enderEmit().cMun(); }
    std::string xMun() const override { return inf_.emit().enderEmit().xMun(); }
    std::string UF() const override { return inf_.emit().enderEmit().UF(); }
    std::string DestCPF() const override { return inf_.dest().CPF(); }
    std::string DestCNPJ() const override { return inf_.dest().CNPJ(); }
    std::string DestxNome() const override { return inf_.dest().xNome(); }
    int QuantidadeItens() const override { return inf_.det().Count(); }
    std::string nItem(int i) const override { return inf_.det().Items(i).nItem(); }
    std::string cProd(int i) const override { return inf_.det().Items(i).prod().cProd(); }
    std::string xProd(int i) const override { return inf_.det().Items(i).prod().xProd(); }
    std::string uCom(int i) const override { return inf_.det().Items(i).prod().uCom(); }
    std::string qCom(int i) const override { return inf_.det().Items(i).prod().qCom(); }
    std::string vUnCom(int i) const override { return inf_.det().Items(i).prod().vUnCom(); }
    std::string vProd(int i) const override { return inf_.det().Items(i).prod().vProd(); }
    std::string TotalvProd() const override { return inf_.total().ICMSTot().vProd(); }
    std::string TotalvDesc() const override { return inf_.total().ICMSTot().vDesc(); }
    std::string TotalvOutro() const override { return inf_.total().ICMSTot().vOutro(); }
    std::string TotalvNF() const override { return inf_.total().ICMSTot().vNF(); }
    std::string TotalvServ() const override { return inf_.total().ISSQNtot().vServ(); }
    int QuantidadePagamentos() const override { return inf_.pag().detPag().Count(); }
    std::string tPag(int i) const override { return inf_.pag().detPag().Items(i).tPag(); }
    std::string vPag(int i) const override { return inf_.pag().detPag().Items(i).vPag(); }
    std::string vTroco() const override { return inf_.pag().vTroco(); }

private:
    bindings::nfce400::IXMLTNFe nfe_;  // holds the document
    bindings::nfce400::IXMLInfNFe inf_;
};

class TNotaDanfe310 : public TNotaDanfe {
public:
    explicit TNotaDanfe310(bindings::nfce310::IXMLNFeType nfe) : nfe_(std::move(nfe)), inf_(nfe_.infNFe()) {}

    bool Layout400() const override { return false; }
    std::string Id() const override { return inf_.Id(); }
    std::string dhEmi() const override { return inf_.ide().dhEmi(); }
    bool AmbienteHomologacao() const override { return inf_.ide().tpAmb() == 2; }
    std::string EmitCNPJ() const override { return inf_.emit().CNPJ(); }
    std::string EmitxNome() const override { return inf_.emit().xNome(); }
    std::string EmitIE() const override { return inf_.emit().IE(); }
    std::string EmitIM() const override { return inf_.emit().IM(); }
    std::string xLgr() const override { return inf_.emit().enderEmit().xLgr(); }
    std::string nro() const override { return inf_.emit().enderEmit().nro(); }
    std::string xCpl() const override { return inf_.emit().enderEmit().xCpl(); }
    std::string xBairro() const override { return inf_.emit().enderEmit().xBairro(); }
    std::string cMun() const override { return std::to_string(inf_.emit().enderEmit().cMun()); }
    std::string xMun() const override { return inf_.emit().enderEmit().xMun(); }
    std::string UF() const override { return inf_.emit().enderEmit().UF(); }
    std::string DestCPF() const override { return inf_.dest().CPF(); }
    std::string DestCNPJ() const override { return inf_.dest().CNPJ(); }
    std::string DestxNome() const override { return inf_.dest().xNome(); }
    int QuantidadeItens() const override { return inf_.det().Count(); }
    std::string nItem(int i) const override { return std::to_string(inf_.det().Items(i).nItem()); }
    std::string cProd(int i) const override { return inf_.det().Items(i).prod().cProd(); }
    std::string xProd(int i) const override { return inf_.det().Items(i).prod().xProd(); }
    std::string uCom(int i) const override { return inf_.det().Items(i).prod().uCom(); }
    std::string qCom(int i) const override { return inf_.det().Items(i).prod().qCom(); }
    std::string vUnCom(int i) const override { return inf_.det().Items(i).prod().vUnCom(); }
    std::string vProd(int i) const override { return inf_.det().Items(i).prod().vProd(); }
    std::string TotalvProd() const override { return inf_.total().ICMSTot().vProd(); }
    std::string TotalvDesc() const override { return inf_.total().ICMSTot().vDesc(); }
    std::string TotalvOutro() const override { return inf_.total().ICMSTot().vOutro(); }
    std::string TotalvNF() const override { return inf_.total().ICMSTot().vNF(); }
    std::string TotalvServ() const override { return inf_.total().ISSQNtot().vServ(); }
    int QuantidadePagamentos() const override { return inf_.pag().Count(); }
    std::string tPag(int i) const override { return inf_.pag().Items(i).tPag(); }
    std::string vPag(int i) const override { return inf_.pag().Items(i).vPag(); }
    std::string vTroco() const override { return {}; }

private:
    bindings::nfce310::IXMLNFeType nfe_;
    bindings::nfce310::IXMLInfNFeType inf_;
};

}  // namespace

std::unique_ptr<TNotaDanfe> CarregarNotaDanfe(const std::string& arquivo, bool layout400) {
    if (layout400) return std::make_unique<TNotaDanfe400>(bindings::nfce400::LoadNFe(arquivo));
    return std::make_unique<TNotaDanfe310>(bindings::nfce310::CarregarNFe310(arquivo));
}

}  // namespace devices::danfe
