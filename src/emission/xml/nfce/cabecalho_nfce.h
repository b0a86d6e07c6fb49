#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The head of an NFC-e: the 44-digit access key, infNFe and the groups ide
// (identification), emit (issuer) and dest (consumer), with the two codes
// derived for them, CRT (tax regime) and tpNF (note type). The assembly
// opens the sale's queries and calls these in the order infNFe, ide, emit,
// dest; the query arguments are positioned on their row.
struct GrupoCabecalhoNFCe : TClassGerarXmlNfe {
    // The branch's municipality is part of every note (the issuer's
    // address) and of the vehicle rule: without its city there is no note.
    static constexpr const char* kErroCidadeFilial = "cidade da filial não cadastrada";

    // Draws the random part of a key: a number from 0 to 99999998.
    using Sorteio = std::function<int64_t()>;

    // cUF, YYMM of the emission, the issuer's CNPJ digits, model 65, series
    // (3 digits), number (9 digits), tpEmis, cNF (8 random digits that
    // TFuncoes::ValidarCodigoNumerico accepts) and the check digit. Raises
    // foundation::Erro when the state code or the CNPJ cannot form a key.
    static std::string GerarChaveAcesso(int codigoUF, const std::string& cnpj,
                                        const foundation::DateTime& dataEmissao, const std::string& serie,
                                        const std::string& numero, const std::string& tipoEmissao);
    static std::string GerarChaveAcesso(int codigoUF, const std::string& cnpj,
                                        const foundation::DateTime& dataEmissao, const std::string& serie,
                                        const std::string& numero, const std::string& tipoEmissao,
                                        const Sorteio& sortear);

    // infNFe with Id "NFe" + key and versao = the settings' layout version,
    // appended to the root NFe.
    static pugi::xml_node GerarInfNFe(pugi::xml_document& documento, pugi::xml_node raiz,
                                      const std::string& chave, const ContextoGeracao& contexto);

    // `cabecalho`: the sales header row (NFSAIDC with its joins);
    // `pagamento`: the payment query (ENCEFAT), read for indPag of layout 3.10.
    static void GerarGrupoIde(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                              pugi::xml_node infNFe, foundation::SqlQuery& cabecalho,
                              foundation::SqlQuery& pagamento, const std::string& numero, const std::string& serie,
                              const std::string& codMunicipioFilial, const std::string& tipoEmissao,
                              const std::string& tipoNota, const std::string& chave, const std::string& ufFilial,
                              const ContextoGeracao& contexto);

    // `filial`: the branch row (Filiais with its city). `codCidadeFilial`
    // is the branch city's IBGE code, which tells a Manaus branch apart.
    static void GerarGrupoEmit(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                               pugi::xml_node infNFe, foundation::SqlQuery& filial, bool itensComISS,
                               const std::string& codCidadeFilial, const std::string& crt);

    // Writes dest when the note names a consumer, or sets `erro` when the
    // consumer's document is not acceptable (the group is then not written).
    // Leaves the consumer's state and the authorised-download document in
    // the context.
    static void GerarGrupoDest(const std::string& numero, const std::string& serie,
                               foundation::SqlConnection& conexao, pugi::xml_document& documento,
                               pugi::xml_node infNFe, const std::string& codCliente,
                               const std::string& codEmpresa, std::string& erro, ContextoGeracao& contexto);

    // CRT from the branch's RegimeTributario and PARANFCE.REGIMETRIBUTARIO
    // of the session's branch.
    static std::string RegimeTributario(foundation::SqlConnection& conexao, const std::string& regimeFilial);
    // tpNF of the operation row (CDOPERC): "0" (entry) or "1" (exit).
    static std::string TipoOperacao(foundation::SqlQuery& operacao);

    // --- layout dates -------------------------------------------------------
    // A layout date parameter counts as reached when it is missing (null)
    // or the current date-time is on or after it.
    static bool DataNotaTecnicaAtingida(const foundation::DateTime& data);
    // indIntermed: PARADIVEMP "DATA_NT_2020.006_1.0_NFCE" of the company.
    static bool NotaTecnica2020006Vigente(foundation::SqlConnection& conexao, const std::string& codEmpresa);
};

}  // namespace emission
