#pragma once
#include <map>
#include <memory>
#include <string>

#include "devices/danfe/report/data_set.h"
#include "devices/danfe/report/relatorio.h"

// The data module of the non-fiscal receipts the NFC-e device prints
// through the report engine: the coupon of a cash receipt, the
// cash-movement slip, the page that opens the drawer, and the managerial
// reports kept with them. Created for one document and freed after it.
namespace devices::relatorios {

class TDmRelatoriosNFCe {
public:
    TDmRelatoriosNFCe();
    TDmRelatoriosNFCe(const TDmRelatoriosNFCe&) = delete;
    TDmRelatoriosNFCe& operator=(const TDmRelatoriosNFCe&) = delete;

    relatorio::TDataSet cdsResumoDiario;
    relatorio::TDataSet cdsCupomNFiscal;
    relatorio::TDataSet cdsRelCaixa;
    relatorio::TDataSet cdsImpressaoPadrao;
    relatorio::TDataSet cdsAfericao;
    relatorio::TDataSet cdsDespesas;
    relatorio::TDataSet cdsAbastVendidos;
    relatorio::TDataSet cdsValeAdiantamento;

    // A data set by its report name; null for another name.
    relatorio::TDataSet* DataSetRelatorio(const std::string& nomeRelatorio);
    // CupomNFiscal, RelCaixa, AbrindoGaveta, ResumoDiario, frxImpressaoPadrao,
    // frxAfericao, frxDespesas, frxAbastVendidos, frxValeAdiantamento; null
    // for another name.
    relatorio::TRelatorio* Relatorio(const std::string& nome);

private:
    std::map<std::string, std::unique_ptr<relatorio::TRelatorio>> relatorios_;
};

}  // namespace devices::relatorios
