#pragma once
// The identity of the order a sale was imported from, as the NFC-e
// generator hands it to the routines that look up the sale's service order
// and build the note's order number.
#include <memory>
#include <string>
#include <vector>

namespace foundation {

// One closing record of a sale (ENCEFAT row): the amounts paid by kind.
struct TEnceFatItem {
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string CodPedido;
    std::string CodCliente;
    double VlrReceber = 0;
    double VlrCheque = 0;
    double VlrChPredatado = 0;
    double VlrConvenio = 0;
    double VlrDinheiro = 0;
    double VlrCartao = 0;
    std::string Convenio;
    double VlrTroco = 0;
};

// The closing records of a sale.
class TEnceFat {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    const TEnceFatItem& Item(int indice) const { return itens_.at(static_cast<size_t>(indice)); }
    void Add(TEnceFatItem item) { itens_.push_back(std::move(item)); }

private:
    std::vector<TEnceFatItem> itens_;
};

struct TPedido {
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string CodPedido;
    std::string CodCliente;
    std::unique_ptr<TEnceFat> EnceFat = std::make_unique<TEnceFat>();

    // No imported order: type and code both empty.
    bool SemPedidoImportado() const { return TipoPedido.empty() && CodPedido.empty(); }
};

}  // namespace foundation
