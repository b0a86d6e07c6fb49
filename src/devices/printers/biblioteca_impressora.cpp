/*
 * Turns a library name and a list of function names into a table of addresses, filled once in the
 * constructor and searched by name when a driver binds its typed pointers.
 */
#include "devices/printers/biblioteca_impressora.h"

#include <dlfcn.h>

#include <filesystem>

#include "foundation/util/errors.h"
#include "foundation/util/funcoes_pdv.h"
#include "platform/program_folder.h"

namespace devices {

TBibliotecaImpressora::TBibliotecaImpressora(const std::string& nome, const std::vector<const char*>& funcoes) {
    const std::string arquivo = foundation::NomeBibliotecaCompartilhada(nome);
    const auto instalada = platform::ProgramFolder() / arquivo;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a print.
    void* modulo = dlopen(std::filesystem::exists(instalada) ? instalada.c_str() : arquivo.c_str(),
                          RTLD_NOW | RTLD_LOCAL);
    const foundation::Erro falha("Não foi possível carregar a biblioteca " + nome + "!");
    if (!modulo) throw falha;
    for (const char* funcao : funcoes) {
        void* endereco = dlsym(modulo, funcao);
        if (!endereco) {
            // The handle is stored nowhere, so it must be released before the throw.
            dlclose(modulo);
            throw falha;
        }
        funcoes_.emplace_back(funcao, endereco);
    }
}

void* TBibliotecaImpressora::Funcao(const char* nome) const {
    // Names are compared by content, and one left out of the constructor's list raises even if the
    // library exports it.
    for (const auto& [n, endereco] : funcoes_)
        if (n == nome) return endereco;
    throw foundation::Erro(std::string("Função não vinculada: ") + nome);
}

}  // namespace devices
