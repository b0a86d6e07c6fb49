#pragma once
// The seller of a sale (VENDEND) with the branch it belongs to.
#include <memory>
#include <string>

#include "foundation/database/generic_dao.h"
#include "foundation/database/property_table.h"
#include "foundation/erp/filiais.h"
#include "foundation/util/date_time.h"

namespace foundation {

struct TVendedor {
    std::string Codvendedor;
    std::string Nome;
    std::string Endereco;
    std::string Bairro;
    std::string Codcidade;
    std::string Estado;
    std::string Cep;
    std::string Telefone;
    double Comissao = 0;
    std::string Email;
    std::string Codpraca;
    std::string Ativo;
    std::string Codrota;
    std::string Codrota2;
    std::string Codrota3;
    std::string Codrota4;
    std::string Codrota5;
    std::string Codrota6;
    std::string Codrota7;
    std::string Codrota8;
    std::string Codrota9;
    std::string Codrota10;
    std::string Tipovendedor;
    DateTime Dataultimavisita;
    std::string Horaini;
    std::string Horafim;
    std::string Cgccpf;
    std::string Inscest;
    std::string Rg;
    std::string Mudaprecopdv;
    DateTime Ultimavisitamarcada;
    std::string Senhatransf;
    std::string Codsupervisor;
    std::string CodEmpresa;
    std::string Codfornec;
    int Precovendedor = 0;
    std::string Codbarrasvend;
    std::string Senhafarmpop;
    DateTime Version;
    std::string Cod_vendedor_java;
    std::string Codfid;
    double Valordescontomanga = 0;
    int CodVendedorResponsavel = 0;
    int LinksForcaVendaPrepostos = 0;

    // The branch of CodEmpresa, owned. A new seller holds an empty one; a
    // seller read from the database holds the one found, or null.
    std::unique_ptr<TFiliais> Filial = std::make_unique<TFiliais>();

    static const PropertyTable& Properties();
};

class TVendedorDaoImpl : public TGenericDAO<TVendedor> {
public:
    explicit TVendedorDaoImpl(SqlConnection* conexao) : TGenericDAO<TVendedor>("VENDEND", conexao) {}

    // Rows are read into a bare seller: the values of the row, nothing else.
    std::unique_ptr<TVendedor> criarEntidade(const SqlQuery& dataset) override;

    // The seller of the code, or, with porCodigoBarras, of the badge
    // barcode, with its branch; null when there is none.
    std::unique_ptr<TVendedor> buscaPorCodigo(const std::string& codigo, bool porCodigoBarras);
};

}  // namespace foundation
