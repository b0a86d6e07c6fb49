/*
 * Holds the steps the verbs share: checking the command line of a service verb, loading a request,
 * and acting out the scenario's common words. A refusal leaves as Fatal, and a run that must stay
 * silent leaves as Quiet; either way Main skips writing run.files.
 */
#include "run.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "access_key.h"
#include "answers.h"
#include "fatal.h"
#include "files.h"
#include "store.h"

namespace standin {

// The order decides when several words match: noise comes first even if a hang follows, a hang
// wins over erro-fatal, and erro-fatal wins over sem-resposta.
void Run::Proceed(const Directives& d) {
    if (d.ruidoStderr) {
        std::string noise;
        const std::string line = "ruído de diagnóstico do assinador\n";
        while (noise.size() < *d.ruidoStderr) noise += line;
        // Whole lines overshoot the count, so the text is cut back to the exact byte.
        noise.resize(*d.ruidoStderr);
        std::fwrite(noise.data(), 1, noise.size(), stderr);
        std::fflush(stderr);
    }
    if (d.travaSegundos) {
        store.Release();
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(*d.travaSegundos));
        throw Quiet{};
    }
    if (d.erroFatal) throw Fatal(*d.erroFatal);
    if (d.semResposta) throw Quiet{};
}

ServiceArguments ParseServiceArguments(const std::vector<std::string>& args) {
    if (args.size() != 5) {
        throw Fatal("Uso: " + args[0] + " \"<URL>\" \"<cUF>;<versão>\" \"<arquivo do pedido>\" \"<arquivo de retorno>\"");
    }
    ServiceArguments a;
    a.url = args[1];
    if (a.url.empty()) throw Fatal("URL do web service não informada.");
    // "35;4.00" gives cUF "35" and versao "4.00". With no semicolon cUF takes the whole text and
    // versao stays empty, which is refused below.
    auto semicolon = args[2].find(';');
    a.cUF = args[2].substr(0, semicolon);
    a.versao = semicolon == std::string::npos ? "" : args[2].substr(semicolon + 1);
    if (!IsDigits(a.cUF, 2) || a.versao.empty()) {
        throw Fatal("Parâmetro \"<cUF>;<versão>\" inválido: \"" + args[2] + "\"");
    }
    a.request = args[3];
    a.answer = args[4];
    if (a.answer.empty()) throw Fatal("Arquivo de retorno não informado.");
    return a;
}

void LoadRequest(Request& request, const fs::path& file, const char* root) {
    request.text = ReadRequest(file);
    // parse_ws_pcdata keeps the whitespace-only text nodes that parse_default alone would drop.
    pugi::xml_parse_result parsed = request.doc.load_buffer(request.text.data(), request.text.size(),
                                                            pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        throw Fatal("Arquivo XML inválido: " + file.string() + ": " + parsed.description() + " (posição " +
                    std::to_string(parsed.offset) + ")");
    }
    request.root = request.doc.document_element();
    // The name is compared with any prefix included, and the namespace must stand in the root's
    // own xmlns attribute.
    if (std::string(request.root.name()) != root || std::string(request.root.attribute("xmlns").as_string()) != kNfeNamespace) {
        throw Fatal("Elemento raiz esperado " + std::string(root) + " (" + kNfeNamespace + ") em " + file.string() +
                    ", encontrado " + request.root.name());
    }
}

}  // namespace standin
