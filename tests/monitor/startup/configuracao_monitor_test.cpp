// ctest-label: monitor-startup
// ctest-needs: firebird
// The monitor's settings: tarvimel.ini (the certificate text kept line for
// line), the four ParaNFCE columns and the NFC-e settings record.
#include <sys/stat.h>

#include "foundation/util/charset.h"
#include "monitor/monitor_fixture.h"

using namespace testmonitor;
using monitor::ParamMonitor;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// These tests push the monitor's settings out to tarvimel.ini and ParaNFCE and check that they
// come back the same. One save call writes both places, while reading takes two steps: the ini
// file first, then the columns of the branch it names. The results land in the shared record
// behind ParamMonitor(), so the tests clear or overwrite it before each read. CarregarConfigNFCe
// then builds a second shared record, ConfigNFCe(), from the branch's row plus values already in
// ParamMonitor(), so the branch must be set before that call.
class ConfiguracaoMonitorTest : public MonitorTest {
protected:
    // Connects before the test body runs, because saving and loading the ParaNFCE columns need the
    // monitor's connection.
    ConfiguracaoMonitorTest() { Conectar(); }
    fs::path Ini() const { return programa_.path() / "tarvimel.ini"; }
};

TEST_F(ConfiguracaoMonitorTest, SavedSettingsReadBackWithTheCertificateLineForLine) {
    monitor::TParamMonitor param;
    param.Filial = "01";
    param.Intervalo = 45;
    param.GerarAlertas = true;
    param.TempoAposEmissao = 12;
    param.EmailAlerta = "alertas@loja.example";
    param.NDecimaisValor = 3;
    param.NDecimaisQuant = 4;
    param.TruncArred = "A";
    // Four lines joined by CRLF with no break after the last. The second value contains "="
    // itself, so a reader that cut the line at a later "=" would lose part of
    // "s3gr3d0=com=iguais".
    param.Certificado =
        "nomeCertificado=EMPRESA TESTE LTDA:12345678000195\r\nsenhaCertificado=s3gr3d0=com=iguais\r\n"
        "serieCertificado=0A1B\r\nprazoCertificado=10/12/2027 10:00:00";
    ASSERT_TRUE(monitor::GravarConfiguracoesMonitor(param));
    EXPECT_TRUE(ui_->Chamadas().empty());

    // The file holds secrets: its owner alone may read it.
    struct stat st {};
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    // The mask 0777 drops the file-type bits that stat puts in the same field. What remains must
    // be read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Emptying the shared record first means that the values compared below can only have come
    // from the file and the row, not from memory.
    ParamMonitor() = {};
    ParamMonitor().Filial = "01";
    monitor::EstadoMonitor estado;
    ASSERT_TRUE(monitor::InicioMonitor::LerIniMonitor(estado));
    monitor::CarregarConfiguracoesMonitor();
    const auto& lido = ParamMonitor();
    EXPECT_EQ(lido.Filial, "01");
    EXPECT_EQ(lido.Intervalo, 45);
    EXPECT_TRUE(lido.GerarAlertas);
    EXPECT_EQ(lido.TempoAposEmissao, 12);
    EXPECT_EQ(lido.EmailAlerta, "alertas@loja.example");
    EXPECT_EQ(lido.NDecimaisValor, 3);
    EXPECT_EQ(lido.NDecimaisQuant, 4);
    EXPECT_EQ(lido.TruncArred, "A");
    EXPECT_EQ(lido.Certificado, param.Certificado);
    // The first step of the load also fills the start-up state: the XML folder comes from the
    // branch's row.
    EXPECT_EQ(estado.FDiretorioXML, Valor("Select DiretorioXML From ParaNFCE Where CodEmpresa = '01'"));
    // Saved again, the file does not change.
    const std::string antes = ReadFile(Ini());
    ASSERT_TRUE(monitor::GravarConfiguracoesMonitor(lido));
    // The whole text is compared, so a certificate that gained a line break or a key that moved on
    // the second save would show here.
    EXPECT_EQ(ReadFile(Ini()), antes);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file left readable by others (copied in, an older build) is closed to them.
    ASSERT_EQ(::chmod(Ini().c_str(), 0644), 0);
    // Opening an existing file for writing keeps its old mode, so a save that set the mode only on
    // creation would leave 0644 here.
    ASSERT_TRUE(monitor::GravarConfiguracoesMonitor(lido));
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfiguracaoMonitorTest, IniFilesAsWindowsToolsWriteThemAreRead) {
    // In Windows-1252 Ç and Ú take one byte each, where UTF-8 uses two. The expected text in the
    // table is UTF-8, so the reader has to convert what it finds in the file.
    const std::string cp1252 = foundation::Utf8ToWin1252("nomeCertificado=AÇÚCAR & CIA LTDA");
    struct Caso {
        const char* nome;
        std::string arquivo;
        std::string filial;
        int decimais;
        std::string certificado;
    };
    // Line ends come back as CRLF whatever the file used: "a=1\nb=2" is read as "a=1\r\nb=2". A
    // missing branch gives an empty string and a missing NDecimaisValor gives 2, and even an empty
    // file counts as read.
    const std::vector<Caso> casos = {
        {"CRLF, keys in other case", "[config]\r\nfilial=07\r\nNDecimaisValor=4\r\n", "07", 4, ""},
        {"LF only", "[CONFIG]\nFILIAL=01\n[CERTIF_NFC-E]\nCERTIFICADO=a=1\nb=2\n", "01", 2, "a=1\r\nb=2"},
        {"Windows-1252 certificate", "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=" + cp1252 + "\r\n",
         "01", 2, "nomeCertificado=AÇÚCAR & CIA LTDA"},
        {"no CONFIG section: defaults", "[CERTIF_NFC-E]\r\nCERTIFICADO=x=1\r\n", "", 2, "x=1"},
        {"blank lines inside the certificate are left out; the next section stops it",
         "[CERTIF_NFC-E]\r\nCERTIFICADO=a=1\r\n\r\n  \r\nprazoCertificado=01/01/2030 00:00:00\r\n[CONFIG]\r\nFILIAL=02\r\n",
         "02", 2, "a=1\r\nprazoCertificado=01/01/2030 00:00:00"},
        {"empty file", "", "", 2, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        WriteFile(Ini(), c.arquivo);
        // Without this reset the 4 decimals of the first case could still be in the record when
        // the second case expects the default of 2.
        ParamMonitor() = {};
        ASSERT_TRUE(monitor::LerIniMonitor(ParamMonitor()));
        EXPECT_EQ(ParamMonitor().Filial, c.filial);
        EXPECT_EQ(ParamMonitor().NDecimaisValor, c.decimais);
        // None of the files has a TruncArred key, so "T" is the default in each case.
        EXPECT_EQ(ParamMonitor().TruncArred, "T");
        EXPECT_EQ(ParamMonitor().Certificado, c.certificado);
    }
    // A missing file is not the same as an empty one: the empty file above returned true with
    // defaults, this one returns false.
    fs::remove(Ini());
    ParamMonitor().Filial = "09";
    EXPECT_FALSE(monitor::LerIniMonitor(ParamMonitor()));
    EXPECT_EQ(ParamMonitor().Filial, "09");  // the record keeps its values
    EXPECT_EQ(monitor::LerCertificadoIni(), "");
}

TEST_F(ConfiguracaoMonitorTest, SavingForABranchWithoutParaNFCERowIsAFailure) {
    monitor::TParamMonitor param;
    param.Filial = "99";
    param.Intervalo = 30;
    EXPECT_FALSE(monitor::GravarConfiguracoesMonitor(param));
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the rest of the message, the cause, open.
    EXPECT_EQ(ui_->Chamadas()[0].texto.rfind("Erro ao gravar configurações:\r", 0), 0u) << ui_->Chamadas()[0].texto;
    EXPECT_FALSE(fs::exists(Ini()));  // nothing half-saved
}

TEST_F(ConfiguracaoMonitorTest, ConfigNFCeFlagsFollowTheColumns) {
    struct Caso {
        const char* coluna;
        const char* valor;
        // Reads the one flag that should follow the column, so a row of the table can pair any
        // column with its field.
        std::function<bool(const emission::TConfigECF&)> campo;
        bool esperado;
    };
    // ImprimirDanfe works the other way round from its name: "1" gives false, while "0", an empty
    // value and "abc" give true. The other columns listed are true for a capital "S", and the "s",
    // "N" and "X" tried here all read as false.
    const std::vector<Caso> casos = {
        {"ImprimirDanfe", "0", [](auto& c) { return c.ImprimirDanfe; }, true},
        {"ImprimirDanfe", "", [](auto& c) { return c.ImprimirDanfe; }, true},
        {"ImprimirDanfe", "abc", [](auto& c) { return c.ImprimirDanfe; }, true},
        {"ImprimirDanfe", "1", [](auto& c) { return c.ImprimirDanfe; }, false},
        {"GerarAlertas", "S", [](auto& c) { return c.GerarAlertas; }, true},
        {"GerarAlertas", "s", [](auto& c) { return c.GerarAlertas; }, false},
        {"GerarLog", "S", [](auto& c) { return c.GerarLog; }, true},
        {"GerarLog", "N", [](auto& c) { return c.GerarLog; }, false},
        {"Contingencia", "S", [](auto& c) { return c.Contingencia; }, true},
        {"TipoTransmissao", "S", [](auto& c) { return c.TipoTransmissao; }, true},
        {"UtilizaContingOffLine", "X", [](auto& c) { return c.UtilizaContingOffLine; }, false},
    };
    ParamMonitor().Filial = "01";
    // These two values are set in ParamMonitor() alone. Finding them in ConfigNFCe() after each
    // load shows that the record joins the row with the settings in memory.
    ParamMonitor().Certificado = "a=1";
    ParamMonitor().NDecimaisQuant = 3;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + "='" + c.valor + "'");
        // The row is not restored between cases, so an earlier column keeps its last value. Each
        // case therefore checks only the field of the column it has just set.
        Executar(std::string("UPDATE ParaNFCE SET ") + c.coluna + " = '" + c.valor + "' WHERE CodEmpresa = '01'");
        monitor::CarregarConfigNFCe();
        EXPECT_TRUE(monitor::ConfigNFCeCarregada());
        EXPECT_EQ(c.campo(monitor::ConfigNFCe()), c.esperado);
        EXPECT_EQ(monitor::ConfigNFCe().CodEmpresa, "01");
        EXPECT_EQ(monitor::ConfigNFCe().Certificado, "a=1");
        EXPECT_EQ(monitor::ConfigNFCe().NDecimaisQuant, 3);
    }
}

TEST_F(ConfiguracaoMonitorTest, ABranchWithoutParaNFCeRowGetsAnEmptyRecordAndNoRuns) {
    ParamMonitor().Filial = "01";
    monitor::CarregarConfigNFCe();
    ASSERT_TRUE(monitor::ConfigNFCeCarregada());
    // The first load must really have filled the record, otherwise the emptiness checked after the
    // second load would prove nothing.
    ASSERT_FALSE(monitor::ConfigNFCe().DiretorioXML.empty());

    // Another branch without a row: nothing of the first one stays behind.
    ParamMonitor().Filial = "77";
    monitor::CarregarConfigNFCe();
    EXPECT_FALSE(monitor::ConfigNFCeCarregada());
    EXPECT_EQ(monitor::ConfigNFCe().CodEmpresa, "77");
    EXPECT_EQ(monitor::ConfigNFCe().DiretorioXML, "");
    EXPECT_FALSE(monitor::ConfigNFCe().GerarLog);
    // A missing row goes to the log only, without a message on screen, unlike the failed read
    // further down.
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_NE(ReadFile(foundation::GetLogArquivo().NomeArquivo()).find(monitor::MensagemSemParaNFCe("77")),
              std::string::npos);

    // A read that fails leaves the empty record and says why.
    ParamMonitor().Filial = "01";
    // The old connection goes first and the new location is written before CriarConexao, which
    // would otherwise find the working database again. The single message counted below is the one
    // from the load.
    monitor::DescartarConexaoMonitor();
    EscreverCaminhoDir((programa_.path() / "sumiu.fdb").string());
    monitor::CriarConexao();
    monitor::CarregarConfigNFCe();
    EXPECT_FALSE(monitor::ConfigNFCeCarregada());
    EXPECT_EQ(monitor::ConfigNFCe().DiretorioXML, "");
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_EQ(ui_->Chamadas()[0].texto.rfind("Ocorreu um erro ao tentar ler a Tabela ParaNFCe.\r", 0), 0u);
}

}  // namespace
