/*
 * Runs a transmission or a consultation on a worker thread and brings its result back to the
 * window on the main thread. Executar calls the subclass's Execute, turns an exception into result
 * text, drops the connection and then queues one call that delivers the result and runs the end
 * handler. The window remembers its current workers, and a result from any other worker is
 * dropped.
 */
#include "devices/nfce/enviar_nfce_thread.h"

#include "devices/nfce/enviar_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"

namespace devices {

namespace {
constexpr int kCodigoUFCeara = 23;
}  // namespace

TThreadEnviarNFCE::TThreadEnviarNFCE(const MotorEnviarNFCE& motor, const emission::TConfigECF& config)
    : Config(config), motor_(motor) {}

TThreadEnviarNFCE::~TThreadEnviarNFCE() { Juntar(); }

void TThreadEnviarNFCE::Iniciar(TFEnviarNFCE& janela, std::unique_ptr<foundation::SqlConnection> conexao,
                                std::function<void()> terminar) {
    // Stored before the thread starts, because Execute dereferences it without a check. The window
    // is captured by reference and must outlive the worker and its queued call.
    conexao_ = std::move(conexao);
    thread_ = std::thread([this, &janela, terminar = std::move(terminar)]() mutable {
        Executar(janela, std::move(terminar));
    });
}

void TThreadEnviarNFCE::Juntar() {
    // Not joinable before Iniciar or after an earlier join, so the destructor may call this again.
    if (thread_.joinable()) thread_.join();
}

void TThreadEnviarNFCE::Executar(TFEnviarNFCE& janela, std::function<void()> terminar) {
    // An exception leaving a std::thread's function would terminate the program.
    try {
        emission::ScopedParadaAssinador parada(parada_);
        Execute();
    } catch (const std::exception& e) {
        Resultado = e.what();
    } catch (...) {
        Resultado = "Erro desconhecido.";
    }
    // The connection is closed here, by its only user, before the main
    // thread can learn that the worker ended.
    try {
        // A failure to close is swallowed so that the end is still announced, with Resultado as
        // Execute left it.
        conexao_.reset();
    } catch (...) {
    }
    // The worker object must stay alive until this queued call has run.
    janela.NaThreadPrincipal([this, &janela, terminar = std::move(terminar)] {
        AtualizarResultado(janela);
        terminar();
    });
}

void TThreadTransmissao::Execute() {
    if (UF != "CE") {
        if (LogCappta == 1) foundation::GetLogECF().Debug("TThreadTransmissao", "Transmissão da NFC-e pela Thread.");
        Resultado = motor_.Transmitir(Conexao(), Config.CodEmpresa, Notas, Config);
        return;
    }
    if (!motor_.EnviarNFCeMFE) throw foundation::Erro(kMFEIndisponivel);
    Resultado = motor_.EnviarNFCeMFE(Conexao(), ArquivoLote, NumeroMFE, SerieMFE, kCodigoUFCeara);
}

void TThreadTransmissao::AtualizarResultado(TFEnviarNFCE& janela) {
    if (janela.transmissaoAtual_ != this) return;  // a worker of an earlier run
    janela.ResultadoTransmissao = Resultado;
    // A separate flag is needed because an empty result means authorised, so the text alone cannot
    // show whether an answer has arrived.
    janela.transmissaoEntregue_ = true;
}

void TThreadConsulta::Execute() {
    if (LogCappta == 1) foundation::GetLogECF().Debug("TThreadConsulta", "Consulta da NFC-e pela Thread.");
    emission::RetornoConsultaSituacao retorno;
    Resultado = motor_.ConsultarSituacao(Conexao(), Chave, retorno, CodEmpresa, Config);
    Status = retorno.cStat;
    Mensagem = retorno.mensagem;
    DataHoraProtocolo = retorno.dataHoraRecebimento;
    Protocolo = retorno.protocolo;
}

void TThreadConsulta::AtualizarResultado(TFEnviarNFCE& janela) {
    if (janela.consultaAtual_ != this) return;
    janela.ResultadoConsulta = Resultado;
    // Message, date and protocol stay in the worker, where the window can read them.
    janela.StatusConsulta = Status;
}

}  // namespace devices
