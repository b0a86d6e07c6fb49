#pragma once
#include <filesystem>
#include <string>

namespace monitor {

// True when a local Firebird server process runs: a process whose
// executable name is firebird, fbserver, fb_inet_server or fbguard
// (compared without regard to case), found by walking /proc. `proc` is the
// folder to walk (tests point it at a folder of their own).
bool ServidorBancoAtivo(const std::filesystem::path& proc = "/proc");

// The single-instance lock of the program: a lock file held for the
// process's life (flock), so that no second monitor starts while one runs,
// and removed when the program ends in order.
class InstanciaUnica {
public:
    // Tries to take the lock of `arquivo`; Obtida() tells whether it did.
    explicit InstanciaUnica(const std::filesystem::path& arquivo);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;
    bool Obtida() const { return fd_ >= 0; }

private:
    std::filesystem::path arquivo_;
    int fd_ = -1;
};

// The lock file of the program folder.
std::filesystem::path ArquivoInstanciaUnica();

// The automatic start at logon: an XDG autostart entry
// ($XDG_CONFIG_HOME or ~/.config)/autostart/DAVAVORUVID.desktop whose Exec is
// the running executable. `registrar` false removes it. A failure shows
// "Erro ao registrar o monitor de contingência nos registros do Windows.\r"
// + its message and nothing else happens.
void RegistrarInicioWindows(bool registrar);
std::filesystem::path ArquivoInicioAutomatico();

}  // namespace monitor
