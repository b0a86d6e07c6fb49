/*
 * Holds one company's PARAMECF row as plain data, with no behaviour beyond handing out its
 * property table. TParamecfDao creates the record with the initial values below, lets LerRegistro
 * overwrite them from the query, and then adjusts Utilizapafecf if its column is absent. The
 * initial values therefore matter: they are what remains for an optional property whose column the
 * database lacks.
 */
#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// Point-of-sale and fiscal-device settings of one company (row of
// PARAMECF). The NF-e item builder reads `Usaposto`; the rest is loaded
// with the row and kept. The booleans are true when their column holds 1;
// `TIPOCONCILIADOR` keeps the low 8 bits of its column. Optional properties
// are columns of later ERP versions (an older database keeps
// `RecuperaDadosCupons` true and `InformaCreditoDisponivel` = 1).
struct TParamecf {
    // The key TParamecfDao::buscaPorEmpresa filters on. No row gives a null record, so a loaded
    // record comes from a row that matched the requested company.
    std::string Codempresa;
    // Text settings start empty, which is neither "S" nor "N"; a test against one letter treats an
    // empty setting as the other case.
    std::string Validarest;
    std::string Alterarcliente;
    std::string Imporcfechado;
    std::string Libcliebloqueado;
    std::string Descontoitem;
    std::string Descontofinal;
    std::string Solicitavendedor;
    std::string Impdadoscliente;
    std::string Imprelgerz;
    std::string Impmsgdocaux;
    std::string Cdoperecf;
    std::string Encerramentorapido;
    std::string Focoquant;
    std::string Gerarcxapre;
    std::string Mensagemfixa;
    std::string Cdoperimp;
    std::string Impdocauxvenda;
    std::string Usaricmspedido;
    std::string Prioridadeestoqueecf;
    std::string Rateiafrete;
    std::string Pathcupomemit;
    // Numeric members need their initialisers: without one, a record declared as a plain local
    // variable would hold an indeterminate number until loaded.
    int Tipogercupomemit = 0;
    int Condimpcupomvinculado = 0;
    std::string Dadoscupomvinculado;
    int Viascupomvinculado = 0;
    std::string Atualizaest;
    std::string Histclibdserv;
    std::string Mostrabotoesimportacao;
    std::string Agruparvendas;
    std::string Tpdocrecpad;
    std::string Usagerencdial;
    std::string Usagerencdisc;
    std::string Alterarprazo;
    std::string Codservicofrete;
    std::string Dadosclienteconfigmanual;
    std::string Grupocombustivel;
    std::string Usaposto;
    std::string Cdoperliqecf;
    std::string Vendasubsidio;
    std::string Usarnomeadmnaformapagto;
    int Numeroviasrecibo = 0;
    std::string Alterardescacre;
    std::string Importapedido;
    std::string Importaorcamento;
    int Portacdl = 0;
    std::string Ipcdl;
    std::string Opercdl;
    std::string Senhacdl;
    std::string Acessocdl;
    std::string Usaconscdl;
    std::string Reimportapedido;
    std::string Imprimereferencia;
    int Timeoutcdl = 0;
    std::string Gravacliente;
    std::string Vendedoroperador;
    std::string Calculajurosmedio;
    std::string Contacxaliq;
    std::string Permitetrococheque;
    std::string Contacxatrococheque;
    // Independent of Solicitavendedor above; each is a member of its own and neither is derived
    // from the other.
    std::string Solicitavendedor2;
    std::string Sincronizarvenda;
    std::string Importasomentepedidofaturado;
    std::string Contacxaprazo;
    std::string Usasistemaweb;
    std::string Telefonecontato;
    std::string Exigeaberturadia;
    std::string Solicitaconfirmacaopesagem;
    int Carencia = 0;
    // Zero is also the initial value, so the number alone does not tell a stored 0 from a record
    // that was never loaded.
    double Percdescontomaximo = 0;
    std::string Clientechequedevolvido;
    std::string Gerartrococredito;
    std::string Relgerenporitens;
    int Tiporelgerencial = 0;
    std::string Importapedvlrliquido;
    std::string Gerareceberfarmaciapop;
    std::string Controladoacoesentidades;
    std::string Creditotrococheque;
    std::string Tipooperpedoriginal;
    std::string Importacomanda;
    std::string Importaosportoseguro;
    std::string Usuarioproxyws;
    std::string Senhaproxyws;
    std::string Usuarioproxywsjava;
    std::string Senhaproxywsjava;
    std::string Utilizasistemajava;
    std::string Utilizadavjava;
    std::string Usanotalegal;
    std::string UsaNotaFiscalGoiana;
    // An int, unlike the bool settings further down, so it can hold numbers other than 0 and 1. A
    // 2 stays 2 here, while a bool setting reads a 2 as false.
    int UsaFechamentoCaixaporEcf = 0;
    std::string Usaconcessaocreditos;
    std::string Usaparaibalegal;
    std::string Importapedidows;
    std::string Usuarioproxywspedido;
    std::string Senhaproxywspedido;
    int Intervalosincjava = 0;
    // Starts as a null date. TParamecfDao does not pass it through DataDoBanco, which the PARADIV
    // readers use for their dates.
    DateTime Version_imposto_java;
    std::string Mensagemfixa2;
    std::string Mensagemfixa3;
    std::string Orcvendaassistida;
    std::string Utilizaprecoformapgto;
    std::string Prioridademensagemfixa;
    std::string Vendersomentecodbarra;
    std::string Impnummaqcupom;
    std::string Contacxsan;
    std::string Contacxsup;
    double Quantmaximp = 0;
    std::string Tpdocdinheiro;
    std::string Tpdoccartao;
    std::string Tpdocreceber;
    std::string Tpdocconvenio;
    std::string Tpdoccheque;
    std::string Tpdocpredatado;
    std::string Tpdocticket;
    std::string Tpdoccartafrete;
    std::string Tpdocctf;
    // Held as a double although compared with counts it may look like an integer; a fraction would
    // be kept, so convert deliberately before using it as a count.
    double Numitenssalaespera = 0;
    std::string Saquetef;
    std::string Exigeimportacaodav;
    std::string Usacartaonovartis;
    std::string Convenionovartis;
    std::string Usacat52;
    std::string Impautdocauxvenda;
    std::string Impautrelgerencial;
    int Timerbuscaimpaut = 0;
    std::string Importaservicoparacupom;
    std::string Codoperimportanfentrada;
    std::string Usaprevenda;
    std::string Utilizadavos;
    std::string Imprimegradecupom;
    std::string Importapedido51;
    std::string Imagematualizada;
    double Vlrmaxcx = 0;
    std::string Bloqvendavlrmax;
    std::string Usacupommania;
    std::string Validaestgrade;
    std::string Usaminaslegal;
    int Pesqclientepor = 0;
    std::string Acrescimoitem;
    std::string Controlarturno;
    std::string Usadevolucao;
    std::string Calctributoaprox;
    std::string Fontetributoaprox;
    std::string Importaestoquews;
    std::string Usaconciliacaocartao;
    // Only 0 to 255 fit: a column value of 257 is kept as 1, and 256 as 0. As uint8_t is normally
    // a character type, streaming it prints a character unless it is cast to int first.
    uint8_t TIPOCONCILIADOR = 0;
    std::string Validasaldoliquidacoes;
    std::string Usaplataformafiscal;
    // The one member the DAO sets itself after loading: it becomes "N" when the result set has no
    // such column, so callers do not meet an empty text in that case.
    std::string Utilizapafecf;
    int Tipoambrz = 0;
    std::string Numcredenciamento;
    int DescontoISSQN = 0;
    int MemoriaFiscalEmArquivo = 0;
    int IncluiItensImportacaoPedidos = 0;
    // Starts true, unlike the other bool members; changing this initialiser changes the behaviour
    // on databases without the column.
    bool RecuperaDadosCupons = true;
    std::string FormaPagtoLiquidacao;
    bool UsaFundoCaixaOperador = false;
    bool DESCONSIDERARECEBERLIQUIDADO = false;
    // An int starting at 1, so test its value rather than assume that an unset number is 0.
    int InformaCreditoDisponivel = 1;
    bool UsaIdentificadorCheckout = false;
    int SolicitaEmailCliente = 0;
    int LinhasEntreComprovantesTEF = 0;
    int IMPRESSAOECONOMICATEF = 0;
    int TROCANSUCTFAUTTAR = 0;
    bool SINCNFCECONTINGENCIAJAVA = false;
    std::string Mensagem;
    std::string LinkMensagem;

    // The list of properties by name that goes with these members; a member added above also needs
    // an entry there to be known by name.
    static const PropertyTable& Properties();
};

}  // namespace foundation
