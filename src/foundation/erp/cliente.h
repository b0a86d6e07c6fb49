#pragma once
// The customer of a sale (CLIENTE) with the records that hang from it: its
// complement, and the city and state of its main, delivery and billing
// addresses.
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/erp/cidades.h"
#include "foundation/erp/compclie.h"
#include "foundation/erp/estados.h"
#include "foundation/util/date_time.h"

namespace foundation {

// Address sets: main (Endereco, Numero, Complemento, Bairro, Codcidade,
// Estado, Cep), billing (suffix cob), delivery (suffix ent) and rural
// property (suffix pr; the owner's city and state in Codcidadeprop and
// Estadoprop). Cgccpf holds the CNPJ or CPF, Pessoa_fj tells a company from
// a person.
struct TCliente {
    std::string Codcliente;
    std::string Nome;
    std::string Nomefantasia;
    std::string Endereco;
    std::string Bairro;
    std::string Codcidade;
    std::string Estado;
    std::string Cep;
    std::string Cgccpf;
    std::string Inscest;
    std::string Pessoa_fj;
    std::string Contato;
    std::string Fone;
    std::string Fax;
    std::string Codclascli;
    std::string Codsegmento;
    std::string Enderecocob;
    std::string Bairrocob;
    std::string Codcidadecob;
    std::string Estadocob;
    std::string Cepcob;
    std::string Ctctbred;
    std::string Nomesocio;
    std::string Codtranspt;
    std::string Codvendend1;
    std::string Enderecoent;
    std::string Bairroent;
    std::string Codcidadeent;
    std::string Estadoent;
    std::string Cepent;
    DateTime Dt_cadastro;
    DateTime Dt_primvenda;
    DateTime Dt_ultvenda;
    std::string Codprazo;
    std::string Email;
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Campolivre3;
    std::string Campolivre4;
    std::string Homepage;
    std::string Clibloqueado;
    std::string Ativo;
    DateTime Dt_valcad;
    double Limitecredito = 0;
    DateTime Dt_nascimento;
    std::string Observacao;
    std::string Codfornec;
    DateTime Data_ult_alteracao;
    std::string Campolivre5;
    std::string Campolivre6;
    std::string Campolivre7;
    std::string Campolivre8;
    std::string Campolivre9;
    std::string Campolivre10;
    std::string Codrota;
    std::string Tipocliente;
    std::string Celular;
    int Codopcel = 0;
    std::string Maladiretaeletr;
    std::string Prefixcelular;
    std::string Prazopgtoliberado;
    std::string Formapgtoliberado;
    std::string Codtvenda;
    std::string Retempisconfis;
    std::string Codrepresentante;
    int Tipovenda = 0;
    int Seqrota = 0;
    int Carenciadebitopdv = 0;
    std::string Gruposproduto;
    int Codficha = 0;
    double Outrasdespesasnf = 0;
    std::string Optantesimples;
    std::string Protestarcliente;
    int Tipocontrato = 0;
    int Diavenccontrato = 0;
    DateTime Databasecontrato;
    double Qtdsalariominimo = 0;
    double Valorcontrato = 0;
    double AliqIRRF = 0;
    std::string Codempresacli;
    DateTime Datacancelacontrato;
    std::string Motivocancelacontrato;
    int Exigenf = 0;
    std::string Senhainstalacao;
    std::string Codmotivocanccontrato;
    std::string Inscmunicipal;
    int Prazoprotesto = 0;
    std::string Retemiss;
    int Contribuintest = 0;
    int Codclienteecom = 0;
    std::string Codpais;
    std::string Placa;
    std::string Km;
    DateTime Version;
    std::string Revendagrotoxico;
    std::string Enderecopr;
    std::string Bairropr;
    std::string Codcidadepr;
    std::string Estadopr;
    std::string Ceppr;
    std::string Nomeprop;
    std::string Codcidadeprop;
    std::string Estadoprop;
    int64_t IdClienteJava = 0;
    int ContribuinteICMS = 1;
    std::string Numero;
    std::string Complemento;
    std::string Numerocob;
    std::string Complementocob;
    std::string Numeroent;
    std::string Complementoent;
    int Sincronizado = 0;
    int GravadoPeloECF = 0;
    std::string InscricaoSUFRAMA;
    int Negativado = 0;
    DateTime DataNegativacao;
    DateTime DataBaixaNegativacao;
    std::string TPOPadraoPrevenda;
    std::string PenseBankConfig;
    int Caracteristica_Tributaria = 99;
    int RegimeTributario = 99;
    int Detalhe_Regime = 99;
    double AliqIRRFProd = 0;
    int PessoaCarteiraDigitQuorvixWeb = 0;

    // Owned sub-records. A new customer holds empty ones; a customer read
    // from the database holds those found, each possibly null.
    std::unique_ptr<TCompclie> Compclie = std::make_unique<TCompclie>();
    std::unique_ptr<TCidades> Cidade = std::make_unique<TCidades>();
    std::unique_ptr<TCidades> Cidadeent = std::make_unique<TCidades>();
    std::unique_ptr<TCidades> Cidadecob = std::make_unique<TCidades>();
    std::unique_ptr<TEstados> UF = std::make_unique<TEstados>();
    std::unique_ptr<TEstados> UFent = std::make_unique<TEstados>();
    std::unique_ptr<TEstados> UFcob = std::make_unique<TEstados>();

    static const PropertyTable& Properties();
};

}  // namespace foundation
