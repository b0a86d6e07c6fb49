/*
 * Fits a report to the current data just before it prints, and turns number texts into values for
 * that step and for the conditions of the layouts.
 */
#include "devices/danfe/layout_comum.h"

#include "foundation/util/decimal_format.h"
#include "foundation/util/texto.h"

namespace devices::danfe::layout {

double ValorTexto(const std::string& texto) {
    return foundation::TryStrToFloat(foundation::StringReplace(foundation::Trim(texto), ",", ".")).value_or(0.0);
}

void ScriptInicialDanfe(TRelatorio& r, bool larguraDaVariavel, const std::string& inscricaoMunicipal) {
    if (larguraDaVariavel) {
        const double largura = ValorTexto(r.Variavel("LARGURA_PAG"));
        // An empty, unreadable, zero or negative width text leaves the page width that the layout
        // set when it was built.
        if (largura > 0) r.LarguraPagina = largura;
    }
    AplicarMargensVariaveis(r);
    const TDataSet* info = r.DataSet("InfoNota");
    const bool cancelado = info && info->Valor("Cancelado") == "S";
    if (TObjeto* marca = r.Objeto("MarcaDaguaCancelado")) marca->Visivel = cancelado;
    const TDataSet* filial = r.DataSet("Filial");
    const bool temIM = filial && !filial->Valor("InscMun").empty();
    if (TComponente* im = r.Componente(inscricaoMunicipal)) im->Visivel = temIM;
}

}  // namespace devices::danfe::layout
