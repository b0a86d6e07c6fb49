// config: the certificate choice, written as the [Nfe] section of
// "Zyn_NFe.ini" in the current folder (the settings dialog copies it).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "certificate.h"
#include "fatal.h"
#include "files.h"
#include "run.h"

namespace standin {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of accented letters can be where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The other sections of an existing file, kept in their order.
std::string OtherSections(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string kept;
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        // The file is read in binary, so the CR is still there; removing it keeps the "\r\n" added
        // below from doubling it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = line;
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        // Only a line opening with "[" changes the state, so lines before the first section are
        // kept. "[NFE]" matches in any letter case.
        if (!trimmed.empty() && trimmed[0] == '[') skipping = Lower(trimmed).rfind("[nfe]", 0) == 0;
        if (!skipping) kept += line + "\r\n";
    }
    return kept;
}

}  // namespace

void Config(Run& run) {
    if (run.args.size() != 1) throw Fatal("Uso: config");
    run.directives = run.scenario.For("", "config");
    run.Proceed(run.directives);

    const Certificate certificate = Certificate::Load(run.settings);
    const fs::path file = fs::current_path() / "Zyn_NFe.ini";
    // A missing file gives an empty text. An existing [Nfe] section is dropped whole and written
    // anew at the end, so earlier values of the keys left blank below are lost.
    std::string text = OtherSections(file);
    text += "[Nfe]\r\n";
    text += "nomeCertificado=" + certificate.CommonName() + "\r\n";
    text += "senhaCertificado=\r\n";
    text += "proxyURL=\r\n";
    text += "proxyUsuario=\r\n";
    text += "proxySenha=\r\n";
    text += "serieCertificado=" + certificate.SerialHex() + "\r\n";
    text += "prazoCertificado=" + LocalDateTimeText(certificate.NotAfter()) + "\r\n";
    run.files.emplace_back(file, text);
    run.output += "Certificado selecionado: " + certificate.CommonName() + "\n";
}

}  // namespace standin
