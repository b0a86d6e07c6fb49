#pragma once
// A unit's SOAP declarations as text, read into the registries at start.
// One directive per line; "#" starts a comment line.
//
//   unit <name>                       the unit every following line belongs to
//   interface <name> [guid <id>]      the invokable interface
//   namespace <text>                  its target namespace (none: the default one)
//   encoding <text>                   its WSDL encoding
//   action <text>                     its default SOAP action ("%operationName%" placeholder)
//   option document | literal         an invoke option, added
//   replace-options                   all options replaced by the default one
//   header <class> <element>          a SOAP header class of every operation
//   operation <name>(<parameters>) [-> <result>]
//   types <namespace>                 namespace of the type lines that follow
//   class <name> [wire <name>] [extends <class>] [exception] [optional] : <fields>
//   array <name> [wire <name>] of <element>
//   enum <name> [wire <name>] = <wire value>, ...
//   text <name> | date <name>         simple types
//   literal-parameter: <class>, ...   serialization options of declared types
//   inline-arrays: <class>, ...
//   unqualified: <class>, ...
//   wrap-requests except <operation>, ...    message wrappers of the operations
//   wrap-responses except <operation>, ...
//   wrap-fields <class>: <parameter>, ...    a request wrapper with only these
//   wrap-return <class>: <type>              a response wrapper whose result is its own
//
// Field and parameter lists: "name type" items separated by "," or ";"; a
// run of names followed by one typed item all take that type; "(type)"
// after a name types that name only, the names before it being text;
// names left without a type are text. "(optional)" marks an optional
// field; "out" before a parameter makes it an out parameter.
#include <string>
#include <vector>

#include "bindings/soap/registro_soap.h"

namespace bindings::soap {

struct UnidadeSoap {
    std::string nome;
    std::vector<InterfaceSoap> interfaces;
    bool substituirOpcoes = false;
    std::vector<TipoSoap> tipos;
};

// Reads a unit's text; raises foundation::Erro on a line it cannot read.
UnidadeSoap LerUnidadeSoap(const std::string& texto);
// Reads the text and registers what it declares.
void RegistrarUnidadeSoap(const std::string& texto, RegistroSoap& registro = RegistroSoap::Instancia());

// The field list syntax above, as fields (also used for parameters).
std::vector<CampoSoap> LerCampos(const std::string& lista, std::vector<bool>* saidas = nullptr);

}  // namespace bindings::soap
