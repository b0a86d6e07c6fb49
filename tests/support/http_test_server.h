#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace testsupport {

// A loopback HTTP server (tests/support/http_server.py) that records each
// request and answers as the test tells it: a status, a body and its
// content type, per request body if needed, or no answer at all.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The answer from now on (see the script): status, body, content
    // type, "silent", "rules".
    void Answer(const nlohmann::json& answer);
    void Answer(int status, const std::string& body, const std::string& content_type = "application/json");
    void Silent();

    // Waits until at least `count` requests arrived (or the time-out),
    // then gives all of them in arrival order.
    std::vector<nlohmann::json> Requests(size_t count = 0,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace testsupport
