// ctest-label: devices
// ctest-needs: firebird
#include "devices/nfce/controle_nfce.h"
#include "foundation/erp/identidade_nota.h"

#include <gtest/gtest.h>

#include "banco_dispositivos.h"
#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "emission/config_ecf.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"

using devices::TControleNFCe;
using foundation::ui::RecordingUserInterface;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The point of sale sets the counter through the data module; tests set it directly.
class Controle : public TControleNFCe {
public:
    using TControleNFCe::DefinirNumeroNota;
};

// The suite shares one database, while each test gets its own connection, folders, settings and
// device. Rows written by one test would still be there for the next, so the constructor empties
// the two tables the tests fill and resets the settings they change. A new test that touches
// another table must clear it as well.
class ControleNFCeTest : public ::testing::Test {
protected:
    // The fixture's constructor dereferences this pointer to open its connection, so the database
    // has to exist before the first test object is built. Creating it once for the suite avoids
    // running the schema scripts for every test.
    static void SetUpTestSuite() { db_ = new testsupport::TestDatabase(testdevices::BancoDispositivos()); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    // The connection must be open before the first statement below runs, and the device is
    // configured last, once the settings hold their values.
    ControleNFCeTest() : conexao_(testdevices::Parametros(*db_)) {
        foundation::ResetLogsForTests();
        conexao_.Open();
        Executar("DELETE FROM INUTILIZACAONFCE");
        Executar("DELETE FROM COMPLNFCE");
        // There is no WHERE clause, so every branch in the table gets this test's own XML folder.
        // The logo goes back to NULL because the logo test expects to start without one.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', ARQUIVOLOGOMARCA = NULL");
        config_.CodEmpresa = "01";
        config_.NDecimaisValor = 2;
        config_.NDecimaisQuant = 3;
        controle_.ConfigurarConexao(&conexao_, &config_);
    }
    ~ControleNFCeTest() override { foundation::ResetLogsForTests(); }

    void Executar(const std::string& sql) {
        foundation::SqlQuery q(conexao_, sql);
        q.ExecSQL();
    }
    // The series is written exactly as given, so callers pass the stored form: "01" for series 1
    // and "B0" for series 920. Without an XML the parameter gets no value, which stands for a note
    // that has a row but no signed text.
    void InserirNota(const std::string& numero, const std::string& serie, const std::optional<std::string>& xml) {
        foundation::SqlQuery q(conexao_,
                               "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, NFCEASSINADAXML) "
                               "VALUES ('01', :N, :S, 'A', :X)");
        q.ParamByName("N").SetString(numero);
        q.ParamByName("S").SetString(serie);
        if (xml) q.ParamByName("X").SetBlobText(*xml);
        q.ExecSQL();
    }
    std::vector<std::string> Avisos() const { return ui_->Textos(RecordingUserInterface::Tipo::Mensagem); }
    // Joins every file of the log folder. The iterator throws when the folder does not exist, so
    // call this only after something has been logged. Directory order is unspecified, so look for
    // texts within one entry and not for an order between files.
    std::string Log() const {
        auto arquivos = std::filesystem::directory_iterator(pasta_.path() / "log");
        std::string tudo;
        for (const auto& a : arquivos) tudo += ReadFile(a.path());
        return tudo;
    }

    static testsupport::TestDatabase* db_;
    testdevices::ContextoVazio contexto_;
    testsupport::ProgramFolderGuard pasta_;
    testsupport::TempDir xml_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    // Connection and settings are declared before the device because the device is given their
    // addresses. Members are destroyed in reverse order, so the device goes first and never
    // outlives what it points to.
    foundation::SqlConnection conexao_;
    emission::TConfigECF config_;
    Controle controle_;
};
testsupport::TestDatabase* ControleNFCeTest::db_ = nullptr;

TEST_F(ControleNFCeTest, NumberTextsAndOrderCode) {
    EXPECT_EQ(controle_.NumeroNota(), 0);
    EXPECT_EQ(controle_.NumeroCupom(), "000000");
    controle_.DefinirNumeroNota(123);
    // Each row gives the series as the device receives it and the order code expected for number
    // 123. Series "920" becomes "B0", the number is padded to "000123", and the two joined give
    // "B0000123".
    struct Caso {
        const char* serie;
        const char* pedido;
    };
    // The order the ERP keeps for the sale: the stored series and the
    // number's last 6 digits, whichever form the device holds its series in.
    for (auto [serie, pedido] : {Caso{"1", "01000123"}, Caso{"01", "01000123"}, Caso{"920", "B0000123"},
                                 Caso{"B0", "B0000123"}, Caso{"001", "01000123"}, Caso{" 1 ", "01000123"}}) {
        controle_.DefinirSerieNota(serie);
        EXPECT_EQ(controle_.NotaAtual("01").CodigoPedido(), pedido) << serie;
    }
    // The last series set in the loop was " 1 ", so this also shows that surrounding blanks are
    // dropped.
    EXPECT_EQ(controle_.SerieNota(), "1");
    EXPECT_EQ(controle_.NumeroCupom(), "000123");
    EXPECT_EQ(controle_.NumeroNotaFormatado(), "00000123");
    controle_.DefinirNumeroNota(1234567);
    // Six digits are a minimum width here: 123 is padded to "000123", but the seven digits of
    // 1234567 are all kept.
    EXPECT_EQ(controle_.NumeroCupom(), "1234567");
}

TEST_F(ControleNFCeTest, IncrementStoresThroughTheDataModuleOfTheSeries) {
    EXPECT_EQ(controle_.IncrementarNumeroNota(), 0);  // no point of sale: nothing counted
    EXPECT_EQ(controle_.NumeroNota(), 0);
    auto dm = std::make_shared<testdevices::FakeDmPDV>();
    devices::SetDmPDV(dm);
    controle_.DefinirSerieNota("1");
    EXPECT_EQ(controle_.IncrementarNumeroNota(), 1);
    // Changing the series does not restart the count: the number goes from 1 to 2. What changes is
    // the data module call that stores it, since 920 takes the special series road.
    controle_.DefinirSerieNota("920");
    EXPECT_EQ(controle_.IncrementarNumeroNota(), 2);
    EXPECT_EQ(controle_.NumeroNota(), 2);
    EXPECT_EQ(dm->chamadas, (std::vector<std::string>{"GravarNumeroNota 1 1", "GravarNumeroNotaSerieEspecial 920 2"}));
}

TEST_F(ControleNFCeTest, NumberValidationAgainstTheLimitAndVoidedRanges) {
    Executar("INSERT INTO INUTILIZACAONFCE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, MOTIVO) "
             "VALUES ('01', '1', 10, 20, '2024-05-03', 'Falha no sistema')");
    // This range crosses the highest accepted number, 999999, so that 1000000 in series 1 breaks
    // both rules at once and must give both warnings, the limit first.
    Executar("INSERT INTO INUTILIZACAONFCE (CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, MOTIVO) "
             "VALUES ('01', '1', 999990, 1000010, '2024-06-01', 'Salto')");
    // Also the template for the other numbers of the range. The replacements below start at byte
    // 16, where "10" begins, because "ú" takes two bytes in UTF-8; a change to the text before the
    // number moves that position.
    const std::string faixa10 =
        "Número de nota 10/Série 1 inválido!\rO mesmo já foi inutilizado em 03/05/2024.\rMotivo: Falha no "
        "sistema.\rFavor incrementar número da nota.";
    struct Caso {
        int numero;
        const char* serie;
        bool valido;
        std::vector<std::string> avisos;
    };
    // Both ends of the range 10 to 20 are voided, while 9 and 21 just outside it are free. Number
    // 15 in series 2 passes because a range holds only for its own series.
    const Caso casos[] = {
        {9, "1", true, {}},
        {10, "1", false, {faixa10}},
        {15, "1", false, {std::string(faixa10).replace(16, 2, "15")}},
        {20, "1", false, {std::string(faixa10).replace(16, 2, "20")}},
        {21, "1", true, {}},
        {15, "2", true, {}},
        {999999, "2", true, {}},
        {1000000, "2", false, {devices::kNumeroNotaInvalido}},
        // Past the limit the voided-range query still runs.
        {1000000, "1", false,
         {devices::kNumeroNotaInvalido,
          "Número de nota 1000000/Série 1 inválido!\rO mesmo já foi inutilizado em 01/06/2024.\rMotivo: "
          "Salto.\rFavor incrementar número da nota."}},
    };
    for (const auto& c : casos) {
        // The warnings are compared as a whole list, so those of the previous case must be gone
        // first.
        ui_->Limpar();
        controle_.DefinirNumeroNota(c.numero);
        controle_.DefinirSerieNota(c.serie);
        EXPECT_EQ(controle_.ValidarNumeroNota(), c.valido) << c.numero << "/" << c.serie;
        EXPECT_EQ(Avisos(), c.avisos) << c.numero << "/" << c.serie;
    }
    for (const auto& chamada : ui_->Chamadas()) EXPECT_EQ(chamada.tipoMensagem, foundation::ui::TipoMensagem::Alerta);
}

TEST_F(ControleNFCeTest, VoidedRangeQueryThatFailsCountsAsNotVoided) {
    Executar("INSERT INTO INUTILIZACAONFCE (SERIE, LIMITEINICIAL, LIMITEFINAL) VALUES ('1', 1, 5)");
    TControleNFCe semConexao;
    EXPECT_FALSE(semConexao.NumeroInutilizado(3, "1"));
    // The counterpart of the failing lookups: over a working connection the same number and series
    // are found. The false answers around it therefore come from the connection and not from the
    // data.
    EXPECT_TRUE(controle_.NumeroInutilizado(3, "1"));
    conexao_.Close();
    foundation::ConnectionParams inexistente;
    // No database can be opened at this path, so the lookup fails. It must answer false and let no
    // exception out.
    inexistente.database = "/nao/existe.fdb";
    foundation::SqlConnection outra(inexistente);
    controle_.ConfigurarConexao(&outra, &config_);
    EXPECT_FALSE(controle_.NumeroInutilizado(3, "1"));
    conexao_.Open();
}

TEST_F(ControleNFCeTest, LogoPathOfTheCompany) {
    EXPECT_EQ(controle_.CaminhoLogomarca("01"), "");
    Executar("UPDATE PARANFCE SET ARQUIVOLOGOMARCA = '/srv/logo.bmp' WHERE CODEMPRESA = '01'");
    EXPECT_EQ(controle_.CaminhoLogomarca("01"), "/srv/logo.bmp");
    EXPECT_EQ(controle_.CaminhoLogomarca("99"), "");
    // Read as part of the SQL, these quotes would make the condition true for every branch. The
    // empty answer shows that the code is compared as a plain value.
    EXPECT_EQ(controle_.CaminhoLogomarca("'OR''='"), "");
    TControleNFCe semConexao;
    EXPECT_EQ(semConexao.CaminhoLogomarca("01"), "");
}

TEST_F(ControleNFCeTest, DateAndTimeTexts) {
    // With the clock held at 23:07:59 the expected time is "23:07", so the seconds are cut and not
    // rounded up to the next minute.
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2024, 12, 31, 23, 7, 59));
    EXPECT_EQ(controle_.DataECF(), "31/12/24");
    EXPECT_EQ(controle_.HoraAtual(), "23:07");
}

TEST_F(ControleNFCeTest, SignedXmlWrittenBesideTheFolderAsStored) {
    const std::string xml = "<NFe><infNFe Id=\"NFe35\">ção</infNFe></NFe>";
    InserirNota("123", "01", xml);  // series 1 is stored as "01"
    InserirNota("5", "B0", "<NFe>especial</NFe>");
    // The folder is stored without a final separator: the file still goes inside it.
    const std::pair<std::array<const char*, 2>, std::string> casos[] = {
        {{"123", "1"}, xml},
        {{"5", "920"}, "<NFe>especial</NFe>"},  // the series in its stored form
    };
    for (const auto& [chave, conteudo] : casos) {
        auto caminho = controle_.GravarXMLAssinado(foundation::TIdentidadeNota("01", chave[0], chave[1]));
        // The file name carries the series as the caller gave it, not as the table stores it: the
        // row saved under "B0" is asked for as "920" and gives DANF5_920.xml.
        EXPECT_EQ(caminho, (xml_.path() / ("DANF" + std::string(chave[0]) + "_" + chave[1] + ".xml")).string());
        // The stored text comes back byte for byte, accents included, followed by one line end
        // that the writer adds.
        EXPECT_EQ(ReadFile(caminho), conteudo + "\r\n");
    }
    EXPECT_NE(Log().find("Salvando arquivo de DANFE: \n    " + (xml_.path() / "DANF123_1.xml").string()),
              std::string::npos);
}

TEST_F(ControleNFCeTest, ANoteWithoutSignedXmlReplacesAnOlderFile) {
    WriteFile(xml_.path() / "DANF7_1.xml", "<NFe>nota anterior</NFe>");
    InserirNota("7", "01", std::nullopt);
    auto caminho = controle_.GravarXMLAssinado(foundation::TIdentidadeNota("01", "7", "1"));
    EXPECT_EQ(ReadFile(caminho), "\r\n");
    // Without this removal the second check could pass on the file left by the first. Now the call
    // itself has to create it.
    std::filesystem::remove(caminho);
    caminho = controle_.GravarXMLAssinado(foundation::TIdentidadeNota("01", "8", "1"));  // no row at all
    EXPECT_EQ(ReadFile(caminho), "\r\n");
}

TEST_F(ControleNFCeTest, AFailedWriteRaisesInsteadOfReturningAStalePath) {
    InserirNota("9", "01", "<NFe>nova</NFe>");
    // A folder in the way of the file: nobody, not even root, can write it.
    std::filesystem::create_directories(xml_.path() / "DANF9_1.xml");
    const std::string caminho = (xml_.path() / "DANF9_1.xml").string();
    try {
        controle_.GravarXMLAssinado(foundation::TIdentidadeNota("01", "9", "1"));
        ADD_FAILURE() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao salvar o arquivo de DANFE: \r" + caminho);
    }
    // The log entry puts the path on an indented new line, while the exception text separates it
    // with a carriage return, so the two are checked apart.
    EXPECT_NE(Log().find("Erro ao salvar o arquivo de DANFE: \n    " + caminho), std::string::npos);

    // A folder that does not exist is another way for the write to fail: the call raises and does
    // not create the folder.
    Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + (xml_.path() / "nao-existe").string() + "'");
    EXPECT_THROW(controle_.GravarXMLAssinado(foundation::TIdentidadeNota("01", "9", "1")), foundation::Erro);
}

TEST_F(ControleNFCeTest, TheCompanyCodeIsBoundAndAMissingFolderIsRefused) {
    InserirNota("9", "01", "<NFe/>");
    const std::string antes = std::filesystem::current_path();
    // A code that is no branch's names no note at all.
    EXPECT_THROW(foundation::TIdentidadeNota("'OR''='", "9", "1"), foundation::Erro);
    try {
        // Code "99" is accepted as an identity but has no settings row, since the constructor gave
        // every existing row a folder. The folder is therefore read as empty and the call is
        // refused.
        controle_.GravarXMLAssinado(foundation::TIdentidadeNota("99", "9", "1"));
        ADD_FAILURE() << "99";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), emission::kErroDiretorioXMLVazio);
    }
    // With an empty folder the bare file name would resolve against the working directory, so the
    // test makes sure that nothing was written there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(antes) / "DANF9_1.xml"));
    TControleNFCe semConexao;
    EXPECT_THROW(semConexao.GravarXMLAssinado(foundation::TIdentidadeNota("01", "9", "1")), foundation::Erro);
}

TEST_F(ControleNFCeTest, MonitorPathsWithoutAnyPointOfSaleReference) {
    // These are assertions that end the test, because the rest proves something only while no
    // point of sale object is registered.
    ASSERT_EQ(devices::ConfigPDV(), nullptr);
    ASSERT_EQ(devices::DmPDV(), nullptr);
    ASSERT_EQ(devices::DispositivoPDV(), nullptr);
    ASSERT_EQ(devices::FilialPDV(), nullptr);
    ASSERT_EQ(devices::EstadoPDV(), nullptr);
    auto controle = std::make_unique<TControleNFCe>();
    controle->ConfigurarConexao(&conexao_, &config_);
    EXPECT_EQ(controle->Conexao(), &conexao_);
    EXPECT_EQ(controle->Configuracao(), &config_);
    InserirNota("1", "01", "<NFe/>");
    EXPECT_FALSE(controle->GravarXMLAssinado(foundation::TIdentidadeNota("01", "1", "1")).empty());
    EXPECT_TRUE(controle->ValidarNumeroNota());
    // As a binary double 1.005 lies slightly below the half and would round to 1,00. The expected
    // 1,01 needs rounding on the decimal digits.
    EXPECT_EQ(controle->AjustarDecimais(1.005), "1,01");
    EXPECT_TRUE(controle->LiberarDanfe());
    EXPECT_FALSE(controle->EmModoDemo());
    EXPECT_TRUE(Avisos().empty());
}

}  // namespace
