#include "devices/nfce/enviar_nfce.h"

#include <algorithm>
#include <chrono>

#include "devices/base/contexto_pdv.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/nfce/enviar_nfce_thread.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/rest/thread_data_analytics_rest.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices {

const char* const kTextoNFCeDenegada =
    "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.\r\n"
    "A numeração da NFC-e não poderá ser reutilizada.\r\r"
    "Favor entrar em contato com o contador responsável para verificar\r"
    "a situação fiscal da empresa junto à SEFAZ antes da emissão da\r"
    "próxima NFC-e.";

namespace {

constexpr const char* kClasse = "TFEnviarNFCE";
constexpr const char* kConexaoTransmissao = "CnThreadTrans";
constexpr const char* kConexaoConsulta = "CnThreadCons";
constexpr const char* kSemConexao = "Não foi possível conectar ao banco de dados no diretório informado!";

void Log(const std::string& texto) { foundation::GetLogECF().Debug(kClasse, texto); }

}  // namespace

// Reaches the window from the emission engine's answer-file wait, which
// runs on the transmission worker. The window detaches it before it ends,
// so a worker never holds the last reference to the window itself.
class TFEnviarNFCE::Encaminhador : public foundation::pdv::TFEnviarNFCE {
public:
    Encaminhador(devices::TFEnviarNFCE* janela, std::thread::id principal) : janela_(janela), principal_(principal) {}

    void AtualizarMensagem(const std::string& texto) override {
        if (std::this_thread::get_id() == principal_) {
            // Only the main thread detaches, so no lock is needed (and the
            // window may run queued calls meanwhile).
            if (janela_) janela_->AtualizarMensagem(texto);
            return;
        }
        std::lock_guard lock(mutex_);
        if (janela_) janela_->AtualizarMensagem(texto);
    }

    void Desligar() {
        std::lock_guard lock(mutex_);
        janela_ = nullptr;
    }

private:
    std::mutex mutex_;
    devices::TFEnviarNFCE* janela_;
    std::thread::id principal_;
};

TFEnviarNFCE::TFEnviarNFCE(bool cancelamento, MotorEnviarNFCE motor, std::unique_ptr<VisaoEnviarNFCE> visao)
    : Cancelamento(cancelamento),
      motor_(std::move(motor)),
      visao_(visao ? std::move(visao) : CriarVisaoEnviarNFCE()),
      threadPrincipal_(std::this_thread::get_id()) {
    ThreadTransmissao = std::make_shared<TThreadTransmissao>(motor_, emission::TConfigECF{});
    ThreadConsulta = std::make_shared<TThreadConsulta>(motor_, emission::TConfigECF{});
    encaminhador_ = std::make_shared<Encaminhador>(this, threadPrincipal_);
    foundation::pdv::SetFEnviarNFCE(encaminhador_);
}

TFEnviarNFCE::~TFEnviarNFCE() {
    if (foundation::pdv::FEnviarNFCE() == encaminhador_) foundation::pdv::SetFEnviarNFCE(nullptr);
    encaminhador_->Desligar();
    try {
        AguardarTrabalhadores();
    } catch (...) {
    }
}

int TFEnviarNFCE::TempoLimite(int configurado) { return std::clamp(configurado, 10, 600); }

void TFEnviarNFCE::NaThreadPrincipal(std::function<void()> chamada) {
    {
        std::lock_guard lock(filaMutex_);
        fila_.push_back(std::move(chamada));
    }
}

void TFEnviarNFCE::ProcessarChamadasPendentes() {
    std::deque<std::function<void()>> chamadas;
    {
        std::lock_guard lock(filaMutex_);
        chamadas.swap(fila_);
    }
    for (auto& chamada : chamadas) chamada();
}

void TFEnviarNFCE::AtualizarMensagem(const std::string& texto) {
    if (std::this_thread::get_id() != threadPrincipal_) {
        NaThreadPrincipal([this, texto] { visao_->DefinirMensagem(texto); });
        return;
    }
    visao_->DefinirMensagem(texto);
    visao_->ProcessarEventos();
    ProcessarChamadasPendentes();
}

void TFEnviarNFCE::Mostrar(const std::string& texto) {
    Log(texto);
    AtualizarMensagem(texto);
}

void TFEnviarNFCE::PararAssinador() {
    // The workers learn first, so a run that the stop ends finds its wait
    // already called off; each ends its own signer's process group, which
    // also takes a signer started through a launcher.
    for (const auto& trabalhador : vivos_) trabalhador->PedirParadaAssinador();
    motor_.FinalizarAssinador();
}

void TFEnviarNFCE::AguardarAte(const std::function<bool()>& feito) {
    // A worker waits for a signer program. One started just after the last
    // stop would keep it waiting, so the signers are stopped again at
    // every step until the worker is gone.
    while (true) {
        visao_->ProcessarEventos();
        ProcessarChamadasPendentes();
        if (feito()) return;
        PararAssinador();
        motor_.Aguardar();
    }
}

void TFEnviarNFCE::AguardarTrabalhadores() {
    AguardarAte([this] { return vivos_.empty(); });
}

bool TFEnviarNFCE::Ativo(const TThreadEnviarNFCE* trabalhador) const {
    return std::any_of(vivos_.begin(), vivos_.end(), [&](const auto& v) { return v.get() == trabalhador; });
}

// ---------------------------------------------------------------- emission

void TFEnviarNFCE::ProcessarEmissao(emission::TConfigECF& config, foundation::SqlConnection& conexao,
                                    const std::string& numero, const std::string& serie, std::string& resultado) {
    if (visao_->Visivel()) {
        resultado = EmissaoSegundaFase();
        return;
    }
    foundation::DateTime fimBloqueio;
    if (motor_.EmissaoBloqueada(conexao, fimBloqueio)) {
        const foundation::DateTime fim = config.CONSUMO_INDEVIDO.IsNull() ? fimBloqueio : config.CONSUMO_INDEVIDO;
        foundation::ui::GetUserInterface()->ShowStandardMessage(
            "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até " +
                foundation::FormatDateTime("dd/mm/yyyy hh:nn:ss", fim) + ".\r" +
                "Por favor, aguarde este prazo para tentar novamente.",
            foundation::ui::TipoMensagem::Alerta);
        resultado = kLimiteAtingido;
        return;
    }
    if (motor_.ExcessoRejeicoes(conexao, numero, serie)) {
        const std::string pergunta =
            "Identificamos um número excessivo de uma mesma rejeição para a NFC-e número " + numero + " série " +
            serie + ".\r" + "Caso continue tentando transmitir sem " +
            "corrigir o problema, sua empresa pode ser bloqueada para " + "emissão de novas NFC-es na SEFAZ.\r" +
            "Deseja realmente continuar?";
        if (foundation::ExibirMensagem(pergunta, foundation::ui::TipoMensagem::Confirmacao,
                                       foundation::ui::BotoesMensagem::SimNao) != foundation::ui::mrSim) {
            resultado = kLimiteAtingido;
            return;
        }
    }
    Config = &config;
    Conexao = &conexao;
    Numero = numero;
    Serie = serie;
    ResultadoTransmissao.clear();
    ExibirModal();
    resultado = ResultadoTransmissao;
}

void TFEnviarNFCE::ExibirModal() {
    visao_->ExibirModal([this] {
        FormShow();
        if (Cancelamento) tmrCancelamentoTimer();
        else tmrProcessarTimer();
    });
}

void TFEnviarNFCE::FormShow() {
    foundation::TThreadDataAnalyticsRest::RegistrarRotina("FEnviarNFCE");
    Transmitindo = false;
    Consultando = false;
}

void TFEnviarNFCE::tmrProcessarTimer() {
    std::string resultado;
    ProcessarEmissao(*Config, *Conexao, Numero, Serie, resultado);
    ResultadoTransmissao = resultado;
    visao_->Fechar();
}

void TFEnviarNFCE::tmrCancelamentoTimer() {
    std::string resultado;
    CancelarNFCe(CancCodEmpresa, CancNumero, CancSerie, CancJustificativa, *Config, resultado);
    ResultadoTransmissao = resultado;
    visao_->Fechar();
}

void TFEnviarNFCE::Contagem(const bool& ativo, const std::string& prefixo) {
    while (ativo && TempoRestante > 0) {
        motor_.Aguardar();
        --TempoRestante;
        Mostrar(prefixo + std::to_string(TempoRestante) + ")");
    }
}

std::string TFEnviarNFCE::EmissaoSegundaFase() {
    try {
        ResultadoTransmissao.clear();
        transmissaoEntregue_ = false;
        Mostrar("Gerando XML.");
        emission::NotasLote notas;
        std::string erro;
        motor_.GerarXML(*Conexao, Numero, Serie, *Config, notas, erro);
        if (!erro.empty()) {
            ResultadoTransmissao = erro;
            foundation::ExibirMensagem("Ocorreu o seguinte erro ao gerar o XML da NFC-e:\r\n" + erro,
                                       foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
            return erro;
        }
        const std::string chave = notas.chaves.empty() ? std::string() : notas.chaves.front();
        if (auto* dispositivo = dynamic_cast<TControleNFCe*>(DispositivoPDV().get()))
            dispositivo->DefinirChaveAcesso(chave);

        // A worker of an earlier run that is still waiting for its signer
        // ends first: the runs never overlap on the note or the signer.
        AguardarTrabalhadores();
        MarcarEmailDevido(notas);
        Transmitindo = true;
        TempoRestante = TempoLimite(Config->TempoLimiteTransmissao);
        IniciarTransmissao(notas);
        Contagem(Transmitindo, "Transmitindo XML. (");

        if (TempoRestante == 0) {
            PararAssinador();
            // Without its signer, with nothing more started and no wait or
            // pause going on, the late worker ends at once. Waiting for it
            // means the consultation and the contingency switch never run
            // beside a transmission that may still record an authorisation.
            AguardarAte([this] { return !Transmitindo; });
            const bool autorizadaTarde = transmissaoEntregue_ && ResultadoTransmissao.empty();
            if (!autorizadaTarde) {
                bool consultou = false;
                try {
                    Consultando = true;
                    TempoRestante = TempoLimite(Config->TempoLimiteTransmissao);
                    StatusConsulta.clear();
                    ResultadoConsulta.clear();
                    IniciarConsulta(chave);
                    Contagem(Consultando, "Consultando nota emitida. (");
                    if (TempoRestante == 0) PararAssinador();
                    consultou = true;
                } catch (const std::exception&) {
                    Log("Erro ao consultar nota emitida.");
                }
                // A consultation past its countdown ends once its signer is
                // stopped. The switch below writes the note's row, which
                // that worker may still write on its own connection: two
                // writers of one row make one of them fail. Its late answer,
                // handed back meanwhile, still decides.
                AguardarAte([this] { return !Consultando; });
                const std::string status = consultou ? StatusConsulta : std::string();
                Log("Verificando autorização da NFC-e.");
                if (emission::TClassGerarXmlNfe::NotaAutorizada(status)) {
                    Log("Altera status pelo XML de consulta.");
                    motor_.ProcessarRetornoConsulta(*Conexao, Config->CodEmpresa, Numero, Serie, chave);
                    ResultadoTransmissao.clear();
                } else {
                    Log("Habilitando Contingência");
                    const std::string texto =
                        motor_.HabilitarContingencia(*Conexao, Config->CodEmpresa, notas, *Config);
                    // The note went to contingency, or it stays unauthorised
                    // with the transmission's failure: never an empty text,
                    // which would read as an authorisation.
                    if (!texto.empty() || ResultadoTransmissao.empty()) ResultadoTransmissao = texto;
                }
            }
        }

        if (ResultadoTransmissao.empty()) {
            motor_.LimparRejeicoes(*Conexao, Numero, Serie);
            return {};
        }
        if (ResultadoTransmissao != kContingencia) {
            // The cashier hears "denied" only of a note recorded denied: SEFAZ's
            // reason may read "Uso Denegado" for a status the engine records
            // as a rejection (302, 303).
            if (NotaGravadaDenegada()) ResultadoTransmissao = kTextoNFCeDenegada;
            foundation::ExibirMensagem(
                "Ocorreu o seguinte problema na transmissão do XML da NFC-e:\r\n" + ResultadoTransmissao,
                foundation::ui::TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
        }
        return ResultadoTransmissao;
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool TFEnviarNFCE::NotaGravadaDenegada() {
    try {
        if (!Conexao || !Config) return false;
        auto registro =
            foundation::TComplnfceDao(*Conexao).buscaPorChave(foundation::TIdentidadeNota(Config->CodEmpresa, Numero, Serie));
        return registro && foundation::Trim(registro->Status) == "D";
    } catch (const std::exception& e) {
        // Unread, the note is not called denied; its failure text is shown as it is.
        Log(std::string("Status da NFC-e não lido: ") + e.what());
        return false;
    }
}

void TFEnviarNFCE::MarcarEmailDevido(const emission::NotasLote& notas) {
    // From the submission on SEFAZ may come to hold the note however the
    // transmission ends (a stop, a time-out, contingency): its consumer
    // e-mail is owed until the note is authorised and e-mailed. The mark
    // goes into the note's row, where the monitor finds it from another
    // machine. The sale is not held up for it: a failure is logged.
    if (!motor_.MarcarEmailDevido || notas.Quantidade() == 0) return;
    try {
        motor_.MarcarEmailDevido(*Conexao, notas.Nota(0, Config->CodEmpresa));
    } catch (const std::exception& e) {
        foundation::GetLogECF().Erro(kClasse, std::string("E-mail do consumidor não registrado como pendente: ") +
                                                  e.what());
    }
}

bool TFEnviarNFCE::Iniciar(const std::shared_ptr<TThreadEnviarNFCE>& trabalhador, const std::string& nome) {
    auto conexao = motor_.CriarConexao(nome);
    if (!conexao || !motor_.Conectada(*conexao)) return false;
    // Read here, on the emission's connection: the workers touch no
    // process-wide service of their own.
    trabalhador->LogCappta = motor_.ParametroInteiro(*Conexao, "LOGCAPPTA");
    vivos_.push_back(trabalhador);
    TThreadEnviarNFCE* bruto = trabalhador.get();
    const bool transmissao = bruto == transmissaoAtual_;
    trabalhador->Iniciar(*this, std::move(conexao), [this, bruto, transmissao] {
        if (transmissao) TransmissaoTerminate(bruto);
        else ConsultaTerminate(bruto);
    });
    return true;
}

void TFEnviarNFCE::IniciarTransmissao(const emission::NotasLote& notas) {
    if (!ThreadTransmissao) ThreadTransmissao = std::make_shared<TThreadTransmissao>(motor_, *Config);
    auto trabalhador = ThreadTransmissao;
    trabalhador->Config = *Config;
    trabalhador->Notas = notas;
    if (auto pdv = ConfigPDV()) {
        trabalhador->UF = pdv->Estado;
        trabalhador->SerieMFE = pdv->SeriePDV;
    }
    if (trabalhador->UF == "CE") {
        // The batch the generation wrote, named by the note it generated.
        const foundation::TIdentidadeNota nota = notas.Nota(0, Config->CodEmpresa);
        trabalhador->NumeroMFE = nota.NumeroFormatado();
        trabalhador->ArquivoLote = emission::ArquivoLote(Config->DiretorioXML, nota);
    }
    transmissaoAtual_ = trabalhador.get();
    Log("Acessando ThreadTransmissao.");
    if (!Iniciar(trabalhador, kConexaoTransmissao)) {
        transmissaoAtual_ = nullptr;
        Transmitindo = false;
        ResultadoTransmissao = kSemConexao;
        transmissaoEntregue_ = true;
    }
    ThreadTransmissao.reset();
}

void TFEnviarNFCE::IniciarConsulta(const std::string& chave) {
    if (!ThreadConsulta) ThreadConsulta = std::make_shared<TThreadConsulta>(motor_, *Config);
    auto trabalhador = ThreadConsulta;
    trabalhador->Config = *Config;
    trabalhador->Chave = chave;
    trabalhador->CodEmpresa = Config->CodEmpresa;
    consultaAtual_ = trabalhador.get();
    Log("Acessando ThreadConsulta.");
    ThreadConsulta.reset();
    if (!Iniciar(trabalhador, kConexaoConsulta)) {
        consultaAtual_ = nullptr;
        Consultando = false;
        throw foundation::Erro(kSemConexao);
    }
}

void TFEnviarNFCE::Terminou(TThreadEnviarNFCE* trabalhador) {
    auto it = std::find_if(vivos_.begin(), vivos_.end(), [&](const auto& v) { return v.get() == trabalhador; });
    if (it == vivos_.end()) return;
    auto fim = *it;
    vivos_.erase(it);
    fim->Juntar();
}

void TFEnviarNFCE::TransmissaoTerminate(TThreadEnviarNFCE* trabalhador) {
    if (trabalhador == transmissaoAtual_) {
        Transmitindo = false;
        transmissaoAtual_ = nullptr;
    }
    Terminou(trabalhador);
}

void TFEnviarNFCE::ConsultaTerminate(TThreadEnviarNFCE* trabalhador) {
    if (trabalhador == consultaAtual_) {
        Consultando = false;
        consultaAtual_ = nullptr;
    }
    Terminou(trabalhador);
}

// ------------------------------------------------------------ cancellation

void TFEnviarNFCE::CancelarNFCe(const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                                const std::string& justificativa, emission::TConfigECF& config,
                                std::string& resultado) {
    if (visao_->Visivel()) {
        resultado = CancelamentoSegundaFase();
        return;
    }
    CancCodEmpresa = codEmpresa;
    CancNumero = numero;
    CancSerie = serie;
    CancJustificativa = justificativa;
    Config = &config;
    auto dm = DmPDV();
    Conexao = dm ? dm->Conexao() : nullptr;
    ResultadoTransmissao.clear();
    ExibirModal();
    resultado = ResultadoTransmissao;
}

std::string TFEnviarNFCE::CancelamentoSegundaFase() {
    try {
        Mostrar("Cancelando nota.");
        std::string texto;
        auto pdv = ConfigPDV();
        if (pdv && pdv->Estado == "CE") {
            if (!motor_.CancelarNFCeMFE) throw foundation::Erro(kMFEIndisponivel);
            if (!Conexao) throw foundation::Erro(kSemConexao);
            texto = motor_.CancelarNFCeMFE(*Conexao, CancJustificativa, CancNumero, CancSerie, 23);
        } else {
            if (!Conexao) throw foundation::Erro(kSemConexao);
            texto = motor_.Cancelar(*Conexao, CancCodEmpresa, CancNumero, CancSerie, CancJustificativa, *Config);
        }
        if (!texto.empty())
            foundation::ExibirMensagem(
                "Não foi possível efetuar o cancelamento da NFC-e pelo seguinte motivo:\r\n" + texto,
                foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
        return texto;
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::unique_ptr<TFEnviarNFCE>& FEnviarNFCE() {
    static std::unique_ptr<TFEnviarNFCE> janela;
    return janela;
}

}  // namespace devices
