#include "foundation/util/funcoes_pdv.h"

#include <dlfcn.h>

#include <atomic>

#include "foundation/ui/pending_events.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

std::atomic<bool> g_tecladoBloqueado{false};
std::atomic<TEvento*> g_eventoEspera{nullptr};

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
