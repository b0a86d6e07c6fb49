#pragma once
// The header of a sales invoice (NFSAIDC), keyed by company, note number
// and series, with its branch, customer, seller and items.
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/erp/cliente.h"
#include "foundation/erp/filiais.h"
#include "foundation/erp/nfsaidi.h"
#include "foundation/erp/vendedor.h"
#include "foundation/util/date_time.h"

namespace foundation {

// The branch, customer and seller are held as records (owned), not as
// codes; a new header holds empty ones and an empty item list.
struct TNfsaidc {
    std::unique_ptr<TFiliais> Codempresa = std::make_unique<TFiliais>();
    std::string Numnf;
    std::string Serie;  // numeric form
    std::string Codpedido;
    std::string Tipopedido;
    DateTime Dt_emissao;
    std::unique_ptr<TCliente> Codcliente = std::make_unique<TCliente>();
    std::string Codoper;
    double Frete = 0;
    double Seguro = 0;
    std::string Codtranspt;
    std::string Tipofrete;
    std::string Cancelado;
    std::string Codprazo;
    std::unique_ptr<TVendedor> Codvendedor = std::make_unique<TVendedor>();
    double Totalnf = 0;
    double Totalicm = 0;
    double Totalipi = 0;
    double Baseicm = 0;
    double Totaliss = 0;
    double Qtdvolumes = 0;
    std::string Especie;
    double Pesobruto = 0;
    double Pesoliq = 0;
    double Baseiss = 0;
    std::string Aliquotasiss;
    std::string Freteporconta;
    double Basesubstrib = 0;
    double Totalicmssubstrib = 0;
    double Outrasdespesas = 0;
    std::string Observacao;
    std::string Dadosadic;
    double Descontovlr = 0;
    double Descontoperc = 0;
    std::string Geralivro;
    std::string Geralivroipi;
    std::string Nop;
    std::string Obslivrofiscal;
    double Baseipi = 0;
    double Totalicmlucro = 0;
    double Totalavista = 0;
    double Totalaprazo = 0;
    std::string Origemnota;
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Campolivre3;
    std::string Campolivre4;
    std::string Anotacoes;
    double Vlrretpiscofins = 0;
    double Encforanf = 0;
    double Totalicmsopant = 0;
    double Irrf = 0;
    double Aliqirrf = 0;
    DateTime Dt_cancelamento;
    double Icmsdispensado = 0;
    double Valorissretido = 0;
    DateTime Datasaida;
    std::string Horasaida;
    std::string Nop2;
    std::string Numordctb;
    double Campolivre5 = 0;
    double Campolivre6 = 0;
    double Campolivre7 = 0;
    double Campolivre8 = 0;
    DateTime Campolivre9;
    double Icmsreduzido = 0;
    std::string Numeronfse;
    double Percinssretido = 0;
    double Inssretido = 0;
    std::string Subserie;
    double Vlrcredpiscofins = 0;
    std::string Nftransf;
    double Freteautonomo = 0;
    std::string Modelo;
    std::string Pedidocompra;
    double Valorbaseicm = 0;
    double Vlrtotaltributos = 0;
    std::string Horaemissao;
    std::string Codigooperador;
    double Vlraproxtribfederal = 0;
    double Vlraproxtribestadual = 0;
    double Vlraproxtribmunicipal = 0;
    std::string Chaveibpt;
    double ValorBaseIRRF = 0;
    double AliquotaCSLL = 0;
    double ValorBaseCSLL = 0;
    double ValorCSLL = 0;
    double AliquotaISSRetido = 0;
    double ValorBaseISSRetido = 0;
    double AliquotaPisRetido = 0;
    double ValorPisRetido = 0;
    double AliquotaCofinsRetido = 0;
    double ValorCofinsRetido = 0;
    double ValorBasePisCofinsRetido = 0;
    double TotalBaseICMSReducao = 0;
    double TotalICMSReducao = 0;
    double ValorBaseINSSRetido = 0;
    double TotalICMSUFDest = 0;
    double TotalICMSUFRemet = 0;
    double TotalFCPUFDest = 0;
    std::string Matricula_Cei;
    std::string Numero_Art;
    std::string ResultadoRecalculo = "N";
    std::string MotivoFalhaRecalculo;
    double ALIQUOTACREDITOISS = 0;
    double VALORCREDITOISS = 0;
    std::string ObsCampo;
    std::string ObsTexto;
    double VlrDeducaoBaseIss = 0;
    std::string NumNotaRemessaProduto;
    std::string CodTurno;
    int TipoSaldoCredor = -1;
    std::string CodCNAE;
    std::string CodEmpresaDav;
    std::string CodPedidoDav;
    double VlrTotalRetencoesProdutos = 0;
    int FlagMultiSeries = 0;
    std::string SerieNfRemessaProduto;
    double Totalfcp = 0;
    double Totalfcpst = 0;
    std::string Placa;
    double KM = 0;
    std::string NUMNFSUBSTITUIDA;
    std::string SERIENFSUBSTITUIDA;
    double VALORRESTITUICAOICMSST = 0;
    double PERCIVASUBSTRIBSAIDA = 0;
    int FLAGEXCLUIUICMSPISCOFINS = 0;
    int IDPROCESSOREFERENCIADO = 0;
    DateTime Dt_creditamentoicmsop;
    double Aliqfcpcomplemento = 0;  // later ERP versions
    double Aliqfcpstcomplemento = 0;  // later ERP versions
    std::string Notaempenho;  // later ERP versions
    std::string Numeropedido;  // later ERP versions
    std::string CODPEDIDO_DOCUREC_ZYN;  // later ERP versions
    std::string TIPOPEDIDO_DOCUREC_ZYN;  // later ERP versions
    std::string Numerocontrato;  // later ERP versions
    std::string NumeroCTEAnulacao;  // later ERP versions
    std::string SerieCTEAnulacao;  // later ERP versions
    double ValorCTEAnulacao = 0;  // later ERP versions
    double ALIQICMS = 0;  // later ERP versions
    double TOTALBCMONORET = 0;  // later ERP versions
    double TOTALICMSMONORET = 0;  // later ERP versions
    int POSSUI_ITEM_FINANCEIRO = 0;  // later ERP versions
    std::string EMITIDACONTINGTEF = "N";  // later ERP versions
    double TOTALBCII = 0;  // later ERP versions
    double TOTALII = 0;  // later ERP versions

    std::unique_ptr<TColNfsaidi> Itens = std::make_unique<TColNfsaidi>();

    // The columns, without the branch, customer and seller (see Properties()).
    static const PropertyTable& Properties();
};

}  // namespace foundation
