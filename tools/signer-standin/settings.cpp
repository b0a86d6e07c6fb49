/*
 * Works out where a run finds its certificate, key, scenario, state and schemas. Load fixes the
 * program's folder first, since the ini file, relative ini values and the scenario and state
 * defaults all depend on it. Each path then goes through pick, environment before ini, and an
 * empty result gets a default where there is one. The chosen paths are not tested for existence
 * here.
 */
#include "settings.h"

#include <cstdlib>
#include <fstream>
#include <map>

namespace standin {

namespace {

std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

fs::path FolderOfProgram(const char* argv0) {
    std::string invoked = argv0 ? argv0 : "";
    // A name with a slash is used as typed, links unresolved, so a linked program reads the ini
    // beside the link. A bare name found through PATH has no folder, and /proc/self/exe supplies
    // it.
    if (invoked.find('/') != std::string::npos) {
        std::error_code ec;
        fs::path absolute = fs::absolute(invoked, ec);
        if (!ec) return absolute.parent_path();
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

std::map<std::string, std::string> ReadIni(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened yields no lines and so an empty map.
    while (std::getline(in, line)) {
        line = Trim(line);
        // Section headers are skipped, so all keys share one map and the last duplicate wins.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        // Only the first '=' splits: "key=a=b" gives the value "a=b".
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return values;
}

}  // namespace

Settings Settings::Load(const char* argv0) {
    Settings s;
    s.programFolder = FolderOfProgram(argv0);
    const fs::path iniFile = s.programFolder / "signer-standin.ini";
    const auto ini = ReadIni(iniFile);

    // value of the variable, else of the ini key (relative to the ini's folder), else empty
    auto pick = [&](const char* variable, const char* key, bool* named = nullptr) -> fs::path {
        // A variable set to nothing counts as unset. A relative path from it stays relative to the
        // current folder, unlike one from the ini.
        if (const char* v = std::getenv(variable); v && *v) {
            if (named) *named = true;
            return fs::path(v);
        }
        if (auto it = ini.find(key); it != ini.end() && !it->second.empty()) {
            if (named) *named = true;
            fs::path p(it->second);
            return p.is_absolute() ? p : s.programFolder / p;
        }
        return {};
    };

    s.certificate = pick("SIGNER_STANDIN_CERT", "certificate");
    s.key = pick("SIGNER_STANDIN_KEY", "key");
    // One file can thus serve as both certificate and key.
    if (s.key.empty()) s.key = s.certificate;
    // pick sets scenarioRequired when the path is named, which makes Scenario::Load refuse a
    // missing file.
    s.scenario = pick("SIGNER_STANDIN_SCENARIO", "scenario", &s.scenarioRequired);
    if (s.scenario.empty()) s.scenario = s.programFolder / "signer-standin.scenario";
    s.state = pick("SIGNER_STANDIN_STATE", "state");
    if (s.state.empty()) s.state = s.programFolder / "signer-standin-state";
    s.schemas = pick("SIGNER_STANDIN_SCHEMAS", "schemas");
    if (s.schemas.empty()) s.schemas = SIGNER_STANDIN_SCHEMAS;
    return s;
}

}  // namespace standin
