// ctest-label: publication
#include "emission/publish/recepcao_nf_api.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "foundation/json/funcoes_json.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/http_test_server.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"

using namespace emission;
using Json = foundation::TFuncoesJson::Json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// The closing carriage return is part of the text. Tests that can't fix the rest of a failure
// compare rfind(kPrefixo, 0) with 0, which holds only when the text starts with this prefix.
const std::string kPrefixo = "Não foi possível cadastrar o cliente:\r";

TDadosNF Nota() {
    TDadosNF n;
    n.cnpj = "12345678000190";
    n.tipoAmbiente = "HOMOLOGACAO";
    n.tipoNFe = "NFC_E";
    n.tipoSincNFe = "EMISSAO";
    n.codEmpresa = "01";
    n.numNF = "00000123";
    n.serie = "10";
    n.dataEmissao = "2024-03-05";
    n.chave = "35240312345678000190650100000001231000001236";
    // In memory this holds one backslash, which JSON must write as two. PostaONoJsonEmV1Nota
    // parses the posted body back and expects the single one again, so a body built without
    // escaping would not pass.
    n.xml = "<nfeProc>C:\\x</nfeProc>";
    return n;
}

// Turns the outcome of enviarNota into a text that can be compared: the message of a
// foundation::Erro, or "" when the call returns. The bool it returns is dropped, and an exception
// of another type passes through.
std::string Falha(TRecepcaoNFAPI& api, const TDadosNF& nota) {
    try {
        api.enviarNota(nota);
    } catch (const foundation::Erro& e) {
        return e.what();
    }
    return "";
}

class RecepcaoNFAPI : public ::testing::Test {
protected:
    // A destructor's body runs before the members are destroyed, so the logs are reset while
    // pasta_ still exists. After that servidor_ goes first and pasta_ last, the reverse of their
    // declaration.
    ~RecepcaoNFAPI() override { foundation::ResetLogsForTests(); }
    testsupport::ProgramFolderGuard pasta_;
    testsupport::HttpTestServer servidor_;
};

TEST_F(RecepcaoNFAPI, PostaONoJsonEmV1Nota) {
    TRecepcaoNFAPI api(servidor_.url());
    EXPECT_TRUE(api.enviarNota(Nota()));
    auto pedidos = servidor_.Requests(1);
    // ASSERT stops the test here when the count is wrong, because the lines below index element 0.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0]["method"], "POST");
    EXPECT_EQ(pedidos[0]["path"], "/v1/nota");
    EXPECT_EQ(pedidos[0]["headers"]["content-type"], "application/json");
    EXPECT_EQ(pedidos[0]["headers"]["accept"], "application/json");
    const Json corpo = Json::parse(pedidos[0]["body"].get<std::string>());
    EXPECT_EQ(corpo.begin().key(), "cnpj");
    EXPECT_EQ(corpo["xml"], "<nfeProc>C:\\x</nfeProc>");
    // Fields that Nota leaves unset must travel as explicit nulls. corpo is const, so the lookup
    // can't create a missing key and make this pass.
    EXPECT_TRUE(corpo["numeroNFSe"].is_null());
    EXPECT_TRUE(corpo["xmlCancelamento"].is_null());
}

TEST_F(RecepcaoNFAPI, RespostasDoServico) {
    struct Caso {
        const char* nome;
        int status;
        std::string corpo;
        std::string tipo;
        std::string falha;  // "" = accepted
    };
    const std::string html = "<html><body><h1>Erro interno</h1></body></html>";
    // Here 200 and 201 are accepted even with an empty or HTML body, while 202 and 204 are refused
    // with "Código HTTP:" and the reason phrase. From 400 up the text is "Código:" plus what the
    // body yields: {"erro":"x"} yields nothing, so 422 ends in "- ", while HTML is copied whole.
    const std::vector<Caso> casos = {
        {"201", 201, R"({"novo": true})", "application/json", ""},
        {"200 sem corpo", 200, "", "application/json", ""},
        {"201 com HTML", 201, html, "text/html", ""},
        {"204", 204, "", "", kPrefixo + "Código HTTP: 204 - No Content"},
        {"202", 202, "{}", "application/json", kPrefixo + "Código HTTP: 202 - Accepted"},
        {"400 com mensagem", 400,
         R"({"timestamp":"2024-03-05T10:00:00","gravidade":"ERRO","tipo":"VALIDACAO","mensagem":"CNPJ não cadastrado","detalhes":[{"nomeCampo":"cnpj","mensagem":"inválido"}]})",
         "application/json", kPrefixo + "Código: 400 - CNPJ não cadastrado"},
        {"400 com message", 400, R"({"type":"about:blank","message":"Invalid note"})", "application/json",
         kPrefixo + "Código: 400 - Invalid note"},
        {"422 sem mensagem", 422, R"({"erro":"x"})", "application/json", kPrefixo + "Código: 422 - "},
        {"500 com HTML", 500, html, "text/html", kPrefixo + "Código: 500 - " + html},
        {"500 sem corpo", 500, "", "text/plain", kPrefixo + "Código: 500 - "},
    };
    // One client serves all the cases in turn, so a refusal must leave nothing behind that changes
    // the next answer.
    TRecepcaoNFAPI api(servidor_.url());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        servidor_.Answer(caso.status, caso.corpo, caso.tipo);
        EXPECT_EQ(Falha(api, Nota()), caso.falha);
    }
}

TEST_F(RecepcaoNFAPI, ServicoForaDoArRecusaAConexao) {
    TRecepcaoNFAPI api("http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()));
    const auto inicio = steady_clock::now();
    const std::string falha = Falha(api, Nota());
    EXPECT_EQ(falha.rfind(kPrefixo, 0), 0u) << falha;
    // The reason after the prefix comes from the failed connection and is not fixed here; it only
    // must not be empty.
    EXPECT_GT(falha.size(), kPrefixo.size());
    EXPECT_LT(steady_clock::now() - inicio, std::chrono::seconds(5));
}

TEST_F(RecepcaoNFAPI, ServicoMudoFalhaNoTempoLimite) {
    servidor_.Silent();
    TRecepcaoNFAPI api(servidor_.url());
    api.SetTemposLimite(milliseconds(1000), milliseconds(1000));
    const auto inicio = steady_clock::now();
    const std::string falha = Falha(api, Nota());
    const auto duracao = steady_clock::now() - inicio;
    EXPECT_EQ(falha.rfind(kPrefixo, 0), 0u) << falha;
    // Leaving out the first letter matches both "Timed out" and "timed out".
    EXPECT_NE(falha.find("imed out"), std::string::npos) << falha;
    // The lower bound shows that the call really waited for its limit instead of failing early;
    // 900 against 1000 leaves room for timer rounding.
    EXPECT_GE(duracao, milliseconds(900));
    EXPECT_LT(duracao, std::chrono::seconds(5));
}

TEST_F(RecepcaoNFAPI, CancelamentoInterrompeARequisicao) {
    servidor_.Silent();
    TRecepcaoNFAPI api(servidor_.url());
    // Atomic because canceladora writes it while the callback may be reading it during the
    // request.
    std::atomic<bool> cancelar{false};
    api.SetCancelamento([&] { return cancelar.load(); });
    std::thread canceladora([&] {
        // The delay gives the request time to be under way, so that the cancellation meets a call
        // already waiting for its answer.
        std::this_thread::sleep_for(milliseconds(300));
        cancelar = true;
    });
    const auto inicio = steady_clock::now();
    const std::string falha = Falha(api, Nota());
    // A std::thread destroyed while still joinable ends the program, so it is joined before the
    // test leaves this scope.
    canceladora.join();
    EXPECT_EQ(falha.rfind(kPrefixo, 0), 0u) << falha;
    EXPECT_LT(steady_clock::now() - inicio, std::chrono::seconds(3));
}

TEST_F(RecepcaoNFAPI, LogDaRequisicaoEDaResposta) {
    servidor_.Answer(400, R"({"mensagem":"Recusada"})");
    TRecepcaoNFAPI api(servidor_.url());
    Falha(api, Nota());
    // The order matters: the name is fetched from the logger before the reset acts on it, and the
    // file is read after the reset.
    const auto arquivo = foundation::GetLogArquivo().NomeArquivo();
    foundation::ResetLogsForTests();
    const std::string log = testsupport::ReadFile(arquivo);
    EXPECT_NE(log.find("Executando POST em: " + servidor_.url() + "/v1/nota"), std::string::npos) << log;
    EXPECT_NE(log.find("Executando: [REQUEST]{"), std::string::npos) << log;
    EXPECT_NE(log.find("ERRO"), std::string::npos) << log;
    // The log keeps the raw body of the answer, unlike the exception text, which carries only the
    // message taken out of it.
    EXPECT_NE(log.find(R"(Código: 400 - {"mensagem":"Recusada"})"), std::string::npos) << log;
}

// What the call ended with in a child process: the child's failure text,
// or "" when it was answered. `normal` is false when the child did not end
// by itself with status 0 (a crash, or killed at the bound).
struct DesfechoNoFilho {
    bool normal = false;
    std::string falha;
    // Only explains a failed check, for example "exit 3", "signal 11" or "killed at the bound";
    // "pipe" and "fork" mean that the child was never started.
    std::string estado;
};

// Makes the call in a forked process, so that a crash such as a stack overflow ends the child and
// not the test program. The failure text comes back through a pipe and the way the child ended
// through waitpid.
DesfechoNoFilho EnviarNumFilho(const std::string& url) {
    int canal[2];
    if (::pipe(canal) != 0) return {false, "", "pipe"};
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        TRecepcaoNFAPI api(url);
        api.SetTemposLimite(milliseconds(5000), milliseconds(20000));
        const std::string falha = Falha(api, Nota());
        // write may take only part of the text, so the loop goes on from feito. An accepted note
        // gives an empty text: nothing is written and the parent reads just the end of the pipe.
        for (size_t feito = 0; feito < falha.size();) {
            const ssize_t n = ::write(canal[1], falha.data() + feito, falha.size() - feito);
            // _exit skips destructors and exit handlers, so the child doesn't tear down the
            // fixture it inherited from the parent. Status 3 tells a failed write from a complete
            // text.
            if (n <= 0) ::_exit(3);
            feito += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(canal[1]);
    // The parent has closed its own write end by now; while it stayed open, read would never
    // report the end of the pipe.
    DesfechoNoFilho d;
    if (filho < 0) {
        ::close(canal[0]);
        d.estado = "fork";
        return d;
    }
    // Read until the child closes its end, within a bound well beyond the
    // client's own time limits; then the child is killed.
    const auto limite = steady_clock::now() + std::chrono::seconds(60);
    bool morto = false;
    // The pipe is drained before waitpid: with a text larger than the pipe's buffer, the child
    // would block in write while the parent waited for it to end.
    for (;;) {
        // Worked out again on each round, so a child that sends its text in small pieces can't
        // extend the bound.
        const auto resta = std::chrono::duration_cast<milliseconds>(limite - steady_clock::now()).count();
        if (resta <= 0) {
            ::kill(filho, SIGKILL);
            morto = true;
            break;
        }
        pollfd p{canal[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(resta));
        if (r < 0 && errno == EINTR) continue;
        // A poll that ran out of time returns 0 and goes back to the top, where resta has reached
        // zero and the child is killed.
        if (r <= 0) continue;
        char bloco[4096];
        const ssize_t n = ::read(canal[0], bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        // The end of the pipe comes after a crash as well as after a normal end, so only the
        // status from waitpid tells them apart.
        if (n <= 0) break;
        d.falha.append(bloco, static_cast<size_t>(n));
    }
    ::close(canal[0]);
    int estado = 0;
    // Runs on every path after the loop, the killed child included, so no zombie is left; a signal
    // that interrupts the wait only repeats it.
    while (::waitpid(filho, &estado, 0) < 0 && errno == EINTR) {
    }
    // morto is tested too because the child may end by itself with status 0 just before the kill
    // reaches it.
    d.normal = !morto && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    d.estado = morto ? "killed at the bound"
               : WIFSIGNALED(estado) ? "signal " + std::to_string(WTERMSIG(estado))
                                     : "exit " + std::to_string(WEXITSTATUS(estado));
    return d;
}

// A service answering a body nested far deeper than any record (200,000
// levels, where a scalar is expected) does not end the client: it ends
// normally, the answer refused.
TEST_F(RecepcaoNFAPI, RespostaAninhadaSemFimNaoEncerraOCliente) {
    constexpr size_t kNiveis = 200000;
    const std::string lista = std::string(kNiveis, '[') + std::string(kNiveis, ']');
    std::string objeto;
    // With 2 levels the result would be {"a":{"a":1}}. With 200,000 it has 5 x 200,000 + 1 +
    // 200,000 = 1,200,001 characters.
    for (size_t i = 0; i < kNiveis; ++i) objeto += "{\"a\":";
    objeto += "1" + std::string(kNiveis, '}');
    struct Caso {
        const char* nome;
        int status;
        std::string corpo;
        std::string inicio;  // of the failure text
    };
    const std::vector<Caso> casos = {
        {"200 lista", 200, "{\"novo\": " + lista + "}", kPrefixo},
        {"200 objeto", 200, "{\"novo\": " + objeto + "}", kPrefixo},
        {"400 lista", 400, "{\"mensagem\": " + lista + "}", kPrefixo + "Código: 400 - "},
        {"400 objeto", 400, "{\"mensagem\": " + objeto + "}", kPrefixo + "Código: 400 - "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        servidor_.Answer(caso.status, caso.corpo);
        const DesfechoNoFilho d = EnviarNumFilho(servidor_.url());
        EXPECT_TRUE(d.normal) << d.estado;
        // The text may carry the huge body, so only its first 200 bytes are printed when a check
        // fails.
        EXPECT_EQ(d.falha.rfind(caso.inicio, 0), 0u) << d.falha.substr(0, 200);
        if (caso.status == 200) {
            EXPECT_NE(d.falha.find("níveis"), std::string::npos) << d.falha.substr(0, 200);
        }
    }
}

TEST(RecepcaoNFAPIErros, MensagemDoCorpoDeErro) {
    testsupport::ProgramFolderGuard pasta;
    // No request is sent in this test; the client exists only so that tratarErro can be called on
    // it.
    TRecepcaoNFAPI api("http://127.0.0.1:1");
    struct Caso {
        std::string corpo;
        std::string mensagem;
    };
    // "mensagem" wins over "message" unless it is empty. JSON with neither, a list included, gives
    // "", while a body that isn't JSON comes back unchanged. So does an object whose "detalhes" is
    // not a list, even though its "mensagem" could be read.
    const std::vector<Caso> casos = {
        {R"({"mensagem":"a","message":"b"})", "a"},
        {R"({"message":"b"})", "b"},
        {R"({"mensagem":"","message":"b"})", "b"},
        {R"({"tipo":"x"})", ""},
        {"<html>falhou</html>", "<html>falhou</html>"},
        {"", ""},
        {R"(["lista"])", ""},
        {R"({"mensagem":"ok","detalhes":"não é lista"})", R"({"mensagem":"ok","detalhes":"não é lista"})"},
    };
    for (const auto& c : casos) EXPECT_EQ(api.tratarErro(c.corpo), c.mensagem) << c.corpo;
    foundation::ResetLogsForTests();
    // The value "type" of x comes back as "tipo" as well, so the exchange is not limited to keys.
    EXPECT_EQ(TRecepcaoNFAPI::traduzirChavesErro(R"({"type":"t","message":"m","x":"type"})"),
              R"({"tipo":"t","mensagem":"m","x":"tipo"})");
}

}  // namespace
