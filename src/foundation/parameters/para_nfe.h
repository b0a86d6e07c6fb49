/*
 * Carries one company's PARANFE row as plain values, filled by TParanfeDao through the property
 * table. Unlike the PARAMECF and PARANFCE records, it is also handed out when the company has no
 * row, with all members at the initial values below. Callers therefore cannot rely on a null test
 * to detect missing settings.
 */
#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// NF-e settings of one company (row of PARANFE). `IMPRIMEPLACAKM` is true
// when its column holds 1; the optional properties are the document panel's
// columns of later ERP versions.
struct TParanfe {
    // Empty when the DAO found no row, so this is the member to test before trusting the other
    // settings.
    std::string Codempresa;
    std::string Versaolayout;
    std::string Versaoapl;
    std::string Diretorioxsd;
    std::string Diretorioxml;
    std::string Portalfiscal;
    std::string Tipoambiente;
    std::string Ufws;
    std::string Versaocabecxml;
    std::string Versaodadoscabecxml;
    std::string Versaocancxml;
    std::string Arquivologotipo;
    std::string Versaoenvilotexml;
    std::string Versaoproclotexml;
    std::string Versaoconssitxml;
    std::string Versaoinutxml;
    std::string Impdanfedireto;
    std::string Enviopdf;
    std::string Imphorasaida;
    std::string Descpadraoespecie;
    std::string Descpadraomarca;
    std::string Impdescprodgradecompl;
    std::string Exibirsenhacertificado;
    std::string Consultarnfe;
    std::string Danfepaisagem;
    std::string Versaoprocdistxml;
    std::string Impreferencia;
    std::string Contingencia;
    std::string Versaocontigxml;
    std::string Gerarvencpdv;
    std::string Nfservformcont;
    std::string Codregtribut;
    std::string Permcredito;
    // A rate of 0 is also what a company without a row gets, so 0 does not prove that a rate was
    // configured.
    double Aliqcredito = 0;
    std::string Tributissqn;
    std::string URLWSZYN;
    std::string URLCONSZYN;
    std::string Certificadoa3;
    std::string SINCRONIZANFEZYN;
    std::string Ordenaritenspor;
    std::string Caminhoconsultanfe;
    std::string Impcstcomocsosndanfe;
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Impdavdanfe;
    std::string Imppeddadosadic;
    std::string Buscardavws;
    std::string Exportarcupomfiscalws;
    int Nrodiasalertacert = 0;
    DateTime Datalertacert;
    std::string Log;
    std::string Usarreffabricante;
    std::string Logotipo;
    std::string Gerarvencecf;
    std::string Usarpedidocompra;
    std::string Impdescontoitem;
    std::string Usarrefgrade;
    std::string Impdecimaisipi;
    std::string Atualizouxsd;
    std::string Impvendedordanfe;
    std::string Imprimevencimentosdanfe;
    std::string Imdesccodanp;
    std::string Imreffabricante;
    std::string Termoagrotoxico;
    std::string Importaobsdopdv;
    int Mostrarcodclientedanfe = 0;
    int Usaenviosincrono = 0;
    // The only bool in this record; the neighbouring on/off style settings are ints and keep the
    // number stored in their column.
    bool IMPRIMEPLACAKM = false;
    int Usarrefunidade = 0;
    int ImprimeTotalItemPaisagemDesc = 0;
    int Imprime_Endereco_Entrega = 0;
    int Pnl_Nf_Permite_Pre_Entrada = 0;
    int Pnl_Nf_Atualizacao_Automatica = 0;
    std::string Pnl_Nf_Tipodoc;
    std::string Pnl_Nf_Contacxa;
    // Null until a value is loaded, including on the empty record for a company without a row.
    DateTime Pnl_Nf_Ultima_Consulta;
    int Pnl_Nf_Consumo_Indevido = 0;
    int Pnl_Nf_Oculta_NFs_Canceladas = 0;
    // Kept as text, so leading zeros survive: "000123" stays six characters long. Comparing such
    // texts orders them numerically only at equal length, since "9" sorts after "10".
    std::string Pnl_Nf_UltNSU_ConsumoIndevido;
    std::string Pnl_Nf_CodOper_Estadual;
    std::string Pnl_Nf_CodOper_InterEstadual;
    int Pnl_Nf_Oculta_NFs_Transporte = 0;
    std::string Pnl_Nf_UltNSU_DisponivelSefaz;
    int Pnl_Nf_Oculta_NFs_DesconhOper = 0;

    static const PropertyTable& Properties();
};

}  // namespace foundation
