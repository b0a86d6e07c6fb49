#pragma once
// The registries of the SOAP client declarations the program carries: one
// for the invokable interfaces (namespace, encoding, SOAP action, invoke
// options, headers, operations) and one for the remotable types (class,
// namespace, name on the wire, kind, enumeration wire values, options,
// fields). Nothing builds a client from them: they are filled once at start
// and only looked up.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bindings::soap {

// Invoke options of an interface. `Padrao` is the runtime's single default
// option (RPC style, SOAP encoding).
enum class OpcaoInvocacao { Padrao, Document, Literal };

// Marks an interface's registration sets besides its values.
enum class MarcaInterface { NamespaceDado, AcaoDada };

struct ParametroSoap {
    std::string nome;
    std::string tipo;
    bool saida = false;  // an out parameter
};

struct OperacaoSoap {
    std::string nome;
    std::vector<ParametroSoap> parametros;
    std::string resultado;  // empty: no result
};

// A class sent as a SOAP header of every operation, both ways, not required.
struct CabecalhoSoap {
    std::string classe;
    std::string elemento;
};

struct InterfaceSoap {
    std::string nome;
    std::string unidade;
    std::string guid;
    std::string namespace_;
    std::string codificacao;
    std::string acaoPadrao;  // "%operationName%" stands for the operation called
    std::set<OpcaoInvocacao> opcoes;
    std::set<MarcaInterface> marcas;
    std::vector<CabecalhoSoap> cabecalhos;
    std::vector<OperacaoSoap> operacoes;

    // The SOAP action of one operation: the default action with the
    // placeholder replaced; an action without it serves every operation.
    std::string AcaoSoap(const std::string& operacao) const;
    const OperacaoSoap* Operacao(const std::string& nome) const;
};

enum class TipoRemotavel { Classe, Excecao, Array, Enumeracao, Texto, Data };

// Serialization options of a type.
enum class OpcaoSerializacao { ParametroLiteral, ArraysEmLinha, NaoQualificado };

struct CampoSoap {
    std::string nome;
    std::string tipo;  // a runtime type word, "array of X", "repeated X" or another type's class
    bool opcional = false;  // counts as stored only after its setter ran
};

struct TipoSoap {
    std::string unidade;
    std::string classe;
    std::string namespace_;
    std::string nomeXml;  // the name on the wire
    TipoRemotavel tipo = TipoRemotavel::Classe;
    std::string elemento;              // arrays: the element type
    std::string classePai;             // classes that extend another of the same unit
    std::vector<std::string> valores;  // enumerations: the wire values in order
    std::set<OpcaoSerializacao> opcoes;
    std::vector<CampoSoap> campos;  // its own fields, after the parent's
};

class RegistroSoap {
public:
    static RegistroSoap& Instancia();

    // Registers the interface; an interface already registered stays as it
    // was and the call answers false. An empty namespace becomes
    // "urn:" + unit + "-" + interface.
    bool RegistrarInterface(InterfaceSoap interface);
    // Replaces every invoke option with the default one; the marks of the
    // namespace and the default action go with them.
    void SubstituirOpcoes(const std::string& interface);
    const InterfaceSoap* Interface(const std::string& nome) const;

    // Registers a type of a unit; a second registration of the same unit
    // and class does nothing and answers false.
    bool RegistrarTipo(TipoSoap tipo);
    // By unit and class: classes of one name in two units stay apart.
    const TipoSoap* Tipo(const std::string& unidade, const std::string& classe) const;
    // Every unit's type of that class.
    std::vector<const TipoSoap*> TiposDaClasse(const std::string& classe) const;
    // By the name on the wire in a namespace.
    const TipoSoap* TipoXml(const std::string& namespace_, const std::string& nomeXml) const;
    // The fields of a class, its parents' first.
    std::vector<CampoSoap> Campos(const TipoSoap& tipo) const;

    std::vector<std::string> Interfaces() const;
    std::vector<const TipoSoap*> TiposDaUnidade(const std::string& unidade) const;

private:
    RegistroSoap() = default;
    mutable std::mutex mutex_;
    std::map<std::string, InterfaceSoap> interfaces_;
    std::map<std::pair<std::string, std::string>, TipoSoap> tipos_;  // (unit, class)
};

}  // namespace bindings::soap
