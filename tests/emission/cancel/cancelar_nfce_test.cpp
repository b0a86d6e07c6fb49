// ctest-label: cancellation
// ctest-needs: firebird
#include "emission/cancel/cancelar_nfce.h"
#include "foundation/erp/identidade_nota.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include <pugixml.hpp>

#include "emission/cancel/gravar_retorno_cancelamento.h"
#include "emission/coluna_complnfce.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/executar_assinador.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "support/xml_schema.h"

namespace fs = std::filesystem;
using namespace emission;
using foundation::DateTime;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Note 123, series 1 (stored "01") of the sample branch 01 (SP, CNPJ
// 11222333000181), authorised with this key and protocol.
std::string Chave() {
    const std::string semDigito = "3524031122233300018165001000000123" "1" "12345678";
    return semDigito + TClassGerarXmlNfe::DigitoVerificadorChave(semDigito);
}
const std::string kProtocolo = "135240000000001";
const DateTime kAgora = DateTime::FromParts(2024, 3, 5, 14, 7, 9);
const std::string kMotivo = "Cliente desistiu";  // 16 characters
const std::string kEventoAusente = "O cancelamento não foi registrado: a resposta da SEFAZ não traz o evento.";

// The waits for answer files take no real time: the clock moves only when
// a wait sleeps, and sleeping returns at once.
TempoAssinador TempoInstantaneo() {
    auto agora = std::make_shared<std::chrono::steady_clock::time_point>();
    TempoAssinador t;
    t.agora = [agora] { return *agora; };
    t.dormir = [agora](std::chrono::milliseconds ms) { *agora += ms; };
    return t;
}

// One shop: the program folder with the signer stand-in, the XML folder,
// a fresh ERP database with the branch's event and consultation addresses
// and schema set, the note, the session of the branch and a fixed clock.
class Loja {
public:
    Loja()
        : assinador_(programa_.path()),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}),
          relogio_(kAgora),
          tempo_(TempoInstantaneo()) {
        foundation::ResetLogsForTests();
        conexao_.Open();
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '01'");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '4', '2', '1.00', "
                 "'https://sefaz.example/evento')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '6', '2', '4.00', "
                 "'https://sefaz.example/consulta')");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES ('PCN', '4.00', 1, "
                 "'envEventoCancNFe_v1.00.xsd')");
        Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, PROTOCOLO, "
                 "DATAHORAPROTOCOLO) VALUES ('01', '123', '01', 'A', '" +
                 Chave() + "', '" + kProtocolo + "', '05.03.2024 10:00:00')");
        foundation::TSessao::getInstancia().setFilialLogada("01", &conexao_);
        config_ = CarregarConfigECF(conexao_, ConfiguracaoMonitor{"01", "", 2, 3, ""});
    }
    ~Loja() {
        foundation::TParametrosBO::DestroyInstancia();
        foundation::ResetLogsForTests();
    }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    std::string Cancelar(const std::string& motivo = kMotivo, const std::string& serie = "1",
                         const std::string& numero = "123") {
        return CancelarNFCe(conexao_, "01", config_, motivo, serie, numero);
    }

    // A column of the note's row, as text ("<null>" for NULL).
    std::string Coluna(const std::string& coluna) { return testemissao::ColunaComplnfce(conexao_, coluna); }

    // The verbs the signer ran, in order.
    std::vector<std::string> Verbos() const {
        std::vector<std::string> verbos;
        for (const auto& run : assinador_.Invocations()) verbos.push_back(run.empty() ? "" : run.front());
        return verbos;
    }

    // The one file of the XML folder whose name begins with `prefixo`.
    std::optional<fs::path> Arquivo(const std::string& prefixo) const {
        for (const auto& e : fs::directory_iterator(xml_.path()))
            if (e.path().filename().string().rfind(prefixo, 0) == 0 && e.path().extension() == ".xml")
                return e.path();
        return std::nullopt;
    }

    bool PastaXmlVazia() const { return fs::is_empty(xml_.path()); }

    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir xml_;
    testsupport::SignerStandIn assinador_;
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
    foundation::ScopedClock relogio_;
    ScopedTempoAssinador tempo_;
    TConfigECF config_;
};

class CancelarNFCeTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The publication thread gets no connection here: it starts and
        // ends at once, and the test only looks at whether it was started.
        GetThreadTransmissaoNFeWSZyn().setFabricaConexao(
            []() -> std::unique_ptr<foundation::SqlConnection> { throw foundation::Erro("sem banco no teste"); });
    }
};

}  // namespace

// The reason decides whether the event goes out; a registered event is
// stored as SEFAZ answered it and queued for publication.
TEST_F(CancelarNFCeTest, RegisteredEventIsStoredAndQueued) {
    struct {
        std::string motivo;
        std::string esperado;
    } casos[] = {
        {kMotivo, ""},
        {"Cliente desisti", "Motivo deve ser maior que 15 e menor que 255."},  // 15 characters
        {"Troca & devolução <imediata>", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        Loja loja;
        loja.assinador_.SetScenario("* cartacorrecao autoriza\n");
        EXPECT_EQ(loja.Cancelar(c.motivo), c.esperado);
        if (!c.esperado.empty()) {
            // Refused before anything was signed or sent; nothing stored.
            EXPECT_EQ(loja.Verbos(), std::vector<std::string>{"consultanota"});
            EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "<null>");
            EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "<null>");
            continue;
        }
        EXPECT_EQ(loja.Verbos(), (std::vector<std::string>{"consultanota", "assina", "cartacorrecao"}));
        const auto runs = loja.assinador_.Invocations();
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[1].at(1), "infEvento");
        EXPECT_EQ(runs[1].at(2), runs[1].at(3));  // signed in place
        EXPECT_EQ(runs[2].at(1), "https://sefaz.example/evento");
        EXPECT_EQ(runs[2].at(2), "35;1.00");

        // The signed request: named after the moment, valid, with the reason as text.
        const auto requisicao = loja.Arquivo("CancAssinada");
        ASSERT_TRUE(requisicao);
        EXPECT_EQ(requisicao->filename().string(), "CancAssinada050324140709.xml");
        EXPECT_EQ(runs[1].at(2), requisicao->string());
        const std::string textoRequisicao = ReadFile(*requisicao);
        EXPECT_EQ(testsupport::ValidateAgainstSchema(textoRequisicao, "envEventoCancNFe_v1.00.xsd"), "");
        pugi::xml_document pedido;
        ASSERT_TRUE(pedido.load_string(textoRequisicao.c_str()));
        const auto inf = pedido.child("envEvento").child("evento").child("infEvento");
        EXPECT_EQ(inf.child("detEvento").child_value("xJust"), c.motivo);
        EXPECT_EQ(inf.child_value("chNFe"), Chave());
        EXPECT_STREQ(inf.child_value("CNPJ"), "11222333000181");
        EXPECT_STREQ(inf.child("detEvento").child_value("nProt"), kProtocolo.c_str());

        // What is stored: the answer, the event with its answer, the reason,
        // and the mark for the publication thread.
        const std::string resposta = loja.Coluna("CANCELAMENTOXML");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(resposta, "retEnvEventoCancNFe_v1.00.xsd"), "");
        const std::string proc = loja.Coluna("CANCELASSINADAXML");
        EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  "
                             "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">\r\n<evento ",
                             0),
                  0u)
            << proc;
        EXPECT_EQ(proc.substr(proc.size() - 19), "</procEventoNFe >\r\n");
        EXPECT_EQ(proc.find("</envEvento>"), std::string::npos);
        EXPECT_EQ(proc.find("</retEnvEvento>"), std::string::npos);
        pugi::xml_document procDoc;
        ASSERT_TRUE(procDoc.load_string(proc.c_str())) << proc;
        const auto procEvento = procDoc.child("procEventoNFe");
        EXPECT_EQ(procEvento.child("evento").child("infEvento").child("detEvento").child_value("xJust"), c.motivo);
        EXPECT_TRUE(procEvento.child("evento").child("Signature"));
        EXPECT_STREQ(procEvento.child("retEvento").child("infEvento").child_value("cStat"), "135");
        EXPECT_EQ(loja.Coluna("MOTIVOCANC"), c.motivo);
        EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
        EXPECT_EQ(loja.Coluna("STATUS"), "A");
        EXPECT_TRUE(GetThreadTransmissaoNFeWSZyn().iniciada());
    }
}

// A cancellation SEFAZ accepts out of time (155) is stored and queued like
// a registered one.
TEST_F(CancelarNFCeTest, CancellationOutOfTimeIsStoredLikeARegisteredOne) {
    Loja loja;
    loja.assinador_.SetScenario("* cartacorrecao autoriza 155\n");
    EXPECT_EQ(loja.Cancelar(), "");
    EXPECT_EQ(loja.Verbos(), (std::vector<std::string>{"consultanota", "assina", "cartacorrecao"}));
    EXPECT_EQ(testsupport::ValidateAgainstSchema(loja.Coluna("CANCELAMENTOXML"), "retEnvEventoCancNFe_v1.00.xsd"),
              "");
    const std::string proc = loja.Coluna("CANCELASSINADAXML");
    pugi::xml_document procDoc;
    ASSERT_TRUE(procDoc.load_string(proc.c_str())) << proc;
    EXPECT_STREQ(procDoc.child("procEventoNFe").child("retEvento").child("infEvento").child_value("cStat"), "155");
    EXPECT_EQ(loja.Coluna("MOTIVOCANC"), kMotivo);
    EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
    EXPECT_TRUE(GetThreadTransmissaoNFeWSZyn().iniciada());
}

// The event never precedes the authorisation it cancels.
TEST_F(CancelarNFCeTest, EventMomentAfterTheAuthorisation) {
    struct {
        const char* protocolo;  // DATAHORAPROTOCOLO
        const char* dhEvento;
    } casos[] = {
        {"05.03.2024 15:30:00", "2024-03-05T15:30:01-03:00"},  // authorised "after" now: one second later
        {"05.03.2024 14:07:09", "2024-03-05T14:07:09-03:00"},  // the same moment is kept
        {"05.03.2024 10:00:00", "2024-03-05T14:07:09-03:00"},
        {nullptr, "2024-03-05T14:07:09-03:00"},                 // no moment stored
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.protocolo ? c.protocolo : "null");
        Loja loja;
        loja.assinador_.SetScenario("* cartacorrecao autoriza\n");
        loja.Executar(std::string("UPDATE COMPLNFCE SET DATAHORAPROTOCOLO = ") +
                      (c.protocolo ? "'" + std::string(c.protocolo) + "'" : "NULL"));
        EXPECT_EQ(loja.Cancelar(), "");
        const auto requisicao = loja.Arquivo("CancAssinada");
        ASSERT_TRUE(requisicao);
        pugi::xml_document pedido;
        ASSERT_TRUE(pedido.load_file(requisicao->c_str()));
        EXPECT_STREQ(pedido.child("envEvento").child("evento").child("infEvento").child_value("dhEvento"), c.dhEvento);
    }
}

// SEFAZ holds the note as cancelled already: its answer is recorded on the
// note and nothing is signed or sent. A row that holds the registered
// cancellation already is left as it is.
TEST_F(CancelarNFCeTest, AlreadyCancelledNoteIsReconciledNotSent) {
    for (bool jaGravado : {false, true}) {
        SCOPED_TRACE(jaGravado ? "stored before" : "not stored");
        Loja loja;
        loja.assinador_.SetScenario("* consultanota cancelada\n");
        if (jaGravado) {
            loja.Executar(
                "UPDATE COMPLNFCE SET MOTIVOCANC = 'Motivo de antes', CANCELASSINADAXML = 'antes', CANCELAMENTOXML = "
                "'<retEnvEvento><retEvento><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                "<chNFe>" +
                Chave() + "</chNFe></infEvento></retEvento></retEnvEvento>'");
        }
        EXPECT_EQ(loja.Cancelar(), "");
        EXPECT_EQ(loja.Verbos(), std::vector<std::string>{"consultanota"});
        EXPECT_FALSE(loja.Arquivo("CancAssinada"));
        if (jaGravado) {
            EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "Motivo de antes");
            EXPECT_EQ(loja.Coluna("CANCELASSINADAXML"), "antes");
            EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "<null>");
            continue;
        }
        // The reason SEFAZ registered the cancellation with.
        EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "Cancelamento registrado diretamente na SEFAZ");
        EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
        const std::string proc = loja.Coluna("CANCELASSINADAXML");
        pugi::xml_document procDoc;
        ASSERT_TRUE(procDoc.load_string(proc.c_str())) << proc;
        EXPECT_EQ(procDoc.child("procEventoNFe").child("evento").child("infEvento").child_value("chNFe"), Chave());
        EXPECT_STREQ(procDoc.child("procEventoNFe").child("retEvento").child("infEvento").child_value("cStat"), "135");
        const std::string resposta = loja.Coluna("CANCELAMENTOXML");
        EXPECT_EQ(resposta.rfind("<retEvento", 0), 0u) << resposta;
    }
}

// Nothing to cancel: stopped at once with the reason, before the signer
// runs at all and before any file is written.
TEST_F(CancelarNFCeTest, NoteThatCannotBeCancelledIsRefusedBeforeTheSigner) {
    struct {
        const char* caso;
        const char* preparo;  // SQL run first, or nullptr
        std::string numero;
        std::string esperado;
    } casos[] = {
        {"number that is no number", nullptr, "12A",
         "Erro ao selecionar a Nota Fiscal.\rA série da nota fiscal deverá ser \"U\"."},
        {"note without protocol", "UPDATE COMPLNFCE SET PROTOCOLO = NULL", "123",
         "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: " + Chave() +
             ", número do protocolo: ."},
        {"note with a blank protocol", "UPDATE COMPLNFCE SET PROTOCOLO = '   '", "123",
         "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: " + Chave() +
             ", número do protocolo: ."},
        {"note without key", "UPDATE COMPLNFCE SET CHAVEACESSO = NULL", "123",
         "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: , número do protocolo: " +
             kProtocolo + "."},
        {"no such note", nullptr, "124",
         "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: , número do protocolo: ."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Loja loja;
        loja.assinador_.SetScenario("* cartacorrecao autoriza\n");
        if (c.preparo) loja.Executar(c.preparo);
        EXPECT_EQ(loja.Cancelar(kMotivo, "1", c.numero), c.esperado);
        EXPECT_TRUE(loja.assinador_.Invocations().empty());
        EXPECT_TRUE(loja.PastaXmlVazia());
        EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "<null>");
        EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "<null>");
    }
}

// An event SEFAZ did not register, or an answer that never came, is a
// failure: its text comes back and nothing is stored.
TEST_F(CancelarNFCeTest, UnregisteredEventIsAFailureAndNothingIsStored) {
    struct {
        const char* cenario;
        std::string esperado;  // the beginning of the text
    } casos[] = {
        {"* cartacorrecao rejeita 573 Duplicidade de evento", "Status: 573 - "},
        {"* cartacorrecao sem-resposta", "Arquivo de retorno "},
        {"* cartacorrecao erro-fatal Certificado vencido", "Certificado vencido"},
        // the batch refused as a whole: no infEvento, the batch's own code and reason
        {"* cartacorrecao lote 656 Rejeição: Consumo Indevido",
         "Status: 656 - A SEFAZ bloqueou temporariamente o envio por excesso de rejeições repetidas."},
        {"* cartacorrecao lote 215 Rejeição: Falha no schema XML", "Status: 215 - Rejeição: Falha no schema XML"},
        // a batch answer claiming a registration registers nothing without its event
        {"* cartacorrecao lote 135 Evento registrado e vinculado a NF-e", kEventoAusente},
        {"* cartacorrecao lote 155 Cancelamento homologado fora de prazo", kEventoAusente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        Loja loja;
        loja.assinador_.SetScenario(std::string(c.cenario) + "\n");
        const std::string resultado = loja.Cancelar();
        EXPECT_EQ(resultado.rfind(c.esperado, 0), 0u) << resultado;
        EXPECT_EQ(loja.Verbos(), (std::vector<std::string>{"consultanota", "assina", "cartacorrecao"}));
        EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "<null>");
        EXPECT_EQ(loja.Coluna("CANCELAMENTOXML"), "<null>");
        EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "<null>");
    }
}

// The storing on its own: an answer without verAplic gets SEF's before its
// first cStat; the row is found by the numeric series; a file that cannot
// be read leaves the row untouched and raises.
TEST_F(CancelarNFCeTest, StoringTheAnswer) {
    Loja loja;
    const fs::path requisicao = loja.xml_ / "pedido.xml";
    const fs::path resposta = loja.xml_ / "resposta.xml";
    WriteFile(requisicao,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"1.00\"><idLote>7</idLote>\r\n<evento versao=\"1.00\"><infEvento Id=\"ID1\"/></evento>"
              "</envEvento>\r\n");
    WriteFile(resposta,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento versao=\"1.00\"><idLote>7</idLote>"
              "<tpAmb>2</tpAmb><cOrgao>35</cOrgao>\r\n<cStat>128</cStat><xMotivo>Lote processado</xMotivo>"
              "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>");

    EXPECT_THROW(
        {
            try {
                GravarRetornoCancelamento(loja.conexao_, foundation::TIdentidadeNota("01", "123", "1"), "1.00",
                                          requisicao.string(), (loja.xml_ / "nenhum.xml").string(), kMotivo);
            } catch (const foundation::Erro& e) {
                EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar complnfe. Motivo: ", 0), 0u) << e.what();
                throw;
            }
        },
        foundation::Erro);
    EXPECT_EQ(loja.Coluna("MOTIVOCANC"), "<null>");
    EXPECT_FALSE(loja.conexao_.InTransaction());

    GravarRetornoCancelamento(loja.conexao_, foundation::TIdentidadeNota(" 01 ", " 123 ", " 1 "), "1.00",
                              requisicao.string(), resposta.string(), kMotivo);
    EXPECT_EQ(loja.Coluna("CANCELAMENTOXML"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento versao=\"1.00\"><idLote>7</idLote>"
              "<tpAmb>2</tpAmb><cOrgao>35</cOrgao><verAplic>SEF</verAplic><cStat>128</cStat><xMotivo>Lote "
              "processado</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento>"
              "</retEnvEvento>");
    EXPECT_EQ(loja.Coluna("CANCELASSINADAXML"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"1.00\">\r\n<evento versao=\"1.00\"><infEvento Id=\"ID1\"/></evento>\r\n"
              "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento>\r\n"
              "</procEventoNFe >\r\n");
    EXPECT_EQ(loja.Coluna("MOTIVOCANC"), kMotivo);
    EXPECT_EQ(loja.Coluna("SINCCANCELAMENTO"), "1");
    EXPECT_FALSE(loja.conexao_.InTransaction());
}
