/*
 * Starts a Python HTTP server as a child process and talks to it through files in a temporary
 * folder. The constructor writes a first answer, spawns the script and waits for a "ready" file
 * that holds the port. Answer replaces the answer file, and Requests reads back one JSON file per
 * recorded request. The destructor kills the child before the folder goes.
 */
#include "support/http_test_server.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/smtp_test_server.h"

extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

HttpTestServer::HttpTestServer() {
    fs::create_directories(dir_ / "out");
    // Written before the spawn, so that the first request already finds an answer.
    Answer(201, "{\"novo\": true}");
    const std::string script = std::string(NFCE_SOURCE_DIR) + "/tests/support/http_server.py";
    std::vector<std::string> args = {SystemPython(), script, "--out", (dir_ / "out").string()};
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir_ / "server.log").string();
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("the test HTTP server could not start");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    const fs::path ready = dir_ / "out" / "ready";
    while (!fs::exists(ready)) {
        int status;
        // waitpid returning the pid means the child ended and was reaped, so the kill probe below
        // fails; after a time-out it is still there and is killed. The destructor does not run
        // when a constructor throws, hence the clean-up here.
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            if (kill(pid_, 0) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
            throw std::runtime_error("the test HTTP server did not start: " + ReadFile(dir_ / "server.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = std::stoi(ReadFile(ready));
}

HttpTestServer::~HttpTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void HttpTestServer::Answer(const nlohmann::json& answer) {
    const fs::path tmp = dir_ / "out" / "answer.json.tmp";
    WriteFile(tmp, answer.dump());
    // A rename within one folder is atomic, so the server cannot read a half-written answer.
    fs::rename(tmp, dir_ / "out" / "answer.json");
}

void HttpTestServer::Answer(int status, const std::string& body, const std::string& content_type) {
    Answer(nlohmann::json{{"status", status}, {"body", body}, {"content_type", content_type}});
}

void HttpTestServer::Silent() { Answer(nlohmann::json{{"silent", true}}); }

std::vector<nlohmann::json> HttpTestServer::Requests(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<fs::path> files;
    for (;;) {
        files.clear();
        for (const auto& e : fs::directory_iterator(dir_ / "out")) {
            const auto name = e.path().filename().string();
            if (e.path().extension() == ".json" && name != "answer.json") files.push_back(e.path());
        }
        // With count 0 the first listing is enough. After a time-out fewer than count may come
        // back.
        if (files.size() >= count || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Directory order is unspecified; the file names carry the order.
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> requests;
    for (const auto& f : files) {
        std::ifstream in(f);
        requests.push_back(nlohmann::json::parse(in));
    }
    return requests;
}

}  // namespace testsupport
