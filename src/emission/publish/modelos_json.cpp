#include "emission/publish/modelos_json.h"

namespace emission {

using foundation::EntityTable;
using foundation::Prop;
using foundation::PropertyTable;

const PropertyTable& TDadosNF::Properties() {
    static const EntityTable<TDadosNF> tabela("TDadosNF", {
        Prop<&TDadosNF::cnpj>("cnpj"),
        Prop<&TDadosNF::tipoAmbiente>("tipoAmbiente"),
        Prop<&TDadosNF::tipoNFe>("tipoNFe"),
        Prop<&TDadosNF::tipoSincNFe>("tipoSincNFe"),
        Prop<&TDadosNF::codEmpresa>("codEmpresa"),
        Prop<&TDadosNF::numNF>("numNF"),
        Prop<&TDadosNF::serie>("serie"),
        Prop<&TDadosNF::dataEmissao>("dataEmissao"),
        Prop<&TDadosNF::numeroNFSe>("numeroNFSe"),
        Prop<&TDadosNF::chave>("chave"),
        Prop<&TDadosNF::xml>("xml"),
        Prop<&TDadosNF::xmlCancelamento>("xmlCancelamento"),
    });
    return tabela;
}

const PropertyTable& TDadosNFResponse::Properties() {
    static const EntityTable<TDadosNFResponse> tabela("TDadosNFResponse", {
        Prop<&TDadosNFResponse::novo>("novo"),
    });
    return tabela;
}

const PropertyTable& TDetalheErro::Properties() {
    static const EntityTable<TDetalheErro> tabela("TDetalheErro", {
        Prop<&TDetalheErro::nomeObjeto>("nomeObjeto"),
        Prop<&TDetalheErro::nomeCampo>("nomeCampo"),
        Prop<&TDetalheErro::mensagem>("mensagem"),
    });
    return tabela;
}

const PropertyTable& TErroDetalhavel::Properties() {
    static const EntityTable<TErroDetalhavel> tabela("TErroDetalhavel", {
        Prop<&TErroDetalhavel::timestamp>("timestamp"),
        Prop<&TErroDetalhavel::gravidade>("gravidade"),
        Prop<&TErroDetalhavel::tipo>("tipo"),
        Prop<&TErroDetalhavel::mensagem>("mensagem"),
        Prop<&TErroDetalhavel::caminho>("caminho"),
        Prop<&TErroDetalhavel::detalhes>("detalhes"),
    });
    return tabela;
}

const PropertyTable& TLeads::Properties() {
    static const EntityTable<TLeads> tabela("TLeads", {
        Prop<&TLeads::nome>("nome"),
        Prop<&TLeads::cnpj>("cnpj"),
        Prop<&TLeads::logradouro>("logradouro"),
        Prop<&TLeads::numero>("numero"),
        Prop<&TLeads::complemento>("complemento"),
        Prop<&TLeads::bairro>("bairro"),
        Prop<&TLeads::cidade>("cidade"),
        Prop<&TLeads::uf>("uf"),
        Prop<&TLeads::cep>("cep"),
        Prop<&TLeads::telefone>("telefone"),
        Prop<&TLeads::email>("email"),
    });
    return tabela;
}

}  // namespace emission
