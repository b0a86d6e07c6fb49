#pragma once
#include <memory>
#include <string>
#include <thread>

#include "devices/nfce/enviar_nfce_motor.h"
#include "emission/config_ecf.h"
#include "emission/signer/executar_assinador.h"

namespace foundation {
class SqlConnection;
}

namespace devices {

class TFEnviarNFCE;

// A worker thread of the transmission window. It owns its database
// connection and closes it on its own thread before it ends; its result
// reaches the window only through calls queued for the main thread: first
// AtualizarResultado, then the window's terminate handler. Everything the
// worker reads is given to it before it starts (copies), so it shares no
// state with the main thread but the stop of its signer (an atomic flag).
class TThreadEnviarNFCE {
public:
    explicit TThreadEnviarNFCE(const MotorEnviarNFCE& motor, const emission::TConfigECF& config);
    virtual ~TThreadEnviarNFCE();
    TThreadEnviarNFCE(const TThreadEnviarNFCE&) = delete;
    TThreadEnviarNFCE& operator=(const TThreadEnviarNFCE&) = delete;

    // Starts the thread on `conexao`; `terminar` runs on the main thread
    // after AtualizarResultado.
    void Iniciar(TFEnviarNFCE& janela, std::unique_ptr<foundation::SqlConnection> conexao,
                 std::function<void()> terminar);
    // Waits for the thread (it has ended or is about to).
    void Juntar();
    // Any thread: asks the worker to end its work with the signer. On its
    // own thread the worker then ends the signer it runs with its process
    // group (what the signer started in that group; a child that left it,
    // with setsid, runs on), starts none any more, and its waits and pauses
    // give up (emission::ParadaAssinador).
    void PedirParadaAssinador() { parada_.Pedir(); }

    // Written by the worker until it ends; read on the main thread after.
    std::string Resultado;
    emission::TConfigECF Config;
    // PARADIV "LOGCAPPTA", read before the start.
    int LogCappta = 0;

protected:
    virtual void Execute() = 0;
    // Main thread: copies the result into the window.
    virtual void AtualizarResultado(TFEnviarNFCE& janela) = 0;
    foundation::SqlConnection& Conexao() { return *conexao_; }

    MotorEnviarNFCE motor_;

private:
    void Executar(TFEnviarNFCE& janela, std::function<void()> terminar);

    std::unique_ptr<foundation::SqlConnection> conexao_;
    emission::ParadaAssinador parada_;
    std::thread thread_;
};

// Sends the note to SEFAZ (through the signer program, or the MFE in Ceará).
class TThreadTransmissao : public TThreadEnviarNFCE {
public:
    using TThreadEnviarNFCE::TThreadEnviarNFCE;

    emission::NotasLote Notas;
    std::string UF;           // state of the point of sale
    std::string NumeroMFE;    // the note's number, 8 digits
    std::string SerieMFE;     // the point of sale's series
    std::string ArquivoLote;  // the note's XML_LOTE file in the XML folder (emission::ArquivoLote)

protected:
    void Execute() override;
    void AtualizarResultado(TFEnviarNFCE& janela) override;
};

// Asks SEFAZ for the note's situation.
class TThreadConsulta : public TThreadEnviarNFCE {
public:
    using TThreadEnviarNFCE::TThreadEnviarNFCE;

    std::string Chave;
    std::string Status, Mensagem, DataHoraProtocolo, Protocolo;
    std::string CodEmpresa;

protected:
    void Execute() override;
    void AtualizarResultado(TFEnviarNFCE& janela) override;
};

}  // namespace devices
