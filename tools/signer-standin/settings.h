#pragma once
#include <filesystem>
#include <string>

namespace standin {

namespace fs = std::filesystem;

// Where the program finds its certificate, scenario, state and schemas.
// Each comes from an environment variable, else from the file
// "signer-standin.ini" beside the program (key=value lines; relative paths
// are taken from the file's folder), else from a default beside the program:
//
//   SIGNER_STANDIN_CERT      certificate=  PEM certificate (may hold the key too)
//   SIGNER_STANDIN_KEY       key=          PEM private key (default: the certificate file)
//   SIGNER_STANDIN_SCENARIO  scenario=     scenario file (default "signer-standin.scenario", optional)
//   SIGNER_STANDIN_STATE     state=        folder of the store and the invocation log
//                                          (default "signer-standin-state")
//   SIGNER_STANDIN_SCHEMAS   schemas=      folder of the NF-e schemas
//
// "Beside the program" is the folder of the path the program was started
// by, so a link to it in another folder finds the files in that folder.
struct Settings {
    fs::path programFolder;
    fs::path certificate;  // empty: none configured
    fs::path key;
    fs::path scenario;
    bool scenarioRequired = false;  // named explicitly: must exist
    fs::path state;
    fs::path schemas;

    static Settings Load(const char* argv0);
};

}  // namespace standin
