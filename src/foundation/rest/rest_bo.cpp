/*
 * Loads the REST library at run time and passes requests to its "Request" function. getInstancia
 * creates the one binding under a mutex, the constructor loads the library, and executa turns the
 * request into the packed record and calls through the pointer found at load time.
 */
#include "foundation/rest/rest_bo.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "foundation/util/errors.h"
#include "platform/program_folder.h"

namespace foundation {
namespace {

constexpr const char* kBiblioteca = "libQuorvixREST.so";

std::mutex g_mutex;
std::unique_ptr<TRESTBO>* g_instancia = nullptr;

}  // namespace

TRESTBO::TRESTBO() { carregaBiblioteca(); }

TRESTBO::~TRESTBO() {
    if (biblioteca_) ::dlclose(biblioteca_);
}

TRESTBO& TRESTBO::getInstancia() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The holder is never deleted, so ~TRESTBO and its dlclose do not run for this instance at
    // exit.
    if (!g_instancia) g_instancia = new std::unique_ptr<TRESTBO>();  // lives until the process ends
    if (!*g_instancia) *g_instancia = std::make_unique<TRESTBO>();
    return **g_instancia;
}

void TRESTBO::carregaBiblioteca() {
    if (biblioteca_) return;
    std::filesystem::path local = platform::ProgramFolder() / kBiblioteca;
    void* handle = std::filesystem::exists(local) ? ::dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle) handle = ::dlopen(kBiblioteca, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw Erro("Erro ao carregar a biblioteca QuorvixREST.dll.");
    biblioteca_ = handle;
    // A missing symbol gives a null pointer and no error here; executa is where its absence
    // raises.
    request_ = reinterpret_cast<TRESTRequestFn>(::dlsym(handle, "Request"));
    geraSha256_ = ::dlsym(handle, "GeraSHA256");
}

void TRESTBO::executa(const TRESTRequestDTO& requisicao, TRESTResponseDTO& resposta) {
    if (!request_) throw Erro("A biblioteca QuorvixREST.dll não tem a função Request.");
    request_(&resposta, RegistroDaRequisicao(requisicao));
}

}  // namespace foundation
