/*
 * Stores interfaces by name and types by (unit, class) in two maps that share one mutex. The first
 * registration of a key wins, and defaults for an empty namespace or wire name are filled in just
 * before insertion. Lookups hand out pointers to map entries, which stay valid because insertion
 * does not move std::map nodes and no method erases them.
 */
#include "bindings/soap/registro_soap.h"

namespace bindings::soap {

namespace {
const std::string kMarcadorOperacao = "%operationName%";
}

std::string InterfaceSoap::AcaoSoap(const std::string& operacao) const {
    std::string acao = acaoPadrao;
    // The search resumes after the inserted name, so a name that itself holds the placeholder
    // cannot loop forever. With "urn:%operationName%" and "Sum" the result is "urn:Sum".
    for (size_t pos = acao.find(kMarcadorOperacao); pos != std::string::npos;
         pos = acao.find(kMarcadorOperacao, pos + operacao.size()))
        acao.replace(pos, kMarcadorOperacao.size(), operacao);
    return acao;
}

const OperacaoSoap* InterfaceSoap::Operacao(const std::string& nome) const {
    for (const auto& op : operacoes)
        if (op.nome == nome) return &op;
    return nullptr;
}

RegistroSoap& RegistroSoap::Instancia() {
    static RegistroSoap registro;
    return registro;
}

bool RegistroSoap::RegistrarInterface(InterfaceSoap interface) {
    std::lock_guard lock(mutex_);
    if (interfaces_.count(interface.nome)) return false;
    if (interface.namespace_.empty()) interface.namespace_ = "urn:" + interface.unidade + "-" + interface.nome;
    // The key is copied out first because the next line moves the whole interface, its name
    // included.
    std::string nome = interface.nome;
    interfaces_.emplace(std::move(nome), std::move(interface));
    return true;
}

void RegistroSoap::SubstituirOpcoes(const std::string& interface) {
    std::lock_guard lock(mutex_);
    auto it = interfaces_.find(interface);
    if (it == interfaces_.end()) return;
    // Only the options and marks change; the namespace and action texts keep their values, and an
    // unknown interface is ignored.
    it->second.opcoes = {OpcaoInvocacao::Padrao};
    it->second.marcas.clear();
}

const InterfaceSoap* RegistroSoap::Interface(const std::string& nome) const {
    std::lock_guard lock(mutex_);
    auto it = interfaces_.find(nome);
    return it == interfaces_.end() ? nullptr : &it->second;
}

bool RegistroSoap::RegistrarTipo(TipoSoap tipo) {
    std::lock_guard lock(mutex_);
    auto chave = std::make_pair(tipo.unidade, tipo.classe);
    if (tipos_.count(chave)) return false;
    if (tipo.nomeXml.empty()) tipo.nomeXml = tipo.classe;
    tipos_.emplace(std::move(chave), std::move(tipo));
    return true;
}

const TipoSoap* RegistroSoap::Tipo(const std::string& unidade, const std::string& classe) const {
    std::lock_guard lock(mutex_);
    auto it = tipos_.find({unidade, classe});
    return it == tipos_.end() ? nullptr : &it->second;
}

std::vector<const TipoSoap*> RegistroSoap::TiposDaClasse(const std::string& classe) const {
    std::lock_guard lock(mutex_);
    std::vector<const TipoSoap*> encontrados;
    for (const auto& [chave, tipo] : tipos_)
        if (chave.second == classe) encontrados.push_back(&tipo);
    return encontrados;
}

const TipoSoap* RegistroSoap::TipoXml(const std::string& namespace_, const std::string& nomeXml) const {
    std::lock_guard lock(mutex_);
    // When several types share the namespace and wire name, the first in (unit, class) order is
    // returned.
    for (const auto& [chave, tipo] : tipos_)
        if (tipo.namespace_ == namespace_ && tipo.nomeXml == nomeXml) return &tipo;
    return nullptr;
}

std::vector<CampoSoap> RegistroSoap::Campos(const TipoSoap& tipo) const {
    std::vector<CampoSoap> campos;
    // Works up the parent chain by recursion, within the same unit. No lock is taken here because
    // Tipo takes the mutex, which is not recursive. An unregistered parent adds no fields, and a
    // class naming itself as parent counts as having none.
    if (!tipo.classePai.empty() && tipo.classePai != tipo.classe) {
        if (const TipoSoap* pai = Tipo(tipo.unidade, tipo.classePai)) campos = Campos(*pai);
    }
    campos.insert(campos.end(), tipo.campos.begin(), tipo.campos.end());
    return campos;
}

std::vector<std::string> RegistroSoap::Interfaces() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> nomes;
    for (const auto& [nome, i] : interfaces_) nomes.push_back(nome);
    return nomes;
}

std::vector<const TipoSoap*> RegistroSoap::TiposDaUnidade(const std::string& unidade) const {
    std::lock_guard lock(mutex_);
    std::vector<const TipoSoap*> encontrados;
    for (const auto& [chave, tipo] : tipos_)
        if (chave.first == unidade) encontrados.push_back(&tipo);
    return encontrados;
}

}  // namespace bindings::soap
