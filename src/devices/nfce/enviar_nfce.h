#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/nfce/enviar_nfce_motor.h"
#include "devices/nfce/enviar_nfce_visao.h"
#include "emission/config_ecf.h"
#include "emission/flows/gravar_protocolo.h"
#include "foundation/pdv/enviar_nfce.h"

namespace foundation {
class SqlConnection;
}

namespace devices {

class TThreadEnviarNFCE;
class TThreadTransmissao;
class TThreadConsulta;

inline constexpr const char* kLimiteAtingido = "LIMITE ATINGIDO.";
inline constexpr const char* kContingencia = "CONTINGENCIA";
// Shown in place of the failure text of a note recorded denied (D).
extern const char* const kTextoNFCeDenegada;

// The point of sale's transmission window: while a note is generated,
// signed and sent it shows one progress line and counts down the
// transmission time-out. The sending runs on a worker thread; after a
// time-out the window stops the signer program, asks SEFAZ for the note's
// situation on a second worker and, unless SEFAZ authorised the note,
// switches it to offline contingency. It also hosts the cancellation of an
// authorised note.
//
// Threads: every member is used on the thread that created the window (the
// main thread). Workers own their database connection and hand their
// results back through queued calls that the main thread runs whenever it
// updates the progress line. A new run, and the window's end, wait for the
// workers of earlier runs to end.
//
// Results: "" when SEFAZ authorised the note, "CONTINGENCIA" when it went
// to offline contingency, "LIMITE ATINGIDO." when a block check stopped it,
// else the failure text (after it was shown).
class TFEnviarNFCE : public foundation::pdv::TFEnviarNFCE {
public:
    explicit TFEnviarNFCE(bool cancelamento, MotorEnviarNFCE motor = MotorEnviarNFCE::Padrao(),
                          std::unique_ptr<VisaoEnviarNFCE> visao = nullptr);
    ~TFEnviarNFCE() override;
    TFEnviarNFCE(const TFEnviarNFCE&) = delete;
    TFEnviarNFCE& operator=(const TFEnviarNFCE&) = delete;

    // Emits the note `numero`/`serie` on `conexao` (neither the settings
    // nor the connection are owned; the settings must outlive the call).
    void ProcessarEmissao(emission::TConfigECF& config, foundation::SqlConnection& conexao, const std::string& numero,
                          const std::string& serie, std::string& resultado);
    // Cancels an authorised note on the point-of-sale data module's
    // connection (the window must have been created for cancellation).
    void CancelarNFCe(const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                      const std::string& justificativa, emission::TConfigECF& config, std::string& resultado);

    // Shows the text on the progress line. On the main thread it also runs
    // pending events and the workers' queued calls; from another thread the
    // text is queued for the main thread.
    void AtualizarMensagem(const std::string& texto) override;

    // Queues a call for the main thread (any thread).
    void NaThreadPrincipal(std::function<void()> chamada);
    // Runs the queued calls (main thread).
    void ProcessarChamadasPendentes();

    // The configured time-out in seconds, clamped to 10..600.
    static int TempoLimite(int configurado);

    // Handlers of the window's showing and of its two timers.
    void FormShow();
    void tmrProcessarTimer();
    void tmrCancelamentoTimer();

    VisaoEnviarNFCE& Visao() { return *visao_; }
    // Workers of this window that have not ended yet.
    int TrabalhadoresAtivos() const { return static_cast<int>(vivos_.size()); }

    // ---- state ----
    bool Cancelamento = false;
    std::string CancCodEmpresa, CancNumero, CancSerie, CancJustificativa;
    std::string ResultadoTransmissao;
    std::string ResultadoConsulta;
    std::string StatusConsulta;
    emission::TConfigECF* Config = nullptr;
    foundation::SqlConnection* Conexao = nullptr;
    std::string Numero, Serie;
    int TempoRestante = 0;
    bool Transmitindo = false;
    bool Consultando = false;
    // The workers prepared for the next run; empty once a run consumed them.
    std::shared_ptr<TThreadTransmissao> ThreadTransmissao;
    std::shared_ptr<TThreadConsulta> ThreadConsulta;

private:
    friend class TThreadTransmissao;
    friend class TThreadConsulta;

    // Shows the window modally; its timer runs the second phase.
    void ExibirModal();
    std::string EmissaoSegundaFase();
    // Whether the note of this emission is recorded denied (STATUS D).
    bool NotaGravadaDenegada();
    std::string CancelamentoSegundaFase();
    void Mostrar(const std::string& texto);
    // Counts down while `ativo` holds; shows `prefixo` + seconds + ")".
    void Contagem(const bool& ativo, const std::string& prefixo);
    // Records in the note's row that its consumer e-mail is owed, before
    // the submission starts.
    void MarcarEmailDevido(const emission::NotasLote& notas);
    void IniciarTransmissao(const emission::NotasLote& notas);
    void IniciarConsulta(const std::string& chave);
    // Starts `trabalhador` on a fresh connection named `nome`; false (and
    // the worker not started) when the database refused the connection.
    bool Iniciar(const std::shared_ptr<TThreadEnviarNFCE>& trabalhador, const std::string& nome);
    void TransmissaoTerminate(TThreadEnviarNFCE* trabalhador);
    void ConsultaTerminate(TThreadEnviarNFCE* trabalhador);
    void Terminou(TThreadEnviarNFCE* trabalhador);
    // Stops the signers: each running worker is asked to end the signer it
    // runs and to start and wait for nothing more; FinalizarAssinador ends
    // a signer this program started that no worker holds any more. A
    // signer another program runs is left alone.
    void PararAssinador();
    // Runs queued calls until `feito` holds.
    void AguardarAte(const std::function<bool()>& feito);
    void AguardarTrabalhadores();
    bool Ativo(const TThreadEnviarNFCE* trabalhador) const;

    MotorEnviarNFCE motor_;
    std::unique_ptr<VisaoEnviarNFCE> visao_;
    std::thread::id threadPrincipal_;
    // The worker whose hand-back counts for the current run.
    TThreadEnviarNFCE* transmissaoAtual_ = nullptr;
    TThreadEnviarNFCE* consultaAtual_ = nullptr;
    bool transmissaoEntregue_ = false;
    // Started workers that have not ended (main thread only).
    std::vector<std::shared_ptr<TThreadEnviarNFCE>> vivos_;

    std::mutex filaMutex_;
    std::deque<std::function<void()>> fila_;

    // What the emission engine reaches through the foundation's seam; it
    // outlives the window only as an empty shell.
    class Encaminhador;
    std::shared_ptr<Encaminhador> encaminhador_;
};

// The process-wide window of the point of sale (main thread only); empty
// until a caller creates one.
std::unique_ptr<TFEnviarNFCE>& FEnviarNFCE();

}  // namespace devices
