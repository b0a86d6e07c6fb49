#include "foundation/util/funcoes_pdv.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "foundation/logging/logs.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/date_format.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/program_folder.h"

namespace foundation {
namespace {

std::atomic<bool> g_tecladoBloqueado{false};
std::atomic<TEvento*> g_eventoEspera{nullptr};

// One writer at a time per file; another thread, or a call made while
// events are handled, waits for the line being written.
std::mutex g_escritaECF;
std::mutex g_escritaNFCe;

// A file of the program folder found without regard to case. The folder
// is listed again only when its entries change, not for every log line: a
// result is kept while the folder's time stays the same. A folder changed
// less than a second before it was listed may change again within the
// clock's tick without its time moving, so such a result is kept for one
// second only (the folder beside a generation changes with every note).
std::filesystem::path ArquivoDoPrograma(const std::string& nome) {
    using Tempo = std::filesystem::file_time_type;
    struct Achado {
        Tempo pasta_alterada;
        Tempo valido_ate;
        std::filesystem::path caminho;
    };
    static std::mutex mutex;
    static std::map<std::pair<std::filesystem::path, std::string>, Achado> achados;
    const std::filesystem::path pasta = platform::ProgramFolder();
    std::error_code ec;
    const Tempo alterada = std::filesystem::last_write_time(pasta, ec);
    if (ec) return ResolveFileNoCase(pasta, nome);
    std::lock_guard lock(mutex);
    const auto chave = std::make_pair(pasta, nome);
    const Tempo agora = Tempo::clock::now();
    if (auto it = achados.find(chave);
        it != achados.end() && it->second.pasta_alterada == alterada && agora < it->second.valido_ate)
        return it->second.caminho;
    std::filesystem::path caminho = ResolveFileNoCase(pasta, nome);
    const bool parada = agora - alterada > std::chrono::seconds(1);
    achados[chave] = {alterada, parada ? Tempo::max() : agora + std::chrono::seconds(1), caminho};
    return caminho;
}

void GravarLinha(std::mutex& escrita, const std::string& arquivo, const std::string& texto) {
    if (!LogECFHabilitado()) return;
    std::lock_guard lock(escrita);
    const std::filesystem::path caminho = ArquivoDoPrograma(arquivo);
    try {
        const DateTime agora = Clock::Now();
        std::ofstream saida(caminho, std::ios::app | std::ios::binary);
        saida << FormatDateTime("dd/mm/yy", agora) << ' ' << FormatDateTime("hh:nn:ss", agora) << ' ' << texto
              << "\r\n";
        saida.flush();
        if (!saida) throw std::runtime_error("não foi possível gravar em " + caminho.string());
    } catch (const std::exception& e) {
        GetLog().Erro("TLogECF", std::string("Falha ao gravar o log do ECF: ") + e.what());
    }
}

}  // namespace

void BloquearTeclado() { g_tecladoBloqueado = true; }
void DesbloquearTeclado() { g_tecladoBloqueado = false; }
bool TecladoBloqueado() { return g_tecladoBloqueado; }

void AguardarEvento(TEvento& evento) {
    ui::ProcessPendingEvents();
    while (!evento.livre) ui::WaitForNextEvent();
    evento.livre = false;
}

void SinalizarEvento(TEvento& evento) {
    evento.livre = true;
    ui::ProcessPendingEvents();
}

TEvento* EventoEspera() { return g_eventoEspera; }
void SetEventoEspera(TEvento* evento) { g_eventoEspera = evento; }

std::string NomeBibliotecaCompartilhada(const std::string& biblioteca) {
    const int tamanho = Length(biblioteca);
    if (tamanho < 4 || !SameText(Copy(biblioteca, tamanho - 3, 4), ".dll")) return biblioteca;
    const std::string semExtensao = biblioteca.substr(0, biblioteca.size() - 4);
    const size_t barra = semExtensao.rfind('/');
    if (barra == std::string::npos) return "lib" + semExtensao + ".so";
    return semExtensao.substr(0, barra + 1) + "lib" + semExtensao.substr(barra + 1) + ".so";
}

bool LogECFHabilitado() {
    try {
        const std::filesystem::path arquivo = ArquivoDoPrograma("QuorvixECF.Ini");
        std::error_code ec;
        if (!std::filesystem::exists(arquivo, ec)) return false;  // no file: the default "NAO"
        TIniFile ini(arquivo);
        return ini.ReadString("LOCALCONFIG", "LOG", "NAO") == "SIM";
    } catch (const std::exception&) {
        return false;
    }
}

void GravarLogECF(const std::string& texto) { GravarLinha(g_escritaECF, "QUORVIXECF.LOG", texto); }

void GravarLogNFCe(const std::string& texto) {
    GravarLinha(g_escritaNFCe, "QUORVIXECFNFCE-" + FormatDateTime("yyyymmdd", Clock::Now()) + ".LOG", texto);
}

bool CarregarFuncaoDll(const std::string& biblioteca, const std::string& funcao, void*& endereco) {
    endereco = nullptr;
    if (Trim(biblioteca).empty() || funcao.empty()) return false;  // "" would open the program itself
    void* modulo = dlopen(NomeBibliotecaCompartilhada(biblioteca).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) return false;
    dlerror();
    endereco = dlsym(modulo, funcao.c_str());
    return endereco != nullptr;
}

}  // namespace foundation
