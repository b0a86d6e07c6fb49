/*
 * Copies the DANFE data module's data sets into plain tables of named values and prints from those
 * copies, so the direct printer is built without access to the module. The three print functions
 * take the same path: gather the tables, build a temporary printer over them, pass the arguments
 * through. The two that return a bool hand back the printer's result unchanged.
 */
#include "devices/relatorios/impressao_direta_dm.h"

#include "devices/danfe/dm_danfe.h"
#include "devices/printers/impressao_direta.h"

namespace devices::relatorios {

namespace {

// Columns come from the data set's own field list, so a field added there is carried over without
// a change here. A data set with no rows gives an empty table.
TTabelaDados Tabela(const relatorio::TDataSet& ds) {
    TTabelaDados tabela;
    for (size_t i = 0; i < ds.Quantidade(); ++i) {
        TLinhaDados linha;
        for (const relatorio::DefinicaoCampo& campo : ds.Campos()) linha.Definir(campo.Nome, ds.Valor(i, campo.Nome));
        tabela.push_back(std::move(linha));
    }
    return tabela;
}

}  // namespace

TDadosImpressaoDireta DadosImpressaoDireta(const danfe::TdmDANFE& dm) {
    TDadosImpressaoDireta dados;
    dados.Filial = Tabela(dm.cdsFilial);
    dados.ItensVenda = Tabela(dm.cdsItensVenda);
    dados.FormasPagto = Tabela(dm.cdsFormasPagto);
    dados.InfoNota = Tabela(dm.cdsInfoNota);
    dados.TEF = Tabela(dm.cdsTef);
    return dados;
}

bool ImprimirDanfeDireto(const danfe::TdmDANFE& dm, bool homologacao, bool contingencia, int via) {
    const TDadosImpressaoDireta dados = DadosImpressaoDireta(dm);
    return TImpressaoDireta(dados).ImprimirDanfeDireto(homologacao, contingencia, via);
}

bool ImprimirComprovanteDireto(const danfe::TdmDANFE& dm) {
    const TDadosImpressaoDireta dados = DadosImpressaoDireta(dm);
    return TImpressaoDireta(dados).ImprimirComprovanteDireto();
}

void ImprimirDocumentoTrocaDireto(const danfe::TdmDANFE& dm, const std::string& dataVenda,
                                  const std::string& documento, const std::vector<std::string>* linhas,
                                  const std::string& mensagem, const std::string& serie) {
    const TDadosImpressaoDireta dados = DadosImpressaoDireta(dm);
    TImpressaoDireta(dados).ImprimirDocumentoTrocaDireto(dataVenda, documento, linhas, mensagem, serie);
}

}  // namespace devices::relatorios
