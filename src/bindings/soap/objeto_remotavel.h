#pragma once
// An instance of a registered remotable class, its fields held as texts.
// An optional field counts as stored only once its setter ran (whatever
// the value); any other field is always stored.
#include <map>
#include <string>
#include <vector>

#include "bindings/soap/registro_soap.h"

namespace bindings::soap {

class TObjetoRemotavel {
public:
    // The class of that unit in the registry; raises foundation::Erro when
    // it is not registered.
    TObjetoRemotavel(const std::string& unidade, const std::string& classe,
                     const RegistroSoap& registro = RegistroSoap::Instancia());

    const TipoSoap& Tipo() const { return *tipo_; }
    void Definir(const std::string& campo, const std::string& valor);
    std::string Valor(const std::string& campo) const;
    bool Armazenado(const std::string& campo) const;

private:
    const CampoSoap& Campo(const std::string& nome) const;

    const TipoSoap* tipo_;
    std::vector<CampoSoap> campos_;
    std::map<std::string, std::string> valores_;  // fields whose setter ran
};

}  // namespace bindings::soap
