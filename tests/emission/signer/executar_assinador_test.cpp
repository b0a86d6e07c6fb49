// ctest-label: signer
#include "emission/signer/executar_assinador.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

#include "emission/documents/ret_cons_sit_nfe.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/mensagem_espera.h"
#include "emission/signer/redirected_execute.h"
#include "foundation/logging/logs.h"
#include "foundation/pdv/enviar_nfce.h"
#include "foundation/ui/pending_events.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace emission;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kChave = "23240112345678000195650010000001239123456789";

// A clock that moves only when the wait sleeps, and a sleeper that returns at
// once, so a 30-second wait takes no time. A pause is the 300 ms between two
// polls (slept in slices); `aCadaPausa` runs at the end of every pause (the
// n-th one, from 1) to change the world between polls.
struct TempoFalso {
    std::chrono::steady_clock::time_point agora{};
    int pausas = 0;
    std::function<void(int)> aCadaPausa;

    // The functions returned refer to this object, so it must outlive the ScopedTempoAssinador
    // they are given to. The run limit is in milliseconds, one hour by default, and bounds the
    // real process, not the false clock.
    TempoAssinador Tempo(int limiteExecucaoMs = 3600000) {
        TempoAssinador t;
        t.agora = [this] { return agora; };
        t.dormir = [this](std::chrono::milliseconds ms) {
            agora += ms;
            // A slice that does not land on a multiple of 300 ms is only part of a pause. With
            // slices of 100 ms, 100 and 200 return here and 300 counts as pause 1. A wait whose
            // slices skipped the multiples would go uncounted.
            if (agora.time_since_epoch() % std::chrono::milliseconds(300) != std::chrono::milliseconds(0)) return;
            ++pausas;
            if (aCadaPausa) aCadaPausa(pausas);
        };
        t.tempoLimiteExecucaoMs = limiteExecucaoMs;
        return t;
    }
};

class JanelaEnvioGravada : public foundation::pdv::TFEnviarNFCE {
public:
    std::vector<std::string> textos;
    void AtualizarMensagem(const std::string& texto) override { textos.push_back(texto); }
};

// The calls of the four methods go into one list, so a test can check their order as well as their
// values.
class JanelaEsperaGravada : public JanelaMensagemEspera {
public:
    std::vector<std::string> chamadas;
    void DefinirFlag(bool flag) override { chamadas.push_back(flag ? "flag S" : "flag N"); }
    void Mostrar() override { chamadas.push_back("mostrar"); }
    void DefinirPosicaoProgresso(int posicao) override { chamadas.push_back("progresso " + std::to_string(posicao)); }
    void DefinirMensagem(const std::string& texto) override { chamadas.push_back(texto); }
};

class EsperaTest : public ::testing::Test {
protected:
    testsupport::ProgramFolderGuard programa;
    testsupport::TempDir pasta;
    TempoFalso tempo;
    std::string retorno = (pasta / "RetConsulta1.xml").string();

    void SetUp() override { foundation::ResetLogsForTests(); }
    void TearDown() override { foundation::ResetLogsForTests(); }
};

TEST_F(EsperaTest, AvaliarRetornoExecReadsTheFatalReportOfTheKeptOutput) {
    const std::string comando = "/opt/nfce/Zyn_Assinatura_NFC-e consultanota \"u\" \"23;4.00\" \"a\" \"b\"";
    // An empty result means no report, and a leading "-" marks one. The text after it is the line
    // below "Erro Fatal"; when that line is absent or blank, the report line itself is taken,
    // trimmed. So "  Erro Fatal na comunicação" before a blank line gives "-Erro Fatal na
    // comunicação".
    const struct {
        const char* caso;
        std::optional<std::string> copia;  // the .txt copy, none when missing
        std::string esperado;
    } casos[] = {
        {"no copy", std::nullopt, ""},
        {"no report", comando + "\r\nCertificado selecionado\n\r\n", ""},
        {"report with explanation", comando + "\r\nErro Fatal\nCertificado vencido em 01/01/2024\n\r\n",
         "-Certificado vencido em 01/01/2024"},
        {"report on the last line", comando + "\r\nErro Fatal", "-Erro Fatal"},
        {"report followed by a blank line", comando + "\r\n  Erro Fatal na comunicação\n\r\n", "-Erro Fatal na comunicação"},
        {"first report wins, LF or CR ends lines", comando + "\rErro Fatal\rPrimeira\rErro Fatal\rSegunda\r", "-Primeira"},
        {"case matters", comando + "\r\nerro fatal\nnada\r\n", ""},
    };
    for (const auto& caso : casos) {
        fs::remove(retorno + ".txt");
        if (caso.copia) WriteFile(retorno + ".txt", *caso.copia);
        EXPECT_EQ(AvaliarRetornoExec(retorno), caso.esperado) << caso.caso;
        EXPECT_EQ(LinhaErroFatal(retorno + ".txt"), caso.esperado) << caso.caso;
    }
}

TEST_F(EsperaTest, AguardarArquivoPollsForTheWholeTimeWithoutTakingIt) {
    ScopedTempoAssinador escopo(tempo.Tempo());
    // Real time, unlike `tempo`: it shows that thirty seconds of waiting were not slept.
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(AguardarArquivo(retorno, 30));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    // 101 tests 300 ms apart, as 101 x 300 ms first exceeds 30 s.
    EXPECT_EQ(tempo.pausas, 101);
    EXPECT_EQ(tempo.agora.time_since_epoch(), std::chrono::milliseconds(30300));
}

// Counts the turns of the program's message loop while it lives, and keeps
// the longest time between two of them (and from its start to the first) on
// `relogio`.
class LacoDeMensagens {
public:
    // relogio_ must stay declared before ultima_, whose initial value comes from calling it. The
    // caller picks the clock: the false one for waits, the real one for processes.
    explicit LacoDeMensagens(std::function<std::chrono::steady_clock::time_point()> relogio)
        : relogio_(std::move(relogio)), ultima_(relogio_()) {
        // The hook holds `this`, so the destructor has to take it out; a later turn would
        // otherwise call into a dead object. It sets nullptr and restores no earlier hook, so two
        // of these must not overlap.
        foundation::ui::SetProcessPendingEvents([this] {
            ++voltas;
            Marcar();
        });
    }
    ~LacoDeMensagens() { foundation::ui::SetProcessPendingEvents(nullptr); }
    // The longest time without a turn until now.
    std::chrono::milliseconds MaiorIntervalo() {
        // Closes the span still open since the last turn. Without this a loop that never turned
        // would report 0 and pass.
        Marcar();
        return maior;
    }
    void Reiniciar() {
        voltas = 0;
        maior = {};
        ultima_ = relogio_();
    }
    int voltas = 0;
    std::chrono::milliseconds maior{};

private:
    void Marcar() {
        const auto agora = relogio_();
        maior = std::max(maior, std::chrono::duration_cast<std::chrono::milliseconds>(agora - ultima_));
        ultima_ = agora;
    }
    std::function<std::chrono::steady_clock::time_point()> relogio_;
    std::chrono::steady_clock::time_point ultima_;
};

TEST_F(EsperaTest, EveryAnswerWaitTurnsTheMessageLoopAtLeastEvery250Ms) {
    LacoDeMensagens laco([this] { return tempo.agora; });
    ScopedTempoAssinador escopo(tempo.Tempo());
    const std::pair<const char*, std::function<bool()>> esperas[] = {
        {"submission", [&] { return AguardarArquivo(retorno, 3); }},
        {"consultation", [&] { return AguardarArquivoRetorno(retorno, true); }},  // no transmission window open
        {"batch result", [&] { return AguardarArquivoRetornoNFe(retorno, true); }},  // no wait window
    };
    for (const auto& [nome, esperar] : esperas) {
        laco.Reiniciar();
        const auto inicio = tempo.agora;
        EXPECT_FALSE(esperar()) << nome;
        // Without this a wait that gave up at once would pass the interval check below for lack of
        // time.
        EXPECT_GE(tempo.agora - inicio, std::chrono::seconds(3)) << nome;
        // Less than the 300 ms between two polls: the loop has to turn inside a pause, not merely
        // at its end.
        EXPECT_LE(laco.MaiorIntervalo(), std::chrono::milliseconds(250)) << nome;
    }

    laco.Reiniciar();
    JanelaEsperaGravada espera;
    MostrarMensagemEspera(espera, "texto", true);
    EXPECT_EQ(laco.voltas, 2);
    EXPECT_EQ(espera.chamadas, (std::vector<std::string>{"flag S", "mostrar", "progresso 0", "texto"}));
}

// A worker thread (the point of sale's) runs no handler of the window: the
// loop's hooks do nothing there, and its waits keep their own pace.
TEST_F(EsperaTest, OnAWorkerThreadTheWaitsTurnNoLoopAndKeepTheirCourse) {
    LacoDeMensagens laco([this] { return tempo.agora; });
    ScopedTempoAssinador escopo(tempo.Tempo());
    bool achou = true, doLaco = true;
    std::thread([&] {
        doLaco = foundation::ui::OnEventLoopThread();
        achou = AguardarArquivo(retorno, 3);
    }).join();
    EXPECT_TRUE(foundation::ui::OnEventLoopThread());
    EXPECT_FALSE(doLaco);
    EXPECT_FALSE(achou);
    // 10 pauses are 3000 ms, not yet more than 3 s, so the wait ends after the 11th.
    EXPECT_EQ(tempo.pausas, 11);
    EXPECT_EQ(laco.voltas, 0);
}

// Once the signer a thread waits for was stopped, its waits look once more
// for an answer already written and give up at once.
TEST_F(EsperaTest, AWaitWhoseSignerWasStoppedTakesOneLastLookAndGivesUp) {
    const struct {
        const char* caso;
        int pausaDaParada;  // 0: stopped before the wait began
        bool respostaPronta;
        bool esperado;
        int pausas;
    } casos[] = {
        {"stopped before, no answer", 0, false, false, 0},
        {"stopped before, the answer already written", 0, true, true, 0},
        {"stopped while waiting", 3, false, false, 3},
    };
    const std::pair<const char*, std::function<bool()>> esperas[] = {
        {"submission", [&] { return AguardarArquivo(retorno, 30); }},
        {"consultation", [&] { return AguardarArquivoRetorno(retorno, false); }},
        {"batch result", [&] { return AguardarArquivoRetornoNFe(retorno, false); }},
    };
    for (const auto& caso : casos) {
        for (const auto& [nome, esperar] : esperas) {
            SCOPED_TRACE(std::string(caso.caso) + ", " + nome);
            fs::remove(retorno);
            if (caso.respostaPronta) WriteFile(retorno, "<retConsSitNFe><cStat>100</cStat></retConsSitNFe>");
            ParadaAssinador parada;
            if (caso.pausaDaParada == 0) parada.Pedir();
            TempoFalso relogio;
            // Pauses are numbered from 1, so a case with 0 never matches here and depends on the
            // request made above.
            relogio.aCadaPausa = [&](int n) {
                if (n == caso.pausaDaParada) parada.Pedir();
            };
            ScopedTempoAssinador escopo(relogio.Tempo());
            // Ties `parada` to the waits of this thread. Both scopes are declared after the
            // objects they use and so end before them.
            ScopedParadaAssinador paradaDaThread(parada);
            EXPECT_EQ(esperar(), caso.esperado);
            EXPECT_EQ(relogio.pausas, caso.pausas);
        }
    }
}

TEST_F(EsperaTest, AguardarArquivoReturnsAtThePollThatFindsTheAnswer) {
    tempo.aCadaPausa = [this](int n) {
        if (n == 7) WriteFile(retorno, "<retConsSitNFe><cStat>100</cStat></retConsSitNFe>");
    };
    ScopedTempoAssinador escopo(tempo.Tempo());
    EXPECT_TRUE(AguardarArquivo(retorno, 30));
    EXPECT_EQ(tempo.pausas, 7);
}

TEST_F(EsperaTest, AHalfWrittenAnswerIsNotTakenUntilItIsWhole) {
    const std::string inteiro = "<?xml version=\"1.0\"?><retConsSitNFe versao=\"4.00\"><cStat>100</cStat></retConsSitNFe>";
    WriteFile(retorno, inteiro.substr(0, 40));
    // Pause 1 changes nothing. After pauses 1 to 4 the file holds 40, 60 and 70 characters and
    // then the whole text; two equal looks in a row at a broken text would hand it on, as the next
    // test shows.
    tempo.aCadaPausa = [&](int n) {
        if (n == 2) WriteFile(retorno, inteiro.substr(0, 60));  // still growing at every poll
        if (n == 3) WriteFile(retorno, inteiro.substr(0, 70));
        if (n == 4) WriteFile(retorno, inteiro);
    };
    ScopedTempoAssinador escopo(tempo.Tempo());
    EXPECT_TRUE(AguardarArquivoRetorno(retorno, false));
    EXPECT_EQ(tempo.pausas, 4);
    EXPECT_EQ(ReadFile(retorno), inteiro);
}

TEST_F(EsperaTest, ABrokenAnswerThatStopsChangingGoesToItsReaderAtTheNextPoll) {
    // The program stopped writing half-way: waiting longer would not mend
    // the file, so the wait hands it on and its reader reports it.
    WriteFile(retorno, "<?xml version=\"1.0\"?><retConsSitNFe versao=\"4.00\"><cStat>100</cSt");
    ScopedTempoAssinador escopo(tempo.Tempo());
    EXPECT_TRUE(AguardarArquivo(retorno, 30));
    EXPECT_EQ(tempo.pausas, 1);
    // The text breaks off inside the closing tag of cStat, so the reader refuses it: a true result
    // from the wait says that there is a file to read, not that it is sound.
    EXPECT_THROW(LoadretConsSitNFe(retorno), ErroXmlMalFormado);
}

TEST_F(EsperaTest, TheAnswerWaitStopsAtTheFirstPollOnAFatalReport) {
    WriteFile(retorno + ".txt", "comando\r\nErro Fatal\nSem conexão com a internet\n\r\n");
    ScopedTempoAssinador escopo(tempo.Tempo());
    EXPECT_FALSE(AguardarArquivoRetorno(retorno, false));
    EXPECT_EQ(tempo.pausas, 1);
    EXPECT_FALSE(AguardarArquivoRetornoNFe(retorno, false));
    EXPECT_EQ(tempo.pausas, 2);
}

TEST_F(EsperaTest, TheAnswerWaitsCountDownOnceASecondWhereAWindowShowsIt) {
    // The list is read after the window is unregistered, so this pointer keeps the window alive
    // until the end of the test.
    auto envioRegistrado = std::make_shared<JanelaEnvioGravada>();
    JanelaEnvioGravada& envio = *envioRegistrado;
    JanelaEsperaGravada espera;
    foundation::pdv::SetFEnviarNFCE(envioRegistrado);
    // Registered as a bare pointer to a local, so it has to be taken out again below before
    // `espera` goes.
    DefinirFMensagemEspera(&espera);
    {
        ScopedTempoAssinador escopo(tempo.Tempo());
        EXPECT_FALSE(AguardarArquivoRetorno(retorno, true));
        EXPECT_EQ(tempo.pausas, 101);
        EXPECT_FALSE(AguardarArquivoRetornoNFe(retorno, true));
        // This wait lasts 60 s: 200 pauses are exactly 60000 ms, so the 201st ends it.
        EXPECT_EQ(tempo.pausas, 101 + 201);
        AguardarArquivoRetorno(retorno, false);  // no countdown asked
        AguardarArquivoRetornoNFe(retorno, false);
    }
    foundation::pdv::SetFEnviarNFCE(nullptr);
    DefinirFMensagemEspera(nullptr);

    // One text for each second from 30 to 1, although there were 101 polls; the waits without a
    // countdown added none.
    ASSERT_EQ(envio.textos.size(), 30u);
    EXPECT_EQ(envio.textos.front(), "Aguardando Retorno SEFAZ. (30)");
    EXPECT_EQ(envio.textos.back(), "Aguardando Retorno SEFAZ. (1)");

    // The wait window: each text shown through MostrarMensagemEspera.
    ASSERT_EQ(espera.chamadas.size(), 60u * 4);
    EXPECT_EQ(std::vector<std::string>(espera.chamadas.begin(), espera.chamadas.begin() + 4),
              (std::vector<std::string>{"flag N", "mostrar", "progresso 0", "Aguardando Retorno SEFAZ. (60)"}));
    EXPECT_EQ(espera.chamadas.back(), "Aguardando Retorno SEFAZ. (1)");
}

TEST_F(EsperaTest, MontarConsReciNFeFindsItsOwnRequestAfterOnePause) {
    ScopedTempoAssinador escopo(tempo.Tempo());
    const std::string pedido = (pasta / "ConsLote1_1.xml").string();
    MontarConsReciNFe(pedido, "231000000012345", "2", "4.00", AguardarArquivoRetornoNFe);
    EXPECT_EQ(tempo.pausas, 1);
}

// The signer stand-in as the program of the program folder.
class ExecucaoTest : public EsperaTest {
protected:
    testsupport::SignerStandIn assinador{programa.path()};
    std::string requisicao = (pasta / "Consulta050124090807.xml").string();

    void SetUp() override {
        EsperaTest::SetUp();
        // Replaces the name set by the base class. Consulta() reads `retorno` when it is called,
        // so commands have to be built after this line.
        retorno = ArquivoRetConsulta(pasta.path().string(), kChave);
        MontarConsSitNFe(requisicao, kChave, "2", "4.00");
    }

    CommandLine Consulta() const {
        return ComandoServico(kVerboConsultaNota, "https://nfce.sefaz.example/cons", "23", "4.00", requisicao, retorno);
    }

    std::string Executar() {
        // Gives an empty text when the answer came and the failure text otherwise. A signer that
        // cannot be started throws instead.
        return ExecutarEAguardarRetorno(Consulta(), retorno, false, false,
                                        [](const std::string& a) { return AguardarArquivoRetorno(a, false); });
    }
};

TEST_F(ExecucaoTest, TheAnswerComesAndTheOutputIsKeptWithTheCommandLine) {
    assinador.SetScenario("* consultanota autoriza\n");
    EXPECT_EQ(Executar(), "");
    EXPECT_NE(ReadFile(retorno).find("<cStat>100</cStat>"), std::string::npos);
    const std::string copia = ReadFile(retorno + ".txt");
    EXPECT_EQ(copia.substr(0, copia.find("\r\n")), Consulta().Text());
}

TEST_F(ExecucaoTest, AStaleAnswerOfAnEarlierRunIsNotTaken) {
    // Both files would mislead if they outlived the start: the answer would end the wait with
    // success, the report with yesterday's failure. The 101 pauses below show that neither did.
    WriteFile(retorno, "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>100</cStat></retConsSitNFe>");
    WriteFile(retorno + ".txt", "antigo\r\nErro Fatal\nfalha de ontem\r\n");
    assinador.SetScenario("* consultanota sem-resposta\n");
    ScopedTempoAssinador escopo(tempo.Tempo());
    EXPECT_EQ(Executar(), "Arquivo de retorno " + retorno + " não encontrado no diretório.");
    EXPECT_FALSE(fs::exists(retorno));
    EXPECT_EQ(tempo.pausas, 101);
}

TEST_F(ExecucaoTest, AFatalReportBecomesTheFailureTextEvenWithoutExplanation) {
    // The "-" that AvaliarRetornoExec puts before the text does not reach the caller.
    const std::pair<std::string, std::string> casos[] = {
        {"* consultanota erro-fatal Certificado digital vencido\n", "Certificado digital vencido"},
        {"* consultanota erro-fatal\n", "Erro Fatal"},
    };
    for (const auto& [cenario, esperado] : casos) {
        assinador.SetScenario(cenario);
        // Only the count is reset. The clock goes on from 300 ms, still a multiple of 300, so
        // pauses are counted rightly in the second case.
        tempo.pausas = 0;
        ScopedTempoAssinador escopo(tempo.Tempo());
        EXPECT_EQ(Executar(), esperado) << cenario;
        EXPECT_EQ(tempo.pausas, 1) << cenario;
    }
}

TEST_F(ExecucaoTest, ASignerThatNeverEndsIsStoppedAtTheRunLimit) {
    assinador.SetScenario("* consultanota trava 60\n");
    // The limit of 1000 ms is real time, as it bounds a real process; the answer wait that follows
    // runs on the false clock.
    ScopedTempoAssinador escopo(tempo.Tempo(1000));
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(PExecutarWs(Consulta(), retorno, false, false));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    EXPECT_EQ(Executar(), "Arquivo de retorno " + retorno + " não encontrado no diretório.");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
}

// A signer that hangs freezes nothing: the loop keeps turning on the main
// thread for as long as it runs; a worker thread waits it out untouched.
TEST_F(ExecucaoTest, ASignerThatHangsKeepsTheMessageLoopTurning) {
    assinador.SetScenario("* consultanota trava 2\n");
    // The real clock, because here the time passes in a process and not in a sleep of the waits.
    LacoDeMensagens laco([] { return std::chrono::steady_clock::now(); });
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_TRUE(PExecutarWs(Consulta(), retorno, false, false));
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(1900));
    // 100 ms at most on an idle machine; a loaded one may stretch a turn.
    EXPECT_LE(laco.MaiorIntervalo(), std::chrono::seconds(1));

    laco.Reiniciar();
    std::chrono::steady_clock::duration duracao{};
    std::thread([&] {
        const auto comeco = std::chrono::steady_clock::now();
        PExecutarWs(Consulta(), retorno, false, false);
        duracao = std::chrono::steady_clock::now() - comeco;
    }).join();
    EXPECT_GE(duracao, std::chrono::milliseconds(1900));
    EXPECT_EQ(laco.voltas, 0);
}

TEST_F(ExecucaoTest, ASignerThatCannotBeStartedFailsAtOnceNamingItselfAndTheReason) {
    // Hides the fixture's member of the same name: here it is the path of the executable, which
    // the cases remove or replace.
    const fs::path programa = assinador.program();
    const struct {
        const char* caso;
        const char* conteudo;  // nullptr: no file at all
        fs::perms permissoes;
        // The errno expected from the start. A script whose interpreter is missing gives ENOENT
        // like a missing file. ENOEXEC requires that the start does not fall back to a shell, as
        // execvp would.
        int motivo;
    } casos[] = {
        {"missing", nullptr, fs::perms::none, ENOENT},
        {"not executable", "#!/bin/sh\necho ok\n", fs::perms::owner_read | fs::perms::owner_write, EACCES},
        {"not a program", "this is no program\n", fs::perms::owner_all, ENOEXEC},
        {"interpreter missing", "#!/no/such/interpreter\n", fs::perms::owner_all, ENOENT},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        fs::remove(programa);
        if (c.conteudo) {
            WriteFile(programa, c.conteudo);
            fs::permissions(programa, c.permissoes);
        }
        tempo.pausas = 0;
        ScopedTempoAssinador escopo(tempo.Tempo());
        std::string falha;
        try {
            // A failed start must come as an exception. A returned text is stored with this
            // prefix, so it can never equal the expected message.
            falha = "returned \"" + Executar() + "\"";
        } catch (const std::exception& e) {
            falha = e.what();
        }
        EXPECT_EQ(falha, "Não foi possível executar o programa assinador " + programa.string() + ": " +
                             std::system_category().message(c.motivo) + ".");
        EXPECT_EQ(tempo.pausas, 0) << "no answer file is waited for";
    }
}

TEST_F(ExecucaoTest, FinalizarAssinadorEndsOnlyTheSignerOfThisProgram) {
    // Another program's signer: the same executable, started from its own folder.
    testsupport::TempDir outraPasta;
    testsupport::SignerStandIn outro(outraPasta.path());
    outro.SetScenario("* consultanota trava 4\n");
    assinador.SetScenario("* consultanota trava 60\n");

    auto rodar = [](CommandLine comando) {
        std::string saida, erro;
        const auto inicio = std::chrono::steady_clock::now();
        RedirectedExecute(comando, saida, erro, "", "N", false, 120000);
        return std::chrono::steady_clock::now() - inicio;
    };
    CommandLine doOutro(outro.program().string());
    doOutro.Word(kVerboConsultaNota).Quoted("u").Quoted("23;4.00").Quoted(requisicao).Quoted((outraPasta / "r.xml").string());
    // std::launch::async matters: a deferred run would not start before get(), and the loop below
    // would wait in vain.
    auto nosso = std::async(std::launch::async, rodar, Consulta());
    auto alheio = std::async(std::launch::async, rodar, doOutro);
    // Waits at most 500 x 10 ms, about 5 s, until both signers are recorded; ending ours before
    // the other had started would prove nothing.
    for (int i = 0; i < 500 && (assinador.Invocations().empty() || outro.Invocations().empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    EXPECT_EQ(FinalizarAssinador(), 1);
    EXPECT_LT(nosso.get(), std::chrono::seconds(3));
    // Its scenario lasts 4 s; had it been ended with ours, this time would be far shorter.
    EXPECT_GE(alheio.get(), std::chrono::milliseconds(3500));  // it ran its own course
}

// The signer of the same folder run by another program (here the signer's
// settings window, left behind by a launcher that has ended: no process of
// ours) is not this program's to end; ours, hung in a consultation, is.
TEST_F(ExecucaoTest, FinalizarAssinadorLeavesTheSignerAnotherProgramRunsFromTheSameFolder) {
    assinador.SetScenario("* config trava 60\n* consultanota trava 60\n");
    std::string saida, erro;
    // $0 is the path of the signer. The shell starts it in the background, prints its process
    // number and ends, leaving it without a parent of ours. Its streams go to /dev/null because an
    // inherited pipe would stay open and could keep the output read here from ending.
    ASSERT_TRUE(RedirectedExecute(CommandLine("/bin/sh")
                                      .Word("-c")
                                      .Word("\"$0\" config >/dev/null 2>&1 </dev/null & echo $!")
                                      .Word(assinador.program().string()),
                                  saida, erro, "", "N", false, 10000));
    const pid_t alheio = static_cast<pid_t>(std::atoi(saida.c_str()));
    // atoi gives 0 when no number was printed, and kill with 0 would hit the test's own process
    // group.
    ASSERT_GT(alheio, 1);
    auto nosso = std::async(std::launch::async, [this] {
        std::string s, e;
        return RedirectedExecute(Consulta(), s, e, "", "N", false, 120000);
    });
    for (int i = 0; i < 1000 && assinador.Invocations().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(assinador.Invocations().size(), 2u);

    EXPECT_EQ(FinalizarAssinador(), 1);
    // Waits for our run to end, so that the count below can hold only the other signer.
    nosso.get();
    EXPECT_EQ(assinador.Running(), 1) << "the other program's signer was ended";
    ::kill(alheio, SIGKILL);
}

}  // namespace
