// ctest-label: soap-types
#include "bindings/soap/registro_soap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bindings/soap/objeto_remotavel.h"
#include "bindings/soap/registrar_tipos_soap.h"
#include "bindings/soap/unidade_soap.h"
#include "foundation/util/errors.h"

using namespace bindings::soap;

namespace {

const RegistroSoap& Registro() {
    RegistrarTiposSoap();
    return RegistroSoap::Instancia();
}

std::string Nomes(const std::vector<CampoSoap>& campos) {
    std::string texto;
    for (const auto& c : campos) texto += (texto.empty() ? "" : ",") + c.nome + ":" + c.tipo;
    return texto;
}

std::string Juntar(const std::vector<std::string>& v) {
    std::string texto;
    for (const auto& s : v) texto += (texto.empty() ? "" : ",") + s;
    return texto;
}

// What an interface answers: namespace and the action of one operation.
struct CasoInterface {
    const char* interface;
    const char* operacao;
    const char* namespace_;
    const char* acao;
};

TEST(RegistroSoap, InterfacesAnswerTheirNamespaceAndActions) {
    const CasoInterface casos[] = {
        // the action template with the operation's name
        {"IwsPedido", "FRetornaPedido", "urn:wsPedidoIntf-IwsPedido", "urn:wsPedidoIntf-IwsPedido#FRetornaPedido"},
        {"IuWebServiceIssDigital", "GerarNfse", "urn:uWebServiceIssDigitalIntf-IuWebServiceIssDigital",
         "urn:uWebServiceIssDigitalIntf-IuWebServiceIssDigital#GerarNfse"},
        // one fixed action for both operations
        {"IwebVersoesClientes", "SincronizaIdBd", "urn:webVersoesClientesIntf-IwebVersoesClientes",
         "urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao"},
        // no namespace given: the unit's default one, and no action
        {"INotificacaoRUZ", "PEnviaPedidosPendentes", "urn:NotificacaoRUZIntf-INotificacaoRUZ", ""},
        {"DavTokenSoapPort", "Execute", "Caps", "Capsaction/ADAVTOKEN.Execute"},
        {"IWSImportaCadastroPAF", "ImportaPedidoC", "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF",
         "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#ImportaPedidoC"},
        {"ImportaPedidoJavaWebserviceFacade", "buscaPedidoJava", "http://www.quorvix.example/webservice/facade/model/venda",
         ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.interface);
        const InterfaceSoap* i = Registro().Interface(c.interface);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->namespace_, c.namespace_);
        ASSERT_NE(i->Operacao(c.operacao), nullptr);
        EXPECT_EQ(i->AcaoSoap(c.operacao), c.acao);
    }
    const InterfaceSoap* b2b = Registro().Interface("ServiceSoap");
    ASSERT_NE(b2b, nullptr);
    EXPECT_EQ(b2b->AcaoSoap("logarUsuario"), b2b->namespace_ + "logarUsuario");
    EXPECT_EQ(Registro().Interface("IwebVersoesClientes")->AcaoSoap("SincronizaVersao"),
              Registro().Interface("IwebVersoesClientes")->AcaoSoap("SincronizaIdBd"));
}

TEST(RegistroSoap, InvokeOptionsMarksAndHeaders) {
    using O = OpcaoInvocacao;
    struct Caso {
        const char* interface;
        std::set<O> opcoes;
        bool marcas;
    } casos[] = {
        {"si_Consulta_Pos_Rps_Inb", {O::Document, O::Literal}, true},
        {"CredisisWebService", {O::Literal}, true},
        {"ECFPrBuscarDAVSoapPort", {O::Document}, true},
        {"IwsPedido", {}, true},
        {"INotificacaoRUZ", {}, false},
        // its options replaced by the default one, the marks gone with them
        {"ArquivoCartaoWebservice", {O::Padrao}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.interface);
        const InterfaceSoap* i = Registro().Interface(c.interface);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->opcoes, c.opcoes);
        EXPECT_EQ(!i->marcas.empty(), c.marcas);
    }
    const InterfaceSoap* boleto = Registro().Interface("CredisisWebService");
    ASSERT_EQ(boleto->cabecalhos.size(), 1u);
    EXPECT_EQ(boleto->cabecalhos[0].classe, "Chave");
    EXPECT_EQ(boleto->cabecalhos[0].elemento, "header");
    const OperacaoSoap* token = Registro().Interface("DavTokenSoapPort")->Operacao("Execute");
    ASSERT_EQ(token->parametros.size(), 5u);
    EXPECT_FALSE(token->parametros[2].saida);
    EXPECT_EQ(token->parametros[2].tipo, "16-bit integer");
    EXPECT_TRUE(token->parametros[3].saida);
    EXPECT_EQ(token->resultado, "");
}

// One registered type: where it is, under which name on the wire.
struct CasoTipo {
    const char* unidade;
    const char* classe;
    const char* namespace_;
    const char* nomeXml;
    TipoRemotavel tipo;
};

TEST(RegistroSoap, TypesAnswerTheirNamespaceAndWireName) {
    const std::string venda = "http://www.quorvix.example/webservice/facade/model/venda";
    const CasoTipo casos[] = {
        {"uClassWebServicePedido", "TChavePedido", "urn:uClassChavePedido", "TChavePedido", TipoRemotavel::Classe},
        {"ICredisisBoleto", "Operacao2", "urn:CredisisBoletoInterface", "Operacao", TipoRemotavel::Classe},
        {"ICredisisBoleto", "Operacoes2", "urn:CredisisBoletoInterface", "Operacoes", TipoRemotavel::Array},
        {"ICredisisBoleto", "tipo2", "urn:CredisisBoletoInterface", "tipo", TipoRemotavel::Enumeracao},
        {"ICredisisBoleto", "Nossonumero", "urn:CredisisBoletoInterface", "Nossonumero", TipoRemotavel::Texto},
        {"ICredisisBoleto", "Data", "urn:CredisisBoletoInterface", "Data", TipoRemotavel::Data},
        {"ImportaPedidoJava", "dadosImpostoProdutoSincronizacaoECF", venda.c_str(),
         "dadosImpostoProdutoSincronizacaoEDCF", TipoRemotavel::Classe},
        {"ImportaPedidoJava", "ValidationException", venda.c_str(), "ValidationException", TipoRemotavel::Excecao},
        {"ImportaPedidoJava", "Array_Of_dadoPixServico", venda.c_str(), "Array_Of_dadoPixServico", TipoRemotavel::Array},
        {"aecfprbuscardav", "ECFPrBuscarDAV_Execute", "PortoCAPS", "ECFPrBuscarDAV.Execute", TipoRemotavel::Classe},
        {"aecfprbuscardav", "produto", "PORTOSEGURO_WEBCAPS_CAPS_Producao", "produto", TipoRemotavel::Classe},
        {"aecfprimportardocumentosfiscais", "produto", "PortoCAPS", "produto", TipoRemotavel::Classe},
        {"aecfprbuscarlistadav", "ECFSdListaDAVItem", "PORTO_WEBCAPS", "ECFSdListaDAVItem", TipoRemotavel::Classe},
        {"uClassWebServiceEstoque", "TColPedidoc", "urn:UClassPedidoc", "TColPedidoc", TipoRemotavel::Array},
        {"ArquivoCartao", "leituraArquivoV22", Registro().Interface("ArquivoCartaoWebservice")->namespace_.c_str(),
         "leituraArquivoV2", TipoRemotavel::Classe},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.unidade) + "." + c.classe);
        const TipoSoap* t = Registro().Tipo(c.unidade, c.classe);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->namespace_, c.namespace_);
        EXPECT_EQ(t->nomeXml, c.nomeXml);
        EXPECT_EQ(t->tipo, c.tipo);
        EXPECT_EQ(Registro().TipoXml(c.namespace_, c.nomeXml) != nullptr, true);
    }
    // the array of ImportaPedidoC's answer holds records of their own namespace
    const TipoSoap* pedidos = Registro().Tipo("uClassWebServiceEstoque", "TColPedidoc");
    EXPECT_EQ(pedidos->elemento, "TRegistroPedidoc");
    EXPECT_EQ(Registro().Tipo("uClassWebServiceEstoque", pedidos->elemento)->namespace_, "urn:UClassPedidoc");
    EXPECT_EQ(Registro().Interface("IWSImportaCadastroPAF")->Operacao("ImportaPedidoC")->resultado, "TColPedidoc");
}

TEST(RegistroSoap, EnumerationsKeepTheirWireValuesInOrder) {
    const struct {
        const char* unidade;
        const char* classe;
        const char* valores;
    } casos[] = {
        {"ICredisisBoleto", "Especie", "03,05,12,17,21,23"},
        {"ICredisisBoleto", "LayoutImpressao", "default,carne,3vias"},
        {"ICredisisBoleto", "tipo2", "1,2"},
        {"ICredisisBoleto", "Tipo", "1,2,3"},
        {"ArquivoCartao", "tipoOperadoraCartao", "REDECARD,CIELO,GETNET,STONE"},
        {"ImportaPedidoJava", "statusPix", "PENDENTE,PAGO,DEVOLVIDO,PAGAMENTO_OFFLINE"},
    };
    for (const auto& c : casos) {
        const TipoSoap* t = Registro().Tipo(c.unidade, c.classe);
        ASSERT_NE(t, nullptr) << c.classe;
        EXPECT_EQ(Juntar(t->valores), c.valores) << c.classe;
    }
    // the enumeration of Carencia's "tipo" field is the one on the wire as "tipo"
    const TipoSoap* carencia = Registro().Tipo("ICredisisBoleto", "Carencia");
    EXPECT_EQ(Nomes(carencia->campos), "tipo:tipo,dias:integer");
    EXPECT_EQ(Registro().TipoXml("urn:CredisisBoletoInterface", "tipo")->classe, "tipo2");
}

TEST(RegistroSoap, ClassesAreLookedUpByUnitAndClass) {
    // found in its own unit only
    EXPECT_NE(Registro().Tipo("uClassWebServicePedido", "TChavePedido"), nullptr);
    EXPECT_EQ(Registro().Tipo("ICredisisBoleto", "TChavePedido"), nullptr);
    // namesakes of two units keep their own shapes
    auto nRenavam = [](const char* unidade) {
        for (const auto& c : Registro().Campos(*Registro().Tipo(unidade, "veiculo")))
            if (c.nome == "nRenavam") return c.tipo;
        return std::string("?");
    };
    EXPECT_EQ(nRenavam("aecfprbuscardav"), "64-bit integer");
    EXPECT_EQ(nRenavam("aecfprimportardocumentosfiscais"), "integer");
    EXPECT_EQ(Registro().TiposDaClasse("produto").size(), 2u);
    EXPECT_EQ(Nomes(Registro().Tipo("aecfprimportardocumentosfiscais", "cliente")->campos).find("xCpl"),
              std::string::npos);
    // declared in the service but never registered
    EXPECT_EQ(Registro().Tipo("ImportaPedidoJava", "arrayDadosAdmFinanceiraJavaSincronizacaoECF"), nullptr);
    EXPECT_EQ(Registro().Tipo("ImportaPedidoJava", "financeiras"), nullptr);
    EXPECT_NE(Registro().Tipo("ImportaPedidoJava", "arrayDadosFinanceiraJavaImportacaoECF"), nullptr);
    EXPECT_EQ(Registro().Interface("ImportaPedidoJavaWebserviceFacade")->Operacao("sincronizaAdmFinanceiraPelosIds")->resultado,
              "arrayDadosAdmFinanceiraJavaSincronizacaoECF");
}

TEST(RegistroSoap, FieldsRunTypesAndParents) {
    const auto& r = Registro();
    EXPECT_EQ(Nomes(r.Tipo("aecfprbuscardav", "subGrupo")->campos), "cSubgrupo:integer,cGrupo:integer,xSubgrupo:text");
    // the parent's fields first
    EXPECT_EQ(Nomes(r.Campos(*r.Tipo("ImportaPedidoJava", "dadosServicoJavaSincronizacaoECF"))).substr(0, 16),
              "aliqICMS:double,");
    const auto servico = r.Campos(*r.Tipo("ImportaPedidoJava", "dadosServicoJavaSincronizacaoECF"));
    EXPECT_EQ(servico.back().nome, "codigoNbs");
    EXPECT_EQ(Nomes(r.Campos(*r.Tipo("ArquivoCartao", "leituraArquivoV5"))),
              "operadora:tipoOperadoraCartao,dados:text,cnpjsContratos:text,ignoraContratosInexistentes:boolean");
    EXPECT_EQ(r.Campos(*r.Tipo("b2bservice_martins", "Retorno"))[2].nome, "ChaveAcesso");
    // a record of the registry import: text unless marked
    const auto produto = r.Tipo("uClassWebServiceEstoque", "TRegistroProduto")->campos;
    ASSERT_EQ(produto.size(), 166u);
    EXPECT_EQ(produto[10].nome, "Estminimo");
    EXPECT_EQ(produto[10].tipo, "double");
    EXPECT_EQ(produto[9].tipo, "text");
    EXPECT_EQ(produto.back().nome, "Acao");
}

TEST(RegistroSoap, SalesServiceRegistersItsCountsAndWrappers) {
    const auto tipos = Registro().TiposDaUnidade("ImportaPedidoJava");
    size_t classes = 0, simples = 0, emLinha = 0;
    for (const TipoSoap* t : tipos) {
        if (t->tipo == TipoRemotavel::Classe || t->tipo == TipoRemotavel::Excecao) ++classes;
        else ++simples;
        if (t->opcoes.count(OpcaoSerializacao::ArraysEmLinha)) ++emLinha;
    }
    EXPECT_EQ(classes, 233u);
    EXPECT_EQ(simples, 38u);
    EXPECT_EQ(emLinha, 29u);
    EXPECT_EQ(Registro().Interface("ImportaPedidoJavaWebserviceFacade")->operacoes.size(), 82u);

    const struct {
        const char* classe;
        const char* campos;  // nullptr: no such class
    } casos[] = {
        {"sincronizaDadosProdutosJava", "dataVersion:variant,ultimoIdSincronizado:64-bit integer"},
        {"buscaPedidoJava_v2", "numDav:integer,codFilial:text,importaServico:boolean"},
        {"buscaPedidoJavaResponse", "return:dadosPedidoJavaImportacaoECF"},
        {"idClienteAvulsoResponse", "return:64-bit integer"},
        {"retornaCFeGeradaResponse", ""},
        {"retornaDadosSintegraResponse", ""},
        {"existeDadosTabelaIbptParaSincronizarResponse", "return:boolean"},
        {"retornaMaxVersionTabelaIBPTResponse", "return:text"},
        {"sincronizaDadosAdmFinanceiraJava", "dataVersion:variant,idFilial:64-bit integer"},
        {"sincronizaDadosAdmFinanceiraJavaResponse", nullptr},
        {"upsertDadosCarteiraDigital", nullptr},
        {"sincronizaDadosPixServicoResponse", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.classe);
        const TipoSoap* t = Registro().Tipo("ImportaPedidoJava", c.classe);
        if (!c.campos) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Nomes(t->campos), c.campos);
    }
}

TEST(RegistroSoap, OptionalFieldsCountAsStoredOnlyAfterTheirSetter) {
    TObjetoRemotavel req("zsi_consulta_pos_rps", "dt_Consulta_Pos_Rps_Req");
    EXPECT_FALSE(req.Armazenado("QTDE_RPS"));
    req.Definir("QTDE_RPS", "");
    EXPECT_TRUE(req.Armazenado("QTDE_RPS"));
    EXPECT_FALSE(req.Armazenado("CONSULTA_RPS"));
    EXPECT_TRUE(req.Tipo().opcoes.count(OpcaoSerializacao::ParametroLiteral));

    TObjetoRemotavel retorno("ArquivoCartao", "retornoPagamentoCartao");
    EXPECT_FALSE(retorno.Armazenado("numeroRO"));
    TObjetoRemotavel baixa("ArquivoCartao", "baixaArquivoConciliacao");
    for (const char* campo : {"operadora", "dataReferencia", "tokenAutorizacao"}) EXPECT_TRUE(baixa.Armazenado(campo));
    TObjetoRemotavel operadora("ArquivoCartao", "operadoraCartao");
    EXPECT_TRUE(operadora.Armazenado("numero"));
    EXPECT_FALSE(operadora.Armazenado("tabelas"));

    EXPECT_THROW(TObjetoRemotavel("ICredisisBoleto", "TChavePedido"), foundation::Erro);
    EXPECT_THROW(req.Definir("NAO_EXISTE", "1"), foundation::Erro);
}

TEST(RegistroSoap, ASecondRegistrationChangesNothing) {
    RegistrarTiposSoap();
    RegistrarUnidadeSoap(R"(unit uClassWebServicePedido
interface IwsPedido
namespace urn:outro
action urn:outro#%operationName%
types urn:outro
class TChavePedido: Outro text
)");
    EXPECT_EQ(Registro().Interface("IwsPedido")->namespace_, "urn:wsPedidoIntf-IwsPedido");
    EXPECT_EQ(Registro().Tipo("uClassWebServicePedido", "TChavePedido")->namespace_, "urn:uClassChavePedido");
    EXPECT_EQ(Nomes(Registro().Tipo("uClassWebServicePedido", "TChavePedido")->campos),
              "CodEmpresa:text,CodPedido:text,TipoPedido:text");
}

TEST(UnidadeSoap, RefusesWhatItCannotRead) {
    for (const char* texto : {"unit X\nsomething else\n", "unit X\nclass Y fields\n", "unit X\nnamespace urn:y\n",
                              "interface I\n", "unit X\ninterface I\noperation F -> text\n",
                              "unit X\nliteral-parameter: Nada\n"}) {
        EXPECT_THROW(LerUnidadeSoap(texto), foundation::Erro) << texto;
    }
}

}  // namespace
