/*
 * Keeps a JSON document on disk between runs, under an exclusive lock that the constructor takes
 * and Release or the destructor gives up. Data reads the file on first use and returns a reference
 * to the copy in memory. Changes made through that reference, and the step NextNumber takes, last
 * beyond the run only if Save is called afterwards.
 */
#include "store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

#include "fatal.h"
#include "files.h"

namespace standin {

Store::Store(const fs::path& folder) : folder_(folder) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) throw Fatal("Não foi possível criar a pasta de estado: " + folder_.string());
    lockFd_ = ::open((folder_ / "store.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) throw Fatal("Não foi possível abrir " + (folder_ / "store.lock").string() + ": " + std::strerror(errno));
    // Blocks until the run holding the lock lets go. A signal can interrupt the wait with EINTR,
    // which is no failure, so the call is repeated.
    while (::flock(lockFd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // close may overwrite errno, so the value is kept for the message.
            int saved = errno;
            ::close(lockFd_);
            lockFd_ = -1;
            throw Fatal("Não foi possível bloquear a pasta de estado: " + std::string(std::strerror(saved)));
        }
    }
}

Store::~Store() { Release(); }

// May be called more than once: the -1 left behind makes the destructor's later call do nothing.
// It does not save.
void Store::Release() {
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void Store::LogInvocation(const std::vector<std::string>& arguments) {
    // Arguments are bytes as given; invalid UTF-8 is replaced rather than refused.
    std::string line = nlohmann::json(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    int fd = ::open((folder_ / "invocations.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw Fatal("Não foi possível gravar o registro de chamadas: " + std::string(std::strerror(errno)));
    ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(line.size())) throw Fatal("Não foi possível gravar o registro de chamadas.");
}

nlohmann::json& Store::Data() {
    if (!loaded_) {
        loaded_ = true;
        data_ = nlohmann::json::object();
        std::ifstream in(folder_ / "store.json");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            try {
                data_ = nlohmann::json::parse(text.str());
            } catch (const nlohmann::json::exception&) {
                throw Fatal("Arquivo de estado corrompido: " + (folder_ / "store.json").string());
            }
        }
        // A member that is missing or of the wrong type is replaced, so callers can index it
        // without checking first.
        for (const char* k : {"batches", "notes"}) {
            if (!data_.contains(k) || !data_[k].is_object()) data_[k] = nlohmann::json::object();
        }
        if (!data_.contains("sequence") || !data_["sequence"].is_number_integer()) data_["sequence"] = 0;
    }
    return data_;
}

void Store::Save() { WriteAtomically(folder_ / "store.json", Data().dump(2) + "\n"); }

// With the sequence at 41, five digits give "00042". A number longer than asked keeps its last
// digits: 123456 gives "23456".
std::string Store::NextNumber(std::size_t digits) {
    auto& seq = Data()["sequence"];
    long long next = seq.get<long long>() + 1;
    seq = next;
    std::string text = std::to_string(next);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text.substr(text.size() - digits);
}

}  // namespace standin
