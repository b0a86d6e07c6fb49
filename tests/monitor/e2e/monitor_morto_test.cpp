// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program killed (SIGKILL) at random moments of its runs, the
// point of sale selling on in between: each kill is followed by a new
// monitor process, and a last one finishes the job. No note may be lost,
// sent twice or left half-recorded: every note ends authorised with SEFAZ's
// own protocol and its whole authorised XML, and after each kill what the
// database holds agrees with what SEFAZ decided. No consumer e-mail is
// lost; a kill after the server took one and before the monitor noted it
// repeats it, which may happen at most once in five kills.
#include <atomic>
#include <random>

#include "monitor/e2e/loja_e2e.h"

using namespace teste2e;

namespace {

constexpr int kMinutoMs = 100;
constexpr int kMortes = 20;
constexpr unsigned kSemente = 20261212;

// What is wrong with the notes right now, "" when nothing: each is waiting
// or wholly authorised; one that SEFAZ authorised may still wait for the
// next monitor to record it (the kill came in between).
std::string Incoerencias(LojaE2E& loja, const std::set<std::string>& esperadas, int& aRegistrar) {
    const auto sefaz = loja.DecisoesSefaz();
    const auto notas = loja.Notas();
    std::string falhas;
    aRegistrar = 0;
    for (const std::string& numero : esperadas) {
        const auto it = notas.find(numero);
        if (it == notas.end()) {
            falhas += numero + ": no row; ";
            continue;
        }
        const NotaBanco& nota = it->second;
        if (nota.status == "T") {
            const auto decisao = sefaz.find(nota.chave);
            aRegistrar += decisao != sefaz.end() && decisao->second.contains("nProt");
            continue;
        }
        const std::string falta = LojaE2E::FaltaNaAutorizada(nota, sefaz);
        if (!falta.empty()) falhas += numero + ": " + falta + "; ";
    }
    return falhas;
}

TEST(MonitorMorto, KilledDuringRunsItLosesDuplicatesAndHalfWritesNoNote) {
    LojaE2E loja;
    std::set<std::string> esperadas;
    for (const auto& [numero, status] : loja.NotasDemo())
        if (status == "T") esperadas.insert(numero);
    std::mt19937 sorteio(kSemente);
    std::uniform_int_distribution<int> atraso(0, 1800);
    int proximaVenda = 401;
    int mortesNaExecucao = 0, aRegistrarAposMorte = 0;

    for (int rodada = 0; rodada < kMortes; ++rodada) {
        SCOPED_TRACE("kill " + std::to_string(rodada + 1));
        // The point of sale sells on: a sale every other round, and
        // whenever nothing is waiting, so that the run has work.
        auto vender = [&] {
            const std::string numero = "000" + std::to_string(proximaVenda++);
            loja.NovaVenda(numero, "consumidor" + numero + "@example.com");
            esperadas.insert(numero);
        };
        if (rodada % 2 == 1) vender();
        // The kill falls in the run when the run still has work at that
        // moment: a note waiting or a consumer's e-mail owed. A kill that came
        // after the run's work (a machine faster than the drawn delay) tests
        // nothing: the round is tried again with a shorter delay, and a round
        // that never finds the run at work counts against the test.
        int atrasoMs = atraso(sorteio);
        bool naExecucao = false;
        for (int tentativa = 0; tentativa < 4 && !naExecucao; ++tentativa, atrasoMs /= 4) {
            if (loja.Aguardando().empty()) vender();
            const size_t antes = loja.Execucoes();
            ProcessoMonitor monitor(loja.Programa(), kMinutoMs);
            // The run has begun once it runs the signer; the kill comes at a
            // random moment after that.
            ASSERT_TRUE(LojaE2E::Esperar([&] { return loja.Execucoes() > antes || !monitor.Vivo(); },
                                         std::chrono::seconds(60)));
            ASSERT_TRUE(monitor.Vivo()) << "the monitor ended by itself, status " << monitor.Status() << ": "
                                        << ReadFile(loja.Programa() / "monitor-1.out");
            std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
            monitor.Matar();
            naExecucao = !loja.Aguardando().empty() || !loja.EmailsPendentes().empty();
        }
        mortesNaExecucao += naExecucao;

        int aRegistrar = 0;
        EXPECT_EQ(Incoerencias(loja, esperadas, aRegistrar), "");
        aRegistrarAposMorte += aRegistrar;
    }

    // A note the kills cut short again and again has used up its
    // consultations of the hour, and the monitor leaves it until the hour
    // ends rather than send it blind. The test does not wait an hour.
    const auto esgotadas = loja.PassarHoraConsultas();

    // A last monitor finishes the job.
    {
        ProcessoMonitor ultimo(loja.Programa(), kMinutoMs);
        EXPECT_TRUE(LojaE2E::Esperar(
            [&] {
                const auto aguardando = loja.Aguardando();
                return !ultimo.Vivo() ||
                       std::none_of(esperadas.begin(), esperadas.end(),
                                    [&](const std::string& n) { return aguardando.count(n) > 0; });
            },
            // A bound, not a speed: on a loaded machine under the sanitizers
            // the last run can take minutes, and the wait ends as soon as it is done.
            std::chrono::seconds(300)));
        EXPECT_TRUE(ultimo.Vivo());
        // Its run ends with the last note's e-mail: nothing owed, every
        // consumer with a message.
        EXPECT_TRUE(LojaE2E::Esperar(
            [&] {
                if (!ultimo.Vivo() || !loja.EmailsPendentes().empty()) return !ultimo.Vivo();
                const auto recebidos = loja.EmailsRecebidos();
                const auto notas = loja.Notas();
                return std::all_of(esperadas.begin(), esperadas.end(), [&](const std::string& n) {
                    const std::string& email = notas.at(n).email;
                    return email.empty() || recebidos.count(email) > 0;
                });
            },
            std::chrono::seconds(120)))
            << "still owed: " << loja.EmailsPendentes().size();
    }

    // Every note authorised, recorded whole, transmitted at most once.
    const auto sefaz = loja.DecisoesSefaz();
    const auto notas = loja.Notas();
    const auto envios = loja.Envios();
    int transmitidasDuasVezes = 0, autorizadas = 0;
    for (const std::string& numero : esperadas) {
        SCOPED_TRACE(numero);
        ASSERT_TRUE(notas.count(numero));
        const std::string falta = LojaE2E::FaltaNaAutorizada(notas.at(numero), sefaz);
        EXPECT_EQ(falta, "");
        autorizadas += falta.empty();
        const int vezes = envios.count(numero) ? envios.at(numero) : 0;
        EXPECT_LE(vezes, 1);
        transmitidasDuasVezes += vezes > 1;
    }

    // The consumers' e-mails: one per note expected, lost or repeated ones counted.
    auto porEndereco = loja.EmailsRecebidos();
    int comEmail = 0, perdidos = 0, repetidos = 0;
    for (const std::string& numero : esperadas) {
        const std::string& endereco = notas.at(numero).email;
        if (endereco.empty()) continue;
        ++comEmail;
        const int recebidos = porEndereco[endereco];
        EXPECT_GT(recebidos, 0) << numero << " lost its e-mail";
        perdidos += recebidos == 0;
        repetidos += recebidos > 1;
    }
    EXPECT_EQ(perdidos, 0);
    EXPECT_LE(repetidos, kMortes / 5);
    // Working files a killed run left behind (the authorised XML and the
    // DANFE of a note whose e-mail was under way).
    const auto restos = loja.ArquivosXml({"XML_NFCE_", "DANFE_NFCE"});

    std::cout << "kill test (seed " << kSemente << "): " << kMortes << " kills, " << mortesNaExecucao
              << " during a run; " << esperadas.size() << " notes, " << autorizadas << " authorised and recorded whole; "
              << aRegistrarAposMorte
              << " times a kill left a note authorised by SEFAZ but not yet recorded (recorded by the next monitor); "
              << "consumer e-mails: " << comEmail << " expected, " << perdidos << " lost, " << repetidos
              << " repeated; " << restos.size() << " working files left behind by killed runs; "
              << transmitidasDuasVezes << " notes transmitted twice; " << esgotadas.size()
              << " notes had used up their consultations of the hour\n";
    EXPECT_EQ(mortesNaExecucao, kMortes);
}

// Killed at a known moment: the first note's authorisation is recorded and
// its e-mail is about to go (the mail server has just been reached). The
// next monitor sends that e-mail at the start of its run, before it
// reaches SEFAZ for its own notes (it is killed there), and the one after
// finishes the job: every consumer gets exactly one e-mail.
TEST(MonitorMorto, KilledBetweenTheAuthorisationAndTheEmailTheNextRunSendsItOnce) {
    LojaE2E loja;
    std::set<std::string> esperadas;
    for (const auto& [numero, status] : loja.NotasDemo())
        if (status == "T") esperadas.insert(numero);

    // A mail server that kills the monitor when it comes with a consumer's e-mail.
    std::atomic<pid_t> alvo{0};
    testsupport::SilentServer matador([&] {
        if (alvo > 0 && !loja.EmailsPendentes().empty()) ::kill(alvo, SIGKILL);
    });
    loja.UsarServidorEmail(matador.port());
    {
        ProcessoMonitor primeiro(loja.Programa(), kMinutoMs);
        alvo = primeiro.pid();
        ASSERT_TRUE(LojaE2E::Esperar([&] { return !primeiro.Vivo(); }, std::chrono::seconds(300)));
        alvo = 0;
        ASSERT_TRUE(WIFSIGNALED(primeiro.Status()) && WTERMSIG(primeiro.Status()) == SIGKILL)
            << "status " << primeiro.Status() << ": " << ReadFile(loja.Programa() / "monitor-1.out");
    }
    const auto devidos = loja.EmailsPendentes();
    ASSERT_EQ(devidos.size(), 1u);
    // "01_<8-digit number>_<series>.txt"; the database holds the number as the point of sale wrote it.
    const std::string numeroCanonico = devidos[0].substr(3, devidos[0].find('_', 3) - 3);
    const auto notas = loja.Notas();
    std::string numero;
    for (const auto& [n, nota] : notas)
        if (std::stol(n) == std::stol(numeroCanonico)) numero = n;
    ASSERT_TRUE(notas.count(numero)) << devidos[0];
    EXPECT_EQ(LojaE2E::FaltaNaAutorizada(notas.at(numero), loja.DecisoesSefaz()), "");
    const std::string endereco = notas.at(numero).email;
    ASSERT_FALSE(endereco.empty());

    loja.UsarServidorEmail(loja.Smtp().port());
    {
        const size_t antes = loja.Execucoes();
        ProcessoMonitor segundo(loja.Programa(), kMinutoMs);
        ASSERT_TRUE(
            LojaE2E::Esperar([&] { return loja.Execucoes() > antes || !segundo.Vivo(); }, std::chrono::seconds(120)));
        segundo.Matar();
    }
    EXPECT_EQ(loja.EmailsRecebidos(1)[endereco], 1) << "the e-mail owed did not go before the run's notes";

    {
        ProcessoMonitor terceiro(loja.Programa(), kMinutoMs);
        EXPECT_TRUE(LojaE2E::Esperar(
            [&] {
                if (!terceiro.Vivo()) return true;
                const auto aguardando = loja.Aguardando();
                if (std::any_of(esperadas.begin(), esperadas.end(), [&](const auto& n) { return aguardando.count(n); }))
                    return false;
                if (!loja.EmailsPendentes().empty()) return false;
                const auto recebidos = loja.EmailsRecebidos();
                const auto agora = loja.Notas();
                return std::all_of(esperadas.begin(), esperadas.end(), [&](const std::string& n) {
                    return agora.at(n).email.empty() || recebidos.count(agora.at(n).email) > 0;
                });
            },
            std::chrono::seconds(300)));
        EXPECT_TRUE(terceiro.Vivo());
    }
    const auto recebidos = loja.EmailsRecebidos();
    const auto finais = loja.Notas();
    for (const std::string& n : esperadas) {
        const std::string& email = finais.at(n).email;
        if (email.empty()) continue;
        EXPECT_EQ(recebidos.count(email) ? recebidos.at(email) : 0, 1) << n << " " << email;
    }
}

}  // namespace
