/*
 * Holds one invoice item as plain data, and the list that owns such items. TNfsaidiDao::buscaItens
 * makes an item for each row, fills its columns, swaps the empty branch and product for the
 * records it looks up, and hands the item over with Add. The list is then read by index, from 0 to
 * Count() - 1. Both types hold unique_ptr members, so they can be moved but not copied.
 */
#pragma once
// An item of a sales invoice (NFSAIDI).
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/property_table.h"
#include "foundation/erp/filiais.h"
#include "foundation/erp/produto.h"
#include "foundation/util/date_time.h"

namespace foundation {

// The branch and the product are held as records (owned), not as codes.
// ABATEUICMSDESONERADO is true when its column holds 1.
struct TNfsaidi {
    // When the row's company code is not registered, buscaItens stores a record here with just
    // that code set; an empty code leaves this empty record.
    std::unique_ptr<TFiliais> Codempresa = std::make_unique<TFiliais>();
    std::string Numnf;
    // After buscaItens this is the shown form, so it has to be converted before it is compared
    // with the SERIE column.
    std::string Serie;  // numeric form
    std::unique_ptr<TProduto> Codprod = std::make_unique<TProduto>();
    double Quantidade = 0;
    std::string Codtribut;
    double Precounit = 0;
    // The item's own discount only. TNfsaidiDao::getTotalDescontoItem adds the wholesale ones:
    // 5.00 here with wholesale rows of 2.00 and 1.00 gives 8.00.
    double Descontovlr = 0;
    std::string CSTIPI;
    std::string CodEnqIPI;
    double Aliqipi = 0;
    double Aliqicm = 0;
    double Baseicm = 0;
    double Aliqiss = 0;
    // Wholesale discounts match this code whole or by its six characters from the third:
    // "01000123" also matches "000123".
    std::string Codpedido;
    std::string Tipopedido;
    std::string Codgrade;
    std::string Unidadesaida;
    double Qtdeunidpadrao = 0;
    double Percicmssubstribsaida = 0;
    double Percbasesubstribsaida = 0;
    double Valoripi = 0;
    std::string Cfop;
    double Descrateado = 0;
    double Precomaxconsumidor = 0;
    int Pagina = 0;
    int Numformulario = 0;
    double Volume = 0;
    double Peso = 0;
    std::string Descremanuf;
    double Percrateioitem = 0;
    double Totdescitem = 0;
    double PercBaseICMS = 0;
    double Vlrbaseicms = 0;
    double Vlrbaseicmsst = 0;
    double Vlricms = 0;
    double Vlricmsst = 0;
    double Totalrateado = 0;
    std::string Codcsosn;
    double Vlripindest = 0;
    double Vlricmsstndest = 0;
    double Aliqpis = 0;
    double Vlrpis = 0;
    std::string Cstpis;
    double Aliqcofins = 0;
    double Vlrcofins = 0;
    std::string Cstcofins;
    double Basepis = 0;
    double Basecofins = 0;
    double Linhapedidocompra = 0;
    double Vlrbaseipi = 0;
    double Percivasubstribsaida = 0;
    double ValorBaseISS = 0;
    double ValorISS = 0;
    double AliquotaAprovCreditoICMS = 0;
    double VlrBaseAprovCreditoICMS = 0;
    double VlrAprovCreditoICMS = 0;
    double AliqIcmsReducao = 0;
    double VlrBaseIcmsReducao = 0;
    double VlrIcmsReducao = 0;
    double VlrRateioDesc = 0;
    double VlrRateioSeguro = 0;
    double VlrRateioFrete = 0;
    double VlrRateioODespesas = 0;
    double AliqIcmsUfDest = 0;
    double AliqIcmsInter = 0;
    double AliqIcmsOpInterestadual = 0;
    double VlrIcmsUfDest = 0;
    double VlrIcmsUfOrig = 0;
    double VlrFCPUfDest = 0;
    double AliqFCPUfDest = 0;
    double VlrFCPUfOrig = 0;
    double AliqFCPUfOrig = 0;
    double PercBaseRedST = 0;
    double BaseDest = 0;
    // Breaks ties between items of equal SEQUENCIA when a note is read, and ties wholesale
    // discounts to one item.
    int ID_Item = 0;
    std::string Codcidadeservprest;
    std::string NumSerie;
    double Aliqfcp = 0;
    double Valorfcp = 0;
    double BASEFCP = 0;
    double Basefcpst = 0;
    double Aliqfcpst = 0;
    double Valorfcpst = 0;
    int Icmsdesonerado = 0;
    double Vlricmsdesonerado = 0;
    int Motivodesoneracao = 0;
    double QtdePercDevolvida = 0;
    double VALORPARTIDAANP = 0;
    double VALORBCSTRETIDO = 0;
    double VALORICMSSTRETIDO = 0;
    double VALORBCSTDESTINO = 0;
    double VALORICMSSTDESTINO = 0;
    std::string CODBICO;
    double ENCERRANTEINICIAL = 0;
    double ENCERRANTEFINAL = 0;
    double LITRAGEMBOMBA = 0;
    double TOTPRODUTO = 0;
    double TOTDESCONTO = 0;
    double TOTACRESCIMO = 0;
    double VALORIPIDEVOLUCAO = 0;
    std::string CODIGOBENEFICIO;
    bool ABATEUICMSDESONERADO = false;
    double PERCDIFERIM = 0;
    double VALORICMSDIFERIM = 0;
    int SEQUENCIA = 0;
    double QUANTIDADE_ADICIONAL = 0;
    int FLAGEXCLUIUICMSPISCOFINS = 0;
    double BCMONORET = 0;  // later ERP versions
    double ADREMICMSRET = 0;  // later ERP versions
    double ICMSMONORET = 0;  // later ERP versions
    double VLRPAUTAFISCAL = 0;  // later ERP versions

    // The columns, without the branch and the product (see Properties()).
    static const PropertyTable& Properties();
};

// The items of a note in the order they were read; the list owns them.
class TColNfsaidi {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // An index out of range throws std::out_of_range; a negative one does too, because the cast
    // turns it into a huge size_t.
    TNfsaidi& Item(int indice) { return *itens_.at(static_cast<size_t>(indice)); }
    const TNfsaidi& Item(int indice) const { return *itens_.at(static_cast<size_t>(indice)); }
    // Takes ownership and appends, so the order of calls is the order of the items. The item must
    // not be null, because Item dereferences the stored pointer.
    void Add(std::unique_ptr<TNfsaidi> item) { itens_.push_back(std::move(item)); }

private:
    // Growth moves the pointers and not the items, so a reference obtained from Item stays valid
    // after a later Add, for as long as the list lives.
    std::vector<std::unique_ptr<TNfsaidi>> itens_;
};

}  // namespace foundation
