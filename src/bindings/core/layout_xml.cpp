#include "bindings/core/layout_xml.h"

#include <stdexcept>

namespace bindings {

const char* NomeTipoPropriedade(TipoPropriedade tipo) {
    switch (tipo) {
        case TipoPropriedade::Texto: return "text";
        case TipoPropriedade::Inteiro: return "integer";
        case TipoPropriedade::TextoPeloValor: return "text through the value";
        case TipoPropriedade::Atributo: return "attribute";
        case TipoPropriedade::AtributoInteiro: return "integer attribute";
        case TipoPropriedade::Filho: return "child";
        case TipoPropriedade::Lista: return "list";
        case TipoPropriedade::ListaTexto: return "text list";
        case TipoPropriedade::ListaTextoPeloValor: return "text list through the value";
    }
    return "?";
}

LayoutXML::LayoutXML(std::string_view nome, std::string_view tagRaiz, std::string_view namespaceRaiz,
                     std::string_view classeRaiz, std::initializer_list<std::span<const ClasseXML>> grupos)
    : nome_(nome), tagRaiz_(tagRaiz), namespaceRaiz_(namespaceRaiz) {
    for (const auto& grupo : grupos) {
        for (const ClasseXML& classe : grupo) {
            if (!porNome_.emplace(classe.nome, &classe).second)
                throw std::logic_error(nome_ + ": class " + std::string(classe.nome) + " declared twice");
            classes_.push_back(&classe);
        }
    }
    for (const ClasseXML* classe : classes_) {
        for (const Propriedade& p : classe->propriedades) {
            if (classe->Procurar(p.nome) != &p)
                throw std::logic_error(nome_ + ": " + std::string(classe->nome) + "." + std::string(p.nome) +
                                       " declared twice");
            const bool precisaClasse = p.tipo == TipoPropriedade::Filho || p.tipo == TipoPropriedade::Lista;
            if (precisaClasse && !Classe(p.classe))
                throw std::logic_error(nome_ + ": " + std::string(classe->nome) + "." + std::string(p.nome) +
                                       " names the undeclared class " + std::string(p.classe));
        }
    }
    raiz_ = Classe(classeRaiz);
    if (!raiz_) throw std::logic_error(nome_ + ": the root class " + std::string(classeRaiz) + " is not declared");
}

const ClasseXML* LayoutXML::Classe(std::string_view nomeClasse) const {
    auto it = porNome_.find(nomeClasse);
    return it == porNome_.end() ? nullptr : it->second;
}

}  // namespace bindings
