#include "emission/xml/soma_itens.h"

#include <cmath>
#include <cstdlib>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/decimal_format.h"

namespace emission {

void SomaItens::Somar(pugi::xml_node elemento, double bruto, bool omiteZero) {
    bruto_ += bruto;
    if (elemento) elementos_.push_back({elemento, omiteZero});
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
    if (std::fabs(total - bruto_) >= 0.0095) return total;
    double escrito = 0;
    for (const Elemento& e : elementos_) escrito += std::strtod(e.no.child_value(), nullptr);
    escrito = foundation::Arredondar(2, escrito);
    // From the last item back, as long as one cannot take it all.
    for (auto e = elementos_.rbegin(); e != elementos_.rend() && std::fabs(total - escrito) > 0.001; ++e) {
        const double valor = std::strtod(e->no.child_value(), nullptr);
        const double novo = Absorver(valor, escrito, total);
        if (novo < 0.005 && e->omiteZero)
            e->no.parent().remove_child(e->no);
        else
            e->no.text().set(TClassGerarXmlNfe::FormatarDecimal(2, novo).c_str());
    }
    return total;
}

}  // namespace emission
