#pragma once
// The JSON records of the note-reception service, written and read by
// foundation::TFuncoesJson in the order of their property tables.
#include <string>
#include <vector>

#include "foundation/database/property_table.h"

namespace emission {

// Posted to "/v1/nota".
struct TDadosNF {
    std::string cnpj;
    std::string tipoAmbiente;  // "PRODUCAO" / "HOMOLOGACAO"
    std::string tipoNFe;       // "NF_E" / "NFS_E" / "NFC_E"
    std::string tipoSincNFe;   // "EMISSAO" / "CANCELAMENTO"
    std::string codEmpresa;
    std::string numNF;
    std::string serie;
    std::string dataEmissao;  // yyyy-mm-dd
    std::string numeroNFSe;
    std::string chave;
    std::string xml;
    std::string xmlCancelamento;
    static const foundation::PropertyTable& Properties();
};

// The service's answer to a post.
struct TDadosNFResponse {
    bool novo = false;
    static const foundation::PropertyTable& Properties();
};

struct TDetalheErro {
    std::string nomeObjeto;
    std::string nomeCampo;
    std::string mensagem;
    static const foundation::PropertyTable& Properties();
};

// The body of a refused request.
struct TErroDetalhavel {
    std::string timestamp;
    std::string gravidade;
    std::string tipo;
    std::string mensagem;
    std::string caminho;
    std::vector<TDetalheErro> detalhes;
    static const foundation::PropertyTable& Properties();
};

// A prospective customer, as the service's models declare it.
struct TLeads {
    std::string nome;
    std::string cnpj;
    std::string logradouro;
    std::string numero;
    std::string complemento;
    std::string bairro;
    std::string cidade;
    std::string uf;
    std::string cep;
    std::string telefone;
    std::string email;
    static const foundation::PropertyTable& Properties();
};

}  // namespace emission
