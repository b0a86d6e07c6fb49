/*
 * Builds the note's infRespTec group from the contact row registered for a state and signs it with
 * a hash. The group's method passes a series of gates, cheapest to explain in order:
 * technical-note date, state found, state listed in the parameter, row present. A failed gate
 * returns before any node exists, so the note stays untouched. Contact texts go through one
 * cleaning helper, and the hash needs the note's final access key.
 */
#include "emission/xml/nfce/responsavel_tecnico_nfce.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/portas_leiaute.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using X = TClassGerarXmlNfe;

// The cut comes first, so blanks trimmed afterwards can leave less than `tamanho`. A "\r" turns
// into a space and a "\n" vanishes, which makes a "\r\n" pair a single space: "Ana\r\nLima" gives
// "Ana Lima".
std::string TextoContato(const std::string& texto, int tamanho) {
    std::string t = X::RemoverAcentos(foundation::Trim(foundation::Copy(texto, 1, tamanho)));
    t = foundation::StringReplace(t, "\r", " ");
    return foundation::StringReplace(t, "\n", "");
}

// The state of the logged branch; the company's own when none is logged.
std::string EstadoDaFilial(foundation::SqlConnection& conexao, const std::string& codEmpresa) {
    try {
        return foundation::GetSessao().getFilialLogada()->Estado;
    } catch (const foundation::Erro&) {
        return X::EstadoFilial(conexao, codEmpresa);
    }
}

}  // namespace

std::string GrupoResponsavelTecnico::HashCSRT(const std::string& csrt, const std::string& chaveAcesso) {
    const std::string texto = foundation::Trim(foundation::Trim(csrt) + chaveAcesso);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), digest);
    // Base64 turns each 3 bytes into 4 characters: 20 bytes need 7 groups, 28 characters, plus one
    // byte for the terminating NUL that EVP_EncodeBlock writes but leaves out of its return value.
    unsigned char base64[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(base64, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(base64), static_cast<size_t>(n));
}

void GrupoResponsavelTecnico::GerarGrupoInfRespTec(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                                   const std::string& chaveAcesso, const std::string& codEmpresa,
                                                   foundation::SqlQuery&, pugi::xml_node infNFe) {
    if (!PortasLeiaute::NT2018005Atingida(conexao)) return;
    const std::string uf = EstadoDaFilial(conexao, codEmpresa);
    const std::string listadas =
        foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv("UF_GERARESPONSAVELTECNICO")->CampoString;
    // Pos gives 0 when the state does not occur in the parameter's text.
    if (uf.empty() || foundation::Pos(uf, listadas) == 0) return;

    foundation::SqlQuery q(conexao,
                           " SELECT * FROM DADOSRESPONSAVELTECNICO       WHERE DADOSRESPONSAVELTECNICO.UF         = :UF");
    q.ParamByName("UF").SetString(uf);
    q.Open();
    if (q.Eof()) return;

    pugi::xml_node resp = X::CriarNo(documento, "infRespTec");
    X::AdicionarTag(resp, "CNPJ", q.FieldByName("CNPJ").AsString());
    X::AdicionarTag(resp, "xContato", TextoContato(q.FieldByName("NOMECONTATO").AsString(), 60));
    X::AdicionarTag(resp, "email", TextoContato(q.FieldByName("EMAIL").AsString(), 60));
    // The schema takes the phone's digits only: "(11) 3333-4444" is 1133334444.
    X::AdicionarTag(resp, "fone",
                    foundation::Copy(X::SomenteNumeros(TextoContato(q.FieldByName("TELEFONE").AsString(), 100)), 1, 14));
    // idCSRT and hashCSRT go together: a row without this flag at 1 still yields the contact data,
    // with neither of the two.
    if (q.FieldByName("ENVIARDADOSCSRT").AsInteger() == 1) {
        X::AdicionarTag(resp, "idCSRT",
                        foundation::TFuncoesQuorvix::ZerosEsquerdaInteiro(q.FieldByName("IDCSRT").AsInt64(), 2));
        X::AdicionarTag(resp, "hashCSRT", HashCSRT(q.FieldByName("CSRT").AsString(), chaveAcesso));
    }
    X::AdicionarNo(infNFe, resp);
}

}  // namespace emission
