/*
 * Keeps one object's field values as text, checked against the field list that the registry gives
 * for its class. Reads and writes both go through Campo first, so an unknown name raises an error
 * and never becomes a key in valores_.
 */
#include "bindings/soap/objeto_remotavel.h"

#include "foundation/util/errors.h"

namespace bindings::soap {

TObjetoRemotavel::TObjetoRemotavel(const std::string& unidade, const std::string& classe, const RegistroSoap& registro)
    : tipo_(registro.Tipo(unidade, classe)) {
    if (!tipo_) throw foundation::Erro("Classe não registrada: " + unidade + "." + classe);
    campos_ = registro.Campos(*tipo_);
}

const CampoSoap& TObjetoRemotavel::Campo(const std::string& nome) const {
    for (const auto& c : campos_)
        if (c.nome == nome) return c;
    throw foundation::Erro("A classe " + tipo_->classe + " não tem o campo " + nome);
}

void TObjetoRemotavel::Definir(const std::string& campo, const std::string& valor) {
    valores_[Campo(campo).nome] = valor;
}

std::string TObjetoRemotavel::Valor(const std::string& campo) const {
    auto it = valores_.find(Campo(campo).nome);
    // An unset field reads as empty text; for an optional one, Armazenado tells that apart from a
    // field set to "".
    return it == valores_.end() ? "" : it->second;
}

bool TObjetoRemotavel::Armazenado(const std::string& campo) const {
    const CampoSoap& c = Campo(campo);
    return !c.opcional || valores_.count(c.nome) > 0;
}

}  // namespace bindings::soap
