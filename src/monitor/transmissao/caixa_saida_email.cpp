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

void SincronizarPasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path CaixaSaidaEmail::Pasta() { return platform::ProgramFolder() / "EmailsPendentes"; }

fs::path CaixaSaidaEmail::Arquivo(const std::string& filial, const std::string& numero, const std::string& serie) {
    return Pasta() / (filial + "_" + numero + "_" + serie + ".txt");
}

void CaixaSaidaEmail::Registrar(const Entrada& e) {
    std::error_code ec;
    fs::create_directories(Pasta(), ec);
    const fs::path destino = Arquivo(e.filial, e.numero, e.serie);
    const fs::path temporario = destino.string() + ".tmp";
    // Written aside and renamed, so a crash never leaves a half entry.
    if (!GravarSincronizado(temporario, e.filial + "\n" + e.numero + "\n" + e.serie + "\n" + e.codPedido + "\n") ||
        (fs::rename(temporario, destino, ec), ec)) {
        fs::remove(temporario, ec);
        throw foundation::Erro("Não foi possível gravar o e-mail pendente da NFC-e " + e.numero + " em " +
                               destino.string());
    }
    SincronizarPasta(Pasta());
}

void CaixaSaidaEmail::Remover(const std::string& filial, const std::string& numero, const std::string& serie) {
    std::error_code ec;
    if (fs::remove(Arquivo(filial, numero, serie), ec)) SincronizarPasta(Pasta());
}

std::vector<CaixaSaidaEmail::Entrada> CaixaSaidaEmail::Pendentes() {
    std::vector<std::pair<fs::file_time_type, Entrada>> achadas;
    std::error_code ec;
    for (fs::directory_iterator it(Pasta(), ec), fim; !ec && it != fim; it.increment(ec)) {
        if (it->path().extension() != ".txt") continue;
        std::ifstream in(it->path());
        Entrada e;
        if (!std::getline(in, e.filial) || !std::getline(in, e.numero) || !std::getline(in, e.serie)) continue;
        std::getline(in, e.codPedido);
        std::error_code ecData;
        achadas.emplace_back(fs::last_write_time(it->path(), ecData), std::move(e));
    }
    std::stable_sort(achadas.begin(), achadas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entrada> entradas;
    for (auto& [quando, e] : achadas) entradas.push_back(std::move(e));
    return entradas;
}

}  // namespace monitor
