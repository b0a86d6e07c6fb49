// ctest-label: monitor-run
// ctest-needs: firebird
// The program is asked to end (a signal, "Sair") from the message loop
// while a run waits on a signer that hangs: the run ends within seconds,
// the note waits for the next start and no signer is left running. The
// end request lasts for the rest of the process: a program of its own.
#include <algorithm>
#include <chrono>
#include <iostream>

#include "foundation/ui/pending_events.h"
#include "monitor/run/loja_monitor.h"

using namespace testrun;
using namespace std::chrono_literals;

namespace {

class EncerramentoAssinador : public LojaMonitor {};

TEST_F(EncerramentoAssinador, AnEndAskedDuringAHungSignerEndsTheRunAndLeavesTheNoteWaiting) {
    loja_.assinador_.SetScenario("* consultanota trava 120\n");
    const size_t antes = loja_.assinador_.Invocations().size();
    using Relogio = std::chrono::steady_clock;
    Relogio::time_point ultimaVolta = Relogio::now(), pedido{};
    Relogio::duration maiorIntervalo{};
    int voltasNaConsulta = 0;
    foundation::ui::SetProcessPendingEvents([&] {
        const auto agora = Relogio::now();
        maiorIntervalo = std::max(maiorIntervalo, agora - ultimaVolta);
        ultimaVolta = agora;
        if (pedido != Relogio::time_point{} || VerbosDesde(antes).empty()) return;
        // A moment into the hang, the program is asked to end, as its
        // signal handler does.
        if (++voltasNaConsulta == 5) {
            pedido = agora;
            estado_.FEncerrando = true;
            foundation::ui::RequestEnd();
        }
    });
    const auto inicio = Relogio::now();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    const auto fim = Relogio::now();
    foundation::ui::SetProcessPendingEvents({});

    ASSERT_NE(pedido, Relogio::time_point{}) << "the loop did not turn while the signer hung";
    std::cout << "the run ended " << std::chrono::duration_cast<std::chrono::milliseconds>(fim - pedido).count()
              << " ms after the end request; the longest time without a turn of the loop was "
              << std::chrono::duration_cast<std::chrono::milliseconds>(maiorIntervalo).count() << " ms\n";
    EXPECT_LT(fim - pedido, 20s);  // about half a second on an idle machine
    EXPECT_LT(maiorIntervalo, 1s);
    EXPECT_LT(fim - inicio, 60s);
    EXPECT_EQ(VerbosDesde(antes), std::vector<std::string>{"consultanota"}) << "a signer was started after the end";
    EXPECT_EQ(loja_.assinador_.Running(), 0) << "the hung signer was left running";
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_FALSE(estado_.Ocupado());
    EXPECT_NE(ReadFile(foundation::GetLogArquivo().NomeArquivo()).find("finalizado: o programa está sendo encerrado."),
              std::string::npos);
}

}  // namespace
