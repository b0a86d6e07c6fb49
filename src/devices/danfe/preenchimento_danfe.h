#pragma once
#include <string>

#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/nota_danfe.h"
#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}
namespace devices {
class TControleNFCe;
}

// Fills the DANFE data sets Filial, ItensVenda, FormasPagto and InfoNota of
// a note, from its stored XML (either layout, through TNotaDanfe) and from
// the ERP database, and sets the report's named objects. Amounts are read
// and formatted with the NFC-e device object's value rules.
namespace devices::danfe {

// The payment texts of the two layouts' tables (codes matched upper-cased).
// A code outside the table gives "Outros (<code>)".
std::string DescricaoPagamento400(const std::string& codigo);
std::string DescricaoPagamento310(const std::string& codigo);

class TPreenchimentoDanfe {
public:
    TPreenchimentoDanfe(TControleNFCe& controle, TdmDANFE& dm);

    // Each returns true when its data set was filled. A failure is told to
    // the user (logged in the monitor's module) and gives false.
    bool PreencherEmitenteDanfe(const TNotaDanfe& nota, const std::string& logomarca, relatorio::TRelatorio& rel);
    bool PreencherItensDanfe(const TNotaDanfe& nota);
    bool PreencherPagamentosDanfe4(const TNotaDanfe& nota);
    // Layout 3.10 outside RJ: payments above 0, cash with its change.
    bool PreencherPagamentosDanfe(const TNotaDanfe& nota, double troco);
    bool PreencherPagamentosDanfeRJ(const TNotaDanfe& nota);
    bool PreencherDadosDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& identidade,
                             bool contingencia, int via, const TNotaDanfe& nota, relatorio::TRelatorio& rel);

    // ENCEFAT.VLRTROCO of the sale's order; 0 without a row.
    static double BuscarValorTroco(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                   const std::string& tipoPedido, const std::string& codPedido);
    void DefinirVariaveisDanfe(relatorio::TRelatorio& rel, bool contingencia, bool homologacao,
                               const std::string& codEmpresa);

    std::string MontarTextoTributosAprox(const std::string& chave, double federal, double estadual, double municipal,
                                         const std::string& codEmpresa);
    std::string LerFonteTributoAprox(const std::string& codEmpresa);
    std::string BuscarEnderecoEntrega(const std::string& codCliente, bool layout400);
    std::string BuscarVendedor(const foundation::TIdentidadeNota& nota);
    // "2024-05-10T14:30:00-03:00" -> "10/05/2024 14:30".
    static std::string FormatarDataHoraEmissao(const std::string& dhEmi);
    static const std::string& SqlDadosNotaDanfe();

    // Why the last filler that failed gave false ("" when none did).
    const std::string& UltimaFalha() const { return falha_; }

private:
    double Valor(const std::string& textoXML) const;
    std::string Dinheiro(double valor) const;
    std::string DinheiroXML(const std::string& textoXML) const;
    void AvisarFalha(const std::string& texto, bool erro) const;

    TControleNFCe& controle_;
    TdmDANFE& dm_;
    mutable std::string falha_;
};

}  // namespace devices::danfe
