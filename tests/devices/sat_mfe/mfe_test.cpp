// ctest-label: sat-mfe
// ctest-needs: firebird
// A Ceará note sent through the Integrador stand-in, on the worker's own
// connection: SEFAZ's answer lands in the note's complement record and each
// MFE answer in the SAT call log.
#include "devices/sat_mfe/mfe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devices/base/contexto_pdv.h"
#include "devices/sat_mfe/gerar_xml_mfe.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/integrador_standin.h"

using namespace devices::sat_mfe;
namespace fs = std::filesystem;
using foundation::SqlConnection;
using foundation::SqlQuery;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kChave = "23240512345678000195650010000001231123456780";

foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    foundation::ConnectionParams p;
    p.database = db.path().string();
    return p;
}

struct Venda {
    testsupport::TestDatabase db;
    SqlConnection conexao{Parametros(db)};  // the worker's own connection
    TempDir dir;
    fs::path entrada = dir / "entrada";
    fs::path saida = dir / "saida";
    fs::path lote = dir / "XML_LOTE123_1.XML";

    Venda() {
        fs::create_directories(entrada);
        fs::create_directories(saida);
        TGerarXMLMFE::PastaEntrada = entrada.string();
        TGerarXMLMFE::PastaSaida = saida.string();
        TGerarXMLMFE::Ambiente = 2;
        TGerarXMLMFE::RodadasEspera = 4;
        TGerarXMLMFE::IntervaloEsperaMs = 300;
        WriteFile(lote, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                        "versao=\"3.10\"><idLote>1</idLote><NFe><infNFe Id=\"NFe" +
                            kChave + "\"/></NFe></enviNFe>");
        SqlQuery q(conexao,
                   "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) "
                   "VALUES ('01', '000123', '01', 'T', :CHAVE, :XML)");
        q.ParamByName("CHAVE").SetString(kChave);
        q.ParamByName("XML").SetBlobText("<NFe><infNFe Id=\"NFe" + kChave + "\"/></NFe>");
        q.ExecSQL();
        foundation::TSessao::getInstancia().setFilialLogada("01", &conexao);
        auto config = std::make_shared<devices::TConfigPDV>();
        config->CodEmpresa = "01";
        config->NumeroPDV = "0001";
        config->NumeroSerieSAT = "900004019";
        config->OpcaoRespostaMFE = true;
        config->SeriePDV = "01";
        devices::SetConfigPDV(config);
        devices::SetEstadoPDV(std::make_shared<devices::TEstadoPDV>());
    }
    ~Venda() {
        devices::LimparContextoPDV();
        foundation::TParametrosBO::DestroyInstancia();  // its cache belongs to this database
    }

    std::string Enviar(const std::string& cenario) {
        WriteFile(dir / "cenario.txt", cenario);
        testtools::IntegradorStandin standin(entrada, saida, dir / "cenario.txt");
        TMFE mfe("1", &conexao);
        std::string resultado = "?";
        mfe.EnviarNFCeMFE(lote.string(), "000123", "01", 23, resultado);
        return resultado;
    }
    std::string Coluna(const std::string& coluna) {
        SqlQuery q(conexao, "SELECT " + coluna + " AS C FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '000123'");
        q.Open();
        return q.FieldByName("C").AsString();
    }
    int LinhasDoLog(const std::string& funcao) {
        SqlQuery q(conexao, "SELECT COUNT(*) AS N FROM LOGFUNCOESSAT WHERE NOMEFUNCAO = :F");
        q.ParamByName("F").SetString(funcao);
        q.Open();
        return q.FieldByName("N").AsInteger();
    }
};

TEST(MFE, AnAuthorisedNoteKeepsItsProtocol) {
    Venda v;
    EXPECT_EQ(v.Enviar("* autoriza"), "");
    EXPECT_EQ(v.Coluna("STATUS"), "A");
    EXPECT_EQ(v.Coluna("STATUSPROC"), "100");
    EXPECT_EQ(v.Coluna("PROTOCOLO"), "323260000012345");
    const std::string proc = v.Coluna("PROTNFEASSINADAXML");
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><nfeProc xmlns=\"", 0), 0u) << proc;
    EXPECT_NE(proc.find("<NFe><infNFe Id=\"NFe" + kChave + "\"/></NFe><protNFe"), std::string::npos) << proc;
    EXPECT_NE(proc.find("<chNFe>" + kChave + "</chNFe>"), std::string::npos);
    EXPECT_NE(v.Coluna("RETORNOAUTORIZACAOXML").find("<cStat>104</cStat>"), std::string::npos);
    EXPECT_FALSE(v.Coluna("DATAHORAPROTOCOLO").empty());
    EXPECT_EQ(v.LinhasDoLog("EnviarDadosVenda"), 1);
    EXPECT_TRUE(fs::is_empty(v.saida));
}

TEST(MFE, RejectedProcessingAndSilentExchangesAreFailures) {
    {
        Venda v;
        EXPECT_EQ(v.Enviar("* rejeita 539"), "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso");
        EXPECT_EQ(v.Coluna("STATUS"), "R");
        EXPECT_EQ(v.Coluna("STATUSPROC"), "539");
    }
    {
        Venda v;
        EXPECT_EQ(v.Enviar("* processando"), "EmProcessamento");
        EXPECT_EQ(v.Coluna("STATUS"), "T");
    }
    {
        Venda v;  // the MFE refuses the sale: its answer is the failure, logged
        const std::string r = v.Enviar("* codigo 06001 Falha");
        EXPECT_NE(r.find("|06001|"), std::string::npos) << r;
        EXPECT_EQ(v.LinhasDoLog("EnviarDadosVenda"), 1);
        EXPECT_EQ(v.Coluna("STATUS"), "T");
    }
    {
        Venda v;  // SEFAZ's answer in the MFE's answer is not XML: a failure, the note untouched
        const std::string r = v.Enviar("* nao-xml");
        EXPECT_NE(r, "");
        EXPECT_EQ(v.Coluna("STATUS"), "T");
        EXPECT_EQ(v.LinhasDoLog("EnviarDadosVenda"), 1);
    }
    {
        Venda v;  // another session's answer lies there first: passed over and kept
        EXPECT_EQ(v.Enviar("* outra-sessao"), "");
        EXPECT_EQ(v.Coluna("STATUS"), "A");
        EXPECT_EQ(std::distance(fs::directory_iterator(v.saida), fs::directory_iterator()), 1);
    }
    {
        Venda v;  // nobody answers
        EXPECT_EQ(v.Enviar("* sem-resposta"), TGerarXMLMFE::kSemRetorno);
    }
    {
        Venda v;  // nothing can be sent: a failure, not the empty text of success
        TGerarXMLMFE::Ambiente = 0;
        EXPECT_EQ(v.Enviar(""), TGerarXMLMFE::kAmbienteNaoInformado);
        TGerarXMLMFE::Ambiente = 2;
        WriteFile(v.lote, "<?xml version=\"1.0\"?>");
        EXPECT_NE(v.Enviar(""), "");
    }
}

// Only SEFAZ's whole authorisation of this note's key (100, or 150 granted
// late, with a 15-digit protocol and its moment) is success. Every other
// answer is a failure that says what was wrong; the note keeps T unless
// SEFAZ decided on this very note: a denial (301, 205) is recorded D (the
// engine's rule), a rejection R (302 and 303 too). A success of the MFE
// without SEFAZ's answer authorises nothing: the note waits.
TEST(MFE, OnlyAWholeAuthorisationOfThisNoteIsSuccess) {
    struct Caso {
        std::string cenario;
        std::string resultado;  // a part of the result; "" for success
        std::string status;
    } casos[] = {
        {"* autoriza", "", "A"},
        {"* autoriza 150", "", "A"},
        {"* autoriza 150\n* protocolo 12", "15 dígitos", "T"},
        {"* sem-sefaz", "não trouxe a resposta da SEFAZ para a nota 000123", "T"},
        {"* outra-chave", "23240512345678000195650010000001231123456789", "T"},
        {"* protocolo -", "nProt", "T"},
        {"* protocolo 12", "15 dígitos", "T"},
        {"* sem-recebimento", "dhRecbto", "T"},
        {"* protocolo -\n* sem-recebimento", "nProt", "T"},
        {"* sem-protnfe", "não trouxe o protocolo da nota de chave de acesso " + kChave, "T"},
        {"* lote 225\n* sem-motivo", "respondeu ao lote com o status 225 sem informar o motivo", "T"},
        {"* lote 999 Rejeição: Lote recusado", "Rejeição: Lote recusado", "T"},
        {"* rejeita 539\n* sem-motivo", "respondeu à nota com o status 539 sem informar o motivo", "R"},
        {"* rejeita 301", "Uso Denegado: Irregularidade fiscal do emitente", "D"},
        {"* rejeita 205\n* sem-motivo", "Uso Denegado: a SEFAZ denegou a nota (status 205)", "D"},
        {"* rejeita 302", "Uso Denegado: Irregularidade fiscal do destinatário", "R"},
        {"* rejeita 303", "Uso Denegado: Destinatário não habilitado a operar na UF", "R"},
        {"* rejeita 204 Duplicidade de NF-e [nRec:123456789012345]", "Duplicidade de NF-e", "T"},
    };
    for (const Caso& c : casos) {
        Venda v;
        const std::string r = v.Enviar(c.cenario);
        if (c.resultado.empty()) EXPECT_EQ(r, "") << c.cenario;
        else EXPECT_NE(r.find(c.resultado), std::string::npos) << c.cenario << "\n" << r;
        EXPECT_EQ(v.Coluna("STATUS"), c.status) << c.cenario;
        const bool decisao = c.status == "A" || c.status == "D";
        EXPECT_EQ(v.Coluna("PROTOCOLO"), decisao ? "323260000012345" : "") << c.cenario;
        // the decision's protocol kept in the note's nfeProc
        if (decisao) {
            EXPECT_NE(v.Coluna("PROTNFEASSINADAXML").find("<nProt>323260000012345</nProt>"), std::string::npos)
                << c.cenario;
        }
        if (c.cenario == "* autoriza 150") {
            EXPECT_EQ(v.Coluna("STATUSPROC"), "150");
        }
    }
    // Without the note's complement record an authorisation is recorded nowhere: no success.
    Venda v;
    SqlQuery(v.conexao, "DELETE FROM COMPLNFCE").ExecSQL();
    EXPECT_NE(v.Enviar("* autoriza").find("não foi encontrada"), std::string::npos);
}

// SEFAZ answers "duplicate" (204) when it already holds the note, e.g. for a
// command file the Integrador ran late or a resend: that is no decision on
// the note. It keeps T with the answer kept, and the consultation learns what
// SEFAZ holds; a rejection of the note itself (539) is still R.
TEST(MFE, ADuplicateWaitsForTheConsultation) {
    struct Caso {
        std::string cenario;
        std::string status;
        std::string statusProc;
    } casos[] = {
        {"* rejeita 204 Duplicidade de NF-e [nRec:123456789012345]", "T", ""},
        {"* rejeita 204\n* sem-motivo", "T", ""},
        {"* rejeita 539", "R", "539"},
    };
    for (const Caso& c : casos) {
        Venda v;
        EXPECT_NE(v.Enviar(c.cenario), "") << c.cenario;  // the cashier is told: nothing authorised yet
        EXPECT_EQ(v.Coluna("STATUS"), c.status) << c.cenario;
        EXPECT_EQ(v.Coluna("STATUSPROC"), c.statusProc) << c.cenario;
        EXPECT_EQ(v.Coluna("PROTOCOLO"), "") << c.cenario;
        const std::string answer = v.Coluna("RETORNOAUTORIZACAOXML");
        EXPECT_NE(answer.find("<cStat>" + c.cenario.substr(10, 3) + "</cStat>"), std::string::npos)
            << c.cenario << "\n" << answer;
    }
}

// A duplicate of a note not yet decided here, sent online or in
// contingency, or recorded rejected before, leaves it waiting where the
// monitor consults notes by key (T, STATUSCONTINGENCIA "S"); a late
// duplicate of a note already authorised or denied changes nothing.
TEST(MFE, ADuplicateLeavesAnUndecidedNoteToTheMonitor) {
    struct Caso {
        const char* antes;         // STATUS
        const char* contingencia;  // STATUSCONTINGENCIA ("": NULL)
        const char* status;        // after the duplicate
        const char* depois;
    } casos[] = {
        {"T", "", "T", "S"},
        {"T", "N", "T", "S"},
        {"T", "S", "T", "S"},
        {"R", "", "T", "S"},
        {"A", "", "A", ""},
        {"D", "N", "D", "N"},
    };
    for (const Caso& c : casos) {
        const std::string nome = std::string(c.antes) + "/" + c.contingencia;
        Venda v;
        const std::string contingencia = *c.contingencia ? std::string("'") + c.contingencia + "'" : "NULL";
        v.conexao.ExecuteDirect(std::string("UPDATE COMPLNFCE SET STATUS = '") + c.antes +
                                "', STATUSCONTINGENCIA = " + contingencia);
        EXPECT_NE(v.Enviar("* rejeita 204 Duplicidade de NF-e [nRec:123456789012345]"), "") << nome;
        EXPECT_EQ(v.Coluna("STATUS"), c.status) << nome;
        EXPECT_EQ(v.Coluna("STATUSCONTINGENCIA"), c.depois) << nome;
        EXPECT_EQ(v.Coluna("PROTOCOLO"), "") << nome;
    }
}

TEST(MFE, SessionNumbersComeFromThePdvGenerator) {
    Venda v;
    TMFE mfe("1", &v.conexao);
    EXPECT_EQ(mfe.MontarSqlNumeroSessao(),
              "SELECT GEN_ID(G_SAT_COD_SESSAO_PDV0001,1) AS NUMSESSAOSAT FROM RDB$DATABASE");
    const int primeiro = mfe.NovoNumeroSessao();
    EXPECT_EQ(mfe.NovoNumeroSessao(), primeiro + 1);
    // a PDV number with letters never reaches the SQL; a PDV without generator: random
    for (const char* pdv : {"1; DROP TABLE X", "A1", ""}) {
        TMFE outro(pdv, &v.conexao);
        EXPECT_THROW(outro.MontarSqlNumeroSessao(), foundation::Erro) << pdv;
        EXPECT_EQ(outro.BuscarNumeroSessao(), 0);
        EXPECT_LT(outro.NovoNumeroSessao(), 999999);
    }
    TMFE semGerador("7", &v.conexao);
    EXPECT_EQ(semGerador.BuscarNumeroSessao(), 0);
}

// A valid access key of a Ceará note (the signer checks its digit).
std::string ChaveCeara() {
    const std::string semDigito = "2324051122233300018165001000000123" "1" "12345678";
    return semDigito + emission::TClassGerarXmlNfe::DigitoVerificadorChave(semDigito);
}

// The same sale authorised, the signer stand-in in the program folder and
// the XML folder of the branch; the clock fixed before the protocol's
// moment (a machine running late).
struct Cancelamento : Venda {
    testsupport::ProgramFolderGuard programa;
    testsupport::SignerStandIn assinador{programa.path()};
    TempDir xml;
    foundation::ScopedClock relogio{foundation::DateTime::FromParts(2024, 5, 10, 10, 0, 0)};
    std::vector<std::string> janelas;

    Cancelamento() {
        conexao.ExecuteDirect("UPDATE PARANFCE SET DIRETORIOXML = '" + xml.path().string() +
                              "' WHERE CODEMPRESA = '01'");
        conexao.ExecuteDirect("UPDATE COMPLNFCE SET STATUS = 'A', CHAVEACESSO = '" + ChaveCeara() +
                              "', PROTOCOLO = '323240000000001', DATAHORAPROTOCOLO = '10.05.2024 10:30:00'");
        TMFE::ExibirResposta = [this](const std::string& nome, const std::string&) { janelas.push_back(nome); };
    }
    ~Cancelamento() { TMFE::ExibirResposta = nullptr; }
    std::string Cancelar(const std::string& cenario, const std::string& justificativa = "Cliente desistiu da compra") {
        WriteFile(dir / "cenario.txt", cenario);
        testtools::IntegradorStandin standin(entrada, saida, dir / "cenario.txt");
        TMFE mfe("1", &conexao);
        std::string resultado = "?";
        mfe.CancelarNFCeMFE(justificativa, "000123", "01", 23, resultado);
        return resultado;
    }
    // The one file of the XML folder whose name begins with `prefixo` and
    // ends with `extensao`.
    std::string Arquivo(const std::string& prefixo, const std::string& extensao = ".xml") const {
        for (const auto& e : fs::directory_iterator(xml.path())) {
            const std::string nome = e.path().filename().string();
            if (nome.rfind(prefixo, 0) == 0 && nome.size() >= extensao.size() &&
                nome.compare(nome.size() - extensao.size(), extensao.size(), extensao) == 0)
                return e.path().string();
        }
        return "";
    }
};

TEST(MFE, ACancellationEventIsSignedSentAndItsOutcomeLogged) {
    const struct {
        const char* caso;
        std::string cenario;     // the Integrador's
        std::string assinador;   // the signer's
        std::string resultado;   // "" success; else a part of the failure text
        int linhasLog;           // call-log rows of the cancellation
        bool enviado;            // a command reached the Integrador
    } casos[] = {
        {"SEFAZ registers the event (135)", "* autoriza", "", "", 1, true},
        {"SEFAZ rejects the event", "* rejeita 573 Rejeição: Duplicidade de evento",
         "", "|07001|1999|Rejeição: Duplicidade de evento|", 1, true},
        {"the signer refuses to sign", "* autoriza", "* assina erro-fatal Certificado digital vencido",
         "Certificado digital vencido", 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Cancelamento v;
        v.assinador.SetScenario(c.assinador);
        const std::string r = v.Cancelar(c.cenario);
        if (c.resultado.empty()) {
            EXPECT_EQ(r, "");
        } else {
            EXPECT_NE(r.find(c.resultado), std::string::npos) << r;
        }
        EXPECT_EQ(v.LinhasDoLog("CancelarUltimaVenda"), c.linhasLog);
        EXPECT_EQ(v.janelas.size(), c.resultado.empty() || !c.enviado ? 0u : 1u);
        // the event was built for the note and handed to the signer: "Canc" in, "CancAssinada" out
        const auto runs = v.assinador.Invocations();
        ASSERT_EQ(runs.size(), 1u);
        const std::string assinado = (v.xml / "CancAssinada100524100000.xml").string();
        EXPECT_EQ(runs[0], (std::vector<std::string>{"assina", "infEvento", v.Arquivo("Canc1005"), assinado}));
        const std::string evento = testsupport::ReadFile(v.Arquivo("Canc1005"));
        EXPECT_NE(evento.find("<infEvento Id=\"ID110111" + ChaveCeara() + "01\"><cOrgao>23</cOrgao>"),
                  std::string::npos) << evento;
        EXPECT_NE(evento.find("<nProt>323240000000001</nProt><xJust>Cliente desistiu da compra</xJust>"),
                  std::string::npos) << evento;
        // never dated before the authorisation, which SEFAZ refuses (579)
        EXPECT_NE(evento.find("<dhEvento>2024-05-10T10:30:01"), std::string::npos) << evento;
        EXPECT_FALSE(v.Arquivo("RetCancela", ".xml.txt").empty());  // the signer's output, kept
        EXPECT_EQ(fs::exists(assinado), c.enviado);
        // a command reached the Integrador only with a signed event, and was answered
        EXPECT_FALSE(fs::exists(v.entrada / "ComandoMFe.xml"));
        EXPECT_EQ(v.Coluna("STATUS"), "A");
    }
}

TEST(MFE, ACancellationThatCannotBeBuiltSaysWhy) {
    {
        Cancelamento v;  // ParaNFCe without layout version: no event, nothing signed
        v.conexao.ExecuteDirect("UPDATE PARANFCE SET VERSAOLAYOUT = NULL WHERE CODEMPRESA = '01'");
        EXPECT_EQ(v.Cancelar("* autoriza"), "Erro ao gerar xml. Motivo: Deverá ser informado os parâmetros de "
                                            "versão e tipo de ambiente da NF-e.");
        EXPECT_TRUE(v.assinador.Invocations().empty());
    }
    {
        Cancelamento v;  // the environment of the exchange unset: nothing built, nothing sent
        TGerarXMLMFE::Ambiente = 0;
        EXPECT_EQ(v.Cancelar("* autoriza"), TGerarXMLMFE::kAmbienteNaoInformado);
        TGerarXMLMFE::Ambiente = 2;
        EXPECT_TRUE(v.assinador.Invocations().empty());
        EXPECT_TRUE(fs::is_empty(v.xml.path()));
    }
}

TEST(MFE, EventMomentsInCearasOffset) {
    Venda v;
    EXPECT_EQ(TGerarXMLMFE::FormatarDataHoraEvento("20240510103001", v.conexao).substr(0, 19), "2024-05-10T10:30:01");
    EXPECT_THROW(TGerarXMLMFE::FormatarDataHoraEvento("2024051010300", v.conexao), foundation::Erro);
    EXPECT_THROW(TGerarXMLMFE::FormatarDataHoraEvento("20241310103001", v.conexao), foundation::Erro);
}

}  // namespace
