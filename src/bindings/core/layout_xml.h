#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bindings/core/declaracao_classe.h"

namespace bindings {

// The namespace of the national NF-e layout, where every note element lies.
inline constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// One binding of a document layout: the classes declared for it and the
// class of its document element. Building it checks the tables: a class
// declared twice, or a child or item class that is not declared, is a
// programming error (std::logic_error).
class LayoutXML {
public:
    LayoutXML(std::string_view nome, std::string_view tagRaiz, std::string_view namespaceRaiz,
              std::string_view classeRaiz, std::initializer_list<std::span<const ClasseXML>> grupos);
    LayoutXML(const LayoutXML&) = delete;
    LayoutXML& operator=(const LayoutXML&) = delete;

    const std::string& nome() const { return nome_; }
    std::string_view tagRaiz() const { return tagRaiz_; }
    std::string_view namespaceRaiz() const { return namespaceRaiz_; }
    const ClasseXML& raiz() const { return *raiz_; }
    const std::vector<const ClasseXML*>& classes() const { return classes_; }

    // The class of that name, or null.
    const ClasseXML* Classe(std::string_view nomeClasse) const;

private:
    std::string nome_;
    std::string_view tagRaiz_;
    std::string_view namespaceRaiz_;
    std::vector<const ClasseXML*> classes_;
    std::unordered_map<std::string_view, const ClasseXML*> porNome_;
    const ClasseXML* raiz_ = nullptr;
};

}  // namespace bindings
