// ctest-label: signer
// The program is asked to end while it waits on the signer: on the main
// thread the wait gives up at once, the signer's process group ended and
// nothing more started; a worker thread keeps its own waits. The end
// request lasts for the rest of the process, so these cases have a
// program of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "emission/documents/textos_sefaz.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/pending_events.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace emission;
using namespace std::chrono_literals;

namespace {

const std::string kChave = "23240112345678000195650010000001239123456789";

TEST(EncerramentoNaEsperaDoAssinador, TheMainThreadGivesUpAtOnceAWorkerThreadKeepsItsCourse) {
    foundation::ResetLogsForTests();
    testsupport::ProgramFolderGuard programa;
    testsupport::TempDir pasta;
    testsupport::SignerStandIn assinador(programa.path());
    const std::string requisicao = (pasta / "Consulta050124090807.xml").string();
    const std::string retorno = ArquivoRetConsulta(pasta.path().string(), kChave);
    MontarConsSitNFe(requisicao, kChave, "2", "4.00");
    const CommandLine consulta =
        ComandoServico(kVerboConsultaNota, "https://nfce.sefaz.example/cons", "23", "4.00", requisicao, retorno);
    auto consultar = [&] {
        return ExecutarEAguardarRetorno(consulta, retorno, false, false,
                                        [](const std::string& a) { return AguardarArquivoRetorno(a, false); });
    };

    // The signer hangs; a handler run by the loop asks for the end (as a
    // signal or "Sair" would) a few turns into the hang.
    assinador.SetScenario("* consultanota trava 120\n");
    int voltas = 0, voltasNaTrava = 0;
    std::chrono::steady_clock::time_point pedido{};
    foundation::ui::SetProcessPendingEvents([&] {
        ++voltas;
        if (!assinador.Invocations().empty() && ++voltasNaTrava == 3) {
            pedido = std::chrono::steady_clock::now();
            foundation::ui::RequestEnd();
        }
    });
    EXPECT_EQ(consultar(), "Arquivo de retorno " + retorno + " não encontrado no diretório.");
    const auto duracao = std::chrono::steady_clock::now() - pedido;
    ASSERT_GE(voltasNaTrava, 3) << "the loop did not turn while the signer hung";
    std::cout << "the wait gave up "
              << std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count()
              << " ms after the end request\n";
    EXPECT_LT(duracao, 10s);  // about half a second: the signer's grace after SIGTERM
    EXPECT_EQ(assinador.Running(), 0) << "the hung signer was left running";
    EXPECT_EQ(assinador.Invocations().size(), 1u);
    EXPECT_NE(testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo())
                  .find("finalizado: o programa está sendo encerrado."),
              std::string::npos);

    // Once asked, no signer is started on the main thread and no answer is
    // waited for: a late answer is not waited out. The caller hears that
    // it was not started because the program is ending.
    assinador.SetScenario("* consultanota atraso 20000\n");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(consultar(), EAssinadorEncerramento);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
    EXPECT_EQ(assinador.Invocations().size(), 1u);

    // A worker thread runs the signer and waits for its late answer as ever,
    // without a turn of the main thread's loop.
    assinador.SetScenario("* consultanota atraso 1000\n");
    voltas = 0;
    std::string resultado = "not run";
    std::thread([&] { resultado = consultar(); }).join();
    EXPECT_EQ(resultado, "");
    EXPECT_EQ(assinador.Invocations().size(), 2u);
    EXPECT_EQ(voltas, 0);
    foundation::ui::SetProcessPendingEvents(nullptr);
}

}  // namespace
