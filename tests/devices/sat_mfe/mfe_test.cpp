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
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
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
    ~Venda() { devices::LimparContextoPDV(); }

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

}  // namespace
