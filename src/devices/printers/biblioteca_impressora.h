#pragma once
#include <string>
#include <vector>

namespace devices {

// A receipt-printer maker's library, loaded by its Windows name
// ("MP2032.DLL" is "libMP2032.so") from the program folder, where the
// program installs it, or else from the system's library path. Every
// entry point the driver names must be there: a library that lacks one
// is not loaded at all ("Não foi possível carregar a biblioteca X!"), so
// that no call ever goes to a missing function and the next use tries
// again. Once loaded it stays loaded until the process ends.
class TBibliotecaImpressora {
public:
    TBibliotecaImpressora(const std::string& nome, const std::vector<const char*>& funcoes);
    TBibliotecaImpressora(const TBibliotecaImpressora&) = delete;
    TBibliotecaImpressora& operator=(const TBibliotecaImpressora&) = delete;

    // The address of an entry point named at construction.
    void* Funcao(const char* nome) const;

    template <class F>
    void Vincular(F& destino, const char* nome) const {
        destino = reinterpret_cast<F>(Funcao(nome));
    }

private:
    std::vector<std::pair<std::string, void*>> funcoes_;
};

}  // namespace devices
