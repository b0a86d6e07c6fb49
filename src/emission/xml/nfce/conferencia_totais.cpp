#include "emission/xml/nfce/conferencia_totais.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace emission {
namespace {

int64_t Centavos(const char* texto) { return std::llround(std::strtod(texto, nullptr) * 100.0); }

std::string Dinheiro(int64_t centavos) {
    const int64_t absoluto = centavos < 0 ? -centavos : centavos;
    std::string resto = std::to_string(absoluto % 100);
    if (resto.size() < 2) resto.insert(0, "0");
    return (centavos < 0 ? "-" : "") + std::to_string(absoluto / 100) + "." + resto;
}

// Sum of one value of the items' groups: `grupo` names the item's group
// under imposto ("ICMS": any of ICMS00, ICMS20, ICMSSN900, ...; "IPI":
// IPITrib; "ISSQN", "II": the group itself; "prod"). `servicos`: only the
// items with ISSQN (1), only the others (0), every item (-1).
int64_t SomaDosItens(pugi::xml_node infNFe, std::string_view grupo, const char* nome, int servicos = -1) {
    int64_t soma = 0;
    for (pugi::xml_node det = infNFe.child("det"); det; det = det.next_sibling("det")) {
        const pugi::xml_node imposto = det.child("imposto");
        if (servicos >= 0 && static_cast<bool>(imposto.child("ISSQN")) != (servicos == 1)) continue;
        if (grupo == "prod") {
            soma += Centavos(det.child("prod").child_value(nome));
        } else if (grupo == "ISSQN" || grupo == "II") {
            soma += Centavos(imposto.child(std::string(grupo).c_str()).child_value(nome));
        } else {
            for (pugi::xml_node g : imposto.child(std::string(grupo).c_str()).children())
                if (pugi::xml_node valor = g.child(nome)) soma += Centavos(valor.child_value());
        }
    }
    return soma;
}

std::string Diferenca(const char* total, const char* descricao, int64_t informado, const char* origem,
                      int64_t calculado) {
    return std::string("Os totais da venda não conferem com os seus itens: ") + total + " (" + descricao +
           ") informado " + Dinheiro(informado) + ", " + origem + " " + Dinheiro(calculado) +
           ". A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e.";
}

// A total of the note and the value of its items it sums.
struct TotalDosItens {
    const char* total;      // element of ICMSTot, or ISSQNtot/<element>
    const char* descricao;
    const char* grupo;      // the items' group: "ICMS", "ISSQN", "prod", "PIS", "COFINS"
    const char* item;       // the items' element
    int servicos;           // as SomaDosItens
};

constexpr TotalDosItens kTotais[] = {
    {"vBC", "base de cálculo do ICMS", "ICMS", "vBC", -1},
    {"vICMS", "valor do ICMS", "ICMS", "vICMS", -1},
    {"vICMSDeson", "ICMS desonerado", "ICMS", "vICMSDeson", -1},
    {"vFCP", "FCP", "ICMS", "vFCP", -1},
    {"vBCST", "base de cálculo do ICMS-ST", "ICMS", "vBCST", -1},
    {"vST", "valor do ICMS-ST", "ICMS", "vICMSST", -1},
    {"vFCPST", "FCP retido por substituição tributária", "ICMS", "vFCPST", -1},
    {"vFCPSTRet", "FCP retido anteriormente por substituição tributária", "ICMS", "vFCPSTRet", -1},
    {"vProd", "valor dos produtos", "prod", "vProd", 0},
    {"vFrete", "valor do frete", "prod", "vFrete", -1},
    {"vSeg", "valor do seguro", "prod", "vSeg", -1},
    {"vDesc", "valor do desconto", "prod", "vDesc", -1},
    {"vOutro", "outras despesas acessórias", "prod", "vOutro", -1},
    // No NFC-e item carries IPI or import tax: a header with them is refused.
    {"vII", "valor do imposto de importação, que a NFC-e não tem", "II", "vII", -1},
    {"vIPI", "valor do IPI, que a NFC-e não tem", "IPI", "vIPI", -1},
    {"vPIS", "valor do PIS", "PIS", "vPIS", 0},
    {"vCOFINS", "valor da COFINS", "COFINS", "vCOFINS", 0},
    {"ISSQNtot/vServ", "valor dos serviços", "prod", "vProd", 1},
    {"ISSQNtot/vBC", "base de cálculo do ISS", "ISSQN", "vBC", 1},
    {"ISSQNtot/vISS", "valor do ISS", "ISSQN", "vISSQN", 1},
    {"ISSQNtot/vPIS", "PIS dos serviços", "PIS", "vPIS", 1},
    {"ISSQNtot/vCOFINS", "COFINS dos serviços", "COFINS", "vCOFINS", 1},
    {"ISSQNtot/vISSRet", "ISS retido", "ISSQN", "vISSRet", 1},
};

// What the other totals make vNF, in cents; `semDesonerado`: with the
// desonerated ICMS taken off.
int64_t SomaValorNota(pugi::xml_node total, bool semDesonerado) {
    const pugi::xml_node icms = total.child("ICMSTot");
    const auto valor = [&icms](const char* nome) { return Centavos(icms.child_value(nome)); };
    const int64_t soma = valor("vProd") - valor("vDesc") + valor("vST") + valor("vFCPST") + valor("vFrete") +
                         valor("vSeg") + valor("vOutro") + valor("vII") + valor("vIPI") + valor("vIPIDevol") +
                         Centavos(total.child("ISSQNtot").child_value("vServ"));
    return semDesonerado ? soma - valor("vICMSDeson") : soma;
}

// SEFAZ's rules on each item's own values: no discount above the item's
// value, no net value below zero.
std::string ConferirValoresItens(pugi::xml_node infNFe) {
    for (pugi::xml_node det = infNFe.child("det"); det; det = det.next_sibling("det")) {
        const pugi::xml_node prod = det.child("prod");
        const auto valor = [&prod](const char* nome) { return Centavos(prod.child_value(nome)); };
        const std::string item = det.attribute("nItem").value();
        if (valor("vDesc") > valor("vProd"))
            return "O desconto do item " + item + " (vDesc " + Dinheiro(valor("vDesc")) +
                   ") é maior que o seu valor (vProd " + Dinheiro(valor("vProd")) +
                   "). A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e.";
        const int64_t liquido =
            valor("vProd") - valor("vDesc") + valor("vFrete") + valor("vSeg") + valor("vOutro");
        if (liquido < 0)
            return "O valor líquido do item " + item + " (" + Dinheiro(liquido) +
                   ") é negativo. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e.";
    }
    return {};
}

}  // namespace

std::string ConferirTotaisNFCe(pugi::xml_node infNFe, bool semValorTotal) {
    const pugi::xml_node total = infNFe.child("total");
    const pugi::xml_node icms = total.child("ICMSTot");
    const auto valor = [&icms](const char* nome) { return Centavos(icms.child_value(nome)); };

    if (std::string erro = ConferirValoresItens(infNFe); !erro.empty()) return erro;

    for (const TotalDosItens& t : kTotais) {
        const std::string_view nome = t.total;
        const bool servico = nome.rfind("ISSQNtot/", 0) == 0;
        const int64_t informado = servico ? Centavos(total.child("ISSQNtot").child_value(t.total + 9)) : valor(t.total);
        const int64_t itens = SomaDosItens(infNFe, t.grupo, t.item, t.servicos);
        if (informado != itens) return Diferenca(t.total, t.descricao, informado, "soma dos itens", itens);
    }

    if (semValorTotal) return {};
    // The sum nearest vNF, with or without the desonerated ICMS: the two
    // values shown are the ones that differ.
    if (const int64_t diferenca = DiferencaValorNota(total); diferenca != 0)
        return Diferenca("vNF", "valor total da nota", valor("vNF"), "soma dos itens e totais",
                         valor("vNF") + diferenca);
    return {};
}

int64_t DiferencaValorNota(pugi::xml_node total) {
    const int64_t vNF = Centavos(total.child("ICMSTot").child_value("vNF"));
    const int64_t semDesonerado = SomaValorNota(total, true) - vNF;
    const int64_t comDesonerado = SomaValorNota(total, false) - vNF;
    if (semDesonerado == 0 || comDesonerado == 0) return 0;
    return std::llabs(semDesonerado) <= std::llabs(comDesonerado) ? semDesonerado : comDesonerado;
}

}  // namespace emission
