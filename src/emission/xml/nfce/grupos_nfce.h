#pragma once
#include <string>

#include <pugixml.hpp>

#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

struct TConfigECF;
struct ContextoGeracao;

// What the group builders of one NFC-e are given: the document being
// written, the look-ups opened by the assembly and the decisions it took.
struct DadosNFCe {
    foundation::SqlConnection& conexao;
    const TConfigECF& config;
    ContextoGeracao& contexto;
    foundation::SqlQuery& cabecalho;  // sales header (NFSAIDC and its joins)
    foundation::SqlQuery& operacao;   // CDOPERC of the header's CODOPER
    foundation::SqlQuery& filial;     // the branch (Filiais with its city)
    foundation::SqlQuery& itens;      // the items
    foundation::SqlQuery& pagamento;  // the payment (ENCEFAT)
    pugi::xml_document& documento;
    pugi::xml_node nfe;     // root NFe
    pugi::xml_node infNFe{};  // set by the infNFe builder
    std::string numero{};     // note number as given
    std::string serie{};      // series of the document ("1" for "001")
    std::string chave{};      // access key
    std::string tipoEmissao{};
    std::string tipoNF{};     // tpNF, from the operation
    std::string crt{};        // tax regime of the branch
    std::string codCidadeFilial{};
    bool possuiISS = false;
};

// The calls from the assembly into the group builders, one function per
// group, kept together so that each is one line here.
namespace grupos_nfce {

std::string GerarChaveAcesso(DadosNFCe& dados, int cUF, const std::string& cnpj, const std::string& tipoEmissao,
                             const std::string& numero, const std::string& serie,
                             const foundation::DateTime& dataEmissao);
std::string TipoOperacao(DadosNFCe& dados);
std::string RegimeTributario(DadosNFCe& dados);
void GerarInfNFe(DadosNFCe& dados);
void GerarIde(DadosNFCe& dados);
void GerarEmit(DadosNFCe& dados);
void GerarDest(DadosNFCe& dados, std::string& erro);
void GerarAutXML(DadosNFCe& dados);
void GerarDet(DadosNFCe& dados, std::string& erro);
void GerarTotal(DadosNFCe& dados);
void GerarTranspNFCe(DadosNFCe& dados);
void GerarTranspNFe(DadosNFCe& dados);
void GerarPag(DadosNFCe& dados);
void GerarPag310(DadosNFCe& dados);
void GerarInfAdic(DadosNFCe& dados);
void GerarInfRespTec(DadosNFCe& dados);

// The QR-code text of a signed note.
std::string MontarUrlQRCode(foundation::SqlConnection& conexao, const std::string& assinada,
                            const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                            const std::string& chave, const std::string& idToken, const std::string& csc,
                            const std::string& urlQRCode);

}  // namespace grupos_nfce

}  // namespace emission
