#include "foundation/logging/logs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/program_folder.h"

namespace foundation {
namespace fs = std::filesystem;
namespace {

constexpr const char* kInicio = "**** Log iniciado ****";
constexpr const char* kFim = "**** Log finalizado ****";
// What a line break inside a message becomes in the line.
constexpr std::string_view kQuebraNaMensagem = "\n    ";

std::string DataArquivo(const DateTime& d) {
    auto p = d.GetParts();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

fs::path PastaLog() { return platform::ProgramFolder() / "log"; }

void CriarPasta(const fs::path& pasta) {
    std::error_code ec;
    fs::create_directories(pasta, ec);
}

std::string NomeBase(const std::string& nome) { return nome.empty() ? platform::ExecutableBaseName() : nome; }

// Appends one whole line with a single write; false when the file cannot be opened.
bool Anexar(const fs::path& arquivo, const std::string& linha) {
    int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = linha.data();
    size_t falta = linha.size();
    while (falta > 0) {
        ssize_t n = ::write(fd, p, falta);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        p += n;
        falta -= static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

const char* TextoNivel(NivelLog nivel) {
    switch (nivel) {
        case NivelLog::Debug: return "DEBUG ";
        case NivelLog::Info: return "INFO  ";
        case NivelLog::Alerta: return "ALERTA";
        case NivelLog::Erro: return "ERRO  ";
    }
    return "ERRO";  // a level value outside the four
}

}  // namespace

unsigned IdThreadAtual() { return static_cast<unsigned>(::gettid()); }

std::string FormatarLinhaLog(const DateTime& quando, unsigned thread_id, std::string_view nivel,
                             const LogSender& sender, std::string_view mensagem) {
    auto p = quando.GetParts();
    char cabeca[64];
    std::snprintf(cabeca, sizeof cabeca, "%04d-%02d-%02d %02d:%02d:%02d %08X ", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, thread_id);
    std::string classe = sender.name();
    if (classe.empty()) {
        classe = "*";
    } else if (classe.size() < 32) {
        classe.resize(32, ' ');
    }
    std::string linha;
    linha.reserve(64 + classe.size() + mensagem.size());
    linha += cabeca;
    linha += nivel;
    linha += " : [";
    linha += classe;
    linha += "] ";
    // A message's own line breaks ("\r\n", "\r" or "\n"; the dialogs' texts
    // carry bare "\r") go on an indented line of their own: a bare "\r"
    // would send a terminal back to the start of the line, over its date.
    for (size_t i = 0;;) {
        const size_t quebra = mensagem.find_first_of("\r\n", i);
        linha += mensagem.substr(i, quebra - i);
        if (quebra == std::string_view::npos) break;
        linha += kQuebraNaMensagem;
        i = quebra + (mensagem.compare(quebra, 2, "\r\n") == 0 ? 2 : 1);
    }
    return linha;
}

// ---- TLogArquivo ----

TLogArquivo::TLogArquivo(const std::string& nome) : pasta_(PastaLog()), nome_(NomeBase(nome)) {
    CriarPasta(pasta_);
    data_arquivo_ = Clock::Today();
    arquivo_ = pasta_ / ("Log" + nome_ + DataArquivo(data_arquivo_) + ".txt");
    Info("TLogArquivo", kInicio);
}

TLogArquivo::~TLogArquivo() { Info("TLogArquivo", kFim); }

void TLogArquivo::Debug(const LogSender& sender, std::string_view mensagem) { Escrever("DEBUG", sender, mensagem); }
void TLogArquivo::Info(const LogSender& sender, std::string_view mensagem) { Escrever("INFO", sender, mensagem); }
void TLogArquivo::Erro(const LogSender& sender, std::string_view mensagem) { Escrever("ERRO", sender, mensagem); }

fs::path TLogArquivo::NomeArquivo() const {
    std::lock_guard lock(mutex_);
    DateTime hoje = Clock::Today();
    if (hoje != data_arquivo_) return pasta_ / ("Log" + nome_ + DataArquivo(hoje) + ".txt");
    return arquivo_;
}

void TLogArquivo::Escrever(std::string_view nivel, const LogSender& sender, std::string_view mensagem) {
    try {
        std::lock_guard lock(mutex_);
        const DateTime agora = Clock::Now();
        if (agora.DateOnly() != data_arquivo_) {
            data_arquivo_ = agora.DateOnly();
            arquivo_ = pasta_ / ("Log" + nome_ + DataArquivo(data_arquivo_) + ".txt");
        }
        Anexar(arquivo_, FormatarLinhaLog(agora, IdThreadAtual(), nivel, sender, mensagem) + "\n");
    } catch (...) {
        // The caller never sees a failure of the log.
    }
}

// ---- TLog / TLogECF ----

LogSerializado::LogSerializado(const char* classe, const char* prefixo, const std::string& nome, bool habilitado)
    : classe_(classe), habilitado_(habilitado) {
    fs::path pasta = PastaLog();
    arquivo_ = pasta / (prefixo + NomeBase(nome) + DataArquivo(Clock::Today()) + ".txt");
    CriarPasta(pasta);
    Escrever(NivelLog::Info, classe_, kInicio);
}

LogSerializado::~LogSerializado() { Escrever(NivelLog::Info, classe_, kFim); }

void LogSerializado::Escrever(NivelLog nivel, const LogSender& sender, std::string_view mensagem) {
    try {
        std::lock_guard lock(mutex_);
        if (!habilitado_) return;
        const std::string linha = FormatarLinhaLog(Clock::Now(), IdThreadAtual(), TextoNivel(nivel), sender, mensagem) + "\n";
        thread_local std::minstd_rand aleatorio(static_cast<unsigned>(IdThreadAtual()));
        for (int tentativa = 1; tentativa <= 16; ++tentativa) {
            if (Anexar(arquivo_, linha)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + aleatorio() % 16));
        }
    } catch (...) {
        // The line is lost; the caller never sees it.
    }
}

// ---- The process-wide instances ----

namespace {

struct Instancias {
    std::mutex mutex;
    std::unique_ptr<TLogArquivo> arquivo;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TLogECF> ecf;
    // Loggers a reset ended: another thread may still hold one and write
    // through it, so they live as long as the process.
    std::vector<std::unique_ptr<TLogArquivo>> arquivos_encerrados;
    std::vector<std::unique_ptr<TLog>> logs_encerrados;
    std::vector<std::unique_ptr<TLogECF>> ecfs_encerrados;
    bool fim_registrado = false;
};

// Never destroyed: the loggers end in an exit handler, which runs before
// the clock and the program folder that they use are torn down.
Instancias& Globais() {
    static Instancias* g = new Instancias;
    return *g;
}

void AoTerminar() { ResetLogsForTests(); }

void RegistrarFim(Instancias& g) {
    if (!g.fim_registrado) {
        g.fim_registrado = true;
        std::atexit(AoTerminar);
    }
}

}  // namespace

TLogArquivo& GetLogArquivo() {
    auto& g = Globais();
    std::lock_guard lock(g.mutex);
    if (!g.arquivo) {
        RegistrarFim(g);
        g.arquivo = std::make_unique<TLogArquivo>("");
    }
    return *g.arquivo;
}

void IniciarLog(const std::string& nome, const std::string& habilitado) {
    auto& g = Globais();
    std::lock_guard lock(g.mutex);
    if (g.log) return;
    RegistrarFim(g);
    g.log = std::make_unique<TLog>(nome, habilitado == "S");
}

TLog& GetLog() {
    auto& g = Globais();
    std::lock_guard lock(g.mutex);
    if (!g.log) {
        RegistrarFim(g);
        g.log = std::make_unique<TLog>("", false);
    }
    return *g.log;
}

TLogECF& GetLogECF() {
    auto& g = Globais();
    std::lock_guard lock(g.mutex);
    if (!g.ecf) {
        RegistrarFim(g);
        g.ecf = std::make_unique<TLogECF>("");
    }
    return *g.ecf;
}

void ResetLogsForTests() {
    auto& g = Globais();
    std::lock_guard lock(g.mutex);
    if (g.arquivo) {
        g.arquivo->Info("TLogArquivo", kFim);
        g.arquivos_encerrados.push_back(std::move(g.arquivo));
    }
    if (g.log) {
        g.log->Info("TLog", kFim);
        g.logs_encerrados.push_back(std::move(g.log));
    }
    if (g.ecf) {
        g.ecf->Info("TLogECF", kFim);
        g.ecfs_encerrados.push_back(std::move(g.ecf));
    }
}

}  // namespace foundation
