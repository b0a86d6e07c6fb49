/*
 * Turns the line-based text of a SOAP unit into interface and type declarations and hands them to
 * the registry. LerUnidadeSoap reads one directive per line and carries state from line to line:
 * the unit name, the latest interface, the current type namespace and the wrapper rules. Order
 * therefore matters, since a line sees only what earlier lines have set. The wrapper rules are the
 * exception: they are collected during the loop and applied once at the end. RegistrarUnidadeSoap
 * parses the whole text before it registers anything, so a malformed unit leaves the registry
 * untouched.
 */
#include "bindings/soap/unidade_soap.h"

#include <map>
#include <set>
#include <sstream>

#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace bindings::soap {

using foundation::Erro;
using foundation::Trim;

namespace {

std::vector<std::string> Palavras(const std::string& texto) {
    std::istringstream in(texto);
    std::vector<std::string> palavras;
    for (std::string p; in >> p;) palavras.push_back(p);
    return palavras;
}

std::string Juntar(const std::vector<std::string>& palavras, size_t desde) {
    std::string texto;
    for (size_t i = desde; i < palavras.size(); ++i) texto += (texto.empty() ? "" : " ") + palavras[i];
    return texto;
}

// Splits at commas and semicolons alike and drops blank items, so "a, b;;c" gives a, b and c, and
// an empty list gives no items.
std::vector<std::string> Itens(const std::string& lista) {
    std::vector<std::string> itens;
    std::string atual;
    for (char c : lista) {
        if (c == ',' || c == ';') {
            itens.push_back(Trim(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    itens.push_back(Trim(atual));
    std::vector<std::string> cheios;
    for (auto& i : itens)
        if (!i.empty()) cheios.push_back(std::move(i));
    return cheios;
}

// "directive rest" -> the directive and the trimmed rest.
std::pair<std::string, std::string> Diretiva(const std::string& linha) {
    const size_t fim = linha.find_first_of(" \t");
    if (fim == std::string::npos) return {linha, ""};
    return {linha.substr(0, fim), Trim(linha.substr(fim))};
}

// "head : tail" at the first colon.
std::pair<std::string, std::string> Cabeca(const std::string& texto, const std::string& linha) {
    // Only the first colon splits, so the tail may hold more of them.
    const size_t pos = texto.find(':');
    if (pos == std::string::npos) throw Erro("Linha sem \":\" na unidade SOAP: " + linha);
    return {Trim(texto.substr(0, pos)), Trim(texto.substr(pos + 1))};
}

// Words of a declaration head: the name, then "wire <x>", "extends <x>",
// "of <x>" and single flags.
struct Declaracao {
    std::string nome;
    std::string wire;
    std::string pai;
    std::string elemento;
    std::set<std::string> flags;
};

// The first word is the name; "wire", "extends" and "of" each take the word after them, and other
// words become flags. "Foo wire Bar extends Base optional" gives nome Foo, wire Bar, pai Base and
// the flag "optional". Flags are not checked here, so an unknown one is kept without an error.
Declaracao LerDeclaracao(const std::string& cabeca, const std::string& linha) {
    const auto palavras = Palavras(cabeca);
    if (palavras.empty()) throw Erro("Declaração sem nome na unidade SOAP: " + linha);
    Declaracao d;
    d.nome = palavras[0];
    for (size_t i = 1; i < palavras.size(); ++i) {
        const std::string& p = palavras[i];
        const bool comValor = (p == "wire" || p == "extends" || p == "of");
        if (comValor) {
            if (i + 1 >= palavras.size()) throw Erro("Falta o valor de \"" + p + "\" na unidade SOAP: " + linha);
            // Advancing the index consumes the value, so it is not read again as a flag.
            const std::string& valor = palavras[++i];
            (p == "wire" ? d.wire : p == "extends" ? d.pai : d.elemento) = valor;
        } else {
            d.flags.insert(p);
        }
    }
    return d;
}

// The parameter list between the parentheses of an operation line.
OperacaoSoap LerOperacao(const std::string& texto, const std::string& linha) {
    const size_t abre = texto.find('(');
    // The last closing parenthesis ends the list, because a field may carry its own, as in "Sum(a
    // (variant), b integer) -> integer".
    const size_t fecha = texto.rfind(')');
    if (abre == std::string::npos || fecha == std::string::npos || fecha < abre)
        throw Erro("Operação sem parâmetros entre parênteses na unidade SOAP: " + linha);
    OperacaoSoap op;
    op.nome = Trim(texto.substr(0, abre));
    std::vector<bool> saidas;
    for (auto& campo : LerCampos(texto.substr(abre + 1, fecha - abre - 1), &saidas)) {
        // The size before the push is the index of the current parameter, which keeps saidas in
        // step with the fields. An "(optional)" mark is not carried over, as a parameter has no
        // place for it.
        op.parametros.push_back({campo.nome, campo.tipo, saidas[op.parametros.size()]});
    }
    const std::string resto = Trim(texto.substr(fecha + 1));
    if (!resto.empty()) {
        // Text after the list must start with the arrow; with no text there, resultado stays
        // empty, which means no result.
        if (resto.rfind("->", 0) != 0) throw Erro("Resultado sem \"->\" na unidade SOAP: " + linha);
        op.resultado = Trim(resto.substr(2));
    }
    return op;
}

TipoSoap NovoTipo(const std::string& unidade, const std::string& classe, const std::string& namespace_,
                  const std::string& nomeXml) {
    TipoSoap t;
    t.unidade = unidade;
    t.classe = classe;
    t.namespace_ = namespace_;
    t.nomeXml = nomeXml;
    return t;
}

// The comparison is strict, so a type named just "Response" does not count, while "LoginResponse"
// does.
bool EhResposta(const std::string& tipo) {
    const std::string sufixo = "Response";
    return tipo.size() > sufixo.size() && tipo.compare(tipo.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

// The message wrappers of an interface's operations: a request class of
// the operation's name with its parameters as fields (date-time declared as
// variant), and a response class whose single field "return" has the
// result's type, unless the result is a response class, which has none.
struct RegraWrappers {
    bool requisicoes = false;
    bool respostas = false;
    std::set<std::string> semRequisicao;
    std::set<std::string> semResposta;
    // Keyed by operation name; an operation with no entry keeps all its parameters.
    std::map<std::string, std::vector<std::string>> camposRequisicao;
    // Keyed by the response class name, such as "LoginResponse", not by the operation name.
    std::map<std::string, std::string> retornoProprio;

    void Aplicar(const InterfaceSoap& interface, const std::string& namespace_, UnidadeSoap& unidade) const {
        for (const auto& op : interface.operacoes) {
            if (requisicoes && !semRequisicao.count(op.nome)) {
                TipoSoap t = NovoTipo(unidade.nome, op.nome, namespace_, op.nome);
                auto so = camposRequisicao.find(op.nome);
                for (const auto& p : op.parametros) {
                    // The list only filters: fields stay in the operation's parameter order, and a
                    // listed name that matches no parameter is ignored.
                    if (so != camposRequisicao.end() && !Contem(so->second, p.nome)) continue;
                    t.campos.push_back({p.nome, p.tipo == "date-time" ? "variant" : p.tipo, false});
                }
                unidade.tipos.push_back(std::move(t));
            }
            if (respostas && !semResposta.count(op.nome)) {
                const std::string nome = op.nome + "Response";
                TipoSoap t = NovoTipo(unidade.nome, nome, namespace_, nome);
                auto proprio = retornoProprio.find(nome);
                // A type given for this response class comes before the operation's result, so the
                // field appears even if the operation has no result or its result is a response
                // class.
                if (proprio != retornoProprio.end())
                    t.campos.push_back({"return", proprio->second, false});
                else if (!op.resultado.empty() && !EhResposta(op.resultado))
                    t.campos.push_back({"return", op.resultado, false});
                unidade.tipos.push_back(std::move(t));
            }
        }
    }

    static bool Contem(const std::vector<std::string>& v, const std::string& s) {
        for (const auto& x : v)
            if (x == s) return true;
        return false;
    }
};

// The pointer goes into the unit's type vector and is valid only until another type is added, so
// use it at once. Wrapper classes are added after the last line is read, so they cannot be found
// from a directive.
TipoSoap* TipoDeclarado(UnidadeSoap& unidade, const std::string& classe, const std::string& linha) {
    for (auto& t : unidade.tipos)
        if (t.classe == classe) return &t;
    throw Erro("Tipo não declarado na unidade SOAP: " + classe + " (" + linha + ")");
}

}  // namespace

// Names without a type wait in semTipo until a later item supplies one for the whole run. In "a, b
// integer; c (optional); d (variant), e", a and b become integer. The parenthesised type of d
// belongs to d alone and closes the run before it, so c falls back to text; e is still waiting at
// the end and becomes text too.
std::vector<CampoSoap> LerCampos(const std::string& lista, std::vector<bool>* saidas) {
    std::vector<CampoSoap> campos;
    std::vector<size_t> semTipo;  // the run of names still waiting for a type
    auto fecharCorrida = [&](const std::string& tipo) {
        for (size_t i : semTipo) campos[i].tipo = tipo;
        semTipo.clear();
    };
    for (const auto& item : Itens(lista)) {
        auto palavras = Palavras(item);
        bool saida = false;
        // A lone "out" is a field name. The mark covers only its own item, so in "out a, b
        // integer" both are integer but only a is an out parameter.
        if (palavras.size() > 1 && palavras[0] == "out") {
            saida = true;
            palavras.erase(palavras.begin());
        }
        CampoSoap campo;
        campo.nome = palavras[0];
        std::vector<std::string> resto;
        std::string tipoProprio;
        for (size_t i = 1; i < palavras.size(); ++i) {
            const std::string& p = palavras[i];
            if (p == "(optional)") campo.opcional = true;
            else if (p.size() > 2 && p.front() == '(' && p.back() == ')') tipoProprio = p.substr(1, p.size() - 2);
            else resto.push_back(p);
        }
        const std::string tipo = Juntar(resto, 0);
        campos.push_back(campo);
        if (saidas) saidas->push_back(saida);
        if (!tipoProprio.empty()) {
            // The new field is not in semTipo yet, so this closes only the names before it.
            fecharCorrida("text");
            campos.back().tipo = tipoProprio;
        } else if (tipo.empty()) {
            semTipo.push_back(campos.size() - 1);
        } else {
            // The field joins the run first, so that it gets the type along with the names waiting
            // before it.
            semTipo.push_back(campos.size() - 1);
            fecharCorrida(tipo);
        }
    }
    fecharCorrida("text");
    return campos;
}

// Blank lines and lines starting with "#" are skipped, and an unknown directive raises an error.
// The unit name is copied into each interface and type as its line is read, so "unit" has to come
// before them.
UnidadeSoap LerUnidadeSoap(const std::string& texto) {
    UnidadeSoap unidade;
    InterfaceSoap* interface = nullptr;
    std::string namespaceTipos;
    RegraWrappers wrappers;
    std::istringstream in(texto);
    for (std::string bruta; std::getline(in, bruta);) {
        const std::string linha = Trim(bruta);
        if (linha.empty() || linha[0] == '#') continue;
        auto [diretiva, resto] = Diretiva(linha);
        auto exigirInterface = [&]() -> InterfaceSoap& {
            if (!interface) throw Erro("Diretiva antes da interface na unidade SOAP: " + linha);
            return *interface;
        };
        if (diretiva == "unit") {
            unidade.nome = resto;
        } else if (diretiva == "interface") {
            const auto palavras = Palavras(resto);
            InterfaceSoap i;
            i.nome = palavras.at(0);
            i.unidade = unidade.nome;
            if (palavras.size() >= 3 && palavras[1] == "guid") i.guid = palavras[2];
            unidade.interfaces.push_back(std::move(i));
            // Adding an interface may move the earlier ones in memory, so the pointer is set again
            // after each push.
            interface = &unidade.interfaces.back();
        } else if (diretiva == "namespace") {
            exigirInterface().namespace_ = resto;
            // Records that the namespace was given in the text; replace-options later clears this
            // mark but not the value.
            interface->marcas.insert(MarcaInterface::NamespaceDado);
        } else if (diretiva == "encoding") {
            exigirInterface().codificacao = resto;
        } else if (diretiva == "action") {
            exigirInterface().acaoPadrao = resto;
            interface->marcas.insert(MarcaInterface::AcaoDada);
        } else if (diretiva == "option") {
            if (resto == "document") exigirInterface().opcoes.insert(OpcaoInvocacao::Document);
            else if (resto == "literal") exigirInterface().opcoes.insert(OpcaoInvocacao::Literal);
            else throw Erro("Opção desconhecida na unidade SOAP: " + linha);
        } else if (diretiva == "replace-options") {
            // The call only checks that an interface came before. The flag belongs to the unit, so
            // it affects each interface the unit registers, not just the latest.
            exigirInterface();
            unidade.substituirOpcoes = true;
        } else if (diretiva == "header") {
            const auto palavras = Palavras(resto);
            if (palavras.size() != 2) throw Erro("Cabeçalho mal escrito na unidade SOAP: " + linha);
            exigirInterface().cabecalhos.push_back({palavras[0], palavras[1]});
        } else if (diretiva == "operation") {
            exigirInterface().operacoes.push_back(LerOperacao(resto, linha));
        } else if (diretiva == "types") {
            // Applies to the types that follow; a type declared earlier keeps the namespace in
            // force at its line.
            namespaceTipos = resto;
        } else if (diretiva == "class") {
            // The colon is required even for a class without fields: "class Foo:" gives an empty
            // list.
            auto [cabeca, lista] = Cabeca(resto, linha);
            const Declaracao d = LerDeclaracao(cabeca, linha);
            TipoSoap t = NovoTipo(unidade.nome, d.nome, namespaceTipos, d.wire.empty() ? d.nome : d.wire);
            t.tipo = d.flags.count("exception") ? TipoRemotavel::Excecao : TipoRemotavel::Classe;
            t.classePai = d.pai;
            t.campos = LerCampos(lista);
            // The flag in the head makes every field optional, whether or not it has its own
            // "(optional)".
            if (d.flags.count("optional"))
                for (auto& c : t.campos) c.opcional = true;
            unidade.tipos.push_back(std::move(t));
        } else if (diretiva == "array") {
            const Declaracao d = LerDeclaracao(resto, linha);
            TipoSoap t = NovoTipo(unidade.nome, d.nome, namespaceTipos, d.wire.empty() ? d.nome : d.wire);
            t.tipo = TipoRemotavel::Array;
            t.elemento = d.elemento;
            unidade.tipos.push_back(std::move(t));
        } else if (diretiva == "enum") {
            const size_t igual = resto.find('=');
            if (igual == std::string::npos) throw Erro("Enumeração sem \"=\" na unidade SOAP: " + linha);
            const Declaracao d = LerDeclaracao(resto.substr(0, igual), linha);
            TipoSoap t = NovoTipo(unidade.nome, d.nome, namespaceTipos, d.wire.empty() ? d.nome : d.wire);
            t.tipo = TipoRemotavel::Enumeracao;
            // Values keep their written order and cannot contain a comma or semicolon, since Itens
            // splits there.
            t.valores = Itens(resto.substr(igual + 1));
            unidade.tipos.push_back(std::move(t));
        } else if (diretiva == "text" || diretiva == "date") {
            const Declaracao d = LerDeclaracao(resto, linha);
            TipoSoap t = NovoTipo(unidade.nome, d.nome, namespaceTipos, d.wire.empty() ? d.nome : d.wire);
            t.tipo = diretiva == "text" ? TipoRemotavel::Texto : TipoRemotavel::Data;
            unidade.tipos.push_back(std::move(t));
        } else if (diretiva == "literal-parameter:" || diretiva == "inline-arrays:" || diretiva == "unqualified:") {
            const OpcaoSerializacao opcao = diretiva == "literal-parameter:" ? OpcaoSerializacao::ParametroLiteral
                                            : diretiva == "inline-arrays:"   ? OpcaoSerializacao::ArraysEmLinha
                                                                             : OpcaoSerializacao::NaoQualificado;
            for (const auto& classe : Itens(resto)) TipoDeclarado(unidade, classe, linha)->opcoes.insert(opcao);
        } else if (diretiva == "wrap-requests" || diretiva == "wrap-responses") {
            const bool requisicoes = diretiva == "wrap-requests";
            (requisicoes ? wrappers.requisicoes : wrappers.respostas) = true;
            // The 6 skips the word "except": "except Login, Logout" leaves two operation names to
            // leave out.
            if (resto.rfind("except", 0) == 0)
                for (const auto& op : Itens(resto.substr(6)))
                    (requisicoes ? wrappers.semRequisicao : wrappers.semResposta).insert(op);
        } else if (diretiva == "wrap-fields") {
            auto [classe, lista] = Cabeca(resto, linha);
            wrappers.camposRequisicao[classe] = Itens(lista);
        } else if (diretiva == "wrap-return") {
            auto [classe, tipo] = Cabeca(resto, linha);
            wrappers.retornoProprio[classe] = tipo;
        } else {
            throw Erro("Diretiva desconhecida na unidade SOAP: " + linha);
        }
    }
    if (unidade.nome.empty()) throw Erro("Unidade SOAP sem nome.");
    // Runs after the loop so that operations written below the wrap directives count too. The
    // pointer holds the last interface, so only its operations get wrappers. They take the last
    // "types" namespace, or the interface's own if there was none.
    if ((wrappers.requisicoes || wrappers.respostas) && interface)
        wrappers.Aplicar(*interface, namespaceTipos.empty() ? interface->namespace_ : namespaceTipos, unidade);
    return unidade;
}

void RegistrarUnidadeSoap(const std::string& texto, RegistroSoap& registro) {
    UnidadeSoap unidade = LerUnidadeSoap(texto);
    for (auto& i : unidade.interfaces) {
        // The name is copied because the move on the next line empties the interface. Options are
        // replaced only when this call did the registering, so an interface that was already there
        // keeps its own.
        const std::string nome = i.nome;
        if (registro.RegistrarInterface(std::move(i)) && unidade.substituirOpcoes) registro.SubstituirOpcoes(nome);
    }
    // Wrappers stand after the declared types, and the registry keeps the first of a unit and
    // class, so a class written out in the text wins over a generated wrapper of the same name.
    for (auto& t : unidade.tipos) registro.RegistrarTipo(std::move(t));
}

}  // namespace bindings::soap
