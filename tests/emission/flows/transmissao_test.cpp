// ctest-label: transmission
// ctest-needs: firebird
#include "emission/flows/transmitir_xml.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "emission/documents/ret_cons_reci_nfe.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/flows/gravar_protocolo.h"
#include "emission/flows/montar_nfe_proc.h"
#include "foundation/util/charset.h"
#include "foundation/util/texto.h"
#include "loja_transmissao.h"

using namespace emission;
using namespace testtransmissao;

namespace {

const char* const kSemResposta =
    "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.\r\nConsulte a NF-e, pela rotina de NF-e "
    "-> Pesquisa Status NF-e.";

class TransmissaoTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SemBancoNaPublicacao(); }
};

bool Comeca(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }

struct Caso {
    const char* nome;
    std::string cenario;
    bool sincrono = false;
    // Expected outcome: "" = authorised; otherwise the result begins with
    // `resultado` and the row carries `status`.
    std::string resultado;
    std::string status = "T";
    int resultados = -1;      // runs of "resultado" (-1: not checked)
    int consultas = -1;       // runs of "consultanota" (-1: not checked)
};

}  // namespace

// Every scenario ends in the right state with the right text; nothing that
// is no authorisation comes back empty.
TEST_F(TransmissaoTest, ScenariosEndInTheRightStateAndText) {
    const std::vector<Caso> casos = {
        {"async authorised", "", false, "", "A", 1, 0},
        {"sync authorised", "* envia sincrono\n", true, "", "A", 0, 0},
        {"async 105 until the attempts run out", "* resultado processando 16\n", false, "Lote em processamento", "T",
         15, 1},
        {"async 105 three times, then authorised", "* resultado processando 3\n", false, "", "A", 4, 0},
        {"sync 105 answered 60 times", "* envia sincrono\n* envia lote 105\n", true, "Lote em processamento", "T", 0,
         1},
        {"async denial 301", "* envia denega 301 Uso Denegado: Irregularidade fiscal do emitente\n", false,
         "-Rejeicao-Uso Denegado: Irregularidade fiscal do emitente junto a SEFAZ.", "D", 1, 1},
        {"sync denial 301", "* envia sincrono\n* envia denega 301 Uso Denegado: Irregularidade fiscal do emitente\n",
         true, "-Rejeicao- Status: 301 - Uso Denegado: Irregularidade fiscal do emitente", "D", 0, 1},
        {"async denial 110 is a rejection of its own", "* envia denega 110 Uso Denegado\n", false,
         "-Rejeicao-Uso Denegado", "R", 1, 1},
        {"rejection 704", "* envia rejeita 704 Rejeicao: NFC-e com Data-Hora de emissao atrasada\n", false,
         "-Rejeicao-Rejeicao: NFC-e com Data-Hora de emissao atrasada", "R", 1, 1},
        {"batch refused 656", "* envia lote 656 Rejeicao: Consumo Indevido\n", false, "Rejeicao: Consumo Indevido",
         "T", 0, 0},
        {"no answer", "* envia sem-resposta\n", false, "Arquivo de retorno ", "T", 0, 0},
        {"fatal error with explanation", "* envia erro-fatal Certificado vencido\n", false, "Certificado vencido", "T",
         0, 0},
        {"fatal error without explanation", "* envia erro-fatal\n", false, "Erro Fatal", "T", 0, 0},
        {"result program always fails", "* resultado erro-fatal Servico paralisado\n", false, kSemResposta, "T", 16,
         1},
        {"protNFe for another key, SEFAZ does not know the note",
         "* resultado outra-chave\n* consultanota rejeita 217\n", false,
         "-Rejeicao-O retorno da SEFAZ não trouxe o protocolo da nota de chave de acesso " + kChave + ".", "T", 1, 1},
        {"sync protNFe for another key", "* envia sincrono\n* envia outra-chave\n* consultanota rejeita 217\n", true,
         "-Rejeicao-O retorno da SEFAZ não trouxe o protocolo", "T", 0, 1},
        {"protNFe for another key, the rescue finds the authorisation", "* resultado outra-chave\n", false, "", "A", 1,
         1},
        {"doubled declaration", "* envia declaracao-dupla\n* resultado declaracao-dupla\n", false, "", "A", 1, 0},
        {"truncated submission answer", "* envia truncada\n", false, "", "T", 0, 0},
        {"truncated result, the rescue finds the authorisation", "* resultado truncada\n", false, "", "A", 1, 1},
        {"truncated result, SEFAZ does not know the note", "* resultado truncada\n* consultanota rejeita 217\n",
         false, "-Rejeicao-", "T", 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Loja loja;
        loja.assinador_.SetScenario(c.cenario);
        if (c.sincrono) {
            loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S'");
            loja.CarregarConfig();
        }
        const std::string resultado = TransmitirNota(loja);
        if (c.status == "A") {
            EXPECT_EQ(resultado, "");
            EsperarNotaAutorizada(loja);
        } else {
            EXPECT_NE(resultado, "");
            if (!c.resultado.empty()) {
                EXPECT_TRUE(Comeca(resultado, c.resultado)) << resultado;
            }
            EXPECT_EQ(loja.Coluna("STATUS"), c.status);
            // The last answer is kept on the note.
            EXPECT_EQ(loja.Coluna("ULTIMORETORNOSEFAZ"), foundation::Copy(resultado, 1, 100));
            EXPECT_NE(loja.Coluna("ULTIMATRANSMISSAO"), "<null>");
            if (c.status == "T") {
                EXPECT_EQ(loja.Coluna("PROTOCOLO"), "<null>");
                EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "<null>");
            }
        }
        if (c.resultados >= 0) {
            EXPECT_EQ(loja.Vezes("resultado"), c.resultados);
        }
        if (c.consultas >= 0) {
            EXPECT_EQ(loja.Vezes("consultanota"), c.consultas);
        }
        EXPECT_TRUE(GetThreadTransmissaoNFeWSZyn().iniciada());
    }
}

// The batch-result loop sleeps between attempts (2 s before and 0.3 s after
// each run), through the injected sleeper.
TEST_F(TransmissaoTest, ResultLoopSleepsBetweenAttempts) {
    Loja loja;
    loja.assinador_.SetScenario("* resultado processando 16\n");
    TransmitirNota(loja);
    EXPECT_GE(loja.dormido_->count(), 15 * 2300);
}

// A synchronous authorisation carrying SEFAZ's message to the taxpayer
// keeps it on the note and in the nfeProc.
TEST_F(TransmissaoTest, SynchronousMessageIsKept) {
    Loja loja;
    loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S'");
    loja.CarregarConfig();
    loja.assinador_.SetScenario("* envia sincrono\n* envia mensagem 200 Contribuinte com pendencia cadastral\n");
    EXPECT_EQ(TransmitirNota(loja), "");
    EsperarNotaAutorizada(loja);
    EXPECT_EQ(loja.Coluna("CODMENSAGEMSEFAZ"), "200");
    EXPECT_EQ(loja.Coluna("MENSAGEMSEFAZ"), "Contribuinte com pendencia cadastral");
    EXPECT_NE(loja.Coluna("PROTNFEASSINADAXML").find("<cMsg>200</cMsg><xMsg>Contribuinte com pendencia cadastral</xMsg>"),
              std::string::npos);
}

// The Amazonas form of the synchronous answer (a batch result whose
// protocol has no number) authorises the note with a valid nfeProc.
TEST_F(TransmissaoTest, SynchronousAnswerForms) {
    {
        Loja loja;
        loja.Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S', UFWS = 'AM'");
        loja.Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('AM', '2', '2', "
                      "'4.00', 'https://sefaz.example/AM/2')");
        loja.CarregarConfig();
        loja.assinador_.SetScenario("* envia sincrono\n* envia amazonas\n");
        const std::string resultado = TransmitirNota(loja);
        EXPECT_EQ(resultado, "");
        EXPECT_EQ(loja.Coluna("STATUS"), "A");
        EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "1");
        const std::string proc = loja.Coluna("PROTNFEASSINADAXML");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(proc, "procNFe_v4.00.xsd"), "") << proc;
    }
}

// A denial is recorded as D with SEFAZ's reason, and its nfeProc carries the denial.
TEST_F(TransmissaoTest, DenialKeepsReasonAndProtocol) {
    Loja loja;
    loja.assinador_.SetScenario("* envia denega 301 Uso Denegado: Irregularidade fiscal do emitente\n");
    const std::string resultado = TransmitirNota(loja);
    EXPECT_NE(resultado.find("Irregularidade fiscal do emitente"), std::string::npos);
    EXPECT_EQ(loja.Coluna("STATUS"), "D");
    EXPECT_EQ(loja.Coluna("STATUSPROC"), "301");
    EXPECT_NE(loja.Coluna("PROTOCOLO"), "<null>");
    EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "<null>");
}

// The item a rejection points to is named by its code and description;
// only the digits right after the marker count.
TEST_F(TransmissaoTest, RejectedItemIsNamed) {
    struct {
        const char* motivo;
        std::string esperado;
    } casos[] = {
        {"Rejeicao: NCM inexistente [nItem:3]", "-Rejeicao-Rejeicao: NCM inexistente .\r\nItem: 003 - PRODUTO 3"},
        {"Rejeicao: NCM inexistente [nItem:2] regra 2024", "-Rejeicao-Rejeicao: NCM inexistente .\r\nItem: 002 - PRODUTO 2"},
        {"Rejeicao: NCM inexistente [NITEM:3]", "-Rejeicao-Rejeicao: NCM inexistente .\r\nItem: 003 - PRODUTO 3"},
        // No such item: SEFAZ's reason stays as it was.
        {"Rejeicao: NCM inexistente [nItem:9]", "-Rejeicao-Rejeicao: NCM inexistente [nItem:9]"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        Loja loja(3);
        loja.assinador_.SetScenario(std::string("* envia rejeita 778 ") + c.motivo + "\n");
        EXPECT_EQ(TransmitirNota(loja), c.esperado);
        EXPECT_EQ(loja.Coluna("STATUS"), "R");
        // The signed note on disk is untouched.
        EXPECT_TRUE(loja.Existe(ArquivoNFeAssinada(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1"))));
    }
}

// SEFAZ-MT may hold a note it refused the batch of: after such a failure
// the note is consulted once; its authorisation ends the transmission.
TEST_F(TransmissaoTest, MatoGrossoRescueAfterExcessiveUse) {
    for (bool conhecida : {false, true}) {
        SCOPED_TRACE(conhecida ? "SEFAZ holds the note" : "SEFAZ does not know the note");
        Loja loja;
        loja.Executar("UPDATE PARANFCE SET UFWS = 'MT'");
        loja.CarregarConfig();
        loja.Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 656, "
                      "'123', '1')");
        loja.assinador_.SetScenario(std::string("* envia lote 656 Rejeicao: Consumo Indevido\n") +
                                    (conhecida ? "* consultanota autoriza\n" : ""));
        const std::string resultado = TransmitirNota(loja);
        EXPECT_EQ(loja.Vezes("consultanota"), 1);
        EXPECT_EQ(loja.Vezes("resultado"), 0);
        if (conhecida) {
            EXPECT_EQ(resultado, "");
            EsperarNotaAutorizada(loja);
        } else {
            EXPECT_EQ(resultado, "Rejeicao: Consumo Indevido");
            EXPECT_EQ(loja.Coluna("STATUS"), "T");
        }
    }
}

// With SEFAZ's block in force nothing is sent and no file is touched; the
// text shows the end the check read, not the settings' start-up copy.
TEST_F(TransmissaoTest, BlockInForceSendsNothing) {
    Loja loja;
    loja.Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '05.03.2024 15:30:00'");
    const auto antes = loja.ArquivosXml();
    EXPECT_EQ(TransmitirNota(loja),
              "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até 05/03/2024 15:30:00.\r"
              "Por favor, aguarde este prazo para tentar novamente.");
    EXPECT_TRUE(loja.Verbos().empty());
    EXPECT_EQ(loja.ArquivosXml(), antes);
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
    EXPECT_EQ(loja.Coluna("ULTIMATRANSMISSAO"), "<null>");
}

// An access key that is neither empty nor 44 digits names no note: past
// the block check the note gets that failure as its last answer and the
// publication starts, as at the end of any transmission; with SEFAZ's block
// in force the block is the answer and nothing else happens.
TEST_F(TransmissaoTest, AMalformedKeyFailsTheNoteAfterTheBlockCheck) {
    struct Caso {
        const char* nome;
        bool bloqueio;
        std::string resultado;
        std::string ultima;  // ULTIMATRANSMISSAO: written or not
        int tipoPublicacao;  // the publication's kind after the call: 0 when it was started
    };
    const std::string bloqueada =
        "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até 05/03/2024 15:30:00.\r"
        "Por favor, aguarde este prazo para tentar novamente.";
    const Caso casos[] = {
        {"no block", false, "Chave de acesso inválida", "written", 0},
        {"block in force", true, bloqueada, "<null>", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Loja loja;
        if (c.bloqueio) loja.Executar("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '05.03.2024 15:30:00'");
        // Kind 3 (NFC-e only) stands until a start asks for all kinds.
        GetThreadTransmissaoNFeWSZyn().iniciar("01", "05/03/24", 3);
        const std::string resultado =
            FTransmitirXML(loja.conexao_, "01", NotasLote{{"123"}, {"1"}, {"2324011234"}}, loja.config_);
        EXPECT_TRUE(Comeca(resultado, c.resultado)) << resultado;
        EXPECT_TRUE(loja.Verbos().empty());
        EXPECT_EQ(loja.Coluna("STATUS"), "T");
        const std::string ultima = loja.Coluna("ULTIMATRANSMISSAO");
        EXPECT_EQ(ultima == "<null>" ? ultima : "written", c.ultima);
        EXPECT_EQ(GetThreadTransmissaoNFeWSZyn().tipo(), c.tipoPublicacao);
    }
}

// Offline without contingency: nothing is sent, the note says why. With
// contingency on, the check does not stop the submission.
TEST_F(TransmissaoTest, NoRoute) {
    {
        Loja loja;
        loja.online_ = false;
        EXPECT_EQ(TransmitirNota(loja), "Falha de comunicação com a internet.");
        EXPECT_TRUE(loja.Verbos().empty());
        EXPECT_EQ(loja.Coluna("ULTIMORETORNOSEFAZ"), "SEM COMUNICAÇÃO COM A SEFAZ");
        EXPECT_EQ(loja.Coluna("STATUS"), "T");
        EXPECT_EQ(loja.dormido_->count(), 600);  // three more tests, 200 ms apart
    }
    {
        Loja loja;
        loja.online_ = false;
        loja.Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S'");
        loja.CarregarConfig();
        EXPECT_EQ(TransmitirNota(loja), "");
        EsperarNotaAutorizada(loja);
    }
}

// The last answer keeps its first 100 characters, cut on characters.
TEST_F(TransmissaoTest, LastAnswerCutOnCharacters) {
    Loja loja;
    std::string motivo = "Rejeição:";
    while (foundation::Length(motivo) < 140) motivo += " ação";
    loja.assinador_.SetScenario("* envia lote 999 " + motivo + "\n");
    const std::string resultado = TransmitirNota(loja);
    EXPECT_EQ(resultado, motivo);
    const std::string guardado = loja.Coluna("ULTIMORETORNOSEFAZ");
    EXPECT_EQ(foundation::Length(guardado), 100);
    EXPECT_TRUE(foundation::IsValidUtf8(guardado));
    EXPECT_EQ(guardado, foundation::Copy(motivo, 1, 100));
}

// A missing GTIN gets the hint once, and the parameter that lets the next
// generation send without it.
TEST_F(TransmissaoTest, MissingGtinHint) {
    Loja loja;
    loja.assinador_.SetScenario("* envia rejeita 883 Rejeicao: GTIN (cEAN) sem informação\n");
    EXPECT_EQ(TransmitirNota(loja), "-Rejeicao-Rejeicao: GTIN (cEAN) sem informação\rTente transmitir novamente.");
    foundation::SqlQuery q(loja.conexao_,
                           "SELECT TIPO, CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01' AND ID_DESCRICAO = "
                           "'ENVIARSEMGTIN'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("TIPO").AsString(), "I");
    EXPECT_EQ(q.FieldByName("CAMPOINTEGER").AsString(), "1");
    loja.Executar("UPDATE COMPLNFCE SET STATUS = 'T'");
    foundation::TParametrosBO::DestroyInstancia();
    EXPECT_EQ(TransmitirNota(loja), "-Rejeicao-Rejeicao: GTIN (cEAN) sem informação");
}

// The database refuses the authorisation's write: nothing is half-written,
// the text is the failure, and the next run finishes the job.
TEST_F(TransmissaoTest, FailedWriteIsRolledBackAndTheNextRunFinishes) {
    Loja loja;
    loja.Executar("CREATE TABLE FALHA_GRAVACAO (ATIVA INTEGER)");
    loja.Executar("CREATE EXCEPTION E_CONEXAO_PERDIDA 'Conexão com o banco de dados perdida'");
    loja.Executar(
        "CREATE TRIGGER COMPLNFCE_FALHA FOR COMPLNFCE ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN "
        "IF (NEW.STATUS = 'A' AND EXISTS (SELECT 1 FROM FALHA_GRAVACAO)) THEN EXCEPTION E_CONEXAO_PERDIDA; END");
    loja.Executar("INSERT INTO FALHA_GRAVACAO VALUES (1)");

    const std::string resultado = TransmitirNota(loja);
    EXPECT_NE(resultado, "");
    EXPECT_NE(resultado.find("Conexão com o banco de dados perdida"), std::string::npos) << resultado;
    EXPECT_FALSE(loja.conexao_.InTransaction());
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
    EXPECT_EQ(loja.Coluna("PROTOCOLO"), "<null>");
    EXPECT_EQ(loja.Coluna("PROTNFEASSINADAXML"), "<null>");
    EXPECT_EQ(loja.Coluna("STATUSPROC"), "<null>");

    loja.Executar("DELETE FROM FALHA_GRAVACAO");
    EXPECT_EQ(TransmitirNota(loja), "");
    EsperarNotaAutorizada(loja);
}

// The authorised document is one XML document whatever the stored note
// starts with.
TEST(NFeProc, StoredNoteDeclarationAndBomAreDropped) {
    const std::string nota = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe/></NFe>";
    const std::string prot = "<protNFe versao=\"4.00\"/>";
    for (const std::string& guardada :
         {nota, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nota,
          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + nota + "\r\n", "\xEF\xBB\xBF" + nota}) {
        const std::string proc = TextoNFeProc("http://www.portalfiscal.inf.br/nfe", "4.00", guardada, prot);
        EXPECT_EQ(proc,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                  "versao=\"4.00\">\r\n" + nota + prot + "\r\n</nfeProc>\r\n");
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(proc.c_str()));
    }
}
