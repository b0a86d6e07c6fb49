/*
 * Turns the scenario file into the directives that steer one run. Load checks each directive line
 * against kVerbs and kWords and keeps the lines in file order; For then walks them and folds those
 * matching a key and verb into one Directives. The checking happens in Load, so For converts
 * numbers and looks words up without testing them again. A new word therefore needs an entry in
 * kWords and a branch in For, plus a rule in CheckArguments if it takes arguments.
 */
#include "scenario.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fatal.h"

namespace standin {

namespace {

// Names accepted in a line's second column. "*" is valid here but stands in no set of kWords, so
// Load tests it apart.
const std::set<std::string> kVerbs = {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config", "*"};

// The verbs each word applies to.
const std::map<std::string, std::set<std::string>> kWords = {
    {"autoriza", {"envia", "resultado", "consultanota", "cartacorrecao"}},
    {"rejeita", {"envia", "resultado", "consultanota", "cartacorrecao"}},
    {"denega", {"envia", "resultado", "consultanota"}},
    {"cancelada", {"consultanota"}},
    {"lote", {"envia", "resultado", "cartacorrecao"}},
    {"processando", {"resultado"}},
    {"sincrono", {"envia"}},
    {"assincrono", {"envia"}},
    {"amazonas", {"envia"}},
    {"outra-chave", {"envia", "resultado", "consultanota"}},
    {"declaracao-dupla", {"envia", "resultado", "consultanota", "cartacorrecao"}},
    {"truncada", {"envia", "resultado", "consultanota", "cartacorrecao"}},
    {"mensagem", {"envia"}},
    {"sem-resposta", {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config"}},
    {"erro-fatal", {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config"}},
    {"atraso", {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config"}},
    {"trava", {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config"}},
    {"ruido-stderr", {"assina", "envia", "resultado", "consultanota", "cartacorrecao", "config"}},
};

std::string Trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Nine digits at most, so std::stoi in For cannot overflow a 32-bit int: 999999999 fits, a tenth
// digit is refused. Signs are refused too, which keeps negative counts and delays out.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Splits off the first whitespace-separated token of text.
std::string TakeToken(std::string& text) {
    // The caller's text shrinks to what follows the token, so calls in a row walk the line: "204
    // Rejeicao: dup" gives "204" and leaves "Rejeicao: dup". Once nothing is left the token is
    // empty, which serves as the end mark.
    text = Trim(text);
    auto end = text.find_first_of(" \t");
    std::string token = text.substr(0, end);
    text = end == std::string::npos ? "" : Trim(text.substr(end));
    return token;
}

// Must not return: Load goes on to use the kWords iterator, which is valid only because a failed
// lookup ends here.
[[noreturn]] void Refuse(const fs::path& file, int number, const std::string& why) {
    throw Fatal("Cenário inválido (" + file.string() + ", linha " + std::to_string(number) + "): " + why);
}

// Checks the arguments on a copy, so Load can still store the text as written.
void CheckArguments(const fs::path& file, int number, const std::string& word, const std::string& rest) {
    std::string args = rest;
    std::string first = TakeToken(args);
    auto needNumber = [&](bool optional) {
        if (first.empty() && optional) return;
        if (!IsNumber(first)) Refuse(file, number, "'" + word + "' espera um número, encontrado '" + first + "'");
    };
    // These words have no default: a bare "atraso" is refused here, so the fallbacks For gives
    // them are not reached.
    if (word == "rejeita" || word == "lote" || word == "processando" || word == "atraso" || word == "mensagem") {
        needNumber(false);
    } else if (word == "autoriza" || word == "denega" || word == "trava" || word == "ruido-stderr") {
        // The number may be left out, but text cannot take its place: "denega 302 motivo" passes,
        // "denega motivo" does not.
        needNumber(true);
    } else if (word == "outra-chave") {
        // IsNumber stops at nine digits, so the 44-digit key gets its own test.
        if (!first.empty() && (first.size() != 44 || first.find_first_not_of("0123456789") != std::string::npos)) {
            Refuse(file, number, "'outra-chave' espera uma chave de 44 dígitos, encontrado '" + first + "'");
        }
    } else if (word != "erro-fatal" && !rest.empty()) {
        // erro-fatal is let through with any text, since all of it is the explanation; the words
        // that end up here take nothing.
        Refuse(file, number, "'" + word + "' não aceita argumentos");
    }
}

}  // namespace

Scenario Scenario::Load(const fs::path& file, bool required) {
    Scenario scenario;
    std::error_code ec;
    // Without a file the scenario stays empty and For returns default directives; only a file
    // named in the settings has to exist.
    if (!fs::exists(file, ec)) {
        if (required) throw Fatal("Arquivo de cenário não encontrado: " + file.string());
        return scenario;
    }
    std::ifstream in(file);
    if (!in) throw Fatal("Não foi possível ler o arquivo de cenário: " + file.string());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::string rest = Trim(text);
        // A '#' counts only at the start of a line; further on it is part of an argument.
        if (rest.empty() || rest[0] == '#') continue;
        Line line;
        line.number = number;
        // Each TakeToken shortens rest, so these three calls must keep the column order; what
        // remains is just the arguments.
        line.key = TakeToken(rest);
        line.verb = TakeToken(rest);
        line.word = TakeToken(rest);
        line.rest = rest;
        // Tokens fill from the left, so an empty word also covers a missing key or verb.
        if (line.word.empty()) Refuse(file, number, "esperado '<chave|*> <verbo|*> <palavra> [argumentos]'");
        if (line.key != "*" && (line.key.size() != 44 || line.key.find_first_not_of("0123456789") != std::string::npos)) {
            Refuse(file, number, "chave de acesso inválida '" + line.key + "'");
        }
        if (!kVerbs.count(line.verb)) Refuse(file, number, "verbo desconhecido '" + line.verb + "'");
        auto word = kWords.find(line.word);
        if (word == kWords.end()) Refuse(file, number, "palavra desconhecida '" + line.word + "'");
        // Under "*" a word is accepted as it stands, and For leaves it out for the verbs it does
        // not suit.
        if (line.verb != "*" && !word->second.count(line.verb)) {
            Refuse(file, number, "a palavra '" + line.word + "' não se aplica ao verbo '" + line.verb + "'");
        }
        CheckArguments(file, number, line.word, rest);
        std::string args = rest;
        // The arguments are kept twice: as tokens for numbers and keys, and as raw text where the
        // inner spacing must survive.
        for (std::string t = TakeToken(args); !t.empty(); t = TakeToken(args)) line.arguments.push_back(t);
        scenario.lines_.push_back(std::move(line));
    }
    return scenario;
}

// Lines apply in file order, with no preference for an exact key: "* envia atraso 500" placed
// after a line giving one note 200 leaves that note with 500. Flags such as truncada can be turned
// on but not off again.
Directives Scenario::For(const std::string& key, const std::string& verb) const {
    Directives d;
    for (const auto& line : lines_) {
        if (line.key != "*" && line.key != key) continue;
        if (line.verb != "*" && line.verb != verb) continue;
        // at cannot throw here, because Load refused unknown words.
        if (!kWords.at(line.word).count(verb)) continue;  // a "*" line's word that does not apply here

        const auto& a = line.arguments;
        // The fallback covers a missing argument; one that is present was already checked as
        // digits.
        auto number = [&](std::size_t i, int fallback) { return i < a.size() ? std::stoi(a[i]) : fallback; };
        // Works on a copy of the raw text: "204 Nota  dupla" gives "Nota  dupla", double space
        // kept.
        auto textAfterFirst = [&]() {
            std::string rest = line.rest;
            TakeToken(rest);
            return rest;
        };
        const std::string& w = line.word;
        if (w == "autoriza") {
            // Without a code on the line, an event gets 135 and a note 100.
            d.decision = Decision{Decision::Kind::Autoriza, number(0, verb == "cartacorrecao" ? 135 : 100), ""};
        } else if (w == "rejeita") {
            d.decision = Decision{Decision::Kind::Rejeita, number(0, 0), textAfterFirst()};
        } else if (w == "denega") {
            d.decision = Decision{Decision::Kind::Denega, number(0, 301), a.empty() ? "" : textAfterFirst()};
        } else if (w == "cancelada") {
            d.decision = Decision{Decision::Kind::Cancelada, 101, ""};
        } else if (w == "lote") {
            d.lote = BatchAnswer{number(0, 0), textAfterFirst()};
        } else if (w == "processando") {
            d.processando = number(0, 0);
        } else if (w == "sincrono") {
            // The option stays unset when neither mode word matches, which differs from a forced
            // false; if both match, the later line wins.
            d.sincrono = true;
        } else if (w == "assincrono") {
            d.sincrono = false;
        } else if (w == "amazonas") {
            d.amazonas = true;
        } else if (w == "outra-chave") {
            // An empty string still sets the option, so a bare "outra-chave" differs from having
            // no such line.
            d.outraChave = a.empty() ? std::string() : a[0];
        } else if (w == "declaracao-dupla") {
            d.declaracaoDupla = true;
        } else if (w == "truncada") {
            d.truncada = true;
        } else if (w == "mensagem") {
            // The first argument stays text, so leading zeros survive: "007" remains "007".
            d.mensagem = std::make_pair(a.empty() ? std::string("1") : a[0], textAfterFirst());
        } else if (w == "sem-resposta") {
            d.semResposta = true;
        } else if (w == "erro-fatal") {
            // The whole rest is the explanation, so a leading number is not split off.
            d.erroFatal = line.rest;
        } else if (w == "atraso") {
            d.atrasoMs = number(0, 0);
        } else if (w == "trava") {
            d.travaSegundos = number(0, 3600);
        } else if (w == "ruido-stderr") {
            d.ruidoStderr = static_cast<std::size_t>(number(0, 70000));
        }
    }
    return d;
}

std::string UsualMotivo(int cStat) {
    static const std::map<int, std::string> texts = {
        {100, "Autorizado o uso da NF-e"},
        {101, "Cancelamento de NF-e homologado"},
        {103, "Lote recebido com sucesso"},
        {104, "Lote processado"},
        {105, "Lote em processamento"},
        {106, "Lote nao localizado"},
        {110, "Uso Denegado"},
        {128, "Lote de Evento Processado"},
        {135, "Evento registrado e vinculado a NF-e"},
        {150, "Autorizado o uso da NF-e, autorizacao fora de prazo"},
        {155, "Cancelamento homologado fora de prazo"},
        {204, "Rejeicao: Duplicidade de NF-e"},
        {205, "NF-e esta denegada na base de dados da SEFAZ"},
        {215, "Rejeicao: Falha no schema XML"},
        {217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ"},
        {222, "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado"},
        {225, "Rejeicao: Falha no Schema XML do lote de NFe"},
        {297, "Rejeicao: Assinatura difere do calculado"},
        {301, "Uso Denegado: Irregularidade fiscal do emitente"},
        {302, "Uso Denegado: Irregularidade fiscal do destinatario"},
        {452, "Rejeicao: Solicitada resposta sincrona para Lote com mais de uma NF-e (indSinc=1)"},
        {494, "Rejeicao: Chave de Acesso inexistente"},
        {573, "Rejeicao: Duplicidade de evento"},
        {656, "Rejeicao: Consumo Indevido"},
        {703, "Rejeicao: Data-Hora de Emissao posterior ao horario de recebimento"},
        {704, "Rejeicao: NFC-e com Data-Hora de emissao atrasada"},
        {806, "Rejeicao: Operacao com ICMS-ST sem informacao do CEST"},
        {854, "Rejeicao: Unidade Tributavel incompativel com o NCM informado [nItem:1]"},
    };
    // A code outside the table still gets a text: 999 yields "Rejeicao: codigo 999".
    auto it = texts.find(cStat);
    return it != texts.end() ? it->second : "Rejeicao: codigo " + std::to_string(cStat);
}

}  // namespace standin
