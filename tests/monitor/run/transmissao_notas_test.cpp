// ctest-label: monitor-run
// ctest-needs: firebird
// The transmission run over the signer stand-in acting as SEFAZ: what each
// way a note can go leaves in the database, the log, the alerts list and
// the tray; the entry refusals; a failure of one note's e-mail that does
// not stop the run.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <system_error>
#include <thread>

#include "foundation/mail/config_email.h"
#include "monitor/transmissao/caixa_saida_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/modulo.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/run/loja_monitor.h"
#include "support/fuso_maquina.h"
#include "support/interface_bloqueante.h"
#include "support/scripted_smtp_server.h"
#include "support/smtp_test_server.h"
#include "support/texto_log.h"

using namespace testrun;

namespace {

// The note's key before it went into contingency, and another note's key.
const std::string kChaveOriginal = "23240112345678000195650010000001231123456780";
const std::string kChaveOutra = "23240112345678000195650010000001249123456781";

using TransmissaoNotasTest = testrun::LojaMonitor;
using testrun::JanelaGravadora;

using testsupport::UsarServidorSmtp;

TEST_F(TransmissaoNotasTest, EachWayANoteGoesLeavesItsTraces) {
    struct Caso {
        const char* nome;
        std::string cenario;
        std::string status;
        std::vector<std::string> verbos;
        bool bandeja;
        bool alertaDenegacao;
        std::vector<std::string> dispositivo;
        std::string tipoTransmissao = "N";  // "S": SEFAZ answers the submission itself
        std::string original = "";         // the row's original key
        std::string bloqueio = "<null>";   // CONSUMO_INDEVIDO after the run
        int erros = -1;                    // ERRO lines the run logs (-1: not counted)
    };
    // SEFAZ's excessive-use rejection of the batch, naming a note or not.
    const std::string consumoIndevido = "* envia lote 656 Rejeicao: Consumo Indevido";
    const std::string comChave = consumoIndevido + " [chNFe:" + kChaveOutra + "]\n";
    const std::vector<Caso> casos = {
        {"SEFAZ already holds it authorised", "* consultanota autoriza\n", "A", {"consultanota"}, false, false, {}},
        {"unknown to SEFAZ, transmission authorises", "", "A", {"consultanota", "envia", "resultado"}, false, false,
         {"danfe 123", "email 123 com xml"}},
        // After a refused transmission the engine asks once more whether SEFAZ holds it after all.
        {"transmission rejected: waits again", "* envia rejeita 225\n", "T",
         {"consultanota", "envia", "resultado", "consultanota"}, true, false, {}},
        {"transmission denied", "* envia denega\n", "D", {"consultanota", "envia", "resultado", "consultanota"}, true,
         true, {"denegacao 123"}},
        {"SEFAZ holds it cancelled: not sent again", "* consultanota cancelada\n", "C", {"consultanota"}, false, false,
         {}},
        {"the first consultation (original key) finds it authorised", kChaveOriginal + " consultanota autoriza\n", "A",
         {"consultanota"}, false, false, {}, "N", kChaveOriginal, "<null>", 0},
        {"the second consultation (current key) finds it authorised", kChave + " consultanota autoriza\n", "A",
         {"consultanota", "consultanota"}, false, false, {}, "N", kChaveOriginal, "<null>", 1},
        {"transmission authorised synchronously", "* envia sincrono\n", "A", {"consultanota", "envia"}, false, false,
         {"danfe 123", "email 123 com xml"}, "S"},
        {"transmission authorised asynchronously after two answers in processing", "* resultado processando 2\n", "A",
         {"consultanota", "envia", "resultado", "resultado", "resultado"}, false, false,
         {"danfe 123", "email 123 com xml"}},
        // The block ends 1 h 5 min after the last attempt of the note SEFAZ
        // names (14:10), or after now (14:07:09) when it names none.
        {"656 naming a note, asynchronous", comChave, "T", {"consultanota", "envia"}, true, false, {}, "N", "",
         "05/03/2024 15:15:00"},
        {"656 naming no note, asynchronous", consumoIndevido + "\n", "T", {"consultanota", "envia"}, true, false, {}, "N",
         "", "05/03/2024 15:12:09"},
        {"656 naming a note, synchronous", "* envia sincrono\n" + comChave, "T",
         {"consultanota", "envia", "consultanota"}, true, false, {}, "S", "", "05/03/2024 15:15:00"},
        {"656 naming no note, synchronous", "* envia sincrono\n" + consumoIndevido + "\n", "T",
         {"consultanota", "envia", "consultanota"}, true, false, {}, "S", "", "05/03/2024 15:12:09"},
    };
    // The note SEFAZ's 656 names, last tried at 14:10.
    loja_.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, ULTIMATRANSMISSAO) VALUES "
                   "('01', '124', '01', 'A', '" + kChaveOutra + "', '2024-03-05 14:10:00')");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A note SEFAZ has not seen yet, not yet consulted this hour.
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = 0, DATAHORACONSULTA = "
                       "NULL WHERE NUMNFCE = '123'");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        loja_.Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S', PERMITECONTINGENCIA = 1, CONSUMO_INDEVIDO = NULL, "
                       "TIPOTRANSMISSAO = '" + c.tipoTransmissao + "' WHERE CODEMPRESA = '01'");
        loja_.Executar("DELETE FROM REJEICOESEMISSAO");
        loja_.assinador_.SetScenario(c.cenario);
        const size_t antes = loja_.assinador_.Invocations().size();
        const int errosAntes = Linhas("ERRO");
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        janela_.linhas[0].ChaveAcessoOriginal = c.original;
        dispositivo_.clear();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        EXPECT_EQ(VerbosDesde(antes), c.verbos);
        if (c.status != "C") {
            EXPECT_EQ(loja_.Coluna("STATUS"), c.status);
        }
        EXPECT_EQ(ParaNFCe("CONSUMO_INDEVIDO"), c.bloqueio);
        if (c.erros >= 0) {
            EXPECT_EQ(Linhas("ERRO") - errosAntes, c.erros) << Log();
        }
        EXPECT_EQ(janela_.transmitindo, std::vector<std::string>{"123"});
        EXPECT_EQ(janela_.bandeja.empty(), !c.bandeja);
        EXPECT_EQ(dispositivo_, c.dispositivo);
        EXPECT_EQ(janela_.recargas, 1);
        EXPECT_EQ(janela_.exibicoes, 1);
        EXPECT_FALSE(estado_.Ocupado());
        EXPECT_TRUE(janela_.AcoesLivres());
        if (c.status == "A" && std::count(c.verbos.begin(), c.verbos.end(), "envia") > 0) {
            EXPECT_EQ(ParaNFCe("CONTINGENCIA"), "N");
        }
        if (c.alertaDenegacao) {
            EXPECT_EQ(ParaNFCe("PERMITECONTINGENCIA"), "0");
            EXPECT_EQ(ParaNFCe("CONTINGENCIA"), "N");
            ASSERT_FALSE(janela_.alertas.empty());
            EXPECT_NE(janela_.alertas.back().find("Última NFC-e denegada."), std::string::npos);
            EXPECT_NE(Log().find("Houve Uso Denegado"), std::string::npos);
        }
        if (c.status == "C") {
            ASSERT_EQ(janela_.alertas.size(), 1u);
            EXPECT_NE(janela_.alertas[0].find("cancelada"), std::string::npos);
        }
        // The files made for the e-mail are gone.
        EXPECT_FALSE(fs::exists(loja_.Pasta() + "/XML_NFCE_123_1.XML"));
        EXPECT_FALSE(fs::exists(loja_.Pasta() + "/DANFE_NFCE123_1.pdf"));
    }
}

// A row whose access key is no key fails that note alone: its failure is
// kept as its last answer and reaches the alerts list, the note waits
// again, and the run goes on with the others to its end.
TEST_F(TransmissaoNotasTest, ARowWithAMalformedKeyFailsThatNoteAloneAndTheRunGoesOn) {
    struct Caso {
        const char* numero;
        std::string chave;
    };
    const std::vector<Caso> casos = {
        {"201", kChave.substr(0, 43)},
        {"202", kChave.substr(0, 10) + "A" + kChave.substr(11)},
        {"203", "NFe" + kChave},
    };
    // A column wider than a key, as the list's own (50 characters).
    loja_.Executar("ALTER TABLE COMPLNFCE ALTER CHAVEACESSO TYPE VARCHAR(50)");
    janela_.linhas.clear();
    for (const Caso& c : casos) {
        loja_.Executar(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA, "
                                   "CHAVEACESSO, NFCEASSINADAXML, XMLLOTE) SELECT CODEMPRESA, '") +
                       c.numero + "', SERIE, 'T', 'S', '" + c.chave +
                       "', NFCEASSINADAXML, XMLLOTE FROM COMPLNFCE WHERE NUMNFCE = '123'");
        janela_.linhas.push_back(Linha(c.numero));
        janela_.linhas.back().ChaveAcesso = c.chave;
    }
    janela_.linhas.push_back(Linha("123"));  // a good note after the bad ones
    EXPECT_NO_THROW(monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false));
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_EQ(loja_.Vezes("envia"), 1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        foundation::SqlQuery q(loja_.conexao_,
                               "SELECT STATUS, ULTIMORETORNOSEFAZ FROM COMPLNFCE WHERE NUMNFCE = :N");
        q.ParamByName("N").SetString(c.numero);
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("STATUS").AsString(), "T");
        EXPECT_NE(q.FieldByName("ULTIMORETORNOSEFAZ").AsString().find("Chave de acesso inválida"), std::string::npos)
            << q.FieldByName("ULTIMORETORNOSEFAZ").AsString();
        EXPECT_TRUE(std::any_of(janela_.alertas.begin(), janela_.alertas.end(), [&](const std::string& a) {
            return a.rfind(std::string(c.numero) + ": ", 0) == 0 && a.find(c.chave) != std::string::npos;
        })) << testing::PrintToString(janela_.alertas);
    }
    EXPECT_FALSE(janela_.bandeja.empty());
    EXPECT_EQ(janela_.recargas, 1);  // the run reached its end
    EXPECT_FALSE(estado_.Ocupado());
}

TEST_F(TransmissaoNotasTest, AFailedConsumerEmailIsThatNotesAloneAndTheRunGoesOn) {
    falharEmail_ = true;
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    ASSERT_EQ(janela_.alertas.size(), 1u);
    EXPECT_NE(janela_.alertas[0].find("servidor de e-mail"), std::string::npos);
    EXPECT_EQ(janela_.recargas, 1);  // the run reached its end
    EXPECT_TRUE(janela_.AcoesLivres());
    EXPECT_FALSE(fs::exists(loja_.Pasta() + "/XML_NFCE_123_1.XML"));
}

// A consumer e-mail that did not go (the server down, the process killed)
// is owed until the server takes it: the next run sends it though the note
// is no longer in the list, and only once; one whose note ended refused is
// dropped unsent.
TEST_F(TransmissaoNotasTest, AConsumerEmailThatDidNotGoIsSentByTheNextRunOnce) {
    auto pendentes = [&] { return monitor::CaixaSaidaEmail::Pendentes().size(); };
    falharEmail_ = true;
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    ASSERT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_EQ(dispositivo_, (std::vector<std::string>{"danfe 123", "email 123 com xml"}));  // tried once in the run
    EXPECT_EQ(pendentes(), 1u);

    // The next run: the server is back, the list is empty.
    falharEmail_ = false;
    janela_.linhas.clear();
    dispositivo_.clear();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_EQ(dispositivo_, (std::vector<std::string>{"danfe 123", "email 123 com xml"}));
    EXPECT_EQ(pendentes(), 0u);
    EXPECT_FALSE(fs::exists(loja_.Pasta() + "/XML_NFCE_123_1.XML"));

    // Nothing owed any more: the run after sends nothing.
    dispositivo_.clear();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_TRUE(dispositivo_.empty());

    // An entry whose note still waits is kept; one whose note ended
    // refused or denied is dropped unsent.
    for (const std::string status : {"T", "R", "D"}) {
        SCOPED_TRACE(status);
        monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", "123", "1"), "");
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = '" + status + "' WHERE NUMNFCE = '123'");
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_TRUE(dispositivo_.empty());
        EXPECT_EQ(pendentes(), status == "T" ? 1u : 0u);
    }
}

// The device of a run that lets a test act when a note's DANFE is made
// (after its authorisation has been recorded).
class DispositivoComGancho : public testrun::DispositivoGravador {
public:
    DispositivoComGancho(std::vector<std::string>& chamadas, std::function<void()> gancho)
        : DispositivoGravador(chamadas, false), gancho_(std::move(gancho)) {}
    void ImprimirDanfe(foundation::SqlConnection& c, const foundation::TIdentidadeNota& nota,
                       const std::string& p) override {
        DispositivoGravador::ImprimirDanfe(c, nota, p);
        gancho_();
    }

private:
    std::function<void()> gancho_;
};

// A device whose mail server answers as the test says, note by note:
// nothing said takes the message, "silencio" is a server that does not
// answer, "configuracao: <answer>" a refusal of the shop's settings, any
// other text a refusal of the mailbox with that answer.
class DispositivoServidorEmail : public testrun::DispositivoGravador {
public:
    DispositivoServidorEmail(std::vector<std::string>& chamadas, std::map<std::string, std::string>& respostas)
        : DispositivoGravador(chamadas, false), respostas_(respostas) {}
    bool EnviarEmailNFCeConsumidor(foundation::SqlConnection& c, const foundation::TIdentidadeNota& nota,
                                   const std::string& xml) override {
        DispositivoGravador::EnviarEmailNFCeConsumidor(c, nota, xml);
        recusa_ = respostas_[nota.Numero()];
        configuracao_.clear();
        if (recusa_ == "silencio") {
            recusa_.clear();
            return false;
        }
        if (recusa_.rfind("configuracao: ", 0) == 0) {
            configuracao_ = recusa_.substr(14);
            recusa_.clear();
            return false;
        }
        return recusa_.empty();
    }
    std::string RecusaUltimoEmail() override { return recusa_; }
    std::string RecusaConfiguracaoUltimoEmail() override { return configuracao_; }

private:
    std::map<std::string, std::string>& respostas_;
    std::string recusa_, configuracao_;
};

// An authorised note of the branch whose consumer e-mail an earlier run owes.
void NotaDevendoEmail(testtransmissao::Loja& loja, const std::string& numero) {
    loja.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, EMAIL) VALUES ('01', '" + numero +
                  "', '01', 'A', 'c" + numero + "@example.com')");
    monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", numero, "1"), "");
}

int TentativasPendentes(const std::string& numero) {
    for (const auto& e : monitor::CaixaSaidaEmail::Pendentes())
        if (e.nota.Numero() == numero) return e.tentativas;
    return -1;  // not owed any more
}

// E-mails owed go at the start of a run, before its notes: a run that fails
// or is killed on a note every time does not hold them back.
TEST_F(TransmissaoNotasTest, OwedEmailsGoAtTheStartOfARunBeforeItsNotes) {
    std::vector<size_t> assinadorNoDanfe;
    monitor::DefinirFabricaDispositivo([&] {
        return std::make_unique<DispositivoComGancho>(
            dispositivo_, [&] { assinadorNoDanfe.push_back(loja_.assinador_.Invocations().size()); });
    });
    NotaDevendoEmail(loja_, "201");
    const size_t antes = loja_.assinador_.Invocations().size();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(dispositivo_, (std::vector<std::string>{"danfe 201", "email 201 sem xml", "danfe 123",
                                                      "email 123 com xml"}));
    ASSERT_EQ(assinadorNoDanfe.size(), 2u);
    EXPECT_EQ(assinadorNoDanfe[0], antes) << "the owed e-mail waited for the run's notes";
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
}

// A backlog of owed e-mails (after a mail outage) takes a bounded share of
// a run: a few before its notes, so that SEFAZ is reached soon, a bounded
// number in all; the rest waits for the next run.
TEST_F(TransmissaoNotasTest, OwedEmailsTakeABoundedShareOfARun) {
    std::vector<size_t> assinadorNoDanfe;
    monitor::DefinirFabricaDispositivo([&] {
        return std::make_unique<DispositivoComGancho>(
            dispositivo_, [&] { assinadorNoDanfe.push_back(loja_.assinador_.Invocations().size()); });
    });
    const int devidos = monitor::kEmailsDevidosPorRun + 3;
    for (int i = 0; i < devidos; ++i) NotaDevendoEmail(loja_, std::to_string(201 + i));
    const size_t antes = loja_.assinador_.Invocations().size();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    // Every DANFE drawn but the authorised note's is an owed e-mail's.
    ASSERT_EQ(assinadorNoDanfe.size(), static_cast<size_t>(monitor::kEmailsDevidosPorRun) + 1);
    const auto antesDaNota = std::count(assinadorNoDanfe.begin(), assinadorNoDanfe.end(), antes);
    EXPECT_EQ(antesDaNota, monitor::kEmailsDevidosAntesDasNotas) << "owed e-mails before the run's note";
    EXPECT_EQ(monitor::CaixaSaidaEmail::Pendentes().size(), 3u);
    // The next run sends the rest.
    janela_.linhas.clear();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
}

// An automatic run that may not transmit still sends what earlier runs
// owe: those notes are authorised and need neither the certificate nor
// SEFAZ. The user's run refused for the certificate sends nothing.
TEST_F(TransmissaoNotasTest, OwedEmailsGoWhenTheCertificateHasExpired) {
    WriteFile(loja_.programa_.path() / "tarvimel.ini",
              "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=x=1\r\nprazoCertificado=05/03/2024 14:07:08\r\n");
    NotaDevendoEmail(loja_, "201");
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_TRUE(dispositivo_.empty());
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_EQ(dispositivo_, (std::vector<std::string>{"danfe 201", "email 201 sem xml"}));
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
    EXPECT_EQ(loja_.Vezes("consultanota"), 0) << "a note was consulted with the certificate expired";
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_FALSE(estado_.Ocupado());
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

// The alerts list of the user's run is shown once the run has ended: left
// open on the screen, it holds up no automatic run.
TEST_F(TransmissaoNotasTest, TheAlertsListLeftOpenHoldsUpNoAutomaticRun) {
    struct JanelaComLista : JanelaGravadora {
        std::function<void()> aoExibir;
        void ExibirAlertas() override {
            ++exibicoes;
            // Once: the run started from inside shows its own list.
            const auto exibir = std::move(aoExibir);
            aoExibir = {};
            if (exibir) exibir();
        }
    } janela;
    janela.linhas = {Linha("123")};
    bool ocupadoNaLista = true, atualizarNaLista = false;
    int consultasNaLista = 0;
    janela.aoExibir = [&] {
        ocupadoNaLista = estado_.Ocupado();
        atualizarNaLista = janela.AcoesLivres();
        // The next tick comes while the list is open.
        const int antes = loja_.Vezes("consultanota");
        monitor::TransmissaoNotas(janela, estado_).TransmitirNotas(false, false);
        consultasNaLista = loja_.Vezes("consultanota") - antes;
    };
    monitor::TransmissaoNotas(janela, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(janela.exibicoes, 1);
    EXPECT_FALSE(ocupadoNaLista) << "the run was still busy while its alerts list was open";
    EXPECT_TRUE(atualizarNaLista);
    EXPECT_GT(consultasNaLista, 0) << "the tick's run did not run while the list was open";
    EXPECT_EQ(janela.recargas, 2);
    EXPECT_FALSE(estado_.Ocupado());
    monitor::DefinirExibidorAlertas({});
    monitor::TfrmAlertaInformacao::ExibirAlertas();
}

// A mail server that fails costs a run one attempt: the other e-mails owed
// wait for the next run, and an e-mail that failed waits the longer the
// more it failed. One the server refuses for good is listed with the note
// and the server's answer, never tried again, and holds no other back.
TEST_F(TransmissaoNotasTest, AFailingMailServerCostsARunOneAttemptAndARefusalIsListed) {
    std::map<std::string, std::string> respostas = {{"201", "silencio"}, {"202", "silencio"}, {"203", "silencio"}};
    monitor::DefinirFabricaDispositivo(
        [&] { return std::make_unique<DispositivoServidorEmail>(dispositivo_, respostas); });
    janela_.linhas.clear();
    auto emails = [&] {
        std::vector<std::string> feitos;
        for (const auto& c : dispositivo_)
            if (c.rfind("email ", 0) == 0) feitos.push_back(c.substr(6, 3));
        dispositivo_.clear();
        return feitos;
    };
    auto executar = [&] { monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false); };

    // One e-mail owed: tried again by the next run, then only after its wait.
    NotaDevendoEmail(loja_, "201");
    executar();
    EXPECT_EQ(emails(), std::vector<std::string>{"201"});
    executar();
    EXPECT_EQ(emails(), std::vector<std::string>{"201"});
    EXPECT_EQ(TentativasPendentes("201"), 2);
    executar();
    EXPECT_TRUE(emails().empty()) << "tried again before its wait";
    loja_.relogio_.SetNow(kAgora.AddMinutes(30));

    // Three owed, the server silent: the run tries one.
    NotaDevendoEmail(loja_, "202");
    NotaDevendoEmail(loja_, "203");
    executar();
    EXPECT_EQ(emails(), std::vector<std::string>{"201"});
    EXPECT_EQ(TentativasPendentes("201"), 3);
    EXPECT_EQ(TentativasPendentes("202"), 0);
    EXPECT_EQ(TentativasPendentes("203"), 0);

    // 202's mailbox refused, 203 taken: both in the same run.
    respostas["202"] = "Não foi possível enviar o e-mail ao destinatário. (550 5.1.1 Mailbox unavailable)";
    respostas["203"] = "";
    executar();
    EXPECT_EQ(emails(), (std::vector<std::string>{"202", "203"}));
    ASSERT_EQ(janela_.alertas.size(), 1u);
    EXPECT_EQ(janela_.alertas[0].rfind("202: E-mail da NFC-e 202 série 01 recusado", 0), 0u) << janela_.alertas[0];
    EXPECT_NE(janela_.alertas[0].find("550 5.1.1 Mailbox unavailable"), std::string::npos);
    EXPECT_EQ(TentativasPendentes("202"), -1);
    EXPECT_EQ(TentativasPendentes("203"), -1);
    EXPECT_EQ(TentativasPendentes("201"), 3);

    loja_.relogio_.SetNow(kAgora.AddDays(2));
    respostas["201"] = "";
    executar();
    EXPECT_EQ(emails(), std::vector<std::string>{"201"});  // the refused one is not tried again
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
}

// The program's own e-mail goes to `silencioso`, whose silence costs a
// time-out of 1 s.
void EnviarPorServidorMudo(testsupport::SilentServer& silencioso) {
    foundation::mail::OpcoesSmtp opcoes;
    opcoes.tempo_limite_ms = 1000;
    foundation::mail::DefinirOpcoesSmtp(opcoes);
    foundation::mail::GravarConfigEmail({"Loja Modelo", "loja@example.com", "127.0.0.1",
                                         std::to_string(silencioso.port()), true, false,
                                         foundation::mail::kEnvioSmtp, "", ""});
}

// The shop's mail server accepts the connection and never answers: the run
// waits one time-out, handling the window's events (its timers, the
// heartbeat's included) all the while, and the e-mail stays owed.
TEST_F(TransmissaoNotasTest, ASilentMailServerCostsOneTimeOutWithTheWindowAlive) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    testsupport::SilentServer silencioso;
    EnviarPorServidorMudo(silencioso);
    int eventosNaEspera = 0;
    foundation::ui::SetProcessPendingEvents([&] { eventosNaEspera += silencioso.connections() > 0; });
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    foundation::ui::SetProcessPendingEvents({});
    foundation::mail::DefinirOpcoesSmtp({});
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_EQ(silencioso.connections(), 1);
    EXPECT_GE(eventosNaEspera, 2);
    EXPECT_EQ(TentativasPendentes("123"), 1);
}

// A refusal of the shop's mail settings (the sender, a login the server
// requires) is the same for every e-mail: none is set aside, the run stops
// sending, and the alerts list says so with the server's answer.
TEST_F(TransmissaoNotasTest, ARefusalOfTheMailSettingsLeavesEveryEmailOwed) {
    std::map<std::string, std::string> respostas = {
        {"201", "configuracao: Não foi possível conectar (530 5.7.0 Authentication required)"}};
    monitor::DefinirFabricaDispositivo(
        [&] { return std::make_unique<DispositivoServidorEmail>(dispositivo_, respostas); });
    janela_.linhas.clear();
    for (const char* numero : {"201", "202", "203"}) NotaDevendoEmail(loja_, numero);
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_EQ(TentativasPendentes("201"), 1);
    EXPECT_EQ(TentativasPendentes("202"), 0);
    EXPECT_EQ(TentativasPendentes("203"), 0);
    EXPECT_EQ(std::count_if(dispositivo_.begin(), dispositivo_.end(),
                            [](const std::string& c) { return c.rfind("email ", 0) == 0; }),
              1);
    ASSERT_EQ(janela_.alertas.size(), 1u);
    EXPECT_EQ(janela_.alertas[0].rfind(std::string("201: ") + monitor::kConfiguracaoEmailRecusada, 0), 0u)
        << janela_.alertas[0];
    EXPECT_NE(janela_.alertas[0].find("530 5.7.0 Authentication required"), std::string::npos);
    for (const auto& e : fs::directory_iterator(monitor::CaixaSaidaEmail::Pasta()))
        EXPECT_NE(e.path().extension(), ".recusado") << e.path();
}

// The same through the program's own device and a mail server that
// answers as scripted: a refused sender or a login it requires (530 or 553
// to MAIL FROM) leaves the authorised note's e-mail owed and says so; a
// refused mailbox (550 5.1.1 to RCPT TO) sets that e-mail aside.
TEST_F(TransmissaoNotasTest, AServerRefusingTheSenderLeavesTheEmailOwedARefusedMailboxSetsItAside) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    // The monitor's module: the e-mail sender logs its failures, as in the program.
    foundation::DefinirCodigoModulo("KDX");
    struct Caso {
        std::map<std::string, std::string> roteiro;
        bool aparte;
    };
    const Caso casos[] = {
        {{{"MAIL", "530 5.7.0 Authentication required"}}, false},
        {{{"MAIL", "553 5.7.1 Sender address rejected"}}, false},
        {{{"RCPT", "550 5.1.1 Mailbox unavailable"}}, true},
    };
    for (const Caso& c : casos) {
        const std::string resposta = c.roteiro.begin()->second;
        SCOPED_TRACE(resposta);
        fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = 0, DATAHORACONSULTA = "
                       "NULL WHERE NUMNFCE = '123'");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        testsupport::ScriptedSmtpServer servidor(c.roteiro);
        foundation::mail::GravarConfigEmail({"Loja Modelo", "loja@example.com", "127.0.0.1",
                                             std::to_string(servidor.port()), false, false,
                                             foundation::mail::kEnvioSmtp, "", ""});
        janela_ = JanelaGravadora{};
        janela_.linhas = {Linha("123")};
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_EQ(loja_.Coluna("STATUS"), "A");
        EXPECT_EQ(TentativasPendentes("123"), c.aparte ? -1 : 1);
        EXPECT_EQ(fs::exists(monitor::CaixaSaidaEmail::Pasta() / "01_00000123_01.recusado"), c.aparte);
        std::string alertas;
        for (const auto& a : janela_.alertas) alertas += a + "\n";
        ASSERT_EQ(janela_.alertas.size(), 1u) << alertas;
        const std::string esperado =
            c.aparte ? "123: E-mail da NFC-e 123 série 01 recusado" : "123: " + std::string(monitor::kConfiguracaoEmailRecusada);
        EXPECT_EQ(janela_.alertas[0].rfind(esperado, 0), 0u) << janela_.alertas[0];
        EXPECT_NE(janela_.alertas[0].find(resposta), std::string::npos) << janela_.alertas[0];
        EXPECT_EQ(servidor.Accepted(), 0);
    }
    foundation::DefinirCodigoModulo("");
}

// The shop's mail server as the program's own device reaches it, the
// sender refused at RCPT TO as widely used servers check it.
void ServidorDaLoja(const testsupport::ScriptedSmtpServer& servidor) {
    foundation::mail::GravarConfigEmail({"Loja Modelo", "loja@example.com", "127.0.0.1", std::to_string(servidor.port()),
                                         false, false, foundation::mail::kEnvioSmtp, "", ""});
}

// Notes authorised as the run's note was, each owing its consumer's e-mail
// to "c<number>@example.com"; the run's own list is left empty.
void NotasAutorizadasDevendoEmail(testtransmissao::Loja& loja, monitor::TransmissaoNotas&& run,
                                  JanelaGravadora& janela, const std::vector<std::string>& numeros) {
    testsupport::ScriptedSmtpServer servidor({});
    ServidorDaLoja(servidor);
    run.TransmitirNotas(false, false);
    ASSERT_EQ(loja.Coluna("STATUS"), "A");
    ASSERT_EQ(servidor.Accepted(), 1);
    for (const auto& numero : numeros) {
        loja.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, EMAIL, NFCEASSINADAXML, XMLLOTE, "
                      "PROTNFEASSINADAXML) SELECT CODEMPRESA, '" + numero + "', SERIE, 'A', 'c" + numero +
                      "@example.com', NFCEASSINADAXML, XMLLOTE, PROTNFEASSINADAXML FROM COMPLNFCE WHERE NUMNFCE = '123'");
        monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", numero, "1"), "");
    }
    janela = JanelaGravadora{};
}

std::string Alertas(const JanelaGravadora& janela) {
    std::string texto;
    for (const auto& a : janela.alertas) texto += a + "\n";
    return texto;
}

// A refusal at RCPT TO sets an e-mail aside only when it provably concerns
// its recipient. A relay refused with a bare code, or the sender refused
// when the server checks it at RCPT TO, is the settings' (the shop's
// server may well take the alert address of its own domain): every e-mail
// stays owed, the run stops sending and says so once. A relay is refused
// per domain: a bare refusal is the mailbox's only after the server took,
// in the same run, a consumer's e-mail of the refused one's domain; to
// another domain it keeps the e-mail owed and holds the others back no
// more than any refusal of the settings does then.
TEST_F(TransmissaoNotasTest, OnlyARefusalThatConcernsTheRecipientSetsItsEmailAside) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    foundation::DefinirCodigoModulo("KDX");
    NotasAutorizadasDevendoEmail(loja_, monitor::TransmissaoNotas(janela_, estado_), janela_, {"201", "202"});
    const std::string qmail = "553 sorry, that domain isn't in my list of allowed rcpthosts (#5.7.1)";
    struct Caso {
        std::map<std::string, std::string> roteiro;
        int aceitas;
        bool aparte202;
        std::string email202 = "c202@example.com";  // 201's is "c201@example.com", the shop's domain
    };
    const Caso casos[] = {
        {{{"RCPT", "550 relay not permitted"}}, 0, false},
        {{{"RCPT", "550 5.1.0 <loja@example.com>: Sender address rejected: User unknown"}}, 0, false},
        {{{"RCPT", "553 5.1.8 <loja@example.com>: Sender address rejected: Domain not found"}}, 0, false},
        {{{"RCPT", qmail}}, 0, false},
        // The same domain taken: the refused mailbox is unknown there.
        {{{"RCPT:c202@example.com", "550 relay not permitted"}}, 1, true},
        // Another domain than the one taken: a relay refused.
        {{{"RCPT:c202@outra.com.br", "550 relay not permitted"}}, 1, false, "c202@outra.com.br"},
        {{{"RCPT:c202@example.com", qmail}}, 1, false},
    };
    for (const Caso& c : casos) {
        const std::string resposta = c.roteiro.begin()->second;
        SCOPED_TRACE(c.roteiro.begin()->first + " " + resposta);
        fs::remove_all(monitor::CaixaSaidaEmail::Pasta());
        loja_.Executar("UPDATE COMPLNFCE SET EMAIL = '" + c.email202 + "' WHERE NUMNFCE = '202'");
        for (const char* numero : {"201", "202"})
            monitor::CaixaSaidaEmail::Registrar(foundation::TIdentidadeNota("01", numero, "1"), "");
        testsupport::ScriptedSmtpServer servidor(c.roteiro);
        ServidorDaLoja(servidor);
        janela_ = JanelaGravadora{};
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_EQ(servidor.Accepted(), c.aceitas);
        ASSERT_EQ(janela_.alertas.size(), 1u) << Alertas(janela_);
        EXPECT_NE(janela_.alertas[0].find(resposta), std::string::npos) << janela_.alertas[0];
        if (c.aparte202) {
            EXPECT_EQ(TentativasPendentes("201"), -1);
            EXPECT_EQ(TentativasPendentes("202"), -1);
            EXPECT_TRUE(fs::exists(monitor::CaixaSaidaEmail::Pasta() / "01_00000202_01.recusado"));
            EXPECT_EQ(janela_.alertas[0].rfind("202: E-mail da NFC-e 202 série 01 recusado", 0), 0u) << janela_.alertas[0];
            continue;
        }
        for (const auto& e : fs::directory_iterator(monitor::CaixaSaidaEmail::Pasta()))
            EXPECT_NE(e.path().extension(), ".recusado") << e.path();
        if (c.aceitas == 0) {
            // The first e-mail tried, the run's sending stopped there.
            EXPECT_EQ(TentativasPendentes("201"), 1);
            EXPECT_EQ(TentativasPendentes("202"), 0);
            EXPECT_EQ(janela_.alertas[0].rfind(std::string("201: ") + monitor::kConfiguracaoEmailRecusada, 0), 0u)
                << janela_.alertas[0];
        } else {
            // 201 went; 202 stays owed, its refusal listed as the settings'.
            EXPECT_EQ(TentativasPendentes("201"), -1);
            EXPECT_EQ(TentativasPendentes("202"), 1);
            EXPECT_EQ(janela_.alertas[0].rfind(std::string("202: ") + monitor::kConfiguracaoEmailRecusada, 0), 0u)
                << janela_.alertas[0];
        }
    }
    foundation::DefinirCodigoModulo("");
}

// A refusal that is not the mailbox's keeps the e-mail owed, tried again
// less and less often. After the server took other consumers' e-mails in
// the run it holds none of them back, and the same refusal again reaches
// the alerts list once a day; another refusal is listed at once.
TEST_F(TransmissaoNotasTest, ARepeatedRefusalOfOneEmailIsListedOnceADayAndHoldsNoOtherBack) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    foundation::DefinirCodigoModulo("KDX");
    NotasAutorizadasDevendoEmail(loja_, monitor::TransmissaoNotas(janela_, estado_), janela_, {"201", "202", "203"});
    auto executar = [&](const std::string& resposta) {
        testsupport::ScriptedSmtpServer servidor({{"RCPT:c202@example.com", resposta}});
        ServidorDaLoja(servidor);
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        return servidor.Recipients();
    };
    const std::string negado = "550 5.7.1 Relaying denied";
    EXPECT_EQ(executar(negado), (std::vector<std::string>{"c201@example.com", "c203@example.com"}));
    EXPECT_EQ(TentativasPendentes("202"), 1);
    ASSERT_EQ(janela_.alertas.size(), 1u) << Alertas(janela_);
    EXPECT_EQ(janela_.alertas[0].rfind(std::string("202: ") + monitor::kConfiguracaoEmailRecusada, 0), 0u)
        << janela_.alertas[0];
    EXPECT_NE(janela_.alertas[0].find(negado), std::string::npos) << janela_.alertas[0];

    // Tried again by the next run, and later after its wait: refused alike,
    // not listed again within the day.
    EXPECT_TRUE(executar(negado).empty());
    EXPECT_EQ(TentativasPendentes("202"), 2);
    loja_.relogio_.SetNow(kAgora.AddHours(23));
    EXPECT_TRUE(executar(negado).empty());
    EXPECT_EQ(TentativasPendentes("202"), 3);
    EXPECT_EQ(janela_.alertas.size(), 1u) << Alertas(janela_);

    // A day after it was listed: listed again.
    loja_.relogio_.SetNow(kAgora.AddHours(25));
    executar(negado);
    EXPECT_EQ(TentativasPendentes("202"), 4);
    ASSERT_EQ(janela_.alertas.size(), 2u) << Alertas(janela_);
    EXPECT_NE(janela_.alertas[1].find(negado), std::string::npos) << janela_.alertas[1];

    // Another refusal: listed at once.
    loja_.relogio_.SetNow(kAgora.AddHours(30));
    const std::string outra = "554 5.7.1 <c202@example.com>: Recipient address rejected: Access denied";
    executar(outra);
    EXPECT_EQ(TentativasPendentes("202"), 5);
    ASSERT_EQ(janela_.alertas.size(), 3u) << Alertas(janela_);
    EXPECT_NE(janela_.alertas[2].find(outra), std::string::npos) << janela_.alertas[2];
    for (const auto& e : fs::directory_iterator(monitor::CaixaSaidaEmail::Pasta()))
        EXPECT_NE(e.path().extension(), ".recusado") << e.path();
    foundation::DefinirCodigoModulo("");
}

// The same refusal is known by its command and codes, not by its text: a
// reply that carries a token of its own each time (a message id) is still
// listed once a day.
TEST_F(TransmissaoNotasTest, ARefusalWithAChangingTokenIsListedOnceADay) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    foundation::DefinirCodigoModulo("KDX");
    NotasAutorizadasDevendoEmail(loja_, monitor::TransmissaoNotas(janela_, estado_), janela_, {"201", "202"});
    const char* fichas[] = {"41be03b00d2f7-b9b3c4d5e6f", "98aa17c20e3f1-0c1d2e3f4a5", "d2e1a72fcca58-77a0b1c2d3e"};
    const int horas[] = {0, 1, 15};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(fichas[i]);
        loja_.relogio_.SetNow(kAgora.AddHours(horas[i]));
        testsupport::ScriptedSmtpServer servidor(
            {{"RCPT:c202@example.com",
              std::string("550 5.7.1 The user or domain that you are sending to has a policy that prohibited the "
                          "mail that you sent. ") + fichas[i] + " - gsmtp"}});
        ServidorDaLoja(servidor);
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_EQ(TentativasPendentes("202"), i + 1);
    }
    ASSERT_EQ(janela_.alertas.size(), 1u) << Alertas(janela_);
    EXPECT_NE(janela_.alertas[0].find(fichas[0]), std::string::npos) << janela_.alertas[0];
    foundation::DefinirCodigoModulo("");
}

// Without its outbox entry a note is not transmitted: authorised, its
// e-mail could be lost. It waits, and the user is told why.
TEST_F(TransmissaoNotasTest, ANoteWhoseEmailCannotBeOwedIsNotTransmitted) {
    WriteFile(monitor::CaixaSaidaEmail::Pasta(), "not a folder");
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_EQ(loja_.Vezes("envia"), 0);
    ASSERT_EQ(janela_.alertas.size(), 1u);
    EXPECT_EQ(janela_.alertas[0].rfind("123: NFC-e 123 série 01 não transmitida: Não foi possível gravar o e-mail", 0),
              0u)
        << janela_.alertas[0];
}

TEST_F(TransmissaoNotasTest, TheRunsFirstAuthorisationTakesTheErpOutOfContingencyAtOnceAndOnlyOnce) {
    // Two rows authorised by transmission in one run: the note, then the
    // same note made unknown to SEFAZ again.
    std::vector<std::string> contingenciaNoDanfe;
    monitor::DefinirFabricaDispositivo([&] {
        return std::make_unique<DispositivoComGancho>(dispositivo_, [&] {
            contingenciaNoDanfe.push_back(ParaNFCe("CONTINGENCIA"));
            // The point of sale goes back into contingency meanwhile.
            loja_.Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
            loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = 0, "
                           "DATAHORACONSULTA = NULL WHERE NUMNFCE = '123'");
            fs::remove(loja_.assinador_.stateFolder() / "store.json");
        });
    });
    janela_.linhas = {Linha("123"), Linha("123")};
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Vezes("envia"), 2);
    // Written with the first authorisation, before the run goes on: a run
    // killed after it leaves the ERP out of contingency.
    EXPECT_EQ(contingenciaNoDanfe, (std::vector<std::string>{"N", "S"}));
    // Not written again by the second: the point of sale's own "S" stays.
    EXPECT_EQ(ParaNFCe("CONTINGENCIA"), "S");
    // The run kept its statements for its notes and let them go at its end:
    // the ERP's own DDL on a table the run wrote goes through now.
    EXPECT_NO_THROW(loja_.Executar("DROP TABLE PARANFCE"));
}

// The transactions the monitor's attachment has open, looked at from
// another connection at each place the run waits; `abertas` names each one
// found with the place.
class OlharTransacoes {
public:
    explicit OlharTransacoes(foundation::SqlConnection& outra) : outra_(outra) {
        foundation::SqlQuery proprio(monitor::GetConexaoMonitor().Conexao(),
                                     "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
        proprio.Open();
        anexo_ = proprio.FieldByName("ID").AsInt64();
        proprio.Close();
    }
    void operator()(const std::string& onde) {
        ++olhadas[onde];
        foundation::SqlQuery q(outra_,
                               "SELECT MON$TRANSACTION_ID AS ID, MON$READ_ONLY AS RO FROM MON$TRANSACTIONS "
                               "WHERE MON$ATTACHMENT_ID = :A");
        q.ParamByName("A").SetInteger(anexo_);
        for (q.Open(); !q.Eof(); q.Next())
            abertas.push_back(onde + ": transaction " + q.FieldByName("ID").AsString() +
                              (q.FieldByName("RO").AsInteger() ? " (read-only)" : " (read-write)"));
    }
    std::map<std::string, int> olhadas;
    std::vector<std::string> abertas;

private:
    foundation::SqlConnection& outra_;
    int64_t anexo_ = 0;
};

// The ERP's garbage collection waits for the oldest transaction open: no
// transaction of the run may stay open while it waits on the signer (here
// answering late), draws a DANFE or sends an e-mail. Each of those waits
// looks at the monitor's attachment from another connection.
TEST_F(TransmissaoNotasTest, NoTransactionOfTheRunStaysOpenWhileItWaits) {
    OlharTransacoes olhar(loja_.conexao_);
    // The signer's answers appear a little after it ends: the engine polls,
    // and every poll looks (a poll takes a few real milliseconds).
    loja_.assinador_.SetScenario("* * atraso 150\n");
    emission::TempoAssinador tempo = TempoInstantaneo(std::make_shared<std::chrono::milliseconds>(0));
    tempo.dormir = [passo = tempo.dormir, &olhar](std::chrono::milliseconds ms) {
        passo(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        olhar("signer");
    };
    emission::ScopedTempoAssinador escopo(tempo);
    monitor::DefinirFabricaDispositivo(
        [&] { return std::make_unique<DispositivoComGancho>(dispositivo_, [&] { olhar("danfe"); }); });
    // The transmission of the note, then two consultations that find it authorised.
    janela_.linhas = {Linha("123"), Linha("123"), Linha("123")};
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_EQ(olhar.olhadas["danfe"], 1);
    EXPECT_GE(olhar.olhadas["signer"], 5) << "the signer's late answers were not waited for";
    EXPECT_EQ(olhar.abertas, std::vector<std::string>{});
}

// The same while a manual run's dialog is up (the note's files cannot be
// written: the user is told) and while the note's e-mail goes to a mail
// server that does not answer.
TEST_F(TransmissaoNotasTest, NoTransactionOfTheRunStaysOpenAtADialogOrAnEmail) {
    OlharTransacoes olhar(loja_.conexao_);
    const std::string pasta = ParaNFCe("DIRETORIOXML");
    loja_.Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + loja_.Pasta() + "/nao-existe' WHERE CODEMPRESA = '01'");
    ui_->DefinirRespondente([&](const auto&) {
        olhar("dialog");
        return 0;
    });
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    ui_->DefinirRespondente({});
    loja_.Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta + "' WHERE CODEMPRESA = '01'");
    EXPECT_EQ(olhar.olhadas["dialog"], 1);
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_EQ(loja_.Vezes("envia"), 0);

    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    testsupport::SilentServer silencioso;
    EnviarPorServidorMudo(silencioso);
    foundation::ui::SetProcessPendingEvents([&] {
        if (silencioso.connections() > 0) olhar("smtp");
    });
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    foundation::ui::SetProcessPendingEvents({});
    foundation::mail::DefinirOpcoesSmtp({});
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    EXPECT_GE(olhar.olhadas["smtp"], 1);
    EXPECT_EQ(olhar.abertas, std::vector<std::string>{});
}

TEST_F(TransmissaoNotasTest, ARunWritesTheHeartbeatAtItsFirstNoteNotAtEveryNote) {
    // Every write of FlagMonitor counted (the clock of the tests stands
    // still, so each write is kept apart by storing none).
    loja_.Executar("UPDATE PARANFCE SET FLAGMONITOR = NULL WHERE CODEMPRESA = '01'");
    loja_.Executar("CREATE TABLE BATIMENTOS (N INTEGER)");
    loja_.Executar("CREATE TRIGGER PARANFCE_BATIMENTO FOR PARANFCE BEFORE UPDATE AS BEGIN "
                   "IF (NEW.FLAGMONITOR IS NOT NULL) THEN BEGIN INSERT INTO BATIMENTOS VALUES (1); "
                   "NEW.FLAGMONITOR = NULL; END END");
    // The monitor's connection attached before the trigger existed: it
    // attaches again so that its writes fire it.
    monitor::DescartarConexaoMonitor();
    ASSERT_TRUE(monitor::CriarConexao().BancoDisponivel());
    auto batimentos = [&] {
        foundation::SqlQuery q(loja_.conexao_, "SELECT COUNT(*) AS N FROM BATIMENTOS");
        q.Open();
        return q.FieldByName("N").AsInt64();
    };
    // Three rows: the transmission, then two consultations that find the
    // note authorised. The heartbeat goes by the run's clock, not by how
    // fast the machine is.
    struct Caso {
        const char* nome;
        int64_t passoMs;  // how far the clock moves at each reading
        int64_t escritas;
    };
    for (const Caso& c : {Caso{"the clock stands still", 0, 1}, Caso{"11 s pass at each reading", 11000, 3}}) {
        SCOPED_TRACE(c.nome);
        loja_.Executar("DELETE FROM BATIMENTOS");
        loja_.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, CONTACONSULTA = 0, "
                       "DATAHORACONSULTA = NULL WHERE NUMNFCE = '123'");
        fs::remove(loja_.assinador_.stateFolder() / "store.json");
        auto leituras = std::make_shared<int64_t>(0);
        foundation::ScopedClock relogio(
            [leituras, passo = c.passoMs] { return kAgora.AddMilliseconds((*leituras)++ * passo); });
        const size_t antesCaso = loja_.assinador_.Invocations().size();
        janela_.linhas = {Linha("123"), Linha("123"), Linha("123")};
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        const auto verbos = VerbosDesde(antesCaso);
        EXPECT_EQ(std::count(verbos.begin(), verbos.end(), "envia"), 1);
        EXPECT_EQ(batimentos(), c.escritas);
    }
    // The next run writes it again at its own first note.
    loja_.Executar("DELETE FROM BATIMENTOS");
    const size_t antes = loja_.assinador_.Invocations().size();
    janela_.linhas = {Linha("123")};
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(VerbosDesde(antes), (std::vector<std::string>{"consultanota"}));
    EXPECT_EQ(batimentos(), 1);
}

TEST_F(TransmissaoNotasTest, RunsThatDoNotStart) {
    // A run under way: no second run over it.
    estado_.FOperacao = monitor::OperacaoMonitor::Transmissao;
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    EXPECT_TRUE(janela_.transmitindo.empty());
    estado_.FOperacao = monitor::OperacaoMonitor::Nenhuma;

    // The certificate expired a second ago, or its expiry cannot be read.
    struct Caso {
        std::string prazo;
        std::string mensagem;
    };
    const std::vector<Caso> casos = {
        {"05/03/2024 14:07:08", "Prazo de validade do certificado digital expirou."},
        {"", monitor::kCertificadoIlegivel},
        {"2024-03-05 14:07:08", monitor::kCertificadoIlegivel},
        {"31/02/2030 10:00:00", monitor::kCertificadoIlegivel},
        // Garbage after a valid date is no date in the future.
        {"31/12/2099 er:59:59", monitor::kCertificadoIlegivel},
        {"31/12/2099 23:59:59x", monitor::kCertificadoIlegivel},
        {"31/12/2099 23:59:59 00", monitor::kCertificadoIlegivel},
        {"31/12/2099x", monitor::kCertificadoIlegivel},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prazo);
        ui_->Limpar();
        WriteFile(loja_.programa_.path() / "tarvimel.ini",
                  "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=x=1\r\nprazoCertificado=" + c.prazo + "\r\n");
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
        ASSERT_EQ(ui_->Chamadas().size(), 1u);
        EXPECT_EQ(ui_->Chamadas()[0].texto.rfind(c.mensagem, 0), 0u) << ui_->Chamadas()[0].texto;
        EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    }
    WriteFile(loja_.programa_.path() / "tarvimel.ini",
              "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nprazoCertificado=05/03/2024 14:07:09\r\n");
    EXPECT_NO_THROW(monitor::TransmissaoNotas::VerificarValidadeCertificado());  // the very second: still valid
    for (const char* valido : {"31/12/2099", " 31/12/2099 23:59 "}) {
        SCOPED_TRACE(valido);
        WriteFile(loja_.programa_.path() / "tarvimel.ini",
                  std::string("[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nprazoCertificado=") + valido + "\r\n");
        EXPECT_NO_THROW(monitor::TransmissaoNotas::VerificarValidadeCertificado());
    }
}

// A branch without its NFC-e settings row: the run is refused and says so
// on screen (a dialog for the user's run, the alerts list for an automatic one).
TEST_F(TransmissaoNotasTest, ARunRefusedForAMissingSettingsRowSaysSo) {
    monitor::ParamMonitor().Filial = "09";
    monitor::CarregarConfigNFCe();
    ASSERT_FALSE(monitor::ConfigNFCeCarregada());
    const std::string mensagem = monitor::MensagemSemParaNFCe("09");
    ui_->Limpar();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    const auto chamadas = ui_->Chamadas();
    EXPECT_TRUE(std::any_of(chamadas.begin(), chamadas.end(), [&](const auto& c) { return c.texto == mensagem; }));
    EXPECT_TRUE(janela_.alertas.empty());
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_EQ(janela_.alertas, (std::vector<std::string>{": " + mensagem}));
    EXPECT_EQ(ui_->Chamadas().size(), chamadas.size()) << "no dialog for an automatic run";
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);
}

TEST_F(TransmissaoNotasTest, ARunRefusedForTheCertificateMailsTheAlertWhenAlertsAreOn) {
    testsupport::SmtpTestServer servidor("loja", "segredo");
    UsarServidorSmtp(servidor);
    monitor::ParamMonitor().EmailAlerta = "gerente@example.com";
    struct Caso {
        std::string prazo;
        std::string mensagem;
    };
    const std::vector<Caso> casos = {
        {"05/03/2024 14:07:08", "Prazo de validade do certificado digital expirou."},
        {"ilegível", "Não foi possível verificar a validade do certificado digital."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.prazo);
        WriteFile(loja_.programa_.path() / "tarvimel.ini",
                  "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=x=1\r\nprazoCertificado=" + c.prazo + "\r\n");
        // Alerts off: the dialog and the log line only. The alert is sent
        // before the run returns, so nothing accepted by then is nothing sent.
        monitor::ParamMonitor().GerarAlertas = false;
        const size_t antes = servidor.Accepted();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_EQ(servidor.Accepted(), antes);
        // Alerts on: the message reaches the alert address.
        monitor::ParamMonitor().GerarAlertas = true;
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        const auto mensagens = servidor.Messages(antes + 1);
        ASSERT_EQ(mensagens.size(), antes + 1);
        const auto& m = mensagens.back();
        EXPECT_EQ(m["rcpt_tos"][0], "gerente@example.com");
        EXPECT_EQ(m["subject"], "Validade do certificado digital expirou.");
        EXPECT_NE(m["body"].get<std::string>().find(c.mensagem), std::string::npos) << m.dump();
        EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    }
    foundation::mail::DefinirOpcoesSmtp({});
    monitor::ParamMonitor().GerarAlertas = false;
}

// Nobody is at the screen during an automatic run: a dialog would wait for
// ever. With a dialog stand-in that blocks until the test releases it, each
// refusal of the run returns without opening one; the alert e-mail goes
// while the stand-in is still unreleased; what the dialog would have said
// is in the log, the alerts list (naming the note in hand) and the tray.
TEST_F(TransmissaoNotasTest, AnAutomaticRunWaitsOnNoDialog) {
    testsupport::SmtpTestServer servidor("loja", "segredo");
    UsarServidorSmtp(servidor);
    monitor::ParamMonitor().EmailAlerta = "gerente@example.com";
    monitor::ParamMonitor().GerarAlertas = true;
    const fs::path arquivo = loja_.programa_.path() / "um-arquivo";
    WriteFile(arquivo, "x");
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        std::string alerta;  // how the alerts list's row begins
        bool email;          // the certificate alert e-mail goes
    };
    const std::vector<Caso> casos = {
        {"expired certificate",
         [&] {
             WriteFile(loja_.programa_.path() / "tarvimel.ini",
                       "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nprazoCertificado=05/03/2024 14:07:08\r\n");
         },
         ": Prazo de validade do certificado digital expirou.", true},
        {"no NFC-e settings for the branch",
         [&] {
             monitor::ParamMonitor().Filial = "09";
             monitor::CarregarConfigNFCe();
         },
         ": " + monitor::MensagemSemParaNFCe("09"), false},
        // The note's XML files cannot be written: the run's own warning.
        {"a note's files cannot be written",
         [&] { loja_.Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + (arquivo / "xml").string() + "'"); },
         "123: ", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string ini = ReadFile(loja_.programa_.path() / "tarvimel.ini");
        const std::string diretorio = ParaNFCe("DIRETORIOXML");
        c.preparar();
        janela_.alertas.clear();
        janela_.bandeja.clear();
        auto bloqueante = std::make_shared<testsupport::InterfaceBloqueante>();
        foundation::ui::SetUserInterface(bloqueante);
        const size_t antes = servidor.Messages(0, std::chrono::milliseconds(0)).size();
        std::atomic<bool> terminou{false};
        bool emailComDialogoAberto = false;
        // Releases the stand-in once the run ended, or after a bound.
        std::thread vigia([&] {
            if (c.email) emailComDialogoAberto = servidor.Messages(antes + 1, std::chrono::seconds(15)).size() > antes;
            const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!terminou && std::chrono::steady_clock::now() < fim)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            bloqueante->Liberar();
        });
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        terminou = true;
        vigia.join();
        foundation::ui::SetUserInterface(ui_);

        EXPECT_EQ(bloqueante->Abertos(), 0) << "an automatic run waited on a dialog: "
                                            << (bloqueante->Chamadas().empty() ? "" : bloqueante->Chamadas()[0].texto);
        if (c.email) {
            EXPECT_TRUE(emailComDialogoAberto) << "the alert e-mail waited for the dialog to close";
        }
        ASSERT_FALSE(janela_.alertas.empty()) << Log();
        EXPECT_EQ(janela_.alertas[0].rfind(c.alerta, 0), 0u) << janela_.alertas[0];
        EXPECT_EQ(janela_.bandeja.size(), 1u);
        EXPECT_NE(ReadFile(foundation::GetLogArquivo().NomeArquivo())
                      .find(testsupport::ComoNoLog(janela_.alertas[0].substr(c.alerta.find(": ") + 2))),
                  std::string::npos);

        WriteFile(loja_.programa_.path() / "tarvimel.ini", ini);
        loja_.Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + diretorio + "'");
        monitor::InicioMonitor::LerIniMonitor(estado_);
        monitor::CarregarConfigNFCe();
    }
    EXPECT_EQ(loja_.Vezes("envia"), 0);
    foundation::mail::DefinirOpcoesSmtp({});
    monitor::ParamMonitor().GerarAlertas = false;
}

TEST_F(TransmissaoNotasTest, AConsultationWithoutAnswerReachesTheAlertsList) {
    // The signer (or SEFAZ) stays silent on both consultations: the alert
    // names the note and says why; the transmission still goes.
    loja_.assinador_.SetScenario("* consultanota sem-resposta\n");
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    ASSERT_EQ(janela_.alertas.size(), 1u) << Log();
    EXPECT_EQ(janela_.alertas[0].rfind("123: ", 0), 0u) << janela_.alertas[0];
    EXPECT_GT(janela_.alertas[0].size(), std::string("123: ").size());
    EXPECT_EQ(loja_.Vezes("envia"), 1);
}

TEST_F(TransmissaoNotasTest, ASignerThatCannotBeStartedIsToldOnceAndTheNotesWait) {
    // The signer program moved away: the run waits for no answer file,
    // says once which program could not be run and why, and leaves every
    // note waiting for a later run.
    fs::remove(loja_.assinador_.program());
    *loja_.dormido_ = std::chrono::milliseconds(0);
    const std::string consultas = loja_.Coluna("CONTACONSULTA");
    janela_.linhas = {Linha("123"), Linha("123"), Linha("123")};
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    const std::string texto = "Não foi possível executar o programa assinador " +
                              loja_.assinador_.program().string() + ": " +
                              std::system_category().message(ENOENT) + ".";
    EXPECT_EQ(loja_.dormido_->count(), 0) << "waited for an answer that cannot come";
    EXPECT_EQ(janela_.alertas, std::vector<std::string>{"123: " + texto});
    const std::string log = Log();
    size_t vezes = 0;
    for (size_t p = log.find(texto); p != std::string::npos; p = log.find(texto, p + 1)) ++vezes;
    EXPECT_EQ(vezes, 1u) << log;
    EXPECT_EQ(janela_.bandeja, std::vector<std::string>{std::string(monitor::kFalhaTransmissaoBandeja) + " 1200"});
    EXPECT_EQ(loja_.Coluna("STATUS"), "T");
    EXPECT_EQ(loja_.Coluna("PROTOCOLO"), "<null>");
    // No consultation went out: none is counted against the hour's limit.
    EXPECT_EQ(loja_.Coluna("CONTACONSULTA"), consultas);
}

TEST_F(TransmissaoNotasTest, ANoteOutOfConsultationsReachesTheAlertsListWithItsTime) {
    // The note's consultations of the hour are used up (since 13:50): it
    // is not sent blind, and the alert says until when it waits. The time
    // was stored from the machine's clock (UTC) and is shown on the shop's
    // (São Paulo, -03:00), as the list shows the note's other times.
    testsupport::FusoMaquina utc("UTC0");
    loja_.Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 5, DATAHORACONSULTA = '2024-03-05 13:50:00' "
                   "WHERE NUMNFCE = '123'");
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_EQ(loja_.Vezes("envia"), 0);
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    ASSERT_EQ(janela_.alertas.size(), 1u) << Log();
    EXPECT_EQ(janela_.alertas[0].rfind("123: ", 0), 0u) << janela_.alertas[0];
    EXPECT_NE(janela_.alertas[0].find("05/03/2024 11:50:00"), std::string::npos) << janela_.alertas[0];
}

TEST_F(TransmissaoNotasTest, AManualRunStopsAtABlockReadFreshAndAtANoToExcessiveRejections) {
    // A block armed after start-up: the message names its real end, on the
    // shop's clock (-03:00) while the machine's is on UTC.
    testsupport::FusoMaquina utc("UTC0");
    loja_.Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2024-03-05 15:12:09' WHERE CODEMPRESA = '01'");
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_NE(ui_->Chamadas()[0].texto.find("até 05/03/2024 12:12:09."), std::string::npos) << ui_->Chamadas()[0].texto;
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    EXPECT_TRUE(janela_.AcoesLivres());
    EXPECT_EQ(janela_.recargas, 0);
    loja_.Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = NULL WHERE CODEMPRESA = '01'");

    for (int i = 0; i < 15; ++i)
        loja_.Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 225, "
                       "'123', '1')");
    ui_->Limpar();
    ui_->Responder(foundation::ui::mrNao);
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_EQ(ui_->Chamadas()[0].texto.rfind("Identificamos um número excessivo de uma mesma rejeição para a NFC-e "
                                             "número 123 série 01.\r", 0),
              0u);
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);
    // An automatic run asks nothing and skips the note by its last rejection.
    ui_->Limpar();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_EQ(loja_.Vezes("consultanota"), 0);

    // "Yes": the run goes on and transmits the note.
    ui_->Limpar();
    ui_->Responder(foundation::ui::mrSim);
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_EQ(ui_->Chamadas()[0].texto.rfind("Identificamos um número excessivo", 0), 0u);
    EXPECT_GE(loja_.Vezes("consultanota"), 1);
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
}

TEST_F(TransmissaoNotasTest, TheDeviceObjectMailsTheAuthorisedNoteToTheConsumer) {
    monitor::DefinirFabricaDispositivo({});  // the program's own device object
    // Files of the same kinds that this run did not write stay.
    WriteFile(fs::path(loja_.Pasta()) / "DANF999_1.xml", "<NFe/>");
    WriteFile(fs::path(loja_.Pasta()) / "RetConsulta00000000000000000000000000000000000000000999.xml", "<x/>");
    testsupport::SmtpTestServer servidor("loja", "segredo");
    UsarServidorSmtp(servidor);
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(true, true);
    foundation::mail::DefinirOpcoesSmtp({});
    EXPECT_EQ(loja_.Coluna("STATUS"), "A");
    const auto mensagens = servidor.Messages(1);
    ASSERT_EQ(mensagens.size(), 1u) << (janela_.alertas.empty() ? "" : janela_.alertas[0]);
    EXPECT_EQ(mensagens[0]["rcpt_tos"][0], "cliente@example.com");
    std::vector<std::string> anexos;
    for (const auto& a : mensagens[0]["attachments"]) anexos.push_back(a["filename"]);
    EXPECT_NE(std::find(anexos.begin(), anexos.end(), "XML_NFCE_123_1.XML"), anexos.end()) << mensagens[0].dump();
    EXPECT_FALSE(fs::exists(loja_.Pasta() + "/XML_NFCE_123_1.XML"));
    EXPECT_FALSE(fs::exists(loja_.Pasta() + "/DANFE_NFCE123_1.pdf"));
    // The working files the run wrote and read are gone: the DANFE's copy of
    // the signed XML, the consultations' answers and the signer's output.
    std::vector<std::string> restos;
    for (const auto& f : fs::directory_iterator(loja_.Pasta())) {
        const std::string nome = f.path().filename().string();
        if (nome.rfind("DANF", 0) == 0 || nome.rfind("RetConsulta", 0) == 0) restos.push_back(nome);
    }
    std::sort(restos.begin(), restos.end());
    EXPECT_EQ(restos, (std::vector<std::string>{"DANF999_1.xml",
                                                "RetConsulta00000000000000000000000000000000000000000999.xml"}));
    EXPECT_TRUE(monitor::CaixaSaidaEmail::Pendentes().empty());
}

}  // namespace
