// The SOAP declarations of the unit WebServiceIntegrador1 (see unidade_soap.h for the syntax).
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap::unidades {

// Declares a single operation in document style, with an action line that carries no value. Its
// result, ArquivoItem, nests an ArquivoCabecalho and a Usuario, both declared after the class that
// refers to them. The classes live in the model namespace, while the interface uses the webservice
// one.
const char kWebServiceIntegrador1[] = R"unit(
unit WebServiceIntegrador1
interface WebServiceIntegrador
namespace http://webservice.integrador.arquivos.example.com/
encoding UTF-8
action
option document
operation retornaVersao(grupo integer, complemento text) -> ArquivoItem
types http://model.integrador.arquivos.example.com/
class ArquivoItem: arquivoCabecalho ArquivoCabecalho, complemento text, data_alteracao date-time, extensao text, id_arquivo_item integer, local_arquivo text, nome text, usuario Usuario, versao text
class ArquivoCabecalho: descricao text, id_arquivo_cabecalho integer, observacao text
class Usuario: funcionario text, id integer, login text, nivelPermissao integer, password text, setor text
)unit";

}  // namespace bindings::soap::unidades
