#pragma once
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/erp/cidades.h"
#include "foundation/erp/estados.h"
#include "foundation/util/date_time.h"

namespace foundation {

// A branch (company) of table FILIAIS. `Codempresa` is the code that keys
// the ERP's tables; `Nomeempresa` the trade name, `Cgc` the CNPJ, `Estado`
// the UF abbreviation, `Regimetributario` the tax-regime code. `Cidade` and
// `UF` are the branch's city and state, owned by the branch: a new branch
// holds empty ones, a branch read from the database holds the registered
// ones or null when the city or state is not registered.
//
// The properties from `GeraRetencaoISS` on were added by later ERP
// versions: an older database leaves their defaults
// (`Caracteristica_Tributaria` = 99).
struct TFiliais {
    std::string Codempresa;
    std::string Nomeempresa;
    std::string Cgc;
    std::string Inscest;
    std::string Endereco;
    std::string Bairro;
    std::unique_ptr<TCidades> Cidade = std::make_unique<TCidades>();
    std::string Estado;
    std::string Cep;
    std::string Codcidade;
    std::string Razaosocial;
    std::string Telefone;
    std::string Mascaractb;
    DateTime Abertoinicio;
    DateTime Abertofim;
    DateTime Lancinicio;
    DateTime Lancfim;
    std::string Numeroap;
    std::string Demonstraresucxa;
    std::string Seriefiliais;
    DateTime Abertoinifisc;
    DateTime Abertofimfisc;
    std::string Email;
    std::string Seriesintegra;
    std::string Usaripi;
    std::string Especienf;
    std::string Seriesintegrad;
    std::string Registrojunta;
    int Ordemlivroent = 0;
    int Ordemlivrosaida = 0;
    int Ordemlivroregicms = 0;
    int Ordemdiario = 0;
    int Ordemrazao = 0;
    std::string Contador;
    std::string Crc;
    std::string Inscmunicipal;
    int Ordemlivroentserv = 0;
    std::string Observacaonf;
    std::string Dadosadicnf;
    std::string Filialativa;
    std::string Nire;
    std::string Socioprincipal;
    std::string Cpfprincipal;
    std::string Nomecontadorprincipal;
    std::string Crcprincipal;
    std::string Geraarqecf;
    std::string Caminhotxtecf;
    std::string Numero;
    std::string Complemento;
    std::string Codcnae;
    std::string Logofilial;
    std::string Seriefiliaisservico;
    std::string Cfopnotaseried;
    std::string Sigla;
    int Codcaps = 0;
    std::string Fax;
    std::string Cpfcontador;
    std::string Cnpjcontador;
    std::string Cepcontador;
    std::string Enderecocontador;
    std::string Numendcontador;
    std::string Complendcontador;
    std::string Bairrocontador;
    std::string Fonecontador;
    std::string Faxcontador;
    std::string Emailcontador;
    std::string Codcidadecontador;
    std::string Cod_filial_java;
    int Contaredutesouraria = 0;
    std::string Regimetributario;
    int Formaapuracaolpresumido = 0;
    DateTime Version;
    int Idfilialjava = 0;
    std::string CadEspInss_Cei;
    std::unique_ptr<TEstados> UF = std::make_unique<TEstados>();
    int GeraRetencaoISS = 0;
    std::string CST_Padrao_SN;
    std::string CSOSN_Padrao_SN;
    int UtilizaquorvixCheckout = 0;
    int CodVertical = 0;
    int INDEXIGIBILIDADEISS = 0;
    int INDINCENTIVOFISCAL = 0;
    int TransitoJulgado = 0;
    int OrigemProcessoC111 = 0;
    std::string IdentificacaoProcessoC111;
    int Excesso_Sublimite_Rec_Bruta = 0;
    int UtilizavaECF = 0;
    int Empresa_Emissao_Fiscal_CAPS = 0;
    std::string Client_Id_CAPS;
    int Caracteristica_Tributaria = 99;
    std::string Logo_Principal;
    std::string FraseISSDigital;
    std::string SenhaISSDigital;
    std::string Token_AutoCenter;
    int ICMSIncideSobreDIFAL = 0;
    DateTime EnvXML_Data_Ult_Disparo;
    std::string EnvXML_Usuario_Disparo;
    std::string EnvXML_EmProcessamento;
    std::string Data_Lib_Conf;
    std::string UsuarioSmartTEF;
    std::string SenhaSmartTEF;
    std::string ChaveSmartTEF;

    static const PropertyTable& Properties();
};

}  // namespace foundation
