// ctest-label: soap-types
#include "bindings/soap/class_json_stone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/soap/registrar_tipos_soap.h"
#include "foundation/json/funcoes_json.h"
#include "foundation/json/registro_classes.h"

using namespace bindings::soap;
using foundation::TFuncoesJson;
using foundation::TRegistroClasses;
using Json = TFuncoesJson::Json;

namespace {

std::vector<std::string> Chaves(const Json& objeto) {
    std::vector<std::string> chaves;
    for (const auto& [chave, valor] : objeto.items()) chaves.push_back(chave);
    return chaves;
}

TEST(ClassesJsonStone, RegisteredByNameWithoutTheListClasses) {
    RegistrarTiposSoap();
    EXPECT_EQ(ClassesJsonStone().size(), 66u);
    const struct {
        const char* nome;
        bool registrada;
    } casos[] = {
        {"TCardPaymentAuthorizer", true},   {"TPingResponse", true},
        {"TRetrieveAvailableDevice", true}, {"TOperationErrorsItem", true},
        {"TColCardPaymentAuthorizer", false}, {"TColOperationErrorsItem", false},
        {"TPinpadQualquer", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TRegistroClasses::Encontrar(c.nome) != nullptr, c.registrada) << c.nome;
    // every object field names a registered class "T" + its key, so the mapper can make it by name
    for (const auto* tabela : ClassesJsonStone()) {
        for (const auto& p : tabela->properties()) {
            if (p.kind != foundation::PropertyKind::Object && p.kind != foundation::PropertyKind::ObjectList) continue;
            const std::string& elemento = p.element_table().class_name();
            EXPECT_NE(TRegistroClasses::Encontrar(elemento), nullptr) << tabela->class_name() << "." << p.name;
            if (p.kind == foundation::PropertyKind::Object) {
                EXPECT_EQ(elemento, "T" + p.name.substr(1));
            }
        }
    }
}

TEST(ClassesJsonStone, ARegisteredClassIsMadeAndWrittenByName) {
    RegistrarTiposSoap();
    const foundation::PropertyTable* tabela = TRegistroClasses::Encontrar("TPingResponse");
    ASSERT_NE(tabela, nullptr);
    void* objeto = tabela->create();
    const Json arvore = TFuncoesJson::ObjetoParaArvore(*tabela, objeto);
    tabela->destroy(objeto);
    EXPECT_EQ(Chaves(arvore), (std::vector<std::string>{"Failure", "OperationErrors", "RequestKey", "StatusCode",
                                                       "IsConnected"}));
}

TEST(ClassesJsonStone, RequestWithNestedGroupsRoundTrips) {
    TAuthorize pedido;
    pedido._Language = "pt-BR";
    pedido._RequestKey = "k-1";
    pedido._PinpadSerialNumber = "8000";
    pedido._CardPaymentAuthorizer = std::make_unique<TCardPaymentAuthorizer>();
    pedido._CardPaymentAuthorizer->_StoneCode = "123456";
    pedido._CardPaymentAuthorizer->_PinpadInformation = std::make_unique<TPinpadInformation>();
    pedido._CardPaymentAuthorizer->_PinpadInformation->_IsContactless = true;
    pedido._CardPaymentAuthorizer->_PinpadInformation->_Model = "P2";
    pedido._Transaction = std::make_unique<TTransaction>();
    pedido._Transaction->_Amount = 12.5;
    pedido._Transaction->_InstallmentContract = std::make_unique<TInstallmentContract>();
    pedido._Transaction->_InstallmentContract->_Number = 3;

    const Json arvore = Json::parse(TFuncoesJson::ObjetoParaJson(pedido, false));
    EXPECT_EQ(Chaves(arvore), (std::vector<std::string>{"Language", "RequestKey", "CardPaymentAuthorizer",
                                                       "PinpadSerialNumber", "Transaction"}));
    EXPECT_EQ(arvore["CardPaymentAuthorizer"]["PinpadInformation"]["Model"], "P2");
    EXPECT_EQ(arvore["CardPaymentAuthorizer"]["PinpadInformation"]["IsContactless"], true);
    EXPECT_EQ(arvore["Transaction"]["InstallmentContract"]["Number"], 3.0);
    EXPECT_FALSE(arvore["CardPaymentAuthorizer"].contains("PinpadMessages"));  // no object, no key

    auto lido = TFuncoesJson::JsonParaObjeto<TAuthorize>(arvore);
    ASSERT_TRUE(lido->_CardPaymentAuthorizer && lido->_CardPaymentAuthorizer->_PinpadInformation);
    EXPECT_EQ(lido->_CardPaymentAuthorizer->_StoneCode, "123456");
    EXPECT_TRUE(lido->_CardPaymentAuthorizer->_PinpadInformation->_IsContactless);
    EXPECT_DOUBLE_EQ(lido->_Transaction->_Amount, 12.5);
    EXPECT_DOUBLE_EQ(lido->_Transaction->_InstallmentContract->_Number, 3);
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(*lido, false), TFuncoesJson::ObjetoParaJson(pedido, false));
}

TEST(ClassesJsonStone, ResponseListsAndArraysRoundTrip) {
    const Json resposta = Json::parse(R"({
        "Failure": true, "RequestKey": "k-2", "StatusCode": 400,
        "OperationErrors": [{"Code": "E1", "Field": "Amount", "Message": "inválido"},
                            {"Code": "E2", "Message": "sem pinpad"}],
        "CardPaymentAuthorizerCollection": [{"ConnectionName": "COM3", "PinpadMessages": {"MainLabel": "Olá"}}]
    })");
    auto lida = TFuncoesJson::JsonParaObjeto<TGetAllPinpadsResponse>(resposta);
    EXPECT_TRUE(lida->_Failure);
    EXPECT_DOUBLE_EQ(lida->_StatusCode, 400);
    ASSERT_EQ(lida->_OperationErrors.size(), 2u);
    EXPECT_EQ(lida->_OperationErrors[0]->_Field, "Amount");
    EXPECT_EQ(lida->_OperationErrors[1]->_Message, "sem pinpad");
    ASSERT_EQ(lida->_CardPaymentAuthorizerCollection.size(), 1u);
    EXPECT_EQ(lida->_CardPaymentAuthorizerCollection[0]->_PinpadMessages->_MainLabel, "Olá");

    const Json escrita = Json::parse(TFuncoesJson::ObjetoParaJson(*lida, false));
    EXPECT_EQ(escrita["OperationErrors"].size(), 2u);
    EXPECT_EQ(escrita["OperationErrors"][1]["Code"], "E2");
    EXPECT_EQ(escrita["CardPaymentAuthorizerCollection"][0]["ConnectionName"], "COM3");

    // an array of numbers and a list of texts keep their element types
    TGetNumericValueInOptions numeros;
    numeros._Options = {1, 2.5};
    const Json n = Json::parse(TFuncoesJson::ObjetoParaJson(numeros, false));
    EXPECT_EQ(n["Options"], Json::parse("[1.0, 2.5]"));
    EXPECT_EQ(TFuncoesJson::JsonParaObjeto<TGetNumericValueInOptions>(n)->_Options, (std::vector<double>{1, 2.5}));
    TGetTextValueInOptions textos;
    textos._Options = {"Crédito", "Débito"};
    const Json t = Json::parse(TFuncoesJson::ObjetoParaJson(textos, false));
    EXPECT_EQ(t["Options"], Json::parse(R"(["Crédito", "Débito"])"));
    EXPECT_EQ(TFuncoesJson::JsonParaObjeto<TGetTextValueInOptions>(t)->_Options, textos._Options);
}

}  // namespace
