#include "bindings/core/documento_xml.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "bindings/core/erros_binding.h"
#include "foundation/util/paths.h"
#include "foundation/util/charset.h"

namespace bindings {

namespace {

// Comments and processing instructions are kept: a comment beside an
// element's text makes that text unreadable, as in any DOM.
constexpr unsigned kOpcoesLeitura =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

[[noreturn]] void MalFormado(const std::string& motivo) {
    throw ErroLeituraXml("O documento XML não está bem formado: " + motivo);
}

// pugixml is lenient where an XML parser must not be: it accepts several
// declarations and several document elements. Refuse them here.
void ConferirEstrutura(const pugi::xml_document& documento) {
    int elementos = 0;
    bool primeiro = true;
    for (pugi::xml_node no = documento.first_child(); no; no = no.next_sibling()) {
        if (no.type() == pugi::node_declaration && !primeiro) MalFormado("declaração XML fora do início.");
        if (no.type() == pugi::node_element) ++elementos;
        primeiro = false;
    }
    if (elementos != 1) MalFormado(std::string(elementos == 0 ? "nenhum" : "mais de um") + " elemento raiz.");
}

}  // namespace

std::string_view NomeLocal(std::string_view nomeQualificado) {
    size_t doisPontos = nomeQualificado.find(':');
    return doisPontos == std::string_view::npos ? nomeQualificado : nomeQualificado.substr(doisPontos + 1);
}

std::string_view Prefixo(std::string_view nomeQualificado) {
    size_t doisPontos = nomeQualificado.find(':');
    return doisPontos == std::string_view::npos ? std::string_view() : nomeQualificado.substr(0, doisPontos);
}

std::shared_ptr<DocumentoXML> DocumentoXML::CarregarArquivo(const std::string& arquivo) {
    std::string falha;
    const auto lido = foundation::LerArquivoInteiro(arquivo, falha);
    if (!lido) throw ErroLeituraXml(falha);
    return Ler(*lido);
}

std::shared_ptr<DocumentoXML> DocumentoXML::CarregarTexto(const std::string& texto) { return Ler(texto); }

std::shared_ptr<DocumentoXML> DocumentoXML::Novo(std::string_view raiz, std::string_view namespaceRaiz) {
    std::shared_ptr<DocumentoXML> documento(new DocumentoXML());
    pugi::xml_node declaracao = documento->dom_.append_child(pugi::node_declaration);
    declaracao.append_attribute("version") = "1.0";
    pugi::xml_node elemento = documento->dom_.append_child(std::string(raiz).c_str());
    if (!namespaceRaiz.empty()) {
        const std::string_view prefixo = Prefixo(raiz);
        const std::string atributo = prefixo.empty() ? "xmlns" : "xmlns:" + std::string(prefixo);
        elemento.append_attribute(atributo.c_str()) = std::string(namespaceRaiz).c_str();
    }
    documento->ResolverNamespaces();
    return documento;
}

std::string DocumentoXML::Texto() const {
    std::ostringstream saida;
    dom_.save(saida, "", pugi::format_raw);
    return saida.str();
}

std::shared_ptr<DocumentoXML> DocumentoXML::Ler(const std::string& bytes) {
    std::shared_ptr<DocumentoXML> documento(new DocumentoXML());
    const pugi::xml_parse_result resultado =
        documento->dom_.load_buffer(bytes.data(), bytes.size(), kOpcoesLeitura, pugi::encoding_auto);
    if (!resultado)
        MalFormado(std::string(resultado.description()) + " (posição " + std::to_string(resultado.offset) + ").");
    ConferirEstrutura(documento->dom_);
    documento->ResolverNamespaces();
    return documento;
}

pugi::xml_node DocumentoXML::ElementoDocumento() const {
    pugi::xml_node ultimo;
    for (pugi::xml_node no = dom_.first_child(); no; no = no.next_sibling())
        if (no.type() == pugi::node_element) ultimo = no;
    return ultimo;
}

// One walk over the parsed tree with the prefix declarations in scope. An
// explicit stack: a deeply nested hostile file must not overflow ours.
void DocumentoXML::ResolverNamespaces() {
    struct Declaracao {
        std::string prefixo;
        uint32_t uri;
    };
    struct Passo {
        pugi::xml_node no;
        size_t escopo;  // declarations in scope before this element's own
    };
    std::vector<Declaracao> escopo;
    std::vector<Passo> pendentes;
    std::unordered_map<std::string, uint32_t> indiceUri{{std::string(), 0}};
    auto indice = [&](const char* uri) {
        auto [it, novo] = indiceUri.emplace(uri, static_cast<uint32_t>(uris_.size()));
        if (novo) uris_.push_back(uri);
        return it->second;
    };

    for (pugi::xml_node no = dom_.last_child(); no; no = no.previous_sibling())
        if (no.type() == pugi::node_element) pendentes.push_back({no, 0});
    while (!pendentes.empty()) {
        Passo passo = pendentes.back();
        pendentes.pop_back();
        escopo.resize(passo.escopo);
        for (pugi::xml_attribute a = passo.no.first_attribute(); a; a = a.next_attribute()) {
            std::string_view nome = a.name();
            if (nome == "xmlns")
                escopo.push_back({std::string(), indice(a.value())});
            else if (nome.substr(0, 6) == "xmlns:")
                escopo.push_back({std::string(nome.substr(6)), indice(a.value())});
        }
        const std::string_view prefixo = Prefixo(passo.no.name());
        uint32_t uri = 0;
        for (auto it = escopo.rbegin(); it != escopo.rend(); ++it)
            if (it->prefixo == prefixo) {
                uri = it->uri;
                break;
            }
        namespaceDe_[passo.no.internal_object()] = uri;
        const size_t proprio = escopo.size();
        for (pugi::xml_node filho = passo.no.last_child(); filho; filho = filho.previous_sibling())
            if (filho.type() == pugi::node_element) pendentes.push_back({filho, proprio});
    }
}

const std::string& DocumentoXML::NamespaceDe(pugi::xml_node elemento) const {
    auto it = namespaceDe_.find(elemento.internal_object());
    return uris_[it == namespaceDe_.end() ? 0 : it->second];
}

void DocumentoXML::Registrar(pugi::xml_node novo, pugi::xml_node pai) {
    auto it = namespaceDe_.find(pai.internal_object());
    namespaceDe_[novo.internal_object()] = it == namespaceDe_.end() ? 0 : it->second;
}

pugi::xml_node DocumentoXML::NovoFilho(pugi::xml_node pai, std::string_view tag) {
    return NovoFilhoAntes(pai, pugi::xml_node(), tag);
}

DocumentoXML::PosicaoLista& DocumentoXML::Posicao(pugi::xml_node dono, const void* lista) {
    return posicoes_[ChavePosicao{dono.internal_object(), lista}];
}

pugi::xml_node DocumentoXML::NovoFilhoAntes(pugi::xml_node pai, pugi::xml_node antes, std::string_view tag) {
    posicoes_.clear();
    const std::string_view prefixo = Prefixo(pai.name());
    std::string nome = prefixo.empty() ? std::string(tag) : std::string(prefixo) + ":" + std::string(tag);
    pugi::xml_node novo = antes ? pai.insert_child_before(pugi::node_element, antes) : pai.append_child(pugi::node_element);
    novo.set_name(nome.c_str());
    Registrar(novo, pai);
    return novo;
}

}  // namespace bindings
