#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// NFS-e settings of one company (row of PARANFSE). `USAARREDONDAMENTOABNT`
// is true when its column holds 1; an older database without
// ENVIACODIGOCNAE keeps "S".
struct TParanfse {
    std::string Codempresa;
    std::string Portalfiscal;
    std::string Logotipo;
    std::string Diretoriotemp;
    std::string Arquivocertificacao;
    std::string Exibirjanelacertificado;
    std::string Tipoambiente;
    std::string Urlwshomologacao;
    std::string Urlwsproducao;
    std::string Serierps;
    std::string Tiporps;
    std::string Naturezaoperacao;
    std::string Regimeespecialtributacao;
    std::string Optantesimples;
    std::string Incentivadorcultural;
    std::string Xsd_signature;
    std::string Xsd_nfse;
    std::string Restringecancnfse;
    std::string Certificadoa3;
    int Prefeitura = 0;
    std::string Desconsideraritemserviconf;
    std::string Integg2ka;
    int Tributmunicipio = 0;
    int Padrao = 0;
    std::string Caminhog2ka;
    std::string Diretorioxml;
    std::string Permitealterariss;
    std::string Utilizaofflineg2ka;
    std::string Gerarcreditoiss;
    double Aliqcreditoisspf = 0;
    double Aliqcreditoisspj = 0;
    double Aliqcreditoisssn = 0;
    double Aliqcreditoissce = 0;
    double Aliqcreditoissmeepp = 0;
    int TIMEOUT = 0;
    int Codigotributacaomunicipio = 0;
    int ENVIARPAGAMENTOCARTAO = 0;
    bool USAARREDONDAMENTOABNT = false;
    std::string USAMODOASSINCRONO;
    std::string ENVIACODIGOCNAE = "S";
    int ALIQISSPREFEITURA = 0;
    std::string USUARIOPREFEITURA;
    std::string SENHAPREFEITURA;

    static const PropertyTable& Properties();
};

}  // namespace foundation
