// assina infNFe "<nota>" "<nota assinada>"
// assina infEvento "<evento>" "<evento assinado>"   (the same path: signed in place)
#include <pugixml.hpp>

#include "access_key.h"
#include "answers.h"
#include "certificate.h"
#include "fatal.h"
#include "files.h"
#include "run.h"
#include "settings.h"
#include "xml_signature.h"

namespace standin {

// Checks the input file, signs it in memory and adds the result to run.files. The parsed tree
// serves only to check the structure and find the access key; SignElements works on the text as
// read, so the document is not rebuilt from the tree.
void Assina(Run& run) {
    const auto& args = run.args;
    if (args.size() != 4) throw Fatal("Uso: assina <infNFe|infEvento> \"<arquivo XML>\" \"<arquivo assinado>\"");
    const std::string& tag = args[1];
    if (tag != "infNFe" && tag != "infEvento") throw Fatal("Tag de assinatura desconhecida: " + tag);
    const fs::path in = args[2];
    const fs::path out = args[3];

    const std::string text = ReadRequest(in);
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        throw Fatal("Arquivo XML inválido: " + in.string() + ": " + parsed.description() + " (posição " +
                    std::to_string(parsed.offset) + ")");
    }
    const pugi::xml_node root = doc.document_element();
    // pugixml does not resolve namespaces, so xmlns is compared as a plain attribute. A prefixed
    // root such as "nfe:NFe" fails the name tests below.
    const bool national = std::string(root.attribute("xmlns").as_string()) == kNfeNamespace;

    std::string key;
    if (tag == "infNFe") {
        if (std::string(root.name()) != "NFe" || !national) {
            throw Fatal("Elemento raiz NFe (" + std::string(kNfeNamespace) + ") esperado em " + in.string() +
                        ", encontrado " + root.name());
        }
        const pugi::xml_node infNFe = root.child("infNFe");
        if (!infNFe) throw Fatal("Elemento infNFe não encontrado em " + in.string());
        // This test must stay ahead of the next line: substr(3) throws std::out_of_range on an Id
        // shorter than three characters. An empty problem text means the Id passed.
        if (std::string problem = NoteKeyProblem(infNFe); !problem.empty()) throw Fatal(problem);
        key = std::string(infNFe.attribute("Id").as_string()).substr(3);
    } else {
        const bool envelope = std::string(root.name()) == "envEvento";
        if ((!envelope && std::string(root.name()) != "evento") || !national) {
            throw Fatal("Elemento raiz envEvento (" + std::string(kNfeNamespace) + ") esperado em " + in.string() +
                        ", encontrado " + root.name());
        }
        int events = 0;
        // One loop serves both roots. Under envEvento it walks the evento children; for a bare
        // evento the step yields a null node, so the body runs once.
        for (pugi::xml_node evento = envelope ? root.child("evento") : root; evento;
             evento = envelope ? evento.next_sibling("evento") : pugi::xml_node()) {
            const pugi::xml_node infEvento = evento.child("infEvento");
            if (!infEvento) throw Fatal("Elemento infEvento não encontrado em " + in.string());
            if (std::string problem = EventIdProblem(infEvento); !problem.empty()) throw Fatal(problem);
            // The first key found picks the scenario for the whole file. Later events are still
            // checked but do not change it.
            if (key.empty()) key = infEvento.child("chNFe").text().as_string();
            ++events;
        }
        if (events == 0) throw Fatal("Elemento evento não encontrado em " + in.string());
    }

    run.directives = run.scenario.For(key, "assina");
    run.Proceed(run.directives);

    // Load throws Fatal on an unusable certificate, so nothing has been added to run.files by
    // then.
    const Certificate certificate = Certificate::Load(run.settings);
    const std::string signedText = SignElements(text, tag, certificate, in.string());
    // Signing in place works because the whole input is already held in text.
    run.files.emplace_back(out, signedText);
    run.output += "XML assinado com sucesso: " + out.string() + "\n";
    // The report takes run.output, so the success line has to be appended before this.
    run.files.emplace_back(ReportBeside(out), run.output);
}

}  // namespace standin
