/*
 * Moves whole files between disk and memory: requests come in as raw bytes, and answers and
 * reports go out through a temporary file. Failures leave as Fatal, which Main in main.cpp turns
 * into the printed report. No state is kept between calls.
 */
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "fatal.h"

namespace standin {

std::string ReadRequest(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw Fatal("Arquivo XML não encontrado: " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open leaves the stream bad without end of file, so it is caught here instead of
    // being reported as an empty file.
    if (!in && !in.eof()) throw Fatal("Não foi possível ler o arquivo XML: " + file.string());
    std::string content = text.str();
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw Fatal("Arquivo XML vazio: " + file.string());
    }
    return content;
}

void WriteAtomically(const fs::path& target, const std::string& content) {
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp fills in the X's and opens a new file that only its owner can access, hence the
    // fchmod before the rename.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw Fatal("Não foi possível gravar o arquivo " + target.string() + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close and unlink may change errno, so the cause is saved first.
            int saved = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            throw Fatal("Não foi possível gravar o arquivo " + target.string() + ": " + std::strerror(saved));
        }
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::unlink(pattern.c_str());
        throw Fatal("Não foi possível gravar o arquivo " + target.string() + ": " + std::strerror(saved));
    }
}

fs::path ReportBeside(const fs::path& output) {
    fs::path report = output;
    report.replace_extension(".txt");
    return report;
}

}  // namespace standin
