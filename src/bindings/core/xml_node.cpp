#include "bindings/core/xml_node.h"

#include <climits>
#include <sstream>

#include "bindings/core/erros_binding.h"
#include "foundation/util/charset.h"

namespace bindings {

namespace {

std::string Nome(const ClasseXML* classe, std::string_view propriedade) {
    return std::string(classe ? classe->nome : std::string_view("(no class)")) + "." + std::string(propriedade);
}

bool EhTexto(pugi::xml_node no) { return no.type() == pugi::node_pcdata || no.type() == pugi::node_cdata; }

// The document element bound to the layout's root class (see CarregarRaiz).
TXMLNode RaizDoLayout(std::shared_ptr<DocumentoXML> documento, const LayoutXML& layout) {
    documento->DefinirLayout(layout);
    pugi::xml_node raiz = documento->ElementoDocumento();
    const std::string_view nome = raiz.name();
    const bool mesmoNome = nome == layout.tagRaiz() || NomeLocal(nome) == layout.tagRaiz();
    if (!mesmoNome || !foundation::EqualsNoCase(documento->NamespaceDe(raiz), layout.namespaceRaiz()))
        throw ErroInterfaceNaoSuportada();
    return TXMLNode(std::move(documento), raiz, &layout.raiz());
}

}  // namespace

TXMLNode CarregarRaiz(const std::string& arquivo, const LayoutXML& layout) {
    return RaizDoLayout(DocumentoXML::CarregarArquivo(arquivo), layout);
}

TXMLNode CarregarRaizTexto(const std::string& texto, const LayoutXML& layout) {
    return RaizDoLayout(DocumentoXML::CarregarTexto(texto), layout);
}

TXMLNode NovoDocumento(const LayoutXML& layout) {
    return RaizDoLayout(DocumentoXML::Novo(layout.tagRaiz(), layout.namespaceRaiz()), layout);
}

std::string TextoUnico(pugi::xml_node elemento) {
    pugi::xml_node primeiro = elemento.first_child();
    if (!primeiro) {
        elemento.append_child(pugi::node_pcdata);
        return {};
    }
    if (primeiro.next_sibling() || !EhTexto(primeiro)) throw ErroTextoUnico();
    return primeiro.value();
}

namespace {

void DefinirTextoUnico(pugi::xml_node elemento, std::string_view valor) {
    pugi::xml_node primeiro = elemento.first_child();
    if (!primeiro)
        primeiro = elemento.append_child(pugi::node_pcdata);
    else if (primeiro.next_sibling() || !EhTexto(primeiro))
        throw ErroTextoUnico();
    primeiro.set_value(std::string(valor).c_str());
}

}  // namespace

int32_t ValorInteiro(const std::string& texto) {
    if (texto.empty()) throw ErroConversaoValor("Null", "Integer");
    const size_t inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) throw ErroConversaoValor("OleStr", "Integer");
    const size_t fim = texto.find_last_not_of(" \t\r\n");
    std::string_view numero(texto.data() + inicio, fim - inicio + 1);
    bool negativo = false;
    size_t i = 0;
    if (numero[0] == '+' || numero[0] == '-') {
        negativo = numero[0] == '-';
        i = 1;
    }
    if (i == numero.size()) throw ErroConversaoValor("OleStr", "Integer");
    int64_t acumulado = 0;
    for (; i < numero.size(); ++i) {
        const char c = numero[i];
        if (c < '0' || c > '9') throw ErroConversaoValor("OleStr", "Integer");
        acumulado = acumulado * 10 + (c - '0');
        if (acumulado > int64_t(INT32_MAX) + 1) throw ErroConversaoValor("OleStr", "Integer");
    }
    if (negativo) acumulado = -acumulado;
    if (acumulado > INT32_MAX || acumulado < INT32_MIN) throw ErroConversaoValor("OleStr", "Integer");
    return static_cast<int32_t>(acumulado);
}

std::string ValorTexto(const std::string& texto) {
    if (texto.empty()) throw ErroConversaoValor("Null", "OleStr");
    return texto;
}

std::string TXMLNode::Text() const { return TextoUnico(elemento_); }

std::string TXMLNode::XML() const {
    if (!elemento_) return {};
    pugi::xml_document copia;
    pugi::xml_node no = copia.append_copy(elemento_);
    const std::string_view prefixo = Prefixo(elemento_.name());
    const std::string declaracao = prefixo.empty() ? "xmlns" : "xmlns:" + std::string(prefixo);
    const std::string& ns = documento_->NamespaceDe(elemento_);
    if (!ns.empty() && !no.attribute(declaracao.c_str())) no.prepend_attribute(declaracao.c_str()) = ns.c_str();
    std::ostringstream saida;
    copia.save(saida, "", pugi::format_raw | pugi::format_no_declaration);
    return saida.str();
}

const Propriedade& TXMLNode::Declarada(std::string_view nome) const {
    const Propriedade* p = classe_ ? classe_->Procurar(nome) : nullptr;
    if (!p) throw std::logic_error(Nome(classe_, nome) + " is not declared");
    return *p;
}

bool TXMLNode::Corresponde(pugi::xml_node filho, std::string_view tag, const std::string* namespaceDono) const {
    if (filho.type() != pugi::node_element) return false;
    const std::string_view nome = filho.name();
    if (nome != tag && NomeLocal(nome) != tag) return false;
    if (!namespaceDono || namespaceDono->empty()) return true;
    const std::string& dele = documento_->NamespaceDe(filho);
    return &dele == namespaceDono || foundation::EqualsNoCase(dele, *namespaceDono);
}

pugi::xml_node TXMLNode::ElementoExistente(std::string_view tag) const {
    const std::string& meu = MeuNamespace();
    for (pugi::xml_node filho = elemento_.first_child(); filho; filho = filho.next_sibling())
        if (Corresponde(filho, tag, &meu)) return filho;
    return {};
}

pugi::xml_node TXMLNode::Elemento(std::string_view tag) const {
    pugi::xml_node existente = ElementoExistente(tag);
    return existente ? existente : documento_->NovoFilho(elemento_, tag);
}

pugi::xml_attribute TXMLNode::AtributoCriado(std::string_view nome) const {
    pugi::xml_attribute a = Atributo(nome);
    if (a) return a;
    pugi::xml_node elemento = elemento_;
    return elemento.append_attribute(std::string(nome).c_str());
}

pugi::xml_attribute TXMLNode::Atributo(std::string_view nome) const {
    for (pugi::xml_attribute a = elemento_.first_attribute(); a; a = a.next_attribute())
        if (a.name() == nome || NomeLocal(a.name()) == nome) return a;
    return {};
}

TXMLNode TXMLNode::ObjetoDe(pugi::xml_node elemento, std::string_view classe) const {
    const ClasseXML* declarada = documento_->layout().Classe(classe);
    if (!declarada) throw std::logic_error("class " + std::string(classe) + " is not declared");
    return TXMLNode(documento_, elemento, declarada);
}

std::string TXMLNode::Texto(std::string_view nome) const {
    const Propriedade& p = Declarada(nome);
    switch (p.tipo) {
        case TipoPropriedade::Texto: return TextoUnico(Elemento(nome));
        case TipoPropriedade::TextoPeloValor: return ValorTexto(TextoUnico(Elemento(nome)));
        case TipoPropriedade::Atributo: {
            pugi::xml_attribute a = AtributoCriado(nome);
            return a.value();
        }
        default: throw std::logic_error(Nome(classe_, nome) + " is not a text but a " + NomeTipoPropriedade(p.tipo));
    }
}

int32_t TXMLNode::Inteiro(std::string_view nome) const {
    const Propriedade& p = Declarada(nome);
    switch (p.tipo) {
        case TipoPropriedade::Inteiro: return ValorInteiro(TextoUnico(Elemento(nome)));
        case TipoPropriedade::AtributoInteiro: {
            pugi::xml_attribute a = AtributoCriado(nome);
            return ValorInteiro(a.value());
        }
        default:
            throw std::logic_error(Nome(classe_, nome) + " is not an integer but a " + NomeTipoPropriedade(p.tipo));
    }
}

TXMLNode TXMLNode::Filho(std::string_view nome) const {
    const Propriedade& p = Declarada(nome);
    if (p.tipo != TipoPropriedade::Filho)
        throw std::logic_error(Nome(classe_, nome) + " is not a child but a " + NomeTipoPropriedade(p.tipo));
    return ObjetoDe(Elemento(nome), p.classe);
}

TXMLTextCollection TXMLNode::ListaTexto(std::string_view nome) const {
    const Propriedade& p = Declarada(nome);
    if (p.tipo != TipoPropriedade::ListaTexto && p.tipo != TipoPropriedade::ListaTextoPeloValor)
        throw std::logic_error(Nome(classe_, nome) + " is not a list of texts but a " + NomeTipoPropriedade(p.tipo));
    return TXMLTextCollection(*this, p);
}

bool TXMLNode::Existe(std::string_view nome) const {
    const Propriedade& p = Declarada(nome);
    if (!p.EhElemento()) return static_cast<bool>(Atributo(nome));
    return static_cast<bool>(ElementoExistente(nome));
}

void TXMLNode::DefinirTexto(std::string_view nome, std::string_view valor) const {
    const Propriedade& p = Declarada(nome);
    switch (p.tipo) {
        case TipoPropriedade::Texto:
        case TipoPropriedade::TextoPeloValor: DefinirTextoUnico(Elemento(nome), valor); return;
        case TipoPropriedade::Atributo: {
            pugi::xml_attribute a = AtributoCriado(nome);
            a.set_value(std::string(valor).c_str());
            return;
        }
        default: throw std::logic_error(Nome(classe_, nome) + " is not a text but a " + NomeTipoPropriedade(p.tipo));
    }
}

void TXMLNode::DefinirInteiro(std::string_view nome, int32_t valor) const {
    const Propriedade& p = Declarada(nome);
    const std::string texto = std::to_string(valor);
    switch (p.tipo) {
        case TipoPropriedade::Inteiro: DefinirTextoUnico(Elemento(nome), texto); return;
        case TipoPropriedade::AtributoInteiro: {
            pugi::xml_attribute a = AtributoCriado(nome);
            a.set_value(texto.c_str());
            return;
        }
        default:
            throw std::logic_error(Nome(classe_, nome) + " is not an integer but a " + NomeTipoPropriedade(p.tipo));
    }
}

// Items of complex type are the children the owner's lookup would find;
// items of simple type are plain nodes, which every element is, so only
// their name counts.
bool ColecaoXML::EhItem(pugi::xml_node no, const std::string* namespaceDono) const {
    return dono_.Corresponde(no, propriedade_->nome, namespaceDono) && NomeLocal(no.name()) == propriedade_->nome;
}

const std::string* ColecaoXML::NamespaceItens() const {
    return propriedade_->tipo == TipoPropriedade::Lista ? &dono_.MeuNamespace() : nullptr;
}

int ColecaoXML::Count() const {
    DocumentoXML::PosicaoLista& posicao = dono_.documento_->Posicao(dono_.elemento_, propriedade_);
    if (posicao.total >= 0) return posicao.total;
    const std::string* ns = NamespaceItens();
    int n = 0;
    for (pugi::xml_node filho = dono_.elemento_.first_child(); filho; filho = filho.next_sibling())
        if (EhItem(filho, ns)) ++n;
    return posicao.total = n;
}

pugi::xml_node ColecaoXML::ItemNo(int indice) const {
    if (indice >= 0) {
        // On from the item read last when this one lies at or after it
        // (the lists are read in order), from the first child otherwise.
        DocumentoXML::PosicaoLista& posicao = dono_.documento_->Posicao(dono_.elemento_, propriedade_);
        const std::string* ns = NamespaceItens();
        int n = 0;
        pugi::xml_node filho = dono_.elemento_.first_child();
        if (posicao.indice >= 0 && posicao.indice <= indice) {
            n = posicao.indice;
            filho = posicao.no;
        }
        for (; filho; filho = filho.next_sibling())
            if (EhItem(filho, ns) && n++ == indice) {
                posicao.indice = indice;
                posicao.no = filho;
                return filho;
            }
    }
    throw ErroIndiceLista(indice);
}

pugi::xml_node ColecaoXML::NovoItemNoFim() const {
    return dono_.documento_->NovoFilho(dono_.elemento_, propriedade_->nome);
}

pugi::xml_node ColecaoXML::NovoItemEm(int posicao) const {
    if (posicao < 0) throw ErroIndiceLista(posicao);
    pugi::xml_node antes = dono_.elemento_.first_child();
    for (int i = 0; antes && i < posicao; ++i) antes = antes.next_sibling();
    return dono_.documento_->NovoFilhoAntes(dono_.elemento_, antes, propriedade_->nome);
}

std::string TXMLTextCollection::Items(int indice) const {
    const std::string texto = TextoUnico(ItemNo(indice));
    return propriedade_->tipo == TipoPropriedade::ListaTextoPeloValor ? ValorTexto(texto) : texto;
}

TXMLNode TXMLTextCollection::Add(std::string_view texto) const {
    pugi::xml_node item = NovoItemNoFim();
    DefinirTextoUnico(item, texto);
    return NoSimples(item);
}

TXMLNode TXMLTextCollection::Insert(int indice, std::string_view texto) const {
    pugi::xml_node item = NovoItemEm(indice);
    DefinirTextoUnico(item, texto);
    return NoSimples(item);
}

}  // namespace bindings
