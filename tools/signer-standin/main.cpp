// signer-standin: our stand-in for the external signer/transmitter program.
//
//   signer-standin assina infNFe "<nota>" "<nota assinada>"
//   signer-standin assina infEvento "<evento>" "<evento>"
//   signer-standin envia "<URL>" "<cUF>;<versão>" "<XML_LOTE>" "<RetEnvio>"
//   signer-standin resultado "<URL>" "<cUF>;<versão>" "<ConsLote>" "<RetStatus>"
//   signer-standin consultanota "<URL>" "<cUF>;<versão>" "<Consulta>" "<RetConsulta>"
//   signer-standin cartacorrecao "<URL>" "<cUF>;<versão>" "<evento>" "<RetCancela>"
//   signer-standin config
//
// A failure prints "Erro Fatal" and the explanation on standard output; the
// signing verbs also leave that report beside their output file (.txt).
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fatal.h"
#include "files.h"
#include "run.h"
#include "settings.h"
#include "store.h"
#include "xml_signature.h"

namespace standin {

namespace {

using Verb = void (*)(Run&);

Verb VerbOf(const std::string& name) {
    if (name == "assina") return Assina;
    if (name == "envia") return Envia;
    if (name == "resultado") return Resultado;
    if (name == "consultanota") return ConsultaNota;
    if (name == "cartacorrecao") return CartaCorrecao;
    if (name == "config") return Config;
    return nullptr;
}

void WriteAll(const std::vector<std::pair<fs::path, std::string>>& files) {
    for (const auto& [path, content] : files) WriteAtomically(path, content);
}

// The outputs appear `delayMs` after this program has ended: a detached
// process, holding none of the caller's pipes, writes them.
void WriteLate(const std::vector<std::pair<fs::path, std::string>>& files, int delayMs) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) throw Fatal("Não foi possível agendar o retorno atrasado.");
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
        if (null > 2) ::close(null);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        try {
            WriteAll(files);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Outputs this run is about: a stale one must not pass for this run's answer
// when the run fails (unless it is the request itself, signed in place).
struct Outputs {
    fs::path output;
    fs::path report;  // the signing verbs' .txt
    bool inPlace = false;
};

Outputs OutputsOf(const std::vector<std::string>& args) {
    Outputs o;
    if (args.size() == 4 && args[0] == "assina" && !args[3].empty()) {
        o.output = args[3];
        o.report = ReportBeside(o.output);
        o.inPlace = fs::path(args[2]) == o.output;
    } else if (args.size() == 5 && args[0] != "assina" && !args[4].empty()) {
        o.output = args[4];
    }
    return o;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const Outputs outputs = OutputsOf(args);
    try {
        XmlSecurity security;
        const Settings settings = Settings::Load(argc > 0 ? argv[0] : nullptr);
        Store store(settings.state);
        store.LogInvocation(args);
        if (args.empty()) throw Fatal("Informe o comando: assina, envia, resultado, consultanota, cartacorrecao ou config.");
        Verb verb = VerbOf(args[0]);
        if (!verb) throw Fatal("Comando desconhecido: " + args[0]);
        const Scenario scenario = Scenario::Load(settings.scenario, settings.scenarioRequired);

        Run run{settings, store, scenario, args, {}, {}, {}};
        verb(run);
        if (run.directives.truncada)
            for (auto& file : run.files) file.second.resize(file.second.size() / 2);
        if (run.directives.atrasoMs) {
            store.Release();
            WriteLate(run.files, *run.directives.atrasoMs);
        } else {
            WriteAll(run.files);
        }
        std::fputs(run.output.c_str(), stdout);
        return 0;
    } catch (const Quiet&) {
        return 0;
    } catch (const std::exception& e) {
        const auto* fatal = dynamic_cast<const Fatal*>(&e);
        const std::string report = FatalReport(fatal ? fatal->Explanation() : std::string("Falha inesperada: ") + e.what());
        std::fputs(report.c_str(), stdout);
        std::error_code ec;
        if (!outputs.output.empty() && !outputs.inPlace) fs::remove(outputs.output, ec);
        if (!outputs.report.empty()) {
            try {
                WriteAtomically(outputs.report, report);
            } catch (...) {
            }
        }
        return 1;
    }
}

}  // namespace

}  // namespace standin

int main(int argc, char** argv) { return standin::Main(argc, argv); }
