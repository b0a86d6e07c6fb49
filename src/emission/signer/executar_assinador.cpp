#include "emission/signer/executar_assinador.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "emission/signer/comando_assinador.h"
#include "emission/signer/mensagem_espera.h"
#include "foundation/logging/logs.h"
#include "foundation/pdv/enviar_nfce.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace emission {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";
constexpr milliseconds kIntervalo(300);
// The pause between polls is slept in slices this long, the message loop
// turning before each.
constexpr milliseconds kFatia(100);

std::mutex g_tempoMutex;
TempoAssinador g_tempo;

// The stop of the signer this thread waits for (ScopedParadaAssinador).
bool AssinadorParado() { return RunsStopped(); }

// The timing in force, with the defaults filled in.
TempoAssinador TempoAtual() {
    TempoAssinador tempo = ObterTempoAssinador();
    if (!tempo.agora) tempo.agora = [] { return std::chrono::steady_clock::now(); };
    if (!tempo.dormir) tempo.dormir = [](milliseconds ms) { std::this_thread::sleep_for(ms); };
    return tempo;
}

std::string Formatar(const char* modelo, const std::string& valor) {
    std::string texto = modelo;
    const auto pos = texto.find("%s");
    if (pos != std::string::npos) texto.replace(pos, 2, valor);
    return texto;
}

// The lines of a text file, split at CR LF, CR or LF.
std::optional<std::vector<std::string>> LinhasDoArquivo(const std::string& arquivo) {
    std::error_code ec;
    if (!fs::is_regular_file(arquivo, ec)) return std::nullopt;
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return std::nullopt;
    std::ostringstream bytes;
    bytes << entrada.rdbuf();
    const std::string texto = foundation::DecodeFileText(bytes.str());
    std::vector<std::string> linhas;
    std::string linha;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(std::move(linha));
            linha.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            linha += c;
        }
    }
    if (!linha.empty()) linhas.push_back(std::move(linha));
    return linhas;
}

void ApagarAnterior(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
    if (ec && fs::exists(arquivo)) {
        const std::string texto = "Não foi possível apagar o arquivo \"" + arquivo + "\" da execução anterior: " + ec.message();
        foundation::GetLog().Erro(kClasse, texto);
        throw foundation::Erro(texto);
    }
}

void GravarSaida(const std::string& arquivo, const std::string& texto) {
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << texto;
    saida.close();
    if (!saida) {
        const std::string erro = "Não foi possível gravar o arquivo \"" + arquivo + "\".";
        foundation::GetLog().Erro(kClasse, erro);
        throw foundation::Erro(erro);
    }
}

// Tells when an answer file is there and whole. The program may still be
// writing it when it first appears: a file that reads as well-formed XML is
// whole; one that does not counts as whole only once it stays unchanged from
// one poll to the next (a complete but broken answer, which its reader then
// reports).
class VigiaArquivo {
public:
    explicit VigiaArquivo(std::string arquivo) : arquivo_(std::move(arquivo)) {}

    bool Existe() const {
        std::error_code ec;
        return fs::is_regular_file(arquivo_, ec);
    }

    bool Pronto() {
        std::error_code ec;
        if (!fs::is_regular_file(arquivo_, ec)) {
            anterior_.reset();
            return false;
        }
        const auto tamanho = fs::file_size(arquivo_, ec);
        if (ec) return false;
        const auto alteracao = fs::last_write_time(arquivo_, ec);
        if (ec) return false;
        pugi::xml_document documento;
        if (documento.load_file(arquivo_.c_str()).status == pugi::status_ok && documento.document_element())
            return true;
        const bool estavel = anterior_ && anterior_->first == tamanho && anterior_->second == alteracao;
        anterior_ = std::make_pair(tamanho, alteracao);
        if (!estavel) {
            foundation::GetLog().Debug(kClasse, "Arquivo de retorno incompleto, aguardando: " + arquivo_);
        }
        return estavel;
    }

private:
    std::string arquivo_;
    std::optional<std::pair<std::uintmax_t, fs::file_time_type>> anterior_;
};

// The pause between two polls, turning the message loop (on its thread)
// before every slice. False when the program is asked to end or the signer
// this thread waits for was stopped: the wait gives up, and the log says
// why. After a stop the wait takes one last look at its file (UltimaOlhada);
// at the end the answer counts as not there.
bool Pausar(const TempoAssinador& tempo, const std::string& arquivo) {
    for (milliseconds feito(0); feito < kIntervalo; feito += kFatia) {
        if (TurnLoopAndCheckEnd()) {
            foundation::GetLogArquivo().Info(
                kClasse, "Espera pelo arquivo " + arquivo + " interrompida: o programa está sendo encerrado.");
            return false;
        }
        if (AssinadorParado()) {
            foundation::GetLog().Info(kClasse,
                                      "Espera pelo arquivo " + arquivo + " interrompida: o assinador foi finalizado.");
            return false;
        }
        tempo.dormir(std::min(kFatia, kIntervalo - feito));
    }
    return true;
}

// What a wait that Pausar ended gives: after a stop of the signer, whether
// the answer was already there and whole; at the program's end, nothing.
bool UltimaOlhada(VigiaArquivo& vigia) { return AssinadorParado() && vigia.Pronto(); }

// The answer wait shared by AguardarArquivoRetorno and its twin: `polls`
// polls 300 ms apart, the countdown from `contagem` handed to `mostrar`
// (which may show nothing), an early stop on the program's fatal report.
bool AguardarRetorno(const std::string& arquivo, int polls, int contagem,
                     const std::function<void(const std::string&)>& mostrar) {
    const TempoAssinador tempo = TempoAtual();
    const auto inicio = tempo.agora();
    const auto limite = kIntervalo * polls;
    auto& log = foundation::GetLog();
    VigiaArquivo vigia(arquivo);
    int contador = contagem;
    long long ultimoSegundo = -1;
    for (int poll = 0; poll < polls; ++poll) {
        if (poll > 0 && tempo.agora() - inicio >= limite) break;
        if (!Pausar(tempo, arquivo)) return UltimaOlhada(vigia);
        log.Debug(kClasse, "Aguardando Retorno SEFAZ, Aguarda ArqRetorno");
        const long long segundos = static_cast<long long>(poll) * kIntervalo.count() / 1000;
        if (segundos != ultimoSegundo && contador > 0) {
            mostrar("Aguardando Retorno SEFAZ. (" + std::to_string(contador) + ")");
            --contador;
            ultimoSegundo = segundos;
        }
        log.Debug(kClasse, "Aguardando Retorno SEFAZ, Aguarda ArqRetorno " + arquivo);
        if (vigia.Pronto()) return true;
        if (!vigia.Existe()) {
            const std::string avaliacao = AvaliarRetornoExec(arquivo);
            log.Debug(kClasse, "Avaliar Retorno Exec " + avaliacao);
            if (!avaliacao.empty()) return false;
        }
    }
    // A file that turned up but kept changing to the end goes to its
    // reader, which tells what is wrong with it.
    return vigia.Existe();
}

std::string Ler(const fs::path& link) {
    std::error_code ec;
    fs::path destino = fs::read_symlink(link, ec);
    return ec ? std::string() : destino.string();
}

// argv[0] of a process, made absolute against its current folder.
std::string ProgramaDoProcesso(const fs::path& proc) {
    std::ifstream entrada(proc / "cmdline", std::ios::binary);
    std::string primeiro;
    if (!entrada || !std::getline(entrada, primeiro, '\0')) return {};
    fs::path caminho(primeiro);
    if (caminho.is_relative()) {
        const std::string pasta = Ler(proc / "cwd");
        if (pasta.empty()) return {};
        caminho = fs::path(pasta) / caminho;
    }
    return caminho.lexically_normal().string();
}

// The parent of a process (the field after the name in /proc/<pid>/stat,
// whose name may hold spaces and parentheses); 0 when it is gone.
pid_t ProcessoPai(pid_t pid) {
    std::ifstream entrada("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    if (!std::getline(entrada, linha)) return 0;
    const auto fimNome = linha.rfind(')');
    if (fimNome == std::string::npos) return 0;
    std::istringstream campos(linha.substr(fimNome + 1));
    std::string estado;
    pid_t pai = 0;
    campos >> estado >> pai;
    return pai;
}

// A process this program started, itself or through a launcher that is
// still running (an orphan passed to another parent is no longer ours).
bool DescendenteDesteProcesso(pid_t pid) {
    const pid_t proprio = ::getpid();
    for (int nivel = 0; nivel < 64 && pid > 1; ++nivel) {
        pid = ProcessoPai(pid);
        if (pid == proprio) return true;
    }
    return false;
}

}  // namespace

void DefinirTempoAssinador(TempoAssinador tempo) {
    std::lock_guard lock(g_tempoMutex);
    g_tempo = std::move(tempo);
}

TempoAssinador ObterTempoAssinador() {
    std::lock_guard lock(g_tempoMutex);
    return g_tempo;
}

ScopedTempoAssinador::ScopedTempoAssinador(TempoAssinador tempo) : anterior_(ObterTempoAssinador()) {
    DefinirTempoAssinador(std::move(tempo));
}

ScopedTempoAssinador::~ScopedTempoAssinador() { DefinirTempoAssinador(std::move(anterior_)); }

ScopedParadaAssinador::ScopedParadaAssinador(const ParadaAssinador& parada) : execucoes_(parada.pedida_) {}

ScopedParadaAssinador::~ScopedParadaAssinador() = default;

bool TrabalhoComAssinadorEncerrado() {
    return AssinadorParado() || (foundation::ui::OnEventLoopThread() && foundation::ui::EndRequested());
}

std::string LinhaErroFatal(const std::string& arquivoSaida) {
    const auto linhas = LinhasDoArquivo(arquivoSaida);
    if (!linhas) return {};
    for (std::size_t i = 0; i < linhas->size(); ++i) {
        if ((*linhas)[i].find("Erro Fatal") == std::string::npos) continue;
        if (i + 1 < linhas->size() && !foundation::Trim((*linhas)[i + 1]).empty()) return "-" + (*linhas)[i + 1];
        // No explanation: the report line itself, so that the failure is
        // never taken for an empty text (which means success to callers).
        return "-" + foundation::Trim((*linhas)[i]);
    }
    return {};
}

std::string AvaliarRetornoExec(const std::string& arquivoRetorno) {
    return LinhaErroFatal(ArquivoSaidaAssinador(arquivoRetorno));
}

std::string AvaliarRetornoAssinatura(const std::string& arquivoAssinado) {
    const std::string proprio = LinhaErroFatal(fs::path(arquivoAssinado).replace_extension(".txt").string());
    return proprio.empty() ? AvaliarRetornoExec(arquivoAssinado) : proprio;
}

std::string TextoAssinadorNaoIniciado(const std::string& programa, const std::string& motivo) {
    return "Não foi possível executar o programa assinador " + programa + ": " + motivo + ".";
}

bool PExecutarWs(const CommandLine& comando, const std::string& arquivoRetorno, bool offScreen, bool gerarLog) {
    foundation::IniciarLog("PExecutarWs", gerarLog ? "S" : "N");
    auto& log = foundation::GetLog();
    const std::string saida = ArquivoSaidaAssinador(arquivoRetorno);
    ApagarAnterior(arquivoRetorno);
    ApagarAnterior(saida);

    const std::string linha = comando.Text();
    log.Debug(kClasse, "PExecutarWs :" + linha);
    std::string output;
    std::string error;
    std::string naoIniciado;
    const bool executou = RedirectedExecute(comando, output, error, "", "N", offScreen,
                                            ObterTempoAssinador().tempoLimiteExecucaoMs, &naoIniciado);
    if (!executou && (naoIniciado == kNotStartedProgramEnding || naoIniciado == kNotStartedRunsStopped))
        throw EAssinadorEncerramento(TextoAssinadorNaoIniciado(comando.Program(), naoIniciado));
    if (!executou && !naoIniciado.empty())
        throw EAssinadorNaoIniciado(TextoAssinadorNaoIniciado(comando.Program(), naoIniciado));
    log.Debug(kClasse, "Output :" + output);
    log.Debug(kClasse, "Error :" + error);
    GravarSaida(saida, linha + "\r\n" + output + "\r\n");
    return executou;
}

bool AguardarArquivo(const std::string& arquivo, int segundos) {
    const TempoAssinador tempo = TempoAtual();
    const auto inicio = tempo.agora();
    const auto limite = milliseconds(static_cast<long long>(segundos) * 1000);
    VigiaArquivo vigia(arquivo);
    for (long long testes = 1;; ++testes) {
        if (vigia.Pronto()) return true;
        if (!Pausar(tempo, arquivo)) return UltimaOlhada(vigia);
        if (kIntervalo * testes > limite || tempo.agora() - inicio > limite) break;
    }
    return vigia.Existe();
}

bool AguardarArquivoRetorno(const std::string& arquivo, bool mostrarProgresso) {
    return AguardarRetorno(arquivo, 101, 30, [mostrarProgresso](const std::string& texto) {
        if (!mostrarProgresso) return;
        if (auto janela = foundation::pdv::FEnviarNFCE()) janela->AtualizarMensagem(texto);
    });
}

bool AguardarArquivoRetornoNFe(const std::string& arquivo, bool mostrarProgresso) {
    return AguardarRetorno(arquivo, 201, 60, [mostrarProgresso](const std::string& texto) {
        if (!mostrarProgresso) return;
        if (JanelaMensagemEspera* janela = FMensagemEspera()) MostrarMensagemEspera(*janela, texto, false);
    });
}

std::string ExecutarEAguardarRetorno(const CommandLine& comando, const std::string& arquivoRetorno, bool offScreen,
                                     bool gerarLog, const std::function<bool(const std::string&)>& aguardar) {
    PExecutarWs(comando, arquivoRetorno, offScreen, gerarLog);
    if (aguardar(arquivoRetorno)) return {};
    const std::string avaliacao = AvaliarRetornoExec(arquivoRetorno);
    if (!avaliacao.empty() && avaliacao.front() == '-') return avaliacao.substr(1);
    return Formatar(kArquivoRetornoNaoEncontrado, arquivoRetorno);
}

int FinalizarAssinador() {
    const fs::path programa = fs::path(ProgramaAssinador()).lexically_normal();
    struct stat alvo {};
    if (::stat(programa.c_str(), &alvo) != 0) return 0;
    const uid_t usuario = ::getuid();
    const pid_t proprio = ::getpid();
    int finalizados = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(nome));
        if (pid == proprio) continue;
        struct stat processo {};
        if (::stat(it->path().c_str(), &processo) != 0 || processo.st_uid != usuario) continue;
        struct stat executavel {};
        if (::stat((it->path() / "exe").c_str(), &executavel) != 0) continue;
        if (executavel.st_dev != alvo.st_dev || executavel.st_ino != alvo.st_ino) continue;
        if (ProgramaDoProcesso(it->path()) != programa.string()) continue;
        if (!DescendenteDesteProcesso(pid)) continue;
        if (::kill(pid, SIGKILL) == 0) {
            ++finalizados;
            foundation::GetLog().Info(kClasse, "FinalizarAssinador: processo " + nome + " finalizado");
        }
    }
    return finalizados;
}

}  // namespace emission
