/*
 * Maps a seller's members to property names and loads a seller together with its branch. The load
 * has two steps: the row becomes a bare seller through criarEntidade, and buscaPorCodigo then uses
 * the company code just read to find the branch. Both steps run on the DAO's own connection.
 */
#include "foundation/erp/vendedor.h"

#include "foundation/erp/filiais_dao.h"
#include "foundation/erp/parametro_texto.h"

namespace foundation {

// Filial has no entry, so code working through this table neither reads nor fills the branch. It
// has to be loaded separately, as buscaPorCodigo does.
const PropertyTable& TVendedor::Properties() {
    static const EntityTable<TVendedor> table("TVendedor", {
        Prop<&TVendedor::Codvendedor>("Codvendedor"),
        Prop<&TVendedor::Nome>("Nome"),
        Prop<&TVendedor::Endereco>("Endereco"),
        Prop<&TVendedor::Bairro>("Bairro"),
        Prop<&TVendedor::Codcidade>("Codcidade"),
        Prop<&TVendedor::Estado>("Estado"),
        Prop<&TVendedor::Cep>("Cep"),
        Prop<&TVendedor::Telefone>("Telefone"),
        Prop<&TVendedor::Comissao>("Comissao"),
        Prop<&TVendedor::Email>("Email"),
        Prop<&TVendedor::Codpraca>("Codpraca"),
        Prop<&TVendedor::Ativo>("Ativo"),
        Prop<&TVendedor::Codrota>("Codrota"),
        Prop<&TVendedor::Codrota2>("Codrota2"),
        Prop<&TVendedor::Codrota3>("Codrota3"),
        Prop<&TVendedor::Codrota4>("Codrota4"),
        Prop<&TVendedor::Codrota5>("Codrota5"),
        Prop<&TVendedor::Codrota6>("Codrota6"),
        Prop<&TVendedor::Codrota7>("Codrota7"),
        Prop<&TVendedor::Codrota8>("Codrota8"),
        Prop<&TVendedor::Codrota9>("Codrota9"),
        Prop<&TVendedor::Codrota10>("Codrota10"),
        Prop<&TVendedor::Tipovendedor>("Tipovendedor"),
        Prop<&TVendedor::Dataultimavisita>("Dataultimavisita"),
        Prop<&TVendedor::Horaini>("Horaini"),
        Prop<&TVendedor::Horafim>("Horafim"),
        Prop<&TVendedor::Cgccpf>("Cgccpf"),
        Prop<&TVendedor::Inscest>("Inscest"),
        Prop<&TVendedor::Rg>("Rg"),
        Prop<&TVendedor::Mudaprecopdv>("Mudaprecopdv"),
        Prop<&TVendedor::Ultimavisitamarcada>("Ultimavisitamarcada"),
        Prop<&TVendedor::Senhatransf>("Senhatransf"),
        Prop<&TVendedor::Codsupervisor>("Codsupervisor"),
        Prop<&TVendedor::CodEmpresa>("CodEmpresa"),
        Prop<&TVendedor::Codfornec>("Codfornec"),
        Prop<&TVendedor::Precovendedor>("Precovendedor"),
        Prop<&TVendedor::Codbarrasvend>("Codbarrasvend"),
        Prop<&TVendedor::Senhafarmpop>("Senhafarmpop"),
        Prop<&TVendedor::Version>("Version"),
        Prop<&TVendedor::Cod_vendedor_java>("Cod_vendedor_java"),
        Prop<&TVendedor::Codfid>("Codfid"),
        Prop<&TVendedor::Valordescontomanga>("Valordescontomanga"),
        Prop<&TVendedor::CodVendedorResponsavel>("CodVendedorResponsavel"),
        Prop<&TVendedor::LinksForcaVendaPrepostos>("LinksForcaVendaPrepostos"),
    });
    return table;
}

// Makes no branch query, so turning many rows into sellers does not cost one extra query for each.
std::unique_ptr<TVendedor> TVendedorDaoImpl::criarEntidade(const SqlQuery& dataset) {
    auto vendedor = std::make_unique<TVendedor>();
    // A new seller starts with an empty branch object. Dropping it lets null mean that no branch
    // was loaded, where a blank branch would look like a real one.
    vendedor->Filial.reset();
    ReadFields(dataset, *vendedor);
    return vendedor;
}

std::unique_ptr<TVendedor> TVendedorDaoImpl::buscaPorCodigo(const std::string& codigo, bool porCodigoBarras) {
    // The flag only chooses between two fixed column names, and the value itself is bound. Both
    // conditions use the same parameter name, so one parameter list serves either search.
    auto vendedor = buscaRegistro(std::string(porCodigoBarras ? "CODBARRASVEND = " : "CODVENDEDOR = ") + ParametroTexto("CODIGO"),
                                  {{"CODIGO", SqlValue::Text(codigo)}});
    // Runs only for a seller that was found, and after the row is read, because CodEmpresa comes
    // from that row. Callers must test Filial before using it, since it is null when the company
    // has no branch.
    if (vendedor) vendedor->Filial = TFiliaisDao(*conexao()).buscaPorEmpresa(vendedor->CodEmpresa);
    return vendedor;
}

}  // namespace foundation
