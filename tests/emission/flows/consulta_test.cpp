// ctest-label: transmission
// ctest-needs: firebird
#include "emission/flows/consultar_nfce.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <thread>

#include "emission/documents/esefaz.h"
#include "emission/flows/executar_consulta_situacao.h"
#include "emission/flows/reconciliar_cancelamento.h"
#include "emission/signer/executar_assinador.h"
#include "emission/flows/transmitir_xml.h"
#include "loja_transmissao.h"

using namespace emission;
using namespace testtransmissao;

namespace {

class ConsultaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SemBancoNaPublicacao(); }
};

NotaConsultada Nota() { return NotaConsultada{"01", "123", "1", kChave}; }

std::string Consultar(Loja& loja, const std::string& status = "T") {
    return ConsultarNFCe(loja.conexao_, status, "S", Nota(), loja.config_);
}

// The ESefaz a consultation raises: its cStat and message.
std::pair<std::string, std::string> Recusa(Loja& loja, const std::string& status = "T") {
    try {
        const std::string r = Consultar(loja, status);
        ADD_FAILURE() << "no ESefaz, returned " << r;
    } catch (const ESefaz& e) {
        return {e.cStat(), e.what()};
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
    }
    return {};
}

void EsperarProcValido(Loja& loja) {
    const std::string proc = loja.Coluna("PROTNFEASSINADAXML");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(proc, "procNFe_v4.00.xsd"), "") << proc;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(proc.c_str()));
    EXPECT_EQ(doc.child("nfeProc").child("protNFe").child("infProt").child_value("nProt"), loja.Coluna("PROTOCOLO"));
}

}  // namespace

// An authorising answer records the note as authorised, with its nfeProc,
// and queues it for publication.
TEST_F(ConsultaTest, AuthorisedAnswerIsRecorded) {
    for (const char* cStat : {"100", "150"}) {
        SCOPED_TRACE(cStat);
        Loja loja;
        loja.assinador_.SetScenario(std::string("* consultanota autoriza ") + cStat + "\n");
        EXPECT_EQ(Consultar(loja), "Autorizada");
        EXPECT_EQ(loja.Coluna("STATUS"), "A");
        EXPECT_EQ(loja.Coluna("STATUSPROC"), cStat);
        EXPECT_EQ(loja.Coluna("PROTOCOLO").size(), 15u);
        EXPECT_NE(loja.Coluna("DATAHORAPROTOCOLO"), "<null>");
        EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "1");
        EsperarProcValido(loja);
        EXPECT_FALSE(loja.conexao_.InTransaction());
    }
}

// Outcomes that are no authorisation raise ESefaz with the cStat, so a
// caller tells a denied note from one SEFAZ does not know.
TEST_F(ConsultaTest, OtherAnswersRaiseWithTheirStatus) {
    struct {
        const char* cenario;
        const char* statusNota;
        std::string cStat;
        std::string status;  // the row's status afterwards
    } casos[] = {
        {"* consultanota denega 301", "T", "301", "D"},
        {"* consultanota denega 205", "T", "205", "D"},
        {"* consultanota rejeita 217", "T", "217", "T"},
        {"* consultanota rejeita 217", "E", "217", "R"},
        {"* consultanota truncada", "T", "", "T"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cenario) + " " + c.statusNota);
        Loja loja;
        loja.assinador_.SetScenario(std::string(c.cenario) + "\n");
        const auto [cStat, mensagem] = Recusa(loja, c.statusNota);
        EXPECT_EQ(cStat, c.cStat);
        if (!c.cStat.empty()) {
            EXPECT_EQ(mensagem.rfind("Status: " + c.cStat + " - ", 0), 0u) << mensagem;
        } else {
            // An unreadable answer is reported as such, never as "Concluído.".
            EXPECT_EQ(mensagem.rfind("Arquivo de retorno da consulta ", 0), 0u) << mensagem;
        }
        EXPECT_EQ(loja.Coluna("STATUS"), c.status);
        EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "<null>");
        EXPECT_FALSE(loja.conexao_.InTransaction());
    }
}

// A consultation that found no authorisation leaves a placeholder nfeProc;
// the next authorising consultation replaces it with the real one.
TEST_F(ConsultaTest, PlaceholderProcIsReplacedByTheAuthorisation) {
    Loja loja;
    loja.assinador_.SetScenario("* consultanota rejeita 217\n");
    EXPECT_EQ(Recusa(loja).first, "217");
    EXPECT_NE(loja.Coluna("PROTNFEASSINADAXML").find("<tpAmb></tpAmb>"), std::string::npos);
    loja.assinador_.SetScenario("* consultanota autoriza\n");
    EXPECT_EQ(Consultar(loja), "Autorizada");
    EXPECT_EQ(loja.Coluna("PROTNFEASSINADAXML").find("<tpAmb></tpAmb>"), std::string::npos);
    EsperarProcValido(loja);
}

// A cancelled note: the signed cancellation left in the XML folder is
// picked up, then SEFAZ's event is recorded with its own reason.
TEST_F(ConsultaTest, CancelledNoteIsReconciledWithItsReason) {
    Loja loja;
    testsupport::WriteFile(loja.xml_.path() / "CancAssinada050324100000.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<envEvento><evento><infEvento><chNFe>" +
                               kChave +
                               "</chNFe><detEvento><xJust>Cliente desistiu da compra</xJust></detEvento></infEvento>"
                               "</evento></envEvento>\r\n");
    loja.assinador_.SetScenario("* consultanota cancelada\n");
    EXPECT_EQ(Recusa(loja).first, "101");
    EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "Cancelamento registrado diretamente na SEFAZ");
    EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
    const std::string proc = loja.Coluna("CANCELASSINADAXML");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(proc.c_str())) << proc;
    EXPECT_STREQ(doc.child("procEventoNFe").child("retEvento").child("infEvento").child_value("cStat"), "135");
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
}

// Five counted consultations of a note in an hour are the limit: the sixth
// is refused without running the signer and without a request file. The
// count lives on the note's own row (number without zeros, stored series).
TEST_F(ConsultaTest, SixthConsultationInAnHourIsRefused) {
    Loja loja;
    loja.assinador_.SetScenario("* consultanota rejeita 217\n");
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Recusa(loja).first, "217");
        EXPECT_EQ(loja.Coluna("CONTACONSULTA"), std::to_string(i));
    }
    EXPECT_EQ(loja.Vezes("consultanota"), 5);
    const auto [cStat, mensagem] = Recusa(loja);
    EXPECT_EQ(cStat, "");
    EXPECT_EQ(mensagem,
              "A consulta para validar se esta nota já se encontra no banco de dados da SEFAZ ficará temporariamente "
              "paralisada até 05/03/2024 15:07:09 pois foi identificado um número excessivo de consultas desta nota "
              "em um período de 1 hora. A realização de várias consultas repetidas pode causar o bloqueio temporário "
              "na SEFAZ que acabaria afetando as consultas para todas as notas. Por favor, aguarde este prazo para "
              "realização de novas consultas para esta nota.");
    EXPECT_EQ(loja.Vezes("consultanota"), 5);
    for (const auto& nome : loja.ArquivosXml()) EXPECT_NE(nome.rfind("Consulta", 0), 0u) << nome;
}

// The limit counts the note whichever way the ERP stored its number; the
// key always carries it with 8 digits.
TEST_F(ConsultaTest, LimitFindsTheNoteInEveryStoredNumberForm) {
    for (const std::string guardado : {"123", "000123", "00000123"}) {
        SCOPED_TRACE(guardado);
        Loja loja;
        loja.Executar("DELETE FROM COMPLNFCE WHERE NUMNFCE <> '123'");  // sample notes of other forms
        loja.Executar("UPDATE COMPLNFCE SET NUMNFCE = '" + guardado + "', CONTACONSULTA = 5, DATAHORACONSULTA = "
                      "'05.03.2024 14:00:00'");
        RetornoConsultaSituacao retorno;
        const std::string resultado = ExecutarConsultaSituacao(loja.conexao_, kChave, retorno, "01", false, loja.config_);
        EXPECT_NE(resultado.find("temporariamente paralisada até 05/03/2024 15:00:00"), std::string::npos) << resultado;
        EXPECT_EQ(loja.Vezes("consultanota"), 0);
        loja.Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 1");
        EXPECT_EQ(ExecutarConsultaSituacao(loja.conexao_, kChave, retorno, "01", false, loja.config_), "Concluído.");
        EXPECT_EQ(testemissao::ColunaComplnfce(loja.conexao_, "CONTACONSULTA", guardado), "2");
    }
}

// A key of normal emission (type 1) is consulted without being counted.
TEST_F(ConsultaTest, NormalEmissionKeyIsNotCounted) {
    Loja loja;
    loja.assinador_.SetScenario("* consultanota rejeita 217\n");
    std::string chave = kChave;
    chave[34] = '1';
    RetornoConsultaSituacao retorno;
    EXPECT_EQ(ExecutarConsultaSituacao(loja.conexao_, chave, retorno, "01", false, loja.config_), "Concluído.");
    EXPECT_EQ(retorno.cStat, "217");
    EXPECT_EQ(loja.Coluna("CONTACONSULTA"), "<null>");
}

// A consultation counts against the hour's limit from the moment its program
// runs, so a monitor ended while it waits has already counted one that may
// have reached SEFAZ. One whose program could not be started asked nothing
// and takes its count back.
TEST_F(ConsultaTest, AConsultationCountsOnceItsProgramRuns) {
    Loja loja;
    loja.Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 2, DATAHORACONSULTA = '05.03.2024 14:00:00'");
    loja.assinador_.SetScenario("* consultanota trava 120\n");
    std::string contadasDurante = "?";
    std::thread vigia([&] {
        // Looks at the row from another connection while the program still
        // runs, then stops it, as the point of sale stops a silent signer.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (loja.Vezes("consultanota") == 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        foundation::SqlConnection outra(
            foundation::ConnectionParams{loja.db_.path().string(), loja.db_.user(), loja.db_.password(), ""});
        contadasDurante = testemissao::ColunaComplnfce(outra, "CONTACONSULTA");
        outra.Close();
        FinalizarAssinador();
    });
    RetornoConsultaSituacao retorno;
    const std::string resultado = ExecutarConsultaSituacao(loja.conexao_, kChave, retorno, "01", false, loja.config_);
    vigia.join();
    EXPECT_EQ(loja.Vezes("consultanota"), 1);
    EXPECT_EQ(contadasDurante, "3");
    EXPECT_EQ(loja.Coluna("CONTACONSULTA"), "3");
    EXPECT_EQ(retorno.cStat, "") << resultado;

    fs::remove(loja.assinador_.program());
    EXPECT_THROW(ExecutarConsultaSituacao(loja.conexao_, kChave, retorno, "01", false, loja.config_),
                 EAssinadorNaoIniciado);
    EXPECT_EQ(loja.Coluna("CONTACONSULTA"), "3");
}

// An empty key is refused before anything runs.
TEST_F(ConsultaTest, EmptyKey) {
    Loja loja;
    NotaConsultada nota = Nota();
    nota.DefinirChave("  ");
    EXPECT_THROW(
        {
            try {
                ConsultarNFCe(loja.conexao_, "T", "S", nota, loja.config_);
            } catch (const foundation::Erro& e) {
                EXPECT_STREQ(e.what(), "A chave de acesso informada está vazia.");
                throw;
            }
        },
        foundation::Erro);
    EXPECT_TRUE(loja.Verbos().empty());
    EXPECT_FALSE(ConsultarAutorizacao(loja.conexao_, nota, loja.config_));
}

// The answer on disk after a time-out: an authorisation is recorded, any
// other answer raises with its status.
TEST_F(ConsultaTest, AnswerAlreadyOnDisk) {
    Loja loja;
    loja.assinador_.SetScenario("* consultanota denega 301\n");
    RetornoConsultaSituacao retorno;
    ExecutarConsultaSituacao(loja.conexao_, kChave, retorno, "01", false, loja.config_);
    try {
        ProcessarRetornoConsulta(loja.conexao_, Nota());
        ADD_FAILURE() << "no ESefaz";
    } catch (const ESefaz& e) {
        EXPECT_EQ(e.cStat(), "301");
    }
    Loja outra;
    outra.assinador_.SetScenario("* consultanota autoriza\n");
    ExecutarConsultaSituacao(outra.conexao_, kChave, retorno, "01", false, outra.config_);
    ProcessarRetornoConsulta(outra.conexao_, Nota());
    EXPECT_EQ(outra.Coluna("STATUS"), "A");
    EXPECT_EQ(outra.Coluna("SINCEMISSAO"), "1");
    EsperarProcValido(outra);
}

namespace {

// SEFAZ's consultation answer for a cancelled note (101) with its registered
// event (135); `det` is the event's detEvento, if any.
std::string RespostaCancelada(const std::string& det) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SEF</verAplic><cStat>101</cStat><xMotivo>Cancelamento de NF-e "
           "homologado</xMotivo><cUF>23</cUF><dhRecbto>2024-03-05T14:00:00-03:00</dhRecbto><chNFe>" + kChave +
           "</chNFe><procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + kChave +
           "01\"><chNFe>" + kChave + "</chNFe>" + det +
           "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SEF</verAplic>"
           "<cOrgao>23</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" +
           kChave + "</chNFe></infEvento></retEvento></procEventoNFe></retConsSitNFe>";
}

}  // namespace

// The reason a reconciled cancellation is stored with: SEFAZ's event's,
// else the one the row holds, else the fixed text.
TEST_F(ConsultaTest, ReconciledCancellationReason) {
    struct {
        const char* xJust;         // in SEFAZ's event; nullptr: none
        const char* guardado;      // MOTIVOCANC of the row; nullptr: NULL
        std::string esperado;
    } casos[] = {
        {"Cliente trocou de produto", "Motivo guardado", "Cliente trocou de produto"},
        {nullptr, "Motivo guardado", "Motivo guardado"},
        {nullptr, nullptr, "Desistiu da compra"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        Loja loja;
        if (c.guardado) loja.Executar(std::string("UPDATE COMPLNFCE SET MOTIVOCANC = '") + c.guardado + "'");
        const std::string det = c.xJust ? std::string("<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                                                      "<nProt>123456789012345</nProt><xJust>") +
                                              c.xJust + "</xJust></detEvento>"
                                        : std::string();
        testsupport::WriteFile(ArquivoRetConsulta(loja.Pasta(), kChave), RespostaCancelada(det));
        EXPECT_TRUE(ReconciliarCancelamento(loja.conexao_, foundation::TIdentidadeNota("01", "123", "1", kChave)));
        EXPECT_EQ(loja.Coluna("MOTIVOCANC"), c.esperado);
        EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
    }
}

// What the row already holds as the cancellation's answer: only an event's
// own 135 counts as registered; a batch answer without its event, whatever
// its status, is replaced by SEFAZ's event.
TEST_F(ConsultaTest, ReconciliationReplacesAnAnswerWithoutItsEvent) {
    struct {
        const char* nome;
        std::string guardado;  // CANCELAMENTOXML of the row
        bool grava;
    } casos[] = {
        {"event registered", "<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>135</cStat><xMotivo>"
                             "Evento registrado</xMotivo><chNFe>" + kChave + "</chNFe></infEvento></retEvento>"
                             "</retEnvEvento>", false},
        {"batch 135 without event", "<retEnvEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                                    "</retEnvEvento>", true},
        {"batch 155 without event", "<retEnvEvento><cStat>155</cStat><xMotivo>Fora de prazo</xMotivo>"
                                    "</retEnvEvento>", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Loja loja;
        loja.Executar("UPDATE COMPLNFCE SET CANCELAMENTOXML = '" + c.guardado + "'");
        testsupport::WriteFile(ArquivoRetConsulta(loja.Pasta(), kChave), RespostaCancelada(""));
        EXPECT_EQ(ReconciliarCancelamento(loja.conexao_, foundation::TIdentidadeNota("01", "123", "1", kChave)),
                  c.grava);
        const std::string gravado = loja.Coluna("CANCELAMENTOXML");
        if (c.grava) {
            EXPECT_NE(gravado.find("<retEvento"), std::string::npos) << gravado;
            EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
        } else {
            EXPECT_EQ(gravado, c.guardado);
        }
    }
}
