#include "respostas.h"

#include <openssl/evp.h>

#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace integrador {

namespace {

const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* const kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao";
const char* const kWsdlEvento = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4";
const char* const kNfe = "http://www.portalfiscal.inf.br/nfe";

std::string Texto(const pugi::xml_node& no, const char* filho) { return no.child(filho).text().as_string(); }

std::string NomeLocal(const char* nome) {
    std::string n = nome;
    const size_t dois = n.find(':');
    return dois == std::string::npos ? n : n.substr(dois + 1);
}

pugi::xml_node PrimeiroPorNomeLocal(pugi::xml_node raiz, const std::string& local) {
    pugi::xml_node achado;
    struct Busca : pugi::xml_tree_walker {
        std::string local;
        pugi::xml_node* achado;
        bool for_each(pugi::xml_node& no) override {
            if (no.type() == pugi::node_element && NomeLocal(no.name()) == local) {
                *achado = no;
                return false;
            }
            return true;
        }
    } busca;
    busca.local = local;
    busca.achado = &achado;
    raiz.traverse(busca);
    return achado;
}

std::string Serializar(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// SEFAZ's answer element in a SOAP 1.2 envelope: Envelope / Body / the
// service's result (its namespace) / the answer (NF-e namespace, version).
pugi::xml_node AbrirEnvelope(pugi::xml_document& doc, const char* resultado, const char* servico,
                             const char* resposta, const char* versao) {
    pugi::xml_node env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = kSoap12;
    pugi::xml_node r = env.append_child("soap:Body").append_child(resultado);
    r.append_attribute("xmlns") = servico;
    pugi::xml_node ret = r.append_child(resposta);
    ret.append_attribute("xmlns") = kNfe;
    ret.append_attribute("versao") = versao;
    return ret;
}

void Elemento(pugi::xml_node pai, const char* nome, const std::string& valor) {
    pai.append_child(nome).text() = valor.c_str();
}

std::string MotivoPadrao(int cStat) {
    switch (cStat) {
        case 100: return "Autorizado o uso da NF-e";
        case 150: return "Autorizado o uso da NF-e, autorização fora de prazo";
        case 104: return "Lote processado";
        case 301: return "Uso Denegado: Irregularidade fiscal do emitente";
        case 302: return "Uso Denegado: Irregularidade fiscal do destinatário";
        case 303: return "Uso Denegado: Destinatário não habilitado a operar na UF";
        case 135: return "Evento registrado e vinculado a NF-e";
        case 539: return "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso";
        default: return "Rejeição: cStat " + std::to_string(cStat);
    }
}

}  // namespace

std::string Base64(const std::string& dados) {
    std::vector<unsigned char> saida(4 * ((dados.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(dados.data()),
                                  static_cast<int>(dados.size()));
    return std::string(reinterpret_cast<char*>(saida.data()), n);
}

std::string DeBase64(const std::string& texto) {
    std::string limpo;
    for (char c : texto)
        if (c != '\r' && c != '\n' && c != ' ') limpo += c;
    if (limpo.empty() || limpo.size() % 4 != 0) return "";
    std::vector<unsigned char> saida(limpo.size());
    const int n = EVP_DecodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(limpo.data()),
                                  static_cast<int>(limpo.size()));
    if (n < 0) return "";
    size_t tamanho = static_cast<size_t>(n);
    if (limpo.size() >= 1 && limpo[limpo.size() - 1] == '=') --tamanho;
    if (limpo.size() >= 2 && limpo[limpo.size() - 2] == '=') --tamanho;
    return std::string(reinterpret_cast<char*>(saida.data()), tamanho);
}

bool LerComando(const std::string& texto, Comando& comando) {
    pugi::xml_document doc;
    if (!doc.load_string(texto.c_str())) return false;
    pugi::xml_node raiz = doc.child("Integrador");
    if (!raiz) return false;
    comando.sessao = Texto(raiz.child("Identificador"), "Valor");
    pugi::xml_node metodo = raiz.child("Componente").child("Metodo");
    comando.metodo = metodo.attribute("Nome").as_string();
    comando.parametros.clear();
    for (pugi::xml_node p : metodo.child("Parametros").children("Parametro"))
        comando.parametros[Texto(p, "Nome")] = Texto(p, "Valor");
    return !comando.sessao.empty() && !comando.metodo.empty();
}

std::string ChaveDoEnvelope(const std::string& envelope) {
    pugi::xml_document doc;
    if (envelope.empty() || !doc.load_string(envelope.c_str())) return "";
    for (const char* grupo : {"infNFe", "infEvento"}) {
        pugi::xml_node no = PrimeiroPorNomeLocal(doc, grupo);
        if (!no) continue;
        std::string id = no.attribute("Id").as_string();
        if (std::string(grupo) == "infNFe" && id.size() == 47) return id.substr(3);
        if (std::string(grupo) == "infEvento" && id.size() == 54) return id.substr(8, 44);
    }
    return "";
}

std::string EnvelopeRetEnviNFe(const std::string& chave, const Cenario& cenario) {
    pugi::xml_document doc;
    pugi::xml_node ret = AbrirEnvelope(doc, "nfeAutorizacaoLoteResult", kWsdl, "retEnviNFe", "3.10");
    const std::string recebido = "2026-12-12T10:00:00-03:00";
    auto motivo = [&](int cStat) { return cenario.semMotivo ? std::string() : MotivoPadrao(cStat); };
    Elemento(ret, "tpAmb", "2");
    Elemento(ret, "verAplic", "CE-STANDIN");
    if (cenario.cStat == 0 || cenario.cStatLote) {
        const int cStat = cenario.cStatLote ? *cenario.cStatLote : 105;
        Elemento(ret, "cStat", std::to_string(cStat));
        Elemento(ret, "xMotivo", cenario.cStatLote && !cenario.motivo.empty() ? cenario.motivo
                                 : cStat == 105                             ? "Lote em processamento"
                                                                            : motivo(cStat));
        Elemento(ret, "cUF", "23");
        Elemento(ret, "dhRecbto", recebido);
        return Serializar(doc);
    }
    Elemento(ret, "cStat", "104");
    Elemento(ret, "xMotivo", motivo(104));
    Elemento(ret, "cUF", "23");
    Elemento(ret, "dhRecbto", recebido);
    if (cenario.semProtNFe) return Serializar(doc);
    pugi::xml_node prot = ret.append_child("protNFe");
    prot.append_attribute("versao") = "3.10";
    pugi::xml_node inf = prot.append_child("infProt");
    Elemento(inf, "tpAmb", "2");
    Elemento(inf, "verAplic", "CE-STANDIN");
    std::string chaveProtocolo = chave;
    if (cenario.outraChave && !chaveProtocolo.empty()) chaveProtocolo.back() = chaveProtocolo.back() == '9' ? '0' : '9';
    Elemento(inf, "chNFe", chaveProtocolo);
    if (!cenario.semRecebimento) Elemento(inf, "dhRecbto", recebido);
    // SEFAZ numbers its decision on the note's use: an authorisation or a denial
    const bool decisao = cenario.cStat == 100 || cenario.cStat == 150 || cenario.cStat == 301 || cenario.cStat == 302 ||
                         cenario.cStat == 303 || cenario.cStat == 205;
    if (cenario.nProt) {
        if (*cenario.nProt != "-") Elemento(inf, "nProt", *cenario.nProt);
    } else if (decisao) {
        Elemento(inf, "nProt", "323260000012345");
    }
    if (decisao) Elemento(inf, "digVal", "c3RhbmRpbg==");
    Elemento(inf, "cStat", std::to_string(cenario.cStat));
    Elemento(inf, "xMotivo", cenario.semMotivo ? std::string() : cenario.motivo.empty() ? MotivoPadrao(cenario.cStat) : cenario.motivo);
    return Serializar(doc);
}

int CStatEvento(const Cenario& cenario) { return cenario.cStat == 100 ? 135 : cenario.cStat; }

std::string EnvelopeRetEnvEvento(const std::string& chave, const Cenario& cenario) {
    pugi::xml_document doc;
    pugi::xml_node ret = AbrirEnvelope(doc, "nfeRecepcaoEventoResult", kWsdlEvento, "retEnvEvento", "1.00");
    Elemento(ret, "idLote", "1");
    Elemento(ret, "tpAmb", "2");
    Elemento(ret, "verAplic", "CE-STANDIN");
    Elemento(ret, "cOrgao", "23");
    Elemento(ret, "cStat", "128");
    Elemento(ret, "xMotivo", "Lote de Evento Processado");
    pugi::xml_node evento = ret.append_child("retEvento");
    evento.append_attribute("versao") = "1.00";
    pugi::xml_node inf = evento.append_child("infEvento");
    const int cStat = CStatEvento(cenario);
    Elemento(inf, "tpAmb", "2");
    Elemento(inf, "verAplic", "CE-STANDIN");
    Elemento(inf, "cOrgao", "23");
    Elemento(inf, "cStat", std::to_string(cStat));
    Elemento(inf, "xMotivo", cenario.motivo.empty() ? MotivoPadrao(cStat) : cenario.motivo);
    Elemento(inf, "chNFe", chave);
    Elemento(inf, "tpEvento", "110111");
    Elemento(inf, "xEvento", "Cancelamento");
    Elemento(inf, "nSeqEvento", "1");
    Elemento(inf, "dhRegEvento", "2026-12-12T10:05:00-03:00");
    if (cStat == 135) Elemento(inf, "nProt", "323260000054321");
    return Serializar(doc);
}

std::string RetornoMfe(const Comando& comando, const Cenario& cenario) {
    const bool cancelamento = comando.metodo.find("RecepcaoEvento") != std::string::npos;
    const std::string& sessao = comando.sessao;
    auto dados = comando.parametros.find("dados");
    const std::string envelope = DeBase64(dados == comando.parametros.end() ? "" : dados->second);
    const std::string chave = ChaveDoEnvelope(envelope);
    if (chave.empty()) return sessao + "|" + (cancelamento ? "07001" : "06001") + "|1999|Dados inválidos||";
    if (cenario.codigoMfe)
        return sessao + "|" + *cenario.codigoMfe + "|1999|" +
               (cenario.mensagemMfe.empty() ? "Erro no MFE" : cenario.mensagemMfe) + "||";
    if (cancelamento) {
        // SEFAZ's refusal of the event is a failure of the MFE's operation
        const int cStat = CStatEvento(cenario);
        const std::string evento = cenario.naoXml ? Base64("isto não é XML") : Base64(EnvelopeRetEnvEvento(chave, cenario));
        if (cStat == 135) return sessao + "|07000|0000|Cancelamento realizado|" + evento + "|";
        return sessao + "|07001|1999|" + (cenario.motivo.empty() ? MotivoPadrao(cStat) : cenario.motivo) + "|" +
               evento + "|";
    }
    const std::string sefaz = cenario.semSefaz ? std::string()
                              : cenario.naoXml ? Base64("isto não é XML")
                                               : Base64(EnvelopeRetEnviNFe(chave, cenario));
    return sessao + "|06000|0000|Emitido com sucesso|" + sefaz + "|";
}

std::string DocumentoResposta(const std::string& sessao, const std::string& retorno) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node raiz = doc.append_child("Integrador");
    raiz.append_child("Identificador").append_child("Valor").text() = sessao.c_str();
    pugi::xml_node resposta = raiz.append_child("IntegradorResposta");
    resposta.append_child("Codigo").text() = "AP";
    resposta.append_child("Valor").text() = "Arquivo processado";
    raiz.append_child("Resposta").append_child("retorno").text() = retorno.c_str();
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace integrador
