#include "support/test_database.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/database/sql_connection.h"
#include "foundation/util/charset.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

fs::path DbSourceDir() { return fs::path(NFCE_SOURCE_DIR) / "db"; }

// Set before any database is opened, in every program that opens one:
// the embedded engine keeps its lock files in the build tree (the system's
// temporary folder may hold a lock folder of another user: "Permission
// denied"), isql inherits the same folder, and a database file is opened by
// the embedded engine only, never by a Firebird server on localhost.
const struct MotorDosTestes {
    MotorDosTestes() {
        const fs::path bloqueios = fs::path(NFCE_BINARY_DIR) / "firebird-lock";
        std::error_code erro;
        fs::create_directories(bloqueios, erro);
        ::setenv("FIREBIRD_LOCK", bloqueios.c_str(), 0);
        foundation::SqlConnection::SetEngineConfigForTests("Providers=Engine12");
    }
} g_motorDosTestes;

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

void RunIsql(const fs::path& script, const fs::path& log) {
    std::string cmd = "isql-fb -q -user SYSDBA -i " + Quote(script.string()) + " >" +
                      Quote(log.string()) + " 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0) {
        std::string output;
        try { output = ReadFile(log); } catch (...) {}
        throw std::runtime_error("isql failed on " + script.string() + ":\n" + output);
    }
}

class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_CREAT | O_RDWR, 0644);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + file.string());
    }
    ~FileLock() {
        if (fd_ >= 0) { ::flock(fd_, LOCK_UN); ::close(fd_); }
    }
private:
    int fd_ = -1;
};

}  // namespace

std::vector<std::string> DefaultSqlFiles() {
    std::vector<std::string> files;
    for (const char* sub : {"schema", "sample"}) {
        std::vector<std::string> part;
        fs::path dir = DbSourceDir() / sub;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".sql") part.push_back(std::string(sub) + "/" + entry.path().filename().string());
        }
        std::sort(part.begin(), part.end());
        files.insert(files.end(), part.begin(), part.end());
    }
    return files;
}

namespace {

// Two tests may name their templates alike with other file lists: the
// template's file name carries a digest of the list, so they never share.
std::string TemplateKey(const std::string& template_name, const std::vector<std::string>& sql_files) {
    std::string joined;
    for (const auto& f : sql_files) joined += f + "\n";
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(joined));
    return template_name + "-" + digest;
}

fs::path TemplateDir() {
    fs::path dir = fs::path(NFCE_BINARY_DIR) / "testdb";
    fs::create_directories(dir);
    return dir;
}

}  // namespace

fs::path EnsureTemplate(const std::string& template_name, const std::vector<std::string>& sql_files) {
    fs::path dir = TemplateDir();
    std::string key = TemplateKey(template_name, sql_files);
    FileLock lock(dir / (key + ".lock"));
    return EnsureTemplateLocked(key, sql_files);
}

fs::path EnsureTemplateLocked(const std::string& key, const std::vector<std::string>& sql_files,
                              const std::string& charset) {
    const std::string& template_name = key;
    fs::path dir = TemplateDir();
    fs::path templ = dir / (template_name + ".fdb");
    fs::path stamp = dir / (template_name + ".sql");

    std::string body;
    for (const auto& f : sql_files) {
        body += "-- " + f + "\n" + ReadFile(DbSourceDir() / f) + "\nCOMMIT;\n";
    }

    if (fs::exists(templ) && fs::exists(stamp) && ReadFile(stamp) == body) return templ;

    fs::path building = dir / (template_name + ".building.fdb");
    fs::remove(building);
    // SET NAMES applies to the attachments made after it: it comes before
    // CREATE DATABASE, so the UTF-8 files go in as text, not as bytes. A
    // NONE database takes bytes as they come: the script goes in
    // Windows-1252, as the ERP's program attached in WIN1252 writes.
    const bool none = charset == "NONE";
    std::string script = "SET SQL DIALECT 1;\nSET BAIL ON;\nSET NAMES " + std::string(none ? "WIN1252" : "UTF8") +
                         ";\nCREATE DATABASE '" + building.string() +
                         "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET " + charset + ";\n" + body;
    fs::path script_file = dir / (template_name + ".build.sql");
    WriteFile(script_file, none ? foundation::Utf8ToWin1252(script) : script);
    RunIsql(script_file, dir / (template_name + ".build.log"));
    fs::rename(building, templ);
    WriteFile(stamp, body);
    return templ;
}

TestDatabase::TestDatabase() : TestDatabase("erp", DefaultSqlFiles()) {}

TestDatabase::TestDatabase(const std::string& template_name, const std::vector<std::string>& sql_files,
                           const std::string& charset) {
    // Copied under the template's lock, so a rebuild never swaps the file
    // while it is being read.
    std::string key = TemplateKey(charset == "WIN1252" ? template_name : template_name + "-" + charset, sql_files);
    FileLock lock(TemplateDir() / (key + ".lock"));
    fs::path templ = EnsureTemplateLocked(key, sql_files, charset);
    path_ = dir_.path() / "erp.fdb";
    fs::copy_file(templ, path_);
}

void TestDatabase::ExecuteScript(const std::string& sql) const {
    fs::path script = dir_.path() / "script.sql";
    WriteFile(script, "SET BAIL ON;\nSET NAMES UTF8;\nCONNECT '" + path_.string() + "' USER 'SYSDBA';\n" + sql +
                          "\nCOMMIT;\n");
    RunIsql(script, dir_.path() / "script.log");
}

}  // namespace testsupport
