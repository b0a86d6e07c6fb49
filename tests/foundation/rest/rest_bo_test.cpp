// ctest-label: params
// ctest-needs: firebird
#include "foundation/rest/rest_bo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/rest/rest_builder.h"
#include "foundation/rest/rest_executor.h"
#include "foundation/rest/thread_data_analytics_rest.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "platform/program_folder.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace foundation;

namespace {

std::string Mensagem(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

// The stand-in library, as the binding finds it in the program folder.
class FakeLibrary {
public:
    FakeLibrary() {
        handle_ = ::dlopen(FAKE_QUORVIX_REST, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(::dlerror());
        chamadas_ = reinterpret_cast<int (*)()>(::dlsym(handle_, "FakeChamadas"));
        ultima_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "FakeUltimaRequisicao"));
        platform::SetProgramFolder(std::filesystem::path(FAKE_QUORVIX_REST).parent_path());
    }
    ~FakeLibrary() {
        platform::SetProgramFolder({});
        ::dlclose(handle_);
    }
    int Chamadas() const { return chamadas_(); }
    std::string Ultima() const { return ultima_(); }

private:
    void* handle_ = nullptr;
    int (*chamadas_)() = nullptr;
    const char* (*ultima_)() = nullptr;
};

// Runs first: nothing has loaded the stand-in yet.
TEST(TRESTBOTest, MissingLibraryRaisesItsMessage) {
    testsupport::ProgramFolderGuard vazio;
    EXPECT_EQ(Mensagem([] { TRESTBO bo; }), "Erro ao carregar a biblioteca QuorvixREST.dll.");
}

TEST(TRESTBuilderTest, NewBuilderHoldsTheDefaults) {
    TRESTBuilder b;
    const TRESTRequestDTO& r = b.requisicao();
    EXPECT_EQ(r.Metodo, 0);
    EXPECT_EQ(r.TipoCorpo, 0);
    EXPECT_EQ(r.Rota, u"/");
    EXPECT_EQ(r.UserAgent, u"curl");
    EXPECT_TRUE(r.UrlBase.empty());
    EXPECT_TRUE(r.Reservado.empty());
    EXPECT_TRUE(r.Cabecalho.empty());
    EXPECT_TRUE(r.Corpo.empty());
}

TEST(TRESTBuilderTest, TextsAreTrimmedAndWidenedAndTheBodyMarksItsKind) {
    TRESTBuilder b;
    b.comUrlBase("  https://exemplo.test \t").comRota(" /rotina ").comCabecalho("\r\nchave: ação\r\n").comCorpo(" {} ").comMetodo(2);
    const TRESTRequestDTO& r = b.requisicao();
    EXPECT_EQ(r.UrlBase, u"https://exemplo.test");
    EXPECT_EQ(r.Rota, u"/rotina");
    EXPECT_EQ(r.Cabecalho, u"chave: ação");
    EXPECT_EQ(r.Corpo, u"{}");
    EXPECT_EQ(r.TipoCorpo, 2);
    EXPECT_EQ(r.Metodo, 2);
}

// The executor checks the base address, then the route, then the method:
// with several gaps the first in that order is reported.
TEST(TRESTExecutorTest, ChecksInTheirOrder) {
    struct Caso {
        std::string url, rota;
        uint8_t metodo;
        std::string erro;
    };
    const std::vector<Caso> casos = {
        {"", "", 0, "URL base da requisição não foi informada."},
        {"", "/rotina", 2, "URL base da requisição não foi informada."},
        {"   ", "/rotina", 2, "URL base da requisição não foi informada."},
        {"http://h", "", 0, "Rota da requisição não foi informado."},
        {"http://h", "  ", 2, "Rota da requisição não foi informado."},
        {"http://h", "/rotina", 0, "Tipo da requisição não foi informado."},
        {"http://h", "/rotina", 2, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url + "|" + c.rota + "|" + std::to_string(c.metodo));
        EXPECT_EQ(Mensagem([&] { TRESTBuilder().comUrlBase(c.url).comRota(c.rota).comMetodo(c.metodo).construir(); }),
                  c.erro);
    }
}

TEST(TRESTExecutorTest, RunsTheRequestThroughTheLibraryAndKeepsTheResponse) {
    FakeLibrary fake;
    int antes = fake.Chamadas();
    auto executor = TRESTBuilder()
                        .comMetodo(2)
                        .comUrlBase("https://exemplo.test")
                        .comRota("/rotina")
                        .comCabecalho("token")
                        .comCorpo("{\"a\": \"é\"}")
                        .construir();
    EXPECT_FALSE(executor->executado());
    executor->executa();
    EXPECT_TRUE(executor->executado());
    EXPECT_EQ(fake.Chamadas(), antes + 1);
    EXPECT_EQ(fake.Ultima(),
              "metodo=2|corpo=2|url=https://exemplo.test|rota=/rotina|reservado=|cabecalho=token|agente=curl|"
              "texto={\"a\": \"é\"}");
    const TRESTResponseDTO& resposta = executor->resposta();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(resposta.Dados[i], 10 + i);
    EXPECT_EQ(std::u16string(resposta.Texto), u"resposta");
}

class UsageRecordTest : public ::testing::Test {
protected:
    testsupport::TestDatabase db_;
    SqlConnection conexao_{ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}};
};

TEST_F(UsageRecordTest, RecordNamesWorkstationCaptionBranchAndVersionOnePerLine) {
    db_.ExecuteScript("UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA \"CENTRO\"' WHERE CODEMPRESA = '01';");
    TSessao::getInstancia().setFilialLogada("01", &conexao_);
    std::string json = TThreadDataAnalyticsRest::MontarJson("Monitor \"NFC-e\"\\1");

    EXPECT_EQ(json.substr(0, 1), "{");
    EXPECT_EQ(json.back(), '}');
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 7);
    auto lido = nlohmann::json::parse(json);  // quotes in caption and name are escaped
    EXPECT_EQ(lido["nomeUsuario"], TSessao::getInstancia().getNomeComputador());
    EXPECT_EQ(lido["rotina"], "Monitor \"NFC-e\"\\1");
    EXPECT_EQ(lido["cnpj"], "11.222.333/0001-81");
    EXPECT_EQ(lido["nomeCnpj"], "LOJA \"CENTRO\"");
    EXPECT_EQ(lido["versao"], "v.29.07vi0");
    EXPECT_TRUE(lido.contains("unit"));
    EXPECT_LT(json.find("nomeUsuario"), json.find("\"unit\""));
    EXPECT_LT(json.find("\"unit\""), json.find("rotina"));
    EXPECT_LT(json.find("rotina"), json.find("\"cnpj\""));
    EXPECT_LT(json.find("\"cnpj\""), json.find("nomeCnpj"));
    EXPECT_LT(json.find("nomeCnpj"), json.find("versao"));
}

// The analytics address is not configured: the request stops at the
// executor's first check and never reaches the library, even when the
// library is there.
TEST_F(UsageRecordTest, RecordStopsBeforeTheLibrary) {
    FakeLibrary fake;
    int antes = fake.Chamadas();
    TThreadDataAnalyticsRest::Executar(0, "{}");
    EXPECT_EQ(fake.Chamadas(), antes);

    TSessao::getInstancia().setFilialLogada("01", &conexao_);
    EXPECT_NO_THROW(TThreadDataAnalyticsRest::RegistrarRotina("Tela"));
}

TEST_F(UsageRecordTest, RecordWithoutLoggedBranchIsDroppedSilently) {
    TSessao::getInstancia().setFilialLogada("99", &conexao_);  // unknown: no branch
    EXPECT_THROW(TThreadDataAnalyticsRest::MontarJson("Tela"), Erro);
    EXPECT_NO_THROW(TThreadDataAnalyticsRest::RegistrarRotina("Tela"));
}

}  // namespace
