#include "emission/xml/soma_itens.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/decimal_format.h"

namespace emission {
namespace {

// Within a cent: the most the rounding of one value can move it.
constexpr double kUmCentavo = 0.01 - 1e-7;

long long Centavos(pugi::xml_node no) { return std::llround(std::strtod(no.child_value(), nullptr) * 100); }

}  // namespace

void SomaItens::Somar(pugi::xml_node elemento, double bruto, bool omiteZero, double limite) {
    bruto_ += bruto;
    const long long teto = std::isfinite(limite) ? std::llround(foundation::Arredondar(2, limite) * 100)
                                                 : std::numeric_limits<long long>::max();
    if (elemento) elementos_.push_back({elemento, omiteZero, bruto, teto});
}

double SomaItens::Fechar() { return Fechar(bruto_); }

double SomaItens::Fechar(double total, double folga) {
    total = foundation::Arredondar(2, total);
    // More than the rounding of the items: the sale disagrees with them.
    if (!elementos_.empty() && std::fabs(total - bruto_) < kUmCentavo + folga) {
        const long long alcancado = Distribuir(std::llround(total * 100));
        total = static_cast<double>(alcancado) / 100;
    }
    // A share the layout has no zero for, left at 0.00.
    std::erase_if(elementos_, [](const Elemento& e) {
        if (!e.omiteZero || Centavos(e.no) != 0) return false;
        e.no.parent().remove_child(e.no);
        return true;
    });
    return total;
}

long long SomaItens::Distribuir(long long total) {
    long long falta = total;
    for (const Elemento& e : elementos_) falta -= Centavos(e.no);
    // A cent at a time to the item it moves least from its own value (the
    // later item on a tie), never below zero nor above the item's limit.
    const long long passo = falta > 0 ? 1 : -1;
    while (falta != 0) {
        const Elemento* melhor = nullptr;
        double desvio = 0;
        for (const Elemento& e : elementos_) {
            const long long novo = Centavos(e.no) + passo;
            if (novo < 0 || novo > e.limite) continue;
            const double d = std::fabs(static_cast<double>(novo) / 100 - e.bruto);
            if (!melhor || d <= desvio) {
                melhor = &e;
                desvio = d;
            }
        }
        if (!melhor) break;
        const long long novo = Centavos(melhor->no) + passo;
        melhor->no.text().set(TClassGerarXmlNfe::FormatarDecimal(2, static_cast<double>(novo) / 100).c_str());
        falta -= passo;
    }
    return total - falta;
}

}  // namespace emission
