#include "foundation/parameters/para_pesq.h"

#include "foundation/logging/logs.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"

namespace foundation {

const PropertyTable& TParapesq::Properties() {
    static const EntityTable<TParapesq> table("TParapesq", {
        Prop<&TParapesq::Codprod>("Codprod"),
        Prop<&TParapesq::Descricao>("Descricao"),
        Prop<&TParapesq::Referencia>("Referencia"),
        Prop<&TParapesq::Referenciafabri>("Referenciafabri"),
        Prop<&TParapesq::Embalagem>("Embalagem"),
        Prop<&TParapesq::Unidade>("Unidade"),
        Prop<&TParapesq::Precovenda>("Precovenda"),
        Prop<&TParapesq::Precocusto>("Precocusto"),
        Prop<&TParapesq::Precoultentrada>("Precoultentrada"),
        Prop<&TParapesq::Estoque>("Estoque"),
        Prop<&TParapesq::Estoquebloqueado>("Estoquebloqueado"),
        Prop<&TParapesq::Estoquedisponivel>("Estoquedisponivel"),
        Prop<&TParapesq::Principalfornec>("Principalfornec"),
        Prop<&TParapesq::Chave1>("Chave1"),
        Prop<&TParapesq::Chave2>("Chave2"),
        Prop<&TParapesq::Chave3>("Chave3"),
        Prop<&TParapesq::Descricao2>("Descricao2"),
        Prop<&TParapesq::Descricao3>("Descricao3"),
        Prop<&TParapesq::Gridrefrep>("Gridrefrep"),
        Prop<&TParapesq::Padraoconsprod>("Padraoconsprod"),
        Prop<&TParapesq::Codlocal>("Codlocal"),
        Prop<&TParapesq::Estoqueminimo>("Estoqueminimo"),
        Prop<&TParapesq::Estoquefiliais>("Estoquefiliais"),
        Prop<&TParapesq::Precodolar>("Precodolar"),
        Prop<&TParapesq::Precovenda2>("Precovenda2"),
        Prop<&TParapesq::Precovenda3>("Precovenda3"),
        Prop<&TParapesq::Precovenda4>("Precovenda4"),
        Prop<&TParapesq::Precomedio>("Precomedio"),
        Prop<&TParapesq::Mostraprecoultvenda>("Mostraprecoultvenda"),
        Prop<&TParapesq::Nummesesultvenda>("Nummesesultvenda"),
        Prop<&TParapesq::Permitegerentevisualizarprecos>("Permitegerentevisualizarprecos"),
        Prop<&TParapesq::ExibeProdBloqDesativado>("ExibeProdBloqDesativado"),
        Prop<&TParapesq::EstoqueTotalFiliais>("EstoqueTotalFiliais"),
    });
    return table;
}

std::unique_ptr<TParapesq> TParapesqDao::busca() {
    SqlQuery query(*conexao_, "Select * From Parapesq ");
    query.Open();
    if (query.IsEmpty()) return nullptr;
    auto registro = std::make_unique<TParapesq>();
    ReadRow(query, *registro, NullColumns::Clear);
    return registro;
}

const PropertyTable& TOrdempesquisaproduto::Properties() {
    static const EntityTable<TOrdempesquisaproduto> table("TOrdempesquisaproduto", {
        Prop<&TOrdempesquisaproduto::Codempresa>("Codempresa"),
        Prop<&TOrdempesquisaproduto::Codpesq>("Codpesq"),
        Prop<&TOrdempesquisaproduto::Ordempesq>("Ordempesq"),
        Prop<&TOrdempesquisaproduto::Campopesquisa>("Campopesquisa"),
        Prop<&TOrdempesquisaproduto::Nomeordempesquisa>("Nomeordempesquisa"),
    });
    return table;
}

std::unique_ptr<TColOrdempesquisaproduto> TOrdempesquisaprodutoDaoImpl::buscaPorEmpresa(const std::string& codEmpresa) {
    try {
        SqlQuery query(*conexao_,
                       " Select * From Ordempesquisaproduto   Where CodEmpresa = :CodEmpresa      Order by OrdemPesq"
                       "                ");
        query.ParamByName("CodEmpresa").SetString(codEmpresa);
        query.Open();
        if (query.IsEmpty()) return nullptr;
        auto lista = std::make_unique<TColOrdempesquisaproduto>();
        for (; !query.Eof(); query.Next()) {
            TOrdempesquisaproduto item;
            ReadRow(query, item, NullColumns::Clear);
            lista->Add(std::move(item));
        }
        return lista;
    } catch (const std::exception& e) {
        // The product search then runs without the company's order: say why.
        GetLogArquivo().Erro("TOrdempesquisaprodutoDaoImpl", "Ordem de pesquisa de produto da empresa " + codEmpresa +
                                                                 " não pôde ser lida: " + e.what());
        return nullptr;
    }
}

}  // namespace foundation
