#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emission/control/consumo_indevido_bo.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/util/date_time.h"
#include "monitor/estado_monitor.h"
#include "monitor/operacao_em_curso.h"

namespace foundation {
class SqlConnection;
}

namespace monitor {

class ExecucaoDesatendida;

// One row of the note list as a run sees it (taken at the run's set-up).
struct LinhaNota {
    foundation::TIdentidadeNota Nota;  // the row's note, checked when the list read the row
    // The number and series the row shows, as the note holds them.
    std::string NumeroNF() const { return Nota.Numero(); }
    std::string SerieMostrada() const { return Nota.SerieMostrada(); }
    std::string Status;
    std::string MARCADOR = "N";
    std::string IndStatus;
    std::string ChaveAcesso;
    std::string CodPedido;
    std::string ChaveAcessoOriginal;
};

class TNotaContingencia;
// The row a run sees of a note of the list.
LinhaNota LinhaDaNota(const TNotaContingencia& nota);

// What a run uses of the main window: its list, actions, alerts list and
// tray notification.
class JanelaTransmissao : public AcoesMonitor {
public:
    virtual ~JanelaTransmissao() = default;
    virtual std::vector<LinhaNota> LinhasNotas() = 0;
    // The row's status text while it is worked on ("Transmitindo").
    virtual void MarcarTransmitindo(const std::string& numero, const std::string& serie) = 0;
    virtual void CarregarNotas() = 0;
    virtual void AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem) = 0;
    virtual void ExibirAlertas() = 0;
    virtual void ExibirAlertaBandeja(const std::string& texto, int ticks) = 0;
    virtual void ProcessarMensagens() {}
};

// What a run uses of the NFC-e device object: the DANFE to PDF and the
// e-mails.
class DispositivoTransmissao {
public:
    virtual ~DispositivoTransmissao() = default;
    virtual bool EnvioEmailConfigurado() = 0;
    virtual bool EmailValido(const std::string& endereco) = 0;
    virtual void ImprimirDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                               const std::string& codPedido) = 0;
    // True once the SMTP server has taken the message.
    virtual bool EnviarEmailNFCeConsumidor(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                           const std::string& arquivoXml) = 0;
    // After EnviarEmailNFCeConsumidor gave false: the server's answer when it
    // refused the message for good (a mailbox refused), "" when the failure
    // may pass (no server, a silent one).
    virtual std::string RecusaUltimoEmail() { return {}; }
    // After EnviarEmailNFCeConsumidor gave false: the server's answer when it
    // refused the shop's e-mail settings (the sender, the login, its policy,
    // a relay, the message as a whole), "" otherwise.
    virtual std::string RecusaConfiguracaoUltimoEmail() { return {}; }
    // After a refusal: the refusal as the server meant it (the command, the
    // reply code and the enhanced code), the same for the same refusal
    // whatever the text around; "" when unknown (the answer then stands for it).
    virtual std::string AssinaturaRecusaUltimoEmail() { return {}; }
    virtual void EnviarEmailDenegacao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) = 0;
};

// Makes the device of one run (the NFC-e device object of the program;
// tests give their own).
using FabricaDispositivo = std::function<std::unique_ptr<DispositivoTransmissao>()>;
void DefinirFabricaDispositivo(FabricaDispositivo fabrica);
std::unique_ptr<DispositivoTransmissao> CriarDispositivoTransmissao();

// Told before (true) and after (false) each call of a run into the emission
// engine (the consultations and the transmission), so that the run's
// benchmark can take the engine's share out of the run's CPU. None by
// default.
using MedidorMotor = std::function<void(bool inicio)>;
void DefinirMedidorMotor(MedidorMotor medidor);

// Within a run the heartbeat is written at its first note and then at most
// this often (the heartbeat timer writes it every minute).
inline constexpr std::chrono::seconds kIntervaloAtividadeRun{10};

// The share of a run that the e-mails earlier runs owe may take (each
// costs a DANFE and a send): so many before the notes, so many in all; the
// rest waits for the next run.
inline constexpr int kEmailsDevidosAntesDasNotas = 5;
inline constexpr int kEmailsDevidosPorRun = 20;

inline constexpr const char* kFalhaTransmissaoBandeja =
    "Não foi possível transmitir uma ou mais notas em contingência. Favor verificar.";
// The SMTP server refused the shop's e-mail settings: every consumer
// e-mail stays owed until they are corrected. The server's answer follows.
inline constexpr const char* kConfiguracaoEmailRecusada =
    "O servidor de e-mail recusou as configurações de envio de e-mail (ConfigMail.ini); os e-mails aos "
    "consumidores continuam pendentes e serão enviados quando forem corrigidas. Resposta do servidor: ";

// The transmission run: for each waiting note of the list, the consultation
// by its original and its current key, then the transmission when both
// bring no authorisation, and the recording of what came of it.
class TransmissaoNotas {
public:
    TransmissaoNotas(JanelaTransmissao& janela, EstadoMonitor& estado);

    // The run (TransmitirNotas). A run never starts while the monitor is
    // busy (Ocupado). An automatic run takes its dialogs through
    // `desatendida` (its own when none is given); one that may not transmit
    // (transmission forbidden, the certificate expired) sends only the
    // e-mails earlier runs owe.
    void TransmitirNotas(bool somenteMarcadas, bool manual, ExecucaoDesatendida* desatendida = nullptr);
    // The e-mails earlier runs owe, and nothing else: the tick while SEFAZ
    // blocks the shop's transmissions.
    void EnviarEmailsDevidos(ExecucaoDesatendida* desatendida = nullptr);

    // Raises when the certificate's expiry ("prazoCertificado" of
    // [CERTIF_NFC-E], "dd/mm/yyyy hh:mm:ss" as the signer writes it) cannot
    // be read or has passed.
    static void VerificarValidadeCertificado();

    // Writes NFE_ASSINADA<n>_<s>.XML and XML_LOTE<n>_<s>.XML of the note into
    // the XML folder; false without a folder, a row or one of the two XMLs,
    // or when a file cannot be written (warning dialog), with the reason in
    // `motivo` when given.
    bool GravarArquivosXML(const foundation::TIdentidadeNota& nota, std::string* motivo = nullptr);
    // Writes XML_NFCE_<n>_<s>.XML (the authorised XML); returns its path
    // ("" when nothing was written).
    std::string GravarXMLNFCeProtocolado(const foundation::TIdentidadeNota& nota);
    static std::string BuscarEmailConsumidor(const foundation::TIdentidadeNota& nota);
    // Whether the note's signed XML is stored, as the consultation takes it:
    // "S" when NFCEASSINADAXML holds more than blanks, "N" when it is NULL,
    // empty or blanks, or the note has no row ("N" makes the engine take the
    // signed XML from disk). Read when the note is consulted, not when the
    // list was loaded: the XML may have been stored or cleared since.
    static std::string NFCeAssinada(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota);
    static void ApagarArquivosEnvio(const std::string& caminho);

    // <prefixo><number>_<series><extensao> in the XML folder, the note named
    // as the list shows it.
    std::string ArquivoXML(const std::string& prefixo, const foundation::TIdentidadeNota& nota,
                           const std::string& extensao) const;

private:
    // The run once its entry checks passed; `somenteEmails` walks no note.
    void Executar(bool somenteMarcadas, bool manual, bool somenteEmails, ExecucaoDesatendida* desatendida);
    bool PassaFiltro(const LinhaNota& linha, bool somenteMarcadas, bool manual);
    void TransmitirNota(const LinhaNota& linha, DispositivoTransmissao& dispositivo, bool& falhou);
    void AposAutorizacao(const LinhaNota& linha, DispositivoTransmissao& dispositivo);
    // Whether the consumer of the note gets an e-mail (configured, valid address).
    static bool EmailDevido(const foundation::TIdentidadeNota& nota, DispositivoTransmissao& dispositivo);
    // The DANFE, the authorised XML and the e-mail; the outbox entry goes
    // once the server took it, is set aside (and listed) when the server
    // refuses it for good, and waits longer after any other failure. After
    // the server failed once in a run nothing more is tried in it: a server
    // that keeps silent costs a run one time-out, not one per e-mail.
    void EnviarEmailConsumidor(const foundation::TIdentidadeNota& nota, const std::string& codPedido,
                               DispositivoTransmissao& dispositivo);
    // The e-mails the point of sale left owed in the notes' rows
    // (foundation::TEmailDevidoNota) go into the outbox, where they wait
    // until the note is authorised, as the run's own do.
    void ReceberEmailsDevidosDoBanco();
    // What earlier runs still owe and is due: sent for notes now authorised,
    // dropped for notes refused or denied (or gone), kept while a note waits;
    // until the run has tried `ate` of them.
    void EnviarEmailsPendentes(DispositivoTransmissao& dispositivo, int ate);

    JanelaTransmissao& janela_;
    EstadoMonitor& estado_;
    emission::UltimasRejeicoes ultimasRejeicoes_;  // of an automatic run, read at its start
    bool contingenciaGravada_ = false;             // Contingencia "N" written in this run
    bool atividadeGravada_ = false;                // the heartbeat written in this run
    foundation::DateTime ultimaAtividade_;         // of the heartbeat's last write in this run
    std::vector<std::string> emailsTentados_;      // notes whose e-mail this run tried already
    bool servidorEmailFalhou_ = false;             // the mail server failed in this run
    bool servidorEmailAceitou_ = false;            // the mail server took a consumer e-mail in this run
    bool assinadorNaoIniciado_ = false;            // the signer program could not be started in this run
    int emailsDevidosEnviados_ = 0;                // owed e-mails this run tried
};

// Message of the certificate refusal when the expiry cannot be read.
inline constexpr const char* kCertificadoIlegivel =
    "Uma situação de não conformidade ocorreu no sistema.\nNão foi possível verificar a validade do certificado "
    "digital.";

}  // namespace monitor
