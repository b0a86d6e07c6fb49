// ctest-label: monitor-run
// ctest-needs: firebird
// The transmission run against bad input: a note without its XMLs, an XML
// folder that is missing or cannot be written, a consumer address that is
// no address, a signer that hangs, answer files written halfway, and a
// database that goes away in the middle of a run.
#include <chrono>
#include <functional>
#include <thread>

#include "emission/signer/executar_assinador.h"
#include "foundation/ui/pending_events.h"
#include "monitor/run/loja_monitor.h"
#include "monitor/temporizadores/atividade.h"

using namespace testrun;

namespace {

// Whether this process (the embedded engine in it) holds the file open.
bool AbertoNoProcesso(const fs::path& arquivo) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code erroLink;
        if (fs::read_symlink(fd.path(), erroLink) == arquivo) return true;
    }
    return false;
}

template <typename F>
bool Esperar(F&& pronto, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() >= fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class EntradasInvalidas : public LojaMonitor {
protected:
    EntradasInvalidas() {
        assinada_ = loja_.Coluna("NFCEASSINADAXML");
        lote_ = loja_.Coluna("XMLLOTE");
    }

    // The note and the shop as the fixture made them.
    void Restaurar() {
        foundation::SqlQuery q(loja_.conexao_,
                               "UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = 0, "
                               "DATAHORACONSULTA = NULL, EMAIL = 'cliente@example.com', NFCEASSINADAXML = :A, "
                               "XMLLOTE = :L WHERE NUMNFCE = '123'");
        q.ParamByName("A").SetBlobText(assinada_);
        q.ParamByName("L").SetBlobText(lote_);
        q.ExecSQL();
        loja_.Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + loja_.Pasta() + "', CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
        loja_.Executar("DELETE FROM REJEICOESEMISSAO");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        auto tempo = emission::ObterTempoAssinador();
        tempo.tempoLimiteExecucaoMs = 3600000;
        emission::DefinirTempoAssinador(tempo);
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        dispositivo_.clear();
        ui_->Limpar();
    }
    std::string assinada_, lote_;
};

TEST_F(EntradasInvalidas, EachBadInputEndsTheNoteOrTheRunCleanly) {
    struct Caso {
        const char* nome;
        std::string preparar;  // SQL run before the run ("" none)
        std::string cenario;
        std::vector<std::string> verbos;
        std::string status;
        std::string aviso;   // the start of the one dialog the run shows ("" none)
        std::string alerta;  // part of the one alert of the run ("" none)
        bool bandeja;
        std::vector<std::string> dispositivo;
        int tempoLimiteMs = 0;  // the signer's run is bounded by this (0: the usual hour)
    };
    const std::string semXml = "NFC-e 123 série 01 não transmitida: sem XML assinado ou de lote.";
    const std::string naoGravou = "Não foi possível gravar o arquivo ";
    const std::vector<Caso> casos = {
        {"no batch XML", "UPDATE COMPLNFCE SET XMLLOTE = NULL", "", {}, "T", "", semXml, false, {}},
        {"no signed XML", "UPDATE COMPLNFCE SET NFCEASSINADAXML = ''", "", {}, "T", "", semXml, false, {}},
        {"the XML folder does not exist",
         "UPDATE PARANFCE SET DIRETORIOXML = '" + loja_.Pasta() + "/nao-existe' WHERE CODEMPRESA = '01'", "", {}, "T",
         naoGravou, naoGravou, false, {}},
        // Nobody may create files in /sys, not even root.
        {"the XML folder cannot be written", "UPDATE PARANFCE SET DIRETORIOXML = '/sys' WHERE CODEMPRESA = '01'", "",
         {}, "T", naoGravou, naoGravou, false, {}},
        {"the consumer's address is no address", "UPDATE COMPLNFCE SET EMAIL = 'cliente.example.com'", "",
         {"consultanota", "envia", "resultado"}, "A", "", "", false, {}},
        {"the signer hangs on the submission", "", "* envia trava 120\n", {"consultanota", "envia"}, "T", "", "", true,
         {}, 3000},
        {"half-written submission answer", "", "* envia truncada\n", {"consultanota", "envia"}, "T", "", "", true, {}},
        {"half-written result answer, SEFAZ does not know the note", "",
         "* resultado truncada\n* consultanota rejeita 217\n", {"consultanota", "envia", "resultado", "consultanota"},
         "T", "", "", true, {}},
        // A consultation that cannot be read finds nothing: the note is sent,
        // and the user is told why the consultation failed.
        {"half-written consultation answer", "", "* consultanota truncada\n", {"consultanota", "envia", "resultado"},
         "A", "", "Arquivo de retorno da consulta ", false, {"danfe 123", "email 123 com xml"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Restaurar();
        if (!c.preparar.empty()) loja_.Executar(c.preparar);
        if (c.tempoLimiteMs > 0) {
            auto tempo = emission::ObterTempoAssinador();
            tempo.tempoLimiteExecucaoMs = c.tempoLimiteMs;
            emission::DefinirTempoAssinador(tempo);
        }
        loja_.assinador_.SetScenario(c.cenario);
        const size_t antes = loja_.assinador_.Invocations().size();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);

        EXPECT_EQ(VerbosDesde(antes), c.verbos);
        EXPECT_EQ(loja_.Coluna("STATUS"), c.status);
        if (c.aviso.empty()) {
            EXPECT_TRUE(ui_->Chamadas().empty());
        } else {
            ASSERT_EQ(ui_->Chamadas().size(), 1u);
            EXPECT_EQ(ui_->Chamadas()[0].texto.rfind(c.aviso, 0), 0u) << ui_->Chamadas()[0].texto;
        }
        if (c.alerta.empty()) {
            EXPECT_TRUE(janela_.alertas.empty()) << janela_.alertas.front();
        } else {
            ASSERT_EQ(janela_.alertas.size(), 1u);
            EXPECT_NE(janela_.alertas[0].find(c.alerta), std::string::npos) << janela_.alertas[0];
            // What the user is told is in the log too.
            EXPECT_NE(Log().find(janela_.alertas[0].substr(5)), std::string::npos);
        }
        EXPECT_EQ(janela_.bandeja.empty(), !c.bandeja);
        EXPECT_EQ(dispositivo_, c.dispositivo);
        // Every way ends as a complete run.
        EXPECT_EQ(janela_.recargas, 1);
        EXPECT_FALSE(estado_.Ocupado());
        EXPECT_TRUE(janela_.AcoesLivres());
    }
}

TEST_F(EntradasInvalidas, TheDatabaseGoesAwayInTheMiddleOfARun) {
    const fs::path banco = loja_.db_.path();
    const fs::path fora = banco.string() + ".fora";
    auto& monitorado = monitor::GetConexaoMonitor();
    // While the engine waits for SEFAZ's answer, the server drops the
    // attachments: for a moment, or with the database gone until put back.
    for (bool ausente : {false, true}) {
        SCOPED_TRACE(ausente ? "gone for a while" : "attachments dropped");
        Restaurar();
        loja_.assinador_.SetScenario("");
        const size_t antes = loja_.assinador_.Invocations().size();
        bool derrubado = false, fechado = !ausente;
        foundation::ui::SetProcessPendingEvents([&] {
            // The loop turns during the consultation too: the submission's wait is meant.
            if (derrubado || VerbosDesde(antes).size() < 2) return;
            derrubado = true;
            foundation::SqlQuery fim(loja_.conexao_,
                                     "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
            fim.ExecSQL();
            if (!ausente) return;
            loja_.conexao_.Close();
            fs::rename(banco, fora);
            // The engine purges the dropped attachments on a thread of its
            // own and keeps the database open until the last is gone; a
            // statement before that would find it still open under its old
            // name. Away means closed.
            fechado = Esperar([&] { return !AbertoNoProcesso(fora); }, std::chrono::seconds(60));
        });
        bool levantou = false;
        try {
            monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        } catch (const std::exception&) {
            levantou = true;
        }
        foundation::ui::SetProcessPendingEvents({});
        ASSERT_TRUE(derrubado);
        ASSERT_TRUE(fechado) << "the engine still holds " << fora;
        EXPECT_EQ(VerbosDesde(antes), (std::vector<std::string>{"consultanota", "envia"}));
        // The closing steps ran in both cases.
        EXPECT_FALSE(estado_.Ocupado());
        EXPECT_TRUE(janela_.AcoesLivres());
        if (!ausente) {
            // The next statement attaches again: the note waits for the
            // next run and the run ends as usual.
            EXPECT_FALSE(levantou);
            EXPECT_EQ(janela_.recargas, 1);
            EXPECT_EQ(janela_.bandeja.size(), 1u);
            EXPECT_EQ(loja_.Coluna("STATUS"), "T");
            continue;
        }
        // The failure ends the run: the end of a complete run is skipped.
        EXPECT_TRUE(levantou);
        EXPECT_EQ(janela_.recargas, 0);
        // The heartbeat says nothing while the database is away.
        EXPECT_FALSE(monitorado.BancoDisponivel());
        EXPECT_FALSE(monitor::GravarAtividade(monitorado.Conexao(), "01"));
        EXPECT_TRUE(ui_->Chamadas().empty());

        // Back again: the heartbeat and the next run reconnect.
        fs::rename(fora, banco);
        loja_.Executar("UPDATE PARANFCE SET FLAGMONITOR = NULL WHERE CODEMPRESA = '01'");
        EXPECT_EQ(loja_.Coluna("STATUS"), "T");  // nothing was left half-written
        ASSERT_TRUE(monitorado.BancoDisponivel());
        EXPECT_TRUE(monitor::GravarAtividade(monitorado.Conexao(), "01"));
        EXPECT_NE(ParaNFCe("FLAGMONITOR"), "<null>");
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        EXPECT_EQ(loja_.Coluna("STATUS"), "A");
        EXPECT_EQ(janela_.recargas, 1);
    }
}

}  // namespace
