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

// Sum of one value of the items' ICMS groups (ICMS00, ICMS20, ICMSSN900, ...).
int64_t SomaDosItens(pugi::xml_node infNFe, std::string_view nome) {
    int64_t soma = 0;
    for (pugi::xml_node det = infNFe.child("det"); det; det = det.next_sibling("det"))
        for (pugi::xml_node grupo : det.child("imposto").child("ICMS").children())
            if (pugi::xml_node valor = grupo.child(std::string(nome).c_str())) soma += Centavos(valor.child_value());
    return soma;
}

std::string Diferenca(const char* total, const char* descricao, int64_t informado, const char* origem,
                      int64_t calculado) {
    return std::string("Os totais da venda não conferem com os seus itens: ") + total + " (" + descricao +
           ") informado " + Dinheiro(informado) + ", " + origem + " " + Dinheiro(calculado) +
           ". A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e.";
}

}  // namespace

std::string ConferirTotaisNFCe(pugi::xml_node infNFe, bool semValorTotal) {
    const pugi::xml_node total = infNFe.child("total");
    const pugi::xml_node icms = total.child("ICMSTot");
    const auto valor = [&icms](const char* nome) { return Centavos(icms.child_value(nome)); };

    const int64_t vBC = SomaDosItens(infNFe, "vBC");
    if (valor("vBC") != vBC) return Diferenca("vBC", "base de cálculo do ICMS", valor("vBC"), "soma dos itens", vBC);
    const int64_t vICMS = SomaDosItens(infNFe, "vICMS");
    if (valor("vICMS") != vICMS) return Diferenca("vICMS", "valor do ICMS", valor("vICMS"), "soma dos itens", vICMS);

    if (semValorTotal) return {};
    const int64_t vNF = valor("vNF");
    const int64_t semDesonerado = valor("vProd") - valor("vDesc") + valor("vST") + valor("vFCPST") +
                                  valor("vFrete") + valor("vSeg") + valor("vOutro") + valor("vII") + valor("vIPI") +
                                  valor("vIPIDevol") + Centavos(total.child("ISSQNtot").child_value("vServ"));
    const int64_t calculado = semDesonerado - valor("vICMSDeson");
    if (vNF != calculado && vNF != semDesonerado)
        return Diferenca("vNF", "valor total da nota", vNF, "soma dos itens e totais", calculado);
    return {};
}

}  // namespace emission
