/*
 * Writes two optional groups straight into infNFe: autXML, which names the accountant's document,
 * and infAdic, which carries the note's free text. Both build their node under the document first
 * and then place it in infNFe, so the elements follow the order in which the caller runs the
 * methods. The free text passes through one cleaning step before it is joined and cut.
 */
#include "emission/xml/nfce/informacoes_adicionais_nfce.h"

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/filiais.h"
#include "foundation/session/sessao.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using G = TClassGerarXmlNfe;

// Free text as the layout takes it: no accents, carriage returns become
// blanks, line feeds go.
std::string LimparTexto(const std::string& texto) {
    std::string limpo = G::RemoverAcentos(texto);
    // A Windows line break leaves a single blank: "A\r\nB" becomes "A B".
    limpo = foundation::StringReplace(limpo, "\r", " ");
    limpo = foundation::StringReplace(limpo, "\n", "");
    return foundation::Trim(limpo);
}

void AdicionarAutXML(pugi::xml_document& documento, pugi::xml_node infNFe, const char* tag,
                     const std::string& valor) {
    pugi::xml_node autXML = G::CriarNo(documento, "autXML");
    G::AdicionarNo(infNFe, autXML);
    G::AdicionarTag(autXML, tag, valor);
}

}  // namespace

void GrupoInfAdicNFCe::GerarGrupoAutXML(pugi::xml_document& documento, pugi::xml_node infNFe,
                                        const std::string& documentoConsumidor) {
    // Needs a logged branch in the session, as the result is dereferenced at once.
    const auto filial = foundation::GetSessao().getFilialLogada();
    GerarGrupoAutXML(documento, infNFe, documentoConsumidor, *filial);
}

void GrupoInfAdicNFCe::GerarGrupoAutXML(pugi::xml_document& documento, pugi::xml_node infNFe,
                                        const std::string& documentoConsumidor,
                                        const foundation::TFiliais& filial) {
    if (!filial.Cnpjcontador.empty() && filial.Cnpjcontador != documentoConsumidor) {
        AdicionarAutXML(documento, infNFe, "CNPJ", filial.Cnpjcontador);
    } else if (!filial.Cpfcontador.empty() && filial.Cpfcontador != documentoConsumidor) {
        AdicionarAutXML(documento, infNFe, "CPF", filial.Cpfcontador);
    }
}

void GrupoInfAdicNFCe::GerarGrupoInfAdic(pugi::xml_document& documento, pugi::xml_node infNFe,
                                         foundation::SqlQuery& cabecalho, const std::string& textoExtra) {
    std::string texto = LimparTexto(cabecalho.FieldByName("DadosAdic").AsString());
    const std::string extra = LimparTexto(textoExtra);
    // The joining blank is harmless when DadosAdic is empty, because the trim below removes it.
    if (!extra.empty()) texto += " " + extra;
    // The layout takes at most 5,000 characters.
    texto = foundation::Trim(foundation::Copy(foundation::Trim(texto), 1, 5000));
    // Leaving before the node is created keeps an empty infAdic out of the note.
    if (texto.empty()) return;
    pugi::xml_node infAdic = G::CriarNo(documento, "infAdic");
    G::AdicionarNo(infNFe, infAdic);
    G::AdicionarTag(infAdic, "infCpl", texto);
}

}  // namespace emission
