#include "monitor/transmissao/caixa_saida_email.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "foundation/util/errors.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace monitor {

namespace {

constexpr const char* kExtensaoEntrada = ".txt";
constexpr const char* kExtensaoTemporaria = ".tmp";
constexpr const char* kExtensaoRecusada = ".recusado";

// Writes the whole text and syncs it; false on any failure.
bool GravarSincronizado(const fs::path& caminho, const std::string& texto) {
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        feito += static_cast<size_t>(n);
    }
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// A new, renamed or removed name is on disk once its folder is synced.
bool SincronizarPasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Replaces `destino` with the text, written aside and renamed so that a
// crash never leaves half an entry; false unless it is all on disk.
bool GravarEntrada(const fs::path& destino, const std::string& texto) {
    const fs::path temporario = destino.string() + kExtensaoTemporaria;
    std::error_code ec;
    if (!GravarSincronizado(temporario, texto) || (fs::rename(temporario, destino, ec), ec)) {
        fs::remove(temporario, ec);
        return false;
    }
    return SincronizarPasta(destino.parent_path());
}

// A refusal as the entry keeps it: on one line.
std::string UmaLinha(std::string texto) {
    std::replace(texto.begin(), texto.end(), '\n', ' ');
    std::replace(texto.begin(), texto.end(), '\r', ' ');
    return texto;
}

long long Ticks(const foundation::DateTime& d) { return d.IsNull() ? 0 : d.Ticks(); }

// The refusal's line (the server's answer of a set-aside entry) and the
// time it was listed come last: an entry without them reads as before.
std::string Texto(const CaixaSaidaEmail::Entrada& e) {
    std::string texto = e.nota.CodEmpresa() + "\n" + e.nota.Numero() + "\n" + e.nota.SerieMostrada() + "\n" +
                        e.codPedido + "\n" + std::to_string(e.tentativas) + "\n" + std::to_string(Ticks(e.proxima)) +
                        "\n";
    if (!e.recusa.empty()) texto += e.recusa + "\n";
    if (!e.recusa.empty() && !e.listada.IsNull()) texto += std::to_string(Ticks(e.listada)) + "\n";
    return texto;
}

}  // namespace

fs::path CaixaSaidaEmail::Pasta() { return platform::ProgramFolder() / "EmailsPendentes"; }

fs::path CaixaSaidaEmail::Arquivo(const foundation::TIdentidadeNota& nota) {
    return Pasta() / (nota.NomeArquivoComFilial() + kExtensaoEntrada);
}

std::chrono::minutes CaixaSaidaEmail::Espera(int tentativas) {
    if (tentativas <= 1) return std::chrono::minutes(0);
    const std::chrono::minutes maxima(6 * 60);
    std::chrono::minutes espera(30);
    for (int i = 2; i < tentativas && espera < maxima; ++i) espera *= 2;
    return std::min(espera, maxima);
}

bool CaixaSaidaEmail::Registrar(const foundation::TIdentidadeNota& nota, const std::string& codPedido) {
    const fs::path destino = Arquivo(nota);
    std::error_code existe;
    const bool nova = !fs::exists(destino, existe);
    const auto falha = [&] {
        return foundation::Erro("Não foi possível gravar o e-mail pendente da NFC-e " + nota.Numero() + " em " +
                                destino.string());
    };
    std::error_code ec;
    // The folder's own name must reach the disk too, or a crash could take
    // it and the entry inside with it.
    if (fs::create_directories(Pasta(), ec) && !SincronizarPasta(Pasta().parent_path())) throw falha();
    Entrada entrada;
    entrada.nota = nota;
    entrada.codPedido = codPedido;
    if (ec || !GravarEntrada(destino, Texto(entrada))) throw falha();
    return nova;
}

void CaixaSaidaEmail::Remover(const foundation::TIdentidadeNota& nota) {
    std::error_code ec;
    // A removal lost in a crash only sends the e-mail once more.
    if (fs::remove(Arquivo(nota), ec)) SincronizarPasta(Pasta());
}

void CaixaSaidaEmail::AdiarEnvio(const foundation::TIdentidadeNota& nota) {
    auto entrada = Ler(Arquivo(nota));
    if (!entrada) return;
    ++entrada->tentativas;
    entrada->proxima = foundation::Clock::Now().AddMinutes(Espera(entrada->tentativas).count());
    GravarEntrada(Arquivo(nota), Texto(*entrada));
}

bool CaixaSaidaEmail::AdiarEnvioRecusado(const foundation::TIdentidadeNota& nota, const std::string& recusa) {
    auto entrada = Ler(Arquivo(nota));
    if (!entrada) return true;
    const auto agora = foundation::Clock::Now();
    const std::string linha = UmaLinha(recusa);
    const bool listar = linha != entrada->recusa || entrada->listada.IsNull() || agora >= entrada->listada.AddDays(1);
    ++entrada->tentativas;
    entrada->proxima = agora.AddMinutes(Espera(entrada->tentativas).count());
    entrada->recusa = linha;
    if (listar) entrada->listada = agora;
    // Not remembered, the refusal is listed again next time: never lost.
    return !GravarEntrada(Arquivo(nota), Texto(*entrada)) || listar;
}

void CaixaSaidaEmail::Recusar(const foundation::TIdentidadeNota& nota, const std::string& resposta) {
    auto entrada = Ler(Arquivo(nota));
    if (!entrada) return;
    ++entrada->tentativas;
    entrada->recusa = UmaLinha(resposta);
    entrada->listada = {};
    fs::path aparte = Arquivo(nota);
    aparte.replace_extension(kExtensaoRecusada);
    // Set aside first: a crash in between leaves the entry to be tried once more.
    if (GravarEntrada(aparte, Texto(*entrada))) Remover(nota);
}

std::optional<CaixaSaidaEmail::Entrada> CaixaSaidaEmail::Ler(const fs::path& arquivo) {
    std::ifstream in(arquivo);
    std::string filial, numero, serie, tentativas, proxima, listada;
    if (!std::getline(in, filial) || !std::getline(in, numero) || !std::getline(in, serie)) return std::nullopt;
    Entrada e;
    try {
        e.nota = foundation::TIdentidadeNota(filial, numero, serie);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::getline(in, e.codPedido);
    // An entry written before the attempts were counted has none.
    if (std::getline(in, tentativas) && std::getline(in, proxima)) {
        try {
            e.tentativas = std::stoi(tentativas);
            if (const long long ticks = std::stoll(proxima); ticks != 0) e.proxima = foundation::DateTime::FromTicks(ticks);
        } catch (const std::exception&) {
            e.tentativas = 0;
            e.proxima = {};
        }
    }
    if (std::getline(in, e.recusa) && std::getline(in, listada)) {
        try {
            if (const long long ticks = std::stoll(listada); ticks != 0) e.listada = foundation::DateTime::FromTicks(ticks);
        } catch (const std::exception&) {
            e.listada = {};
        }
    }
    return e;
}

std::vector<CaixaSaidaEmail::Entrada> CaixaSaidaEmail::Pendentes() {
    std::vector<fs::path> arquivos;
    std::error_code ec;
    for (fs::directory_iterator it(Pasta(), ec), fim; !ec && it != fim; it.increment(ec)) arquivos.push_back(it->path());
    std::vector<std::pair<fs::file_time_type, Entrada>> achadas;
    bool renomeadas = false;
    for (fs::path caminho : arquivos) {
        if (caminho.extension() == kExtensaoTemporaria) {
            // Only this process writes here (one monitor per program folder):
            // a file still aside was left by a write a kill cut short.
            std::error_code ecRemover;
            fs::remove(caminho, ecRemover);
            continue;
        }
        if (caminho.extension() != kExtensaoEntrada) continue;
        auto e = Ler(caminho);
        if (!e) continue;
        // An entry named after the number as it entered (earlier versions
        // wrote such names) takes the note's own name, under which it is
        // removed once sent; when the note has an entry under that name
        // already, the two are one e-mail owed.
        const fs::path proprio = Arquivo(e->nota);
        if (caminho.filename() != proprio.filename()) {
            std::error_code ecNome;
            if (fs::exists(proprio, ecNome)) {
                fs::remove(caminho, ecNome);
                renomeadas = true;
                continue;
            }
            fs::rename(caminho, proprio, ecNome);
            if (ecNome) continue;
            renomeadas = true;
            caminho = proprio;
        }
        std::error_code ecData;
        achadas.emplace_back(fs::last_write_time(caminho, ecData), std::move(*e));
    }
    if (renomeadas) SincronizarPasta(Pasta());
    std::stable_sort(achadas.begin(), achadas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entrada> entradas;
    for (auto& [quando, e] : achadas) entradas.push_back(std::move(e));
    return entradas;
}

}  // namespace monitor
