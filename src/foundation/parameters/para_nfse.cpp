/*
 * Describes TParanfse to the generic record code by pairing each listed member with a property
 * name and, where needed, a rule for a missing column. The table is built the first time
 * Properties() is called and shared from then on, so it acts as fixed metadata and holds no
 * company's values.
 */
#include "foundation/parameters/para_nfse.h"

namespace foundation {

const PropertyTable& TParanfse::Properties() {
    // Entries without Optional() are mandatory, and the two kinds are mixed:
    // Codigotributacaomunicipio and ENVIARPAGAMENTOCARTAO are mandatory although optional entries
    // surround them. ENVIACODIGOCNAE also carries Default("S"), so a database without that column
    // yields "S" instead of an empty text. When adding a property whose column older databases may
    // lack, mark it Optional().
    static const EntityTable<TParanfse> tabela("TParanfse", {
        Prop<&TParanfse::Codempresa>("Codempresa"),
        Prop<&TParanfse::Portalfiscal>("Portalfiscal"),
        Prop<&TParanfse::Logotipo>("Logotipo"),
        Prop<&TParanfse::Diretoriotemp>("Diretoriotemp"),
        Prop<&TParanfse::Arquivocertificacao>("Arquivocertificacao"),
        Prop<&TParanfse::Exibirjanelacertificado>("Exibirjanelacertificado"),
        Prop<&TParanfse::Tipoambiente>("Tipoambiente"),
        Prop<&TParanfse::Urlwshomologacao>("Urlwshomologacao"),
        Prop<&TParanfse::Urlwsproducao>("Urlwsproducao"),
        Prop<&TParanfse::Serierps>("Serierps"),
        Prop<&TParanfse::Tiporps>("Tiporps"),
        Prop<&TParanfse::Naturezaoperacao>("Naturezaoperacao"),
        Prop<&TParanfse::Regimeespecialtributacao>("Regimeespecialtributacao"),
        Prop<&TParanfse::Optantesimples>("Optantesimples"),
        Prop<&TParanfse::Incentivadorcultural>("Incentivadorcultural"),
        Prop<&TParanfse::Xsd_signature>("Xsd_signature"),
        Prop<&TParanfse::Xsd_nfse>("Xsd_nfse"),
        Prop<&TParanfse::Restringecancnfse>("Restringecancnfse"),
        Prop<&TParanfse::Certificadoa3>("Certificadoa3"),
        Prop<&TParanfse::Prefeitura>("Prefeitura"),
        Prop<&TParanfse::Desconsideraritemserviconf>("Desconsideraritemserviconf"),
        Prop<&TParanfse::Integg2ka>("Integg2ka"),
        Prop<&TParanfse::Tributmunicipio>("Tributmunicipio"),
        Prop<&TParanfse::Padrao>("Padrao"),
        Prop<&TParanfse::Caminhog2ka>("Caminhog2ka"),
        Prop<&TParanfse::Diretorioxml>("Diretorioxml"),
        Prop<&TParanfse::Permitealterariss>("Permitealterariss"),
        Prop<&TParanfse::Utilizaofflineg2ka>("Utilizaofflineg2ka"),
        Prop<&TParanfse::Gerarcreditoiss>("Gerarcreditoiss"),
        Prop<&TParanfse::Aliqcreditoisspf>("Aliqcreditoisspf"),
        Prop<&TParanfse::Aliqcreditoisspj>("Aliqcreditoisspj"),
        Prop<&TParanfse::Aliqcreditoisssn>("Aliqcreditoisssn"),
        Prop<&TParanfse::Aliqcreditoissce>("Aliqcreditoissce"),
        Prop<&TParanfse::Aliqcreditoissmeepp>("Aliqcreditoissmeepp"),
        Prop<&TParanfse::TIMEOUT>("TIMEOUT").Optional(),
        Prop<&TParanfse::Codigotributacaomunicipio>("Codigotributacaomunicipio"),
        Prop<&TParanfse::ENVIARPAGAMENTOCARTAO>("ENVIARPAGAMENTOCARTAO"),
        Prop<&TParanfse::USAARREDONDAMENTOABNT>("USAARREDONDAMENTOABNT").Optional(),
        Prop<&TParanfse::USAMODOASSINCRONO>("USAMODOASSINCRONO").Optional(),
        Prop<&TParanfse::ENVIACODIGOCNAE>("ENVIACODIGOCNAE").Optional().Default("S"),
        Prop<&TParanfse::ALIQISSPREFEITURA>("ALIQISSPREFEITURA").Optional(),
        Prop<&TParanfse::USUARIOPREFEITURA>("USUARIOPREFEITURA").Optional(),
        Prop<&TParanfse::SENHAPREFEITURA>("SENHAPREFEITURA").Optional(),
    });
    // Returning a reference is valid because the table is a function-level static that lives until
    // the program ends; C++ also guarantees that concurrent first calls build it only once.
    return tabela;
}

}  // namespace foundation
