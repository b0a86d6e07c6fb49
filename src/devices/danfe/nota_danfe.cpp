/*
 * Opens a stored NFC-e with one of two XML bindings and answers for both through the TNotaDanfe
 * interface. The caller's flag picks the binding; the file itself is not inspected to decide. A
 * template holds the getters that both bindings spell the same way, and the two derived classes
 * add those that differ in type or place, such as the payments and the municipality code. The
 * loaded document stays in the object and a getter walks it when called, so a binding failure can
 * surface while the DANFE is being filled, not just on loading.
 */
#include "devices/danfe/nota_danfe.h"

#include "bindings/nfce310/nfe310.h"
#include "bindings/nfce400/nfe.h"

namespace devices::danfe {

namespace {

// What both readers spell alike; `Inf` is the layout's infNFe facade.
template <class Raiz, class Inf>
class TNotaDanfeBinding : public TNotaDanfe {
public:
    // inf_ is taken from the member nfe_, because the parameter nfe has already been moved from at
    // that point.
    explicit TNotaDanfeBinding(Raiz nfe) : nfe_(std::move(nfe)), inf_(nfe_.infNFe()) {}

    std::string Id() const override { return inf_.Id(); }
    std::string dhEmi() const override { return inf_.ide().dhEmi(); }
    std::string EmitCNPJ() const override { return inf_.emit().CNPJ(); }
    std::string EmitxNome() const override { return inf_.emit().xNome(); }
    std::string EmitIE() const override { return inf_.emit().IE(); }
    std::string EmitIM() const override { return inf_.emit().IM(); }
    std::string xLgr() const override { return inf_.emit().enderEmit().xLgr(); }
    std::string nro() const override { return inf_.emit().enderEmit().nro(); }
    std::string xCpl() const override { return inf_.emit().enderEmit().xCpl(); }
    std::string xBairro() const override { return inf_.emit().enderEmit().xBairro(); }
    std::string xMun() const override { return inf_.emit().enderEmit().xMun(); }
    std::string UF() const override { return inf_.emit().enderEmit().UF(); }
    std::string DestCPF() const override { return inf_.dest().CPF(); }
    std::string DestCNPJ() const override { return inf_.dest().CNPJ(); }
    std::string DestxNome() const override { return inf_.dest().xNome(); }
    // Bounds the index of the item getters: i runs from 0 to this count less one.
    int QuantidadeItens() const override { return inf_.det().Count(); }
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
    // Services are totalled in a group of their own, so PreencherDadosDanfe adds this to vProd to
    // get the gross total.
    std::string TotalvServ() const override { return inf_.total().ISSQNtot().vServ(); }

protected:
    // Must stay declared before inf_: members are initialised in declaration order, and inf_ is
    // obtained from this one.
    Raiz nfe_;  // holds the document
    Inf inf_;
};

class TNotaDanfe400 : public TNotaDanfeBinding<bindings::nfce400::IXMLTNFe, bindings::nfce400::IXMLInfNFe> {
public:
    using TNotaDanfeBinding::TNotaDanfeBinding;
    bool Layout400() const override { return true; }
    // An exact text comparison, so an empty tpAmb counts as not being the test environment.
    bool AmbienteHomologacao() const override { return inf_.ide().tpAmb() == "2"; }
    std::string cMun() const override { return inf_.emit().enderEmit().cMun(); }
    std::string nItem(int i) const override { return inf_.det().Items(i).nItem(); }
    // One pag group holds the repeated detPag entries, with vTroco beside them.
    int QuantidadePagamentos() const override { return inf_.pag().detPag().Count(); }
    std::string tPag(int i) const override { return inf_.pag().detPag().Items(i).tPag(); }
    std::string vPag(int i) const override { return inf_.pag().detPag().Items(i).vPag(); }
    std::string vTroco() const override { return inf_.pag().vTroco(); }
};

// The 3.10 reader reads tpAmb, cMun and nItem as integers.
class TNotaDanfe310
    : public TNotaDanfeBinding<bindings::nfce310::IXMLNFeType, bindings::nfce310::IXMLInfNFeType> {
public:
    using TNotaDanfeBinding::TNotaDanfeBinding;
    bool Layout400() const override { return false; }
    bool AmbienteHomologacao() const override { return inf_.ide().tpAmb() == 2; }
    std::string cMun() const override { return std::to_string(inf_.emit().enderEmit().cMun()); }
    // Turned back into text so that both layouts give the item number in the same form.
    std::string nItem(int i) const override { return std::to_string(inf_.det().Items(i).nItem()); }
    // Here pag itself repeats, so the count and the index apply directly to it.
    int QuantidadePagamentos() const override { return inf_.pag().Count(); }
    std::string tPag(int i) const override { return inf_.pag().Items(i).tPag(); }
    std::string vPag(int i) const override { return inf_.pag().Items(i).vPag(); }
    // With no change in the XML, PreencherDadosDanfe takes it from the note's database row for
    // this layout.
    std::string vTroco() const override { return {}; }
};

}  // namespace

std::unique_ptr<TNotaDanfe> CarregarNotaDanfe(const std::string& arquivo, bool layout400) {
    if (layout400) return std::make_unique<TNotaDanfe400>(bindings::nfce400::LoadNFe(arquivo));
    return std::make_unique<TNotaDanfe310>(bindings::nfce310::CarregarNFe310(arquivo));
}

}  // namespace devices::danfe
