#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

namespace fs = std::filesystem;

// What SEFAZ remembers between runs: the batches received (by receipt
// number) and the notes it decided (by access key), kept as JSON in the
// state folder. The whole run holds an exclusive flock on "store.lock", so
// runs started side by side take their turns.
//
//   store.json       {"batches": {nRec: {...}}, "notes": {chave: {...}}, "sequence": n}
//   invocations.log  one JSON array of the arguments per run, in order
class Store {
public:
    explicit Store(const fs::path& folder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void LogInvocation(const std::vector<std::string>& arguments);

    nlohmann::json& Data();
    void Save();

    // Lets the next run in (before a hang or before leaving a late writer behind).
    void Release();

    // A new number from the store's sequence, as many digits as asked.
    std::string NextNumber(std::size_t digits);

private:
    fs::path folder_;
    int lockFd_ = -1;
    bool loaded_ = false;
    nlohmann::json data_;
};

}  // namespace standin
