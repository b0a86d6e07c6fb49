#pragma once
#include <memory>
#include <string>

// The stored note as the DANFE reads it, whichever layout binding loaded
// it. Each value is read from the binding when asked for, with that
// binding's rules: an absent element reads empty, and what the 3.10
// binding reads as an integer (tpAmb, cMun) or through its value (cProd)
// fails there when empty, as the binding says.
namespace devices::danfe {

class TNotaDanfe {
public:
    virtual ~TNotaDanfe() = default;

    // Loaded through the layout 4.00 binding (else the 3.10 one).
    virtual bool Layout400() const = 0;

    virtual std::string Id() const = 0;     // infNFe/@Id
    virtual std::string dhEmi() const = 0;  // ide/dhEmi
    // ide/tpAmb names the test environment (4.00: the text "2"; 3.10: the value 2).
    virtual bool AmbienteHomologacao() const = 0;

    // emit
    virtual std::string EmitCNPJ() const = 0;
    virtual std::string EmitxNome() const = 0;
    virtual std::string EmitIE() const = 0;
    virtual std::string EmitIM() const = 0;
    // emit/enderEmit
    virtual std::string xLgr() const = 0;
    virtual std::string nro() const = 0;
    virtual std::string xCpl() const = 0;
    virtual std::string xBairro() const = 0;
    // The municipality code as decimal text (3.10: read as an integer).
    virtual std::string cMun() const = 0;
    virtual std::string xMun() const = 0;
    virtual std::string UF() const = 0;

    // dest
    virtual std::string DestCPF() const = 0;
    virtual std::string DestCNPJ() const = 0;
    virtual std::string DestxNome() const = 0;

    // det, 0-based, in document order.
    virtual int QuantidadeItens() const = 0;
    virtual std::string nItem(int i) const = 0;
    virtual std::string cProd(int i) const = 0;
    virtual std::string xProd(int i) const = 0;
    virtual std::string uCom(int i) const = 0;
    virtual std::string qCom(int i) const = 0;
    virtual std::string vUnCom(int i) const = 0;
    virtual std::string vProd(int i) const = 0;

    // total/ICMSTot and total/ISSQNtot/vServ
    virtual std::string TotalvProd() const = 0;
    virtual std::string TotalvDesc() const = 0;
    virtual std::string TotalvOutro() const = 0;
    virtual std::string TotalvNF() const = 0;
    virtual std::string TotalvServ() const = 0;

    // Payments: 4.00 reads pag/detPag, 3.10 the repeated pag groups.
    virtual int QuantidadePagamentos() const = 0;
    virtual std::string tPag(int i) const = 0;
    virtual std::string vPag(int i) const = 0;
    // 4.00 only: pag/vTroco (empty in 3.10, which has no change element).
    virtual std::string vTroco() const = 0;
};

// Loads the note's file with the 4.00 binding (`layout400`) or the 3.10
// one; the binding's failures reach the caller.
std::unique_ptr<TNotaDanfe> CarregarNotaDanfe(const std::string& arquivo, bool layout400);

}  // namespace devices::danfe
