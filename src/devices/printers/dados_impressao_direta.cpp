#include "devices/printers/dados_impressao_direta.h"

#include "foundation/util/decimal_format.h"
#include "foundation/util/texto.h"

namespace devices {

double TLinhaDados::Numero(const std::string& nome) const {
    const std::string texto = foundation::Trim(Texto(nome));
    // The data sets hold display texts ("1.234,50"); a text without a comma is read with a point.
    const bool virgula = texto.find(',') != std::string::npos;
    auto valor = virgula ? foundation::TryStrToFloat(foundation::StringReplace(texto, ".", ""), foundation::kFormatoBrasil)
                         : foundation::TryStrToFloat(texto);
    return valor.value_or(0.0);
}

}  // namespace devices
