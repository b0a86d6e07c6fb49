#pragma once
// The command document of the Integrador exchange (document element
// "Integrador", no namespace):
//   Integrador / Identificador / Valor
//              / Componente @Nome / Metodo @Nome / Parametros / Parametro* / Nome, Valor
#include <string>

#include "bindings/integrador/no_xml.h"

namespace bindings::integrador::comando {

class TXMLParametroType {
public:
    explicit TXMLParametroType(NoXml no) : no_(std::move(no)) {}
    std::string Nome() const { return no_.TextoFilho("Nome"); }
    void SetNome(const std::string& v) const { no_.DefinirTextoFilho("Nome", v); }
    std::string Valor() const { return no_.TextoFilho("Valor"); }
    void SetValor(const std::string& v) const { no_.DefinirTextoFilho("Valor", v); }

private:
    NoXml no_;
};

// The "Parametros" element and the list of its "Parametro" children.
class TXMLParametrosType {
public:
    explicit TXMLParametrosType(NoXml no) : no_(std::move(no)) {}
    int Count() const;
    // 0-based; "List index out of bounds (i)" outside the list.
    TXMLParametroType Parametro(int indice) const;
    // A new item as the last child.
    TXMLParametroType Add() const;
    // A new item before the child node at that position (counting every
    // child node), at the end past them.
    TXMLParametroType Insert(int indice) const;

private:
    NoXml no_;
};

class TXMLMetodoType {
public:
    explicit TXMLMetodoType(NoXml no) : no_(std::move(no)) {}
    std::string Nome() const { return no_.Atributo("Nome"); }
    void SetNome(const std::string& v) const { no_.DefinirAtributo("Nome", v); }
    TXMLParametrosType Parametros() const { return TXMLParametrosType(no_.Filho("Parametros")); }

private:
    NoXml no_;
};

class TXMLComponenteType {
public:
    explicit TXMLComponenteType(NoXml no) : no_(std::move(no)) {}
    std::string Nome() const { return no_.Atributo("Nome"); }
    void SetNome(const std::string& v) const { no_.DefinirAtributo("Nome", v); }
    TXMLMetodoType Metodo() const { return TXMLMetodoType(no_.Filho("Metodo")); }

private:
    NoXml no_;
};

class TXMLIdentificadorType {
public:
    explicit TXMLIdentificadorType(NoXml no) : no_(std::move(no)) {}
    std::string Valor() const { return no_.TextoFilho("Valor"); }
    void SetValor(const std::string& v) const { no_.DefinirTextoFilho("Valor", v); }

private:
    NoXml no_;
};

class TXMLIntegradorType {
public:
    explicit TXMLIntegradorType(NoXml no) : no_(std::move(no)) {}
    TXMLIdentificadorType Identificador() const { return TXMLIdentificadorType(no_.Filho("Identificador")); }
    TXMLComponenteType Componente() const { return TXMLComponenteType(no_.Filho("Componente")); }
    const NoXml& no() const { return no_; }
    // The whole document as text.
    std::string XML() const { return TextoDocumento(*no_.documento()); }

private:
    NoXml no_;
};

// A new command document (version "1.0") whose element "Integrador" was just made.
TXMLIntegradorType NewIntegrador();

}  // namespace bindings::integrador::comando
