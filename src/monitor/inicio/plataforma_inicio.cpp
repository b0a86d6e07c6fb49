/*
 * Does the start-up's work with the operating system: looks for a database server among the
 * processes in /proc, holds a lock file so that a second monitor is refused, and writes the
 * desktop autostart entry. ServidorBancoAtivo passes each process folder through NomeExecutavel
 * and then NomeDeServidor until one matches. InstanciaUnica owns the locked descriptor until its
 * destructor, a negative fd_ meaning that no lock was taken. RegistrarInicioWindows shows its
 * failures instead of raising them.
 */
#include "monitor/inicio/plataforma_inicio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "foundation/ui/user_interface.h"
#include "foundation/util/errors.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace monitor {

namespace {

std::string Minusculas(std::string t) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold in accented names.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
}

bool NomeDeServidor(const std::string& nome) {
    const std::string n = Minusculas(nome);
    // The whole name must match, so "Firebird" counts but "firebird-backup" does not.
    return n == "firebird" || n == "fbserver" || n == "fb_inet_server" || n == "fbguard";
}

// The executable's name of a process: the link "exe" when readable, else
// the first word of "cmdline" (a process of another user), else "comm".
std::string NomeExecutavel(const fs::path& processo) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(processo / "exe", ec);
    if (!ec && !exe.empty()) {
        std::string nome = exe.filename().string();
        const std::string apagado = " (deleted)";
        // Linux adds this suffix when the binary was replaced while running, as in an upgrade:
        // "firebird (deleted)" is cut from 18 to 8 characters and still matches.
        if (nome.size() > apagado.size() && nome.ends_with(apagado)) nome.resize(nome.size() - apagado.size());
        return nome;
    }
    std::ifstream cmd(processo / "cmdline", std::ios::binary);
    std::string primeiro;
    // Arguments in cmdline are separated by NUL bytes, so this reads the first one whole, blanks
    // included. Kernel threads have an empty cmdline and fall through to comm.
    std::getline(cmd, primeiro, '\0');
    if (!primeiro.empty()) return fs::path(primeiro).filename().string();
    std::ifstream comm(processo / "comm");
    std::string nome;
    std::getline(comm, nome);
    // A process that ended during the reads yields an empty name, which matches no server.
    return nome;
}

}  // namespace

bool ServidorBancoAtivo(const fs::path& proc) {
    std::error_code ec;
    // The error_code forms keep a failed listing from throwing; it ends the loop and counts as no
    // server found.
    for (fs::directory_iterator it(proc, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.empty() || !std::all_of(nome.begin(), nome.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        if (NomeDeServidor(NomeExecutavel(it->path()))) return true;
    }
    return false;
}

InstanciaUnica::InstanciaUnica(const fs::path& arquivo) : arquivo_(arquivo) {
    // The file is removed at a clean end: a lock taken on a file that was
    // removed meanwhile guards nothing, so the name must still lead to it.
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        // O_CLOEXEC keeps programs started by the monitor from inheriting the descriptor, which
        // would hold the lock after the monitor ends.
        const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // LOCK_NB refuses at once instead of waiting for the other instance. The kernel drops the
        // lock when its process dies, so a file left by a crash does not block the next start.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        struct stat aberto {}, nome {};
        // Equal device and inode prove the name still leads to the locked file. Otherwise the
        // descriptor is closed and the next pass opens the file now under that name; after ten
        // misses no lock is held.
        if (::fstat(fd, &aberto) == 0 && ::stat(arquivo.c_str(), &nome) == 0 && aberto.st_dev == nome.st_dev &&
            aberto.st_ino == nome.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

InstanciaUnica::~InstanciaUnica() {
    if (fd_ < 0) return;
    // Removed while still held, so no other start takes the old file.
    ::unlink(arquivo_.c_str());
    ::close(fd_);
}

fs::path ArquivoInstanciaUnica() { return platform::ProgramFolder() / ".Tarvimel.lock"; }

fs::path ArquivoInicioAutomatico() {
    fs::path base;
    // An empty variable counts as unset, here and for HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        throw foundation::Erro("A pasta de configuração do usuário não foi encontrada (HOME).");
    return base / "autostart" / "DAVAVORUVID.desktop";
}

void RegistrarInicioWindows(bool registrar) {
    try {
        const fs::path arquivo = ArquivoInicioAutomatico();
        if (!registrar) {
            std::error_code ec;
            // Removing an entry that does not exist sets no error, so unregistering twice is fine.
            fs::remove(arquivo, ec);
            if (ec) throw foundation::Erro(ec.message());
            return;
        }
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) throw foundation::Erro(ec.message());
        fs::create_directories(arquivo.parent_path());
        // Written beside the target so that the rename stays on one file system and replaces the
        // old entry in one step; a failed write leaves that entry intact.
        const fs::path tmp = arquivo.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            // Exec quotes the path: a folder with blanks stays one argument.
            out << "[Desktop Entry]\nType=Application\nName=Monitor de Contingência NFC-e\nExec=\"" << exe.string()
                << "\"\nPath=" << exe.parent_path().string() << "\nX-GNOME-Autostart-enabled=true\n";
            out.close();
            // Tested after close because buffered data may reach the disk only then, and a full
            // disk would show up there.
            if (!out) throw foundation::Erro("Não foi possível gravar " + tmp.string());
        }
        fs::rename(tmp, arquivo);
    } catch (const std::exception& e) {
        foundation::ui::GetUserInterface()->ShowStandardMessage(
            std::string("Erro ao registrar o monitor de contingência nos registros do Windows.\r") + e.what(),
            foundation::ui::TipoMensagem::Erro);
    }
}

}  // namespace monitor
