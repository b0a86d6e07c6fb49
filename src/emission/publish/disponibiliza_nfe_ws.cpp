#include "emission/publish/disponibiliza_nfe_ws.h"

#include "emission/sefaz/texto.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace emission {

std::string SerieDuasPosicoes(const std::string& serie) {
    std::string s = texto::Trim(serie);
    while (texto::Caracteres(s).size() < 2) s = "0" + s;
    return s;
}

void TClassDisponibilizaNFeWSZyn::adicionarNaFila(TDadosNFe& dados, bool comTransacao) {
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
                query.ParamByName("PSERIE").SetString(SerieDuasPosicoes(dados.Serie()));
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
                query.ParamByName("pNUMNFCE").SetString(dados.NumNF());
                query.ParamByName("PSERIE").SetString(SerieDuasPosicoes(dados.Serie()));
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
