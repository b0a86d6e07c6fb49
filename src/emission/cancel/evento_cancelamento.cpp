#include "emission/cancel/evento_cancelamento.h"

#include <sstream>

#include <pugixml.hpp>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

void Tag(pugi::xml_node pai, const char* nome, const std::string& valor) {
    TClassGerarXmlNfe::AdicionarTag(pai, nome, valor);
}

std::string Remover(std::string texto, const std::string& parte) {
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p)) texto.erase(p, parte.size());
    return texto;
}

// From the first occurrence of `inicio` on; empty when it does not occur.
std::string APartirDe(const std::string& texto, const std::string& inicio) {
    const size_t p = texto.find(inicio);
    return p == std::string::npos ? std::string() : texto.substr(p);
}

}  // namespace

std::string MontarEnvEventoCancelamento(const TRegistroCancelFatur& registro, const std::string& idLote,
                                        const std::string& tpAmb, const std::string& cnpj,
                                        const std::string& dhEvento) {
    const std::string seq = foundation::TFuncoesQuorvix::ZerosEsquerda(registro.GetSeqEvento(), 2);

    pugi::xml_document documento;
    auto declaracao = documento.append_child(pugi::node_declaration);
    declaracao.append_attribute("version") = "1.0";
    declaracao.append_attribute("encoding") = "UTF-8";
    pugi::xml_node env = documento.append_child("envEvento");
    env.append_attribute("xmlns") = kNamespaceNFe;
    env.append_attribute("versao") = "1.00";
    Tag(env, "idLote", idLote);
    pugi::xml_node evento = env.append_child("evento");
    evento.append_attribute("versao") = "1.00";
    pugi::xml_node inf = evento.append_child("infEvento");
    inf.append_attribute("Id") = ("ID110111" + registro.GetChaveAcesso() + seq).c_str();
    Tag(inf, "cOrgao", registro.GetCOrgao());
    Tag(inf, "tpAmb", tpAmb);
    Tag(inf, "CNPJ", cnpj);
    Tag(inf, "chNFe", registro.GetChaveAcesso());
    Tag(inf, "dhEvento", dhEvento);
    Tag(inf, "tpEvento", "110111");
    Tag(inf, "nSeqEvento", registro.GetSeqEvento());
    Tag(inf, "verEvento", "1.00");
    pugi::xml_node det = inf.append_child("detEvento");
    det.append_attribute("versao") = "1.00";
    Tag(det, "descEvento", "Cancelamento");
    Tag(det, "nProt", registro.GetProtocolo());
    Tag(det, "xJust", foundation::Copy(registro.GetJustificativa(), 1, 255));

    std::ostringstream saida;
    documento.save(saida, "", pugi::format_raw, pugi::encoding_utf8);
    return saida.str();
}

std::string JuntarLinhas(const std::string& texto) { return Remover(Remover(texto, "\r"), "\n"); }

std::string InserirVerAplic(const std::string& resposta) {
    if (resposta.find("<verAplic") != std::string::npos) return resposta;
    const size_t p = resposta.find("<cStat>");
    if (p == std::string::npos) return resposta;
    return resposta.substr(0, p) + "<verAplic>SEF</verAplic>" + resposta.substr(p);
}

std::string MontarProcEventoNFe(const std::string& portalFiscal, const std::string& versao,
                                const std::string& requisicao, const std::string& resposta) {
    std::string texto = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"" + portalFiscal +
                        "\" versao=\"" + versao + "\">\r\n";
    texto += Remover(APartirDe(requisicao, "<evento"), "</envEvento>") + "\r\n";
    texto += Remover(APartirDe(resposta, "<retEvento"), "</retEnvEvento>") + "\r\n";
    texto += "</procEventoNFe >\r\n";
    return texto;
}

}  // namespace emission
