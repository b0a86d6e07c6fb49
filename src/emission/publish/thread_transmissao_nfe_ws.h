#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emission/publish/dados_nfe.h"
#include "emission/publish/modelos_json.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// The background publication of issued and cancelled notes: one thread
// per process, started by the first `iniciar`, that publishes the queued
// notes (publication state 1 or 3) of the session's logged branch to the
// note-reception service of the branch given to `iniciar`, records each
// outcome (2 published, 3 failed with SINCERRO), and repeats every 10
// minutes until the program ends.
//
// The thread works on a connection of its own, made on the thread itself
// by the connection factory (by default a new connection of TConexao),
// and runs at a lower priority. A failure
// that escapes a pass (the pending or settings queries, recording a
// failed note) ends the thread for the rest of the process: the failure
// is logged and kept (`motivoEncerramento`), and later `iniciar` calls
// only change the kind. `finalizar` wakes the thread and waits a bounded
// time for it; a request to the service in progress is cancelled.
class TThreadTransmissaoNFeWSZyn {
public:
    using FabricaConexao = std::function<std::unique_ptr<foundation::SqlConnection>()>;

    static constexpr std::chrono::minutes kIntervalo{10};
    static constexpr int kMaximoPorTipo = 250;
    static constexpr size_t kTamanhoSincErro = 100;  // characters kept in SINCERRO

    // The process's instance; at the program's end it is finalised with a
    // bound of a few seconds.
    static TThreadTransmissaoNFeWSZyn& getInstancia();

    // `intervalo`: the wait between passes (tests shorten it).
    explicit TThreadTransmissaoNFeWSZyn(std::chrono::milliseconds intervalo = kIntervalo);
    // Finalises, then waits for the thread whatever it takes. A derived
    // class that replaces the passes finalises in its own destructor.
    virtual ~TThreadTransmissaoNFeWSZyn();
    TThreadTransmissaoNFeWSZyn(const TThreadTransmissaoNFeWSZyn&) = delete;
    TThreadTransmissaoNFeWSZyn& operator=(const TThreadTransmissaoNFeWSZyn&) = delete;

    // Where the thread gets its connection (default: TConexao's novaConexaoBanco).
    void setFabricaConexao(FabricaConexao fabrica);
    // Time limits of each post to the service.
    void setTemposLimite(std::chrono::milliseconds conexao, std::chrono::milliseconds requisicao);

    // Logs the start and stores the kind to publish (0 all, 1 NF-e, 2
    // NFS-e, 3 NFC-e); the first call also starts the thread for the
    // branch and movement date ("dd/mm/yy") given. Safe from any thread.
    void iniciar(const std::string& codEmpresa, const std::string& dataMovimento, int tipo);
    // The program is ending: wakes the thread and waits up to `limite`
    // for it to end. True when no thread runs any more.
    bool finalizar(std::chrono::milliseconds limite = std::chrono::seconds(5));

    bool iniciada() const;   // a thread was started
    bool encerrada() const;  // the started thread has ended
    std::string motivoEncerramento() const;  // why it ended after a failure; empty otherwise
    int passesConcluidos() const { return passes_.load(); }
    int tipo() const { return tipo_.load(); }

    // The service's record of a note.
    static TDadosNF MontarDadosNF(const TLoginSinc& login, const TDadosNFe& dados);

protected:
    // One pass: whether the branch has pending notes of the stored kind,
    // and their publication. Both run on the thread with its connection.
    virtual bool existemPendentes();
    virtual void transmitirPendentes();
    bool encerrando() const { return encerrando_.load(); }
    foundation::SqlConnection& conexao();

private:
    struct LinhaPendente {
        std::string codEmpresa, numero, serie, chave, xml, xmlCancelamento, numeroNFSe, cnpj, tipoAmbiente;
        foundation::DateTime dataEmissao;
        int sincEmissao = 0;
        int sincCancelamento = 0;
    };

    void Executar();
    std::vector<TTipoNFe> TiposDaVez() const;
    std::vector<LinhaPendente> BuscarPendentes(TTipoNFe tipo);
    void verificarRequisitos(TTipoNFe tipo);
    void percorrer(TTipoNFe tipo);
    void transmitirNota(TTipoNFe tipo, TTipoSincNFe sinc, const LinhaPendente& linha);
    // Maps one note onto the service's record and posts it; raises on failure.
    void enviarNota(const TLoginSinc& login, const TDadosNFe& dados);
    void confirmarSincronizacao(TTipoNFe tipo, TTipoSincNFe sinc, const LinhaPendente& linha, int situacao,
                                const std::string& erro);
    void Encerrar(const std::string& motivo);
    friend struct GuardaInstancia;
    void LiberarNoFimDoPrograma();

    // Set by iniciar, read by the thread.
    mutable std::mutex mutex_;
    std::condition_variable acordar_;
    std::condition_variable fim_;
    FabricaConexao fabrica_;
    const std::chrono::milliseconds intervalo_;
    std::chrono::milliseconds tempoConexao_;
    std::chrono::milliseconds tempoRequisicao_;
    std::mutex mutexJuncao_;  // one joiner at a time
    std::thread thread_;
    bool iniciada_ = false;
    bool encerrada_ = false;
    std::string motivoEncerramento_;
    std::string codEmpresa_;
    std::string dataMovimento_;
    std::atomic<int> tipo_{0};
    std::atomic<bool> encerrando_{false};
    std::atomic<int> passes_{0};

    // The thread's own.
    std::unique_ptr<foundation::SqlConnection> conexao_;
    std::vector<LinhaPendente> pendentes_[4];  // by kind
    std::string url_;
    bool sincroniza_ = false;
    std::string log_ = "N";
};

// The process's publication thread.
TThreadTransmissaoNFeWSZyn& GetThreadTransmissaoNFeWSZyn();

}  // namespace emission
