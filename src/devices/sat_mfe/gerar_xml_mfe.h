#pragma once
// The file exchange with the MFE Integrador: a command document
// "ComandoMFe.xml" written into the Integrador's input folder, and the
// answer document of the same session looked for in its output folder.
// One exchange at a time per process: the settings and the state of the
// exchange under way are class-wide.
#include <memory>
#include <optional>
#include <string>

#include "bindings/core/xml_node.h"
#include "bindings/integrador/integrador_comando.h"
#include "emission/documents/ret_envi_nfe.h"

namespace foundation {
class SqlConnection;
struct TNfsaidc;
struct TComplnfce;
}

namespace devices::sat_mfe {

// Details of the last answer; cleared at the start of every exchange.
struct TRecDados {
    int32_t IdRetorno = 0;
    std::string Mensagem;
    double ValorPagamento = 0;
    std::string Tipo;
    std::string InstituicaoFinanceira;
    std::string CodigoAutorizacao;
    int32_t CodigoPagamento = 0;
};

class TGerarXMLMFE {
public:
    static std::string PastaEntrada;  // the Integrador's input folder
    static std::string PastaSaida;    // its output folder
    static int Ambiente;              // 1 production, 2 homologation; anything else: nothing is sent
    static int TipoResposta;          // kind of answer the next exchange expects (0..3)
    static int NumeroSessao;          // session of the exchange under way
    static TRecDados DadosResposta;
    // The wait: this many rounds, each after this pause.
    static int RodadasEspera;
    static int IntervaloEsperaMs;

    // The failure texts of an exchange that sent nothing (an empty answer
    // would read as success to every caller).
    static const char* const kAmbienteNaoInformado;
    static const char* const kDocumentoVazio;
    static const char* const kComandoNaoGravado;
    // The answer when none came back.
    static const char* const kSemRetorno;
    static const char* const kInterrompido;

    // The SOAP 1.2 envelope that carries a batch or an event to SEFAZ.
    static std::string MontarEnvelopeSoap(const std::string& xmlDocumento);
    // The envelope of the file's document in Base64, on one line; empty when
    // the document's text is empty. Raises when the file cannot be read as XML.
    static std::string CarregarEnvelopeBase64(const std::string& arquivo);

    static void AdicionarParametroIntegrador(const bindings::integrador::comando::TXMLIntegradorType& comando,
                                             const std::string& nome, const std::string& valor);
    // Writes PastaEntrada/ComandoMFe.xml; false when it cannot.
    static bool GravarComandoIntegrador(const bindings::integrador::comando::TXMLIntegradorType& comando);
    static void ApagarComandoIntegrador();
    // The answer document of the session, looked for in the output folder;
    // nothing after the last round. Files that cannot be read as an answer
    // (not yet whole, or not answers at all) are passed over and looked at
    // again in the next round; answers of other sessions stay where they are.
    // The answer is read as a document of the kind TipoResposta names.
    static std::optional<bindings::TXMLNode> AguardarRespostaIntegrador(const std::string& sessao,
                                                                        bool apagarResposta);
    // Writes the command, waits for its answer and gives the answer's text
    // by the kind expected (filling DadosResposta); kSemRetorno when none
    // came back, kComandoNaoGravado when the command could not be written,
    // kInterrompido (nothing written) when the work was already stopped.
    static std::string EnviarComandoIntegrador(const bindings::integrador::comando::TXMLIntegradorType& comando,
                                               bool apagarResposta);

    // Sends one note's batch file through the Integrador (session `sessao`)
    // and gives the MFE's answer; a failure text when nothing could be sent
    // (environment unset, empty batch). The note's sales header is read on
    // the caller's connection.
    static std::string EnviarNFCeIntegrador(const std::string& arquivoLote, const std::string& numero,
                                            const std::string& serie, int sessao, int cUF,
                                            foundation::SqlConnection* conexao);

    // Sends the cancellation event of one note through the Integrador
    // (session `sessao`): the event of the note's key and protocol, built
    // in the XML folder, signed by the signer program and carried in the
    // envelope; the MFE's answer. A failure text when nothing could be sent
    // (environment unset, event not built, signing refused, empty event);
    // the A3-certificate interpreter's message raises.
    static std::string CancelarNFCeIntegrador(const std::string& justificativa, const std::string& numero,
                                              const std::string& serie, int sessao, int cUF,
                                              foundation::SqlConnection* conexao);
    // Writes the cancellation event request (envEvento 1.00, event 110111,
    // sequence 1) of the note `chave` with its authorisation `protocolo` to
    // `arquivo`, dated `dataHora` ("yyyymmddhhnnss"); the engine's own
    // event builder and checks. Empty when written, else
    // "Erro ao gerar xml. Motivo: " + the reason.
    static std::string MontarEnvEvento(const std::string& arquivo, const std::string& chave,
                                       const std::string& dataHora, const std::string& cOrgao,
                                       const std::string& justificativa, const std::string& protocolo,
                                       foundation::SqlConnection& conexao);
    // "yyyymmddhhnnss" -> "yyyy-mm-ddThh:nn:ss" + the UTC offset of Ceará.
    static std::string FormatarDataHoraEvento(const std::string& texto, foundation::SqlConnection& conexao);
    // After the signer ran: keeps its output as `arquivo` + ".txt" and
    // raises the A3-certificate interpreter's message when it has one.
    static void TratarRetornoAssinatura(const std::string& saida, const std::string& arquivo,
                                        foundation::SqlConnection& conexao);

    // The note's sales header and complement record of the session's branch
    // (null when absent).
    static std::unique_ptr<foundation::TNfsaidc> BuscarNfsaidc(const std::string& numero, const std::string& serie,
                                                               foundation::SqlConnection* conexao);
    static std::unique_ptr<foundation::TComplnfce> BuscarComplnfce(const std::string& numero,
                                                                   const std::string& serie,
                                                                   foundation::SqlConnection* conexao);

    // Applies SEFAZ's answer (a SOAP 1.2 envelope holding retEnviNFe) to
    // the note's complement record on the caller's connection; the message
    // for the caller: empty when authorised, "EmProcessamento" for 105,
    // else SEFAZ's reason.
    static std::string ProcessarRetornoSefaz(const std::string& respostaSefaz, const std::string& numero,
                                             const std::string& serie, foundation::SqlConnection* conexao);
    // The authorised document: the signed note and SEFAZ's protocol.
    static std::string MontarNfeProc(const std::string& nfeAssinada, const emission::TXMLTRetEnviNFe& retorno,
                                     const std::string& portalFiscal, const std::string& versao);
    // "yyyy-mm-ddThh:nn:ss..." -> "dd/mm/yyyy hh:nn:ss".
    static std::string FormatarDataHoraSefaz(const std::string& texto);

    static std::string CaminhoComando();

private:
    // The command of an NFC-e method ("NfeAutorizacaoLote12",
    // "RecepcaoEvento", "H"-prefixed in homologation) with its six
    // parameters; the sale's moment and value from its header, at the
    // departure or the issue time. Null when the environment is unset.
    static std::optional<bindings::integrador::comando::TXMLIntegradorType> MontarComandoNFCe(
        const std::string& metodo, int sessao, int cUF, const std::string& dados, const std::string& numero,
        const std::string& serie, bool horaEmissao, foundation::SqlConnection* conexao);
};

}  // namespace devices::sat_mfe
