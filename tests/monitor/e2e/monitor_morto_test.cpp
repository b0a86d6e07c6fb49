// ctest-label: monitor-run
// ctest-needs: firebird
// The monitor program killed (SIGKILL) at random moments of its runs, the
// point of sale selling on in between: each kill is followed by a new
// monitor process, and a last one finishes the job. No note may be lost,
// sent twice or left half-recorded: every note ends authorised with SEFAZ's
// own protocol and its whole authorised XML, and after each kill what the
// database holds agrees with what SEFAZ decided. A kill between an
// authorisation and the consumer's e-mail may lose or repeat that e-mail:
// those are counted and printed, not failed.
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
        // whenever nothing is waiting, so that every kill falls in a run.
        if (rodada % 2 == 1 || loja.Aguardando().empty()) {
            const std::string numero = "000" + std::to_string(proximaVenda++);
            loja.NovaVenda(numero, "consumidor" + numero + "@example.com");
            esperadas.insert(numero);
        }
        const size_t antes = loja.Execucoes();
        ProcessoMonitor monitor(loja.Programa(), kMinutoMs);
        // The run has begun once it runs the signer; the kill comes at a
        // random moment after that.
        ASSERT_TRUE(
            LojaE2E::Esperar([&] { return loja.Execucoes() > antes || !monitor.Vivo(); }, std::chrono::seconds(60)));
        ASSERT_TRUE(monitor.Vivo()) << "the monitor ended by itself, status " << monitor.Status() << ": "
                                << ReadFile(loja.Programa() / "monitor-1.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(atraso(sorteio)));
        mortesNaExecucao += loja.Execucoes() > antes;
        monitor.Matar();

        int aRegistrar = 0;
        EXPECT_EQ(Incoerencias(loja, esperadas, aRegistrar), "");
        aRegistrarAposMorte += aRegistrar;
    }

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
        // Its run ends with the last note's e-mail.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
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
    std::map<std::string, int> porEndereco;
    for (const auto& m : loja.Smtp().Messages(0, {}))
        for (const auto& r : m["rcpt_tos"]) ++porEndereco[r.get<std::string>()];
    int comEmail = 0, perdidos = 0, repetidos = 0;
    for (const std::string& numero : esperadas) {
        const std::string& endereco = notas.at(numero).email;
        if (endereco.empty()) continue;
        ++comEmail;
        const int recebidos = porEndereco[endereco];
        perdidos += recebidos == 0;
        repetidos += recebidos > 1;
    }
    // Working files a killed run left behind (the authorised XML and the
    // DANFE of a note whose e-mail was under way).
    const auto restos = loja.ArquivosXml({"XML_NFCE_", "DANFE_NFCE"});

    std::cout << "kill test (seed " << kSemente << "): " << kMortes << " kills, " << mortesNaExecucao
              << " during a run; " << esperadas.size() << " notes, " << autorizadas << " authorised and recorded whole; "
              << aRegistrarAposMorte
              << " times a kill left a note authorised by SEFAZ but not yet recorded (recorded by the next monitor); "
              << "consumer e-mails: " << comEmail << " expected, " << perdidos << " lost, " << repetidos
              << " repeated; " << restos.size() << " working files left behind by killed runs; "
              << transmitidasDuasVezes << " notes transmitted twice\n";
    EXPECT_EQ(mortesNaExecucao, kMortes);
}

}  // namespace
