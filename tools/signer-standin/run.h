#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "scenario.h"

namespace standin {

namespace fs = std::filesystem;

struct Settings;
class Store;
class Certificate;

// Ends a run quietly: nothing written, nothing printed (no answer, or the
// end of a hang).
struct Quiet {};

// One run of the program: what it was asked, what it will leave behind.
struct Run {
    const Settings& settings;
    Store& store;
    const Scenario& scenario;
    std::vector<std::string> args;

    Directives directives;                                // of the run's leading access key
    std::vector<std::pair<fs::path, std::string>> files;  // written at the end (or late)
    std::string output;                                   // printed on standard output

    // Applies the words every verb shares: stderr noise, hang, fatal report,
    // no answer. Returns when the run goes on.
    void Proceed(const Directives& d);
};

// Arguments of the web-service verbs:
//   <verbo> "<URL>" "<cUF>;<versão>" "<pedido>" "<retorno>"
struct ServiceArguments {
    std::string url;
    std::string cUF;
    std::string versao;
    fs::path request;
    fs::path answer;
};
ServiceArguments ParseServiceArguments(const std::vector<std::string>& args);

// The request as text and as a document whose root must be `root` in the
// national namespace; anything else is fatal.
struct Request {
    std::string text;
    pugi::xml_document doc;
    pugi::xml_node root;
};
void LoadRequest(Request& request, const fs::path& file, const char* root);

// The verbs.
void Assina(Run& run);
void Envia(Run& run);
void Resultado(Run& run);
void ConsultaNota(Run& run);
void CartaCorrecao(Run& run);
void Config(Run& run);

}  // namespace standin
