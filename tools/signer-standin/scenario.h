#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

namespace fs = std::filesystem;

// SEFAZ's decision on one note (or one event) that a scenario imposes.
struct Decision {
    enum class Kind { Autoriza, Rejeita, Denega, Cancelada };
    Kind kind = Kind::Autoriza;
    int cStat = 100;
    std::string motivo;  // empty: the usual text of cStat
};

// A batch-level answer: the batch itself is refused (656, 225, ...).
struct BatchAnswer {
    int cStat = 0;
    std::string motivo;
};

// What the scenario asks of one run, gathered from every line that matches
// the note's access key (or "*") and the verb (or "*"), in file order: a
// later decision replaces an earlier one, the other words add up.
struct Directives {
    std::optional<Decision> decision;
    std::optional<BatchAnswer> lote;
    std::optional<int> processando;      // "resultado" answers 105 this many times first
    std::optional<bool> sincrono;        // overrides indSinc of the batch
    bool amazonas = false;               // synchronous answer in the Amazonas retConsReciNFe form
    std::optional<std::string> outraChave;  // protNFe carries this key instead of the note's
    bool declaracaoDupla = false;        // the answer starts with two XML declarations
    bool truncada = false;               // the answer file ends halfway through
    std::optional<std::pair<std::string, std::string>> mensagem;  // cMsg and xMsg of a synchronous protocol
    bool semResposta = false;            // writes nothing at all
    std::optional<std::string> erroFatal;   // "Erro Fatal" report, with this explanation (may be empty)
    std::optional<int> atrasoMs;         // outputs appear this long after the program has ended
    std::optional<int> travaSegundos;    // hangs this long with its pipes open, then ends without output
    std::optional<std::size_t> ruidoStderr;  // bytes written to standard error first
};

// The scenario file: one directive a line,
//     <access key or *> <verb or *> <word> [arguments]
// '#' starts a comment line. Verbs: assina, envia, resultado, consultanota,
// cartacorrecao, config. Words:
//     autoriza [cStat]              100 (150), or 135 (155) for an event
//     rejeita <cStat> [motivo]      the note (or event) is rejected
//     denega [cStat] [motivo]       use denied: 301 (302, 110, 205)
//     cancelada                     consultanota: 101 with the cancellation event
//     lote <cStat> [motivo]         the batch itself is refused (656 ...)
//     processando <n>               resultado answers 105 n times, then decides
//     sincrono | assincrono         answer mode of envia, whatever indSinc says
//     amazonas                      synchronous envia answers in the Amazonas form
//     outra-chave [chave]           protNFe carries another access key
//     declaracao-dupla              the answer file starts with two XML declarations
//     truncada                      the answer file holds only its first half
//     mensagem <cMsg> [xMsg]        synchronous envia: SEFAZ's message to the taxpayer in infProt
//     sem-resposta                  no answer file, no report, nothing on stdout
//     erro-fatal [explicação]       "Erro Fatal" report, with or without explanation
//     atraso <ms>                   outputs written <ms> after the program has ended
//     trava [segundos]              hangs (default 3600 s) with its pipes open
//     ruido-stderr [bytes]          writes that much (default 70000) to stderr first
// An unknown word, or a word that does not apply to the verb named on its
// line, makes every run fail with "Erro Fatal" and the line in question.
class Scenario {
public:
    static Scenario Load(const fs::path& file, bool required);

    Directives For(const std::string& key, const std::string& verb) const;

private:
    struct Line {
        int number = 0;
        std::string key;
        std::string verb;
        std::string word;
        std::vector<std::string> arguments;
        std::string rest;  // the arguments as written
    };
    std::vector<Line> lines_;
};

// The usual SEFAZ text of a status code.
std::string UsualMotivo(int cStat);

}  // namespace standin
