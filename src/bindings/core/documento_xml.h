#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace bindings {

class LayoutXML;

// A parsed document read through a binding, kept alive by every node
// object taken from it. Reads may add elements, attributes and empty text
// nodes to it in memory; it is never written back to its file.
//
// pugixml knows nothing of namespaces, so the document resolves them once,
// at load, and gives every element it creates its parent's namespace: an
// element's namespace is fixed when it comes to be, whatever attributes a
// later read adds (an "xmlns" property read on an element that has none
// adds an empty one and must not move the element out of its namespace).
class DocumentoXML {
public:
    // Parses the file. ErroLeituraXml when it is missing, unreadable or not
    // well-formed (no document element, or more than one, included).
    static std::shared_ptr<DocumentoXML> CarregarArquivo(const std::string& arquivo);
    // The same from an XML text (answers that come as texts).
    static std::shared_ptr<DocumentoXML> CarregarTexto(const std::string& texto);
    // A new document (version "1.0") whose document element `raiz` was just
    // made, in `namespaceRaiz` when that is not empty.
    static std::shared_ptr<DocumentoXML> Novo(std::string_view raiz, std::string_view namespaceRaiz);

    DocumentoXML(const DocumentoXML&) = delete;
    DocumentoXML& operator=(const DocumentoXML&) = delete;

    // The tree itself; whoever takes it may change it, so list positions
    // kept so far are forgotten.
    pugi::xml_document& dom() {
        posicoes_.clear();
        return dom_;
    }
    // The binding the document is read through.
    const LayoutXML& layout() const { return *layout_; }
    void DefinirLayout(const LayoutXML& layout) { layout_ = &layout; }
    // The last element child of the document node (null when none).
    pugi::xml_node ElementoDocumento() const;
    // The whole document as XML text: declaration first, no indentation.
    std::string Texto() const;

    // The namespace URI of an element ("" when it has none).
    const std::string& NamespaceDe(pugi::xml_node elemento) const;
    // Appends an element named `tag` as the last child of `pai`, with the
    // parent's prefix and in the parent's namespace.
    pugi::xml_node NovoFilho(pugi::xml_node pai, std::string_view tag);
    // Inserts the same element before `antes`, a child of `pai`.
    pugi::xml_node NovoFilhoAntes(pugi::xml_node pai, pugi::xml_node antes, std::string_view tag);

    // Where a list of an element was last read: reading item i + 1 after
    // item i walks on from there, so a list read item by item costs one
    // walk. Forgotten whenever an element is added or the tree handed out.
    struct PosicaoLista {
        int indice = -1;      // of the item in `no` (-1: none yet)
        pugi::xml_node no;
        int total = -1;       // items in the list (-1: not counted yet)
    };
    PosicaoLista& Posicao(pugi::xml_node dono, const void* lista);

private:
    DocumentoXML() = default;
    static std::shared_ptr<DocumentoXML> Ler(const std::string& bytes);
    void ResolverNamespaces();
    void Registrar(pugi::xml_node novo, pugi::xml_node pai);

    pugi::xml_document dom_;
    const LayoutXML* layout_ = nullptr;
    std::vector<std::string> uris_{std::string()};  // index 0: no namespace
    std::unordered_map<const void*, uint32_t> namespaceDe_;
    struct ChavePosicao {
        const void* dono;
        const void* lista;
        bool operator==(const ChavePosicao&) const = default;
    };
    struct HashPosicao {
        size_t operator()(const ChavePosicao& c) const {
            return std::hash<const void*>()(c.dono) * 31 + std::hash<const void*>()(c.lista);
        }
    };
    std::unordered_map<ChavePosicao, PosicaoLista, HashPosicao> posicoes_;
};

// "nfe:NFe" -> "NFe".
std::string_view NomeLocal(std::string_view nomeQualificado);
// "nfe:NFe" -> "nfe"; "NFe" -> "".
std::string_view Prefixo(std::string_view nomeQualificado);

}  // namespace bindings
