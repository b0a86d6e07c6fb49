#include "emission/xml/soma_itens.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/decimal_format.h"

namespace emission {

void SomaItens::Somar(pugi::xml_node elemento, double bruto, bool omiteZero) {
    bruto_ += bruto;
    if (elemento) elementos_.push_back({elemento, omiteZero, bruto});
}

double SomaItens::Absorver(double item, double& soma, double total) {
    if (std::fabs(total - soma) > 0.001) item += total - soma;
    soma = total;
    if (item < 0) {
        soma -= item;
        item = 0;
    }
    return foundation::Arredondar(2, item);
}

double SomaItens::Fechar() { return Fechar(foundation::Arredondar(2, bruto_)); }

double SomaItens::Fechar(double total) {
    total = foundation::Arredondar(2, total);
    // More than the rounding of the items: the sale disagrees with them.
    if (std::fabs(total - bruto_) < 0.0095) Distribuir(total);
    // A share the layout has no zero for, left at 0.00.
    std::erase_if(elementos_, [](const Elemento& e) {
        if (!e.omiteZero || std::llround(std::strtod(e.no.child_value(), nullptr) * 100) != 0) return false;
        e.no.parent().remove_child(e.no);
        return true;
    });
    return total;
}

void SomaItens::Distribuir(double total) {
    const auto centavos = [](pugi::xml_node no) { return std::llround(std::strtod(no.child_value(), nullptr) * 100); };
    long long falta = std::llround(total * 100);
    for (const Elemento& e : elementos_) falta -= centavos(e.no);
    // A cent at a time to the item it moves least from its own value (the
    // later item on a tie), never below zero.
    const long long passo = falta > 0 ? 1 : -1;
    while (falta != 0) {
        const Elemento* melhor = nullptr;
        double desvio = 0;
        for (const Elemento& e : elementos_) {
            const long long novo = centavos(e.no) + passo;
            if (novo < 0) continue;
            const double d = std::fabs(static_cast<double>(novo) / 100 - e.bruto);
            if (!melhor || d <= desvio) {
                melhor = &e;
                desvio = d;
            }
        }
        if (!melhor) return;
        const long long novo = centavos(melhor->no) + passo;
        melhor->no.text().set(TClassGerarXmlNfe::FormatarDecimal(2, static_cast<double>(novo) / 100).c_str());
        falta -= passo;
    }
}

}  // namespace emission
