#include "emission/publish/disponibiliza_nfe_ws.h"

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"

namespace emission {

// The NF-e and NFC-e complement tables key the series with at least two
// characters ("0" in front of a single one; a longer series stays whole).
void TClassDisponibilizaNFeWSZyn::adicionarNaFila(TDadosNFe& dados, bool comTransacao) {
    // Only a transaction this call started is ended here: a caller's open
    // transaction is neither committed early nor rolled back by our failure.
    bool iniciou = false;
    try {
        dados.Validar(true);
        if (comTransacao) {
            conexao_.StartTransaction();
            iniciou = true;
        }
        const std::string coluna =
            dados.TipoSincNFe() == TTipoSincNFe::tsCANCELAMENTO ? "SINCCANCELAMENTO" : "SINCEMISSAO";
        foundation::SqlQuery query(conexao_);
        switch (dados.TipoNFe()) {
            case TTipoNFe::tpNFe:
                query.SetSQL("UPDATE COMPLNFE SET " + coluna + " = :PSITUACAOSINC" +
                             " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
                query.ParamByName("PNUMNF").SetString(dados.NumNF());
                query.ParamByName("PSERIE").SetString(foundation::TFuncoesQuorvix::ZerosEsquerda(dados.Serie(), 2));
                break;
            case TTipoNFe::tpNFSe:
                query.SetSQL("UPDATE LOTENFSE SET " + coluna + " = :PSITUACAOSINC" +
                             " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIENF = :PSERIENF");
                query.ParamByName("PNUMNF").SetString(dados.NumNF());
                query.ParamByName("PSERIENF").SetString(dados.Serie());
                break;
            case TTipoNFe::tpNFCe:
                query.SetSQL("UPDATE COMPLNFCE SET " + coluna + " = :PSITUACAOSINC" +
                             " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :pNUMNFCE AND SERIE = :PSERIE");
                foundation::TIdentidadeNota(dados.CodEmpresa(), dados.NumNF(), dados.Serie())
                    .Vincular(query, "", "pNUMNFCE", "PSERIE");
                break;
            case TTipoNFe::tpNulo: break;
        }
        if (dados.TipoNFe() != TTipoNFe::tpNulo) {
            query.ParamByName("PSITUACAOSINC").SetInteger(1);
            query.ParamByName("PCODEMPRESA").SetString(dados.CodEmpresa());
            query.ExecSQL();
        }
        if (iniciou) conexao_.Commit();
    } catch (const std::exception& e) {
        if (iniciou && conexao_.InTransaction()) {
            try {
                conexao_.Rollback();
            } catch (...) {
            }
        }
        throw foundation::Erro("Ao adicionar a " + dados.DescricaoTipoNFe() +
                               " na fila de sincronização com o webservice, " + "o seguinte erro foi encontrado:" +
                               "\r\r" + e.what());
    }
}

}  // namespace emission
