/*
 * Holds a product's tax and service values as plain members and declares the DAO that fetches them
 * by product code. Numbers start at zero and texts empty, so a record has defined contents before
 * a row is read into it. The static property table describes the same members by name for the code
 * that fills them.
 */
#pragma once
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/database/sql_connection.h"

namespace foundation {

// Tax and service details of a product (PRODUTODETALHE).
struct TProdutodetalhe {
    std::string Codprod;
    std::string Controlereceituario;
    std::string Codigoatividade;
    std::string Codigolistaservico;
    int Codpromocao = 0;
    std::string Espelhomercserv;
    std::string Importadoportoseguro;
    double Aliqpis = 0;
    std::string Pis_cst;
    int Pis_st = 0;
    double Aliqcofins = 0;
    std::string Cofins_cst;
    int Cofins_st = 0;
    std::string Codcsosn;
    double Precomaxvenda = 0;
    int Pontobonus = 0;
    std::string Reduzbcicmsfrete;
    std::string Pisent_cst;
    std::string Cofinsent_cst;
    int Pisent_st = 0;
    int Cofinsent_st = 0;
    double Aliqpisent = 0;
    double Aliqcofinsent = 0;
    std::string Tributacao;
    std::string Codcfps;
    std::string Codigonbs;
    std::string Codcidade_usonfse;
    double Percbaseredst = 0;
    double Percbaseredst1 = 0;
    double Percbaseredst2 = 0;
    double Percbaseredst3 = 0;
    double Percbaseredst4 = 0;
    int incidempdobem = 0;
    int TributacaoMonofasica = 0;
    double VlrPautaFiscal = 0;

    static const PropertyTable& Properties();
};

// Its only state is the borrowed connection, so an instance can be made for a single look-up; the
// connection must outlive it.
class TProdutodetalheDao {
public:
    explicit TProdutodetalheDao(SqlConnection* conexao) : conexao_(conexao) {}
    // The details of the product, or null.
    std::unique_ptr<TProdutodetalhe> buscaPorProduto(const std::string& codProd);

private:
    SqlConnection* conexao_;  // not owned
};

}  // namespace foundation
