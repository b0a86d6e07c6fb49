#include "emission/control/rejeicoes_emissao.h"

namespace emission {

const foundation::PropertyTable& TRejeicoesEmissao::Properties() {
    using foundation::Prop;
    static const foundation::EntityTable<TRejeicoesEmissao> tabela("TRejeicoesEmissao", {
        Prop<&TRejeicoesEmissao::ID>("ID"),
        Prop<&TRejeicoesEmissao::CODEMPRESA>("CODEMPRESA"),
        Prop<&TRejeicoesEmissao::STATUS>("STATUS"),
        Prop<&TRejeicoesEmissao::NUMERO_DFE>("NUMERO_DFE"),
        Prop<&TRejeicoesEmissao::SERIE_DFE>("SERIE_DFE"),
    });
    return tabela;
}

}  // namespace emission
