#include "access_key.h"

namespace standin {

namespace {

std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

std::string Child(const pugi::xml_node& node, const char* path) {
    return node.first_element_by_path(path).text().as_string();
}

}  // namespace

bool IsDigits(const std::string& text, std::size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789") == std::string::npos;
}

char KeyCheckDigit(const std::string& first43) {
    int sum = 0;
    int weight = 2;
    for (auto it = first43.rbegin(); it != first43.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    int rest = sum % 11;
    return rest < 2 ? '0' : static_cast<char>('0' + 11 - rest);
}

std::string NoteKeyProblem(const pugi::xml_node& infNFe) {
    const std::string id = infNFe.attribute("Id").as_string();
    if (id.size() != 47 || id.compare(0, 3, "NFe") != 0 || !IsDigits(id.substr(3), 44)) {
        return "Chave de acesso inválida no atributo Id: \"" + id + "\"";
    }
    const std::string key = id.substr(3);
    const char expected = KeyCheckDigit(key.substr(0, 43));
    if (key[43] != expected) {
        return "Dígito verificador da chave de acesso " + key + " inválido (esperado " + std::string(1, expected) + ")";
    }
    const pugi::xml_node ide = infNFe.child("ide");
    const std::string dhEmi = Child(ide, "dhEmi");
    std::string issuer = Child(infNFe, "emit/CNPJ");
    if (issuer.empty()) issuer = Child(infNFe, "emit/CPF");
    struct Field {
        const char* name;
        std::size_t at, size;
        std::string value;
    };
    const Field fields[] = {
        {"cUF", 0, 2, Child(ide, "cUF")},
        {"dhEmi (ano e mês)", 2, 4, dhEmi.size() >= 7 ? dhEmi.substr(2, 2) + dhEmi.substr(5, 2) : dhEmi},
        {"CNPJ/CPF do emitente", 6, 14, Pad(issuer, 14)},
        {"mod", 20, 2, Child(ide, "mod")},
        {"serie", 22, 3, Pad(Child(ide, "serie"), 3)},
        {"nNF", 25, 9, Pad(Child(ide, "nNF"), 9)},
        {"tpEmis", 34, 1, Child(ide, "tpEmis")},
        {"cNF", 35, 8, Pad(Child(ide, "cNF"), 8)},
        {"cDV", 43, 1, Child(ide, "cDV")},
    };
    for (const auto& f : fields) {
        if (key.compare(f.at, f.size, f.value) != 0) {
            return "A chave de acesso " + key + " não confere com o campo " + f.name + " da nota (\"" + f.value + "\")";
        }
    }
    return "";
}

std::string EventIdProblem(const pugi::xml_node& infEvento) {
    const std::string id = infEvento.attribute("Id").as_string();
    const std::string expected = "ID" + std::string(infEvento.child("tpEvento").text().as_string()) +
                                 infEvento.child("chNFe").text().as_string() +
                                 Pad(infEvento.child("nSeqEvento").text().as_string(), 2);
    if (id != expected) return "O Id do evento \"" + id + "\" não confere com o conteúdo do evento (\"" + expected + "\")";
    const std::string key = infEvento.child("chNFe").text().as_string();
    if (!IsDigits(key, 44) || key[43] != KeyCheckDigit(key.substr(0, 43))) {
        return "Chave de acesso inválida no evento: \"" + key + "\"";
    }
    return "";
}

std::string AnotherKey(const std::string& key) {
    std::string other = key.substr(0, 35) + (key.substr(35, 8) == "99999999" ? "11111111" : "99999999");
    return other + KeyCheckDigit(other);
}

}  // namespace standin
