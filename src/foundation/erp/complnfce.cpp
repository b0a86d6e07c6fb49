/*
 * Builds the property table through which TComplnfceDao reads, compares and writes COMPLNFCE rows.
 * The DAO takes each property's name as column and parameter name in its SQL, and pairs a record's
 * current values with those it was read with by their position here.
 */
#include "foundation/erp/complnfce.h"

namespace foundation {

// Column order of the table; each property bears its column's name.
const PropertyTable& TComplnfce::Properties() {
    // Codempresa, Numnfce and Serie must stay at positions 0, 1 and 2: the DAO compares those as
    // the key and starts its SET list at position 3, Status. A non-key entry moved ahead of them
    // would push Serie into the updated columns. A member missing here is neither selected nor
    // written back. The DAO also finds its long texts by exact name, so renaming "Qrcode" alone
    // would stop it being bound as a blob.
    static const EntityTable<TComplnfce> table("TComplnfce", {
        Prop<&TComplnfce::Codempresa>("Codempresa"),
        Prop<&TComplnfce::Numnfce>("Numnfce"),
        Prop<&TComplnfce::Serie>("Serie"),
        Prop<&TComplnfce::Status>("Status"),
        Prop<&TComplnfce::Chaveacesso>("Chaveacesso"),
        Prop<&TComplnfce::Nfceassinadaxml>("Nfceassinadaxml"),
        Prop<&TComplnfce::Retornoautorizacaoxml>("Retornoautorizacaoxml"),
        Prop<&TComplnfce::Cancelamentoxml>("Cancelamentoxml"),
        Prop<&TComplnfce::Protocolo>("Protocolo"),
        Prop<&TComplnfce::Datahoraprotocolo>("Datahoraprotocolo"),
        Prop<&TComplnfce::Impdanfe>("Impdanfe"),
        Prop<&TComplnfce::Tipoambiente>("Tipoambiente"),
        Prop<&TComplnfce::Motivocanc>("Motivocanc"),
        Prop<&TComplnfce::Statuscontingencia>("Statuscontingencia"),
        Prop<&TComplnfce::Cancelassinadaxml>("Cancelassinadaxml"),
        Prop<&TComplnfce::Protnfeassinadaxml>("Protnfeassinadaxml"),
        Prop<&TComplnfce::Sitservxml>("Sitservxml"),
        Prop<&TComplnfce::Recebimentoxml>("Recebimentoxml"),
        Prop<&TComplnfce::Statusproc>("Statusproc"),
        Prop<&TComplnfce::Datahoraemissao>("Datahoraemissao"),
        Prop<&TComplnfce::Ultimatransmissao>("Ultimatransmissao"),
        Prop<&TComplnfce::Ultimoretornosefaz>("Ultimoretornosefaz"),
        Prop<&TComplnfce::Sincemissao>("Sincemissao"),
        Prop<&TComplnfce::Sinccancelamento>("Sinccancelamento"),
        Prop<&TComplnfce::Sincerro>("Sincerro"),
        Prop<&TComplnfce::Xmllote>("Xmllote"),
        Prop<&TComplnfce::Cpfcnpj>("Cpfcnpj"),
        Prop<&TComplnfce::IdEstrangeiro>("IdEstrangeiro"),
        Prop<&TComplnfce::Nome>("Nome"),
        Prop<&TComplnfce::Email>("Email"),
        Prop<&TComplnfce::Qrcode>("Qrcode"),
        Prop<&TComplnfce::VersaoLayout>("VersaoLayout"),
        Prop<&TComplnfce::CODRETORNOSEFAZ>("CODRETORNOSEFAZ"),
        Prop<&TComplnfce::CHAVEACESSOORIGINAL>("CHAVEACESSOORIGINAL"),
        Prop<&TComplnfce::DATAHORACONSULTA>("DATAHORACONSULTA"),
        Prop<&TComplnfce::CONTACONSULTA>("CONTACONSULTA"),
    });
    return table;
}

}  // namespace foundation
