// ctest-label: engine-base
// ctest-needs: firebird
#include "emission/config_ecf.h"

#include <gtest/gtest.h>

#include "emission/banco_emissao.h"

#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using emission::TConfigECF;

namespace {

// Checks how the NFC-e settings are loaded and interpreted. The first tests need no database: they
// cover the XML folder with its closing separator and the reading of the print column. The fixture
// tests write PARANFCE rows, load them with CarregarConfigECF together with a monitor
// configuration, and compare the resulting fields. They also cover a company without a row and a
// table that cannot be read.
TEST(DiretorioXMLComBarra, AddsTheSeparatorOnlyWhereItIsMissing) {
    const std::pair<std::string, std::string> casos[] = {
        {"/dados/xml", "/dados/xml/"},
        {"/dados/xml/", "/dados/xml/"},
        {"/dados/xml/  ", "/dados/xml/  "},    // blanks after the separator stay, no second one
        {"  /dados/xml  ", "  /dados/xml  /"},  // the stored text, untrimmed, gets the separator
        {"xml", "xml/"},
    };
    for (const auto& [pasta, esperado] : casos) {
        TConfigECF config;
        config.DiretorioXML = pasta;
        EXPECT_EQ(config.DiretorioXMLComBarra(), esperado) << '"' << pasta << '"';
    }
}

TEST(DiretorioXMLComBarra, NoFolderIsAConfigurationErrorNotTheRoot) {
    testsupport::ProgramFolderGuard pasta;
    // Starts from a clean log state, so the text searched for at the end comes from the log opened
    // here.
    foundation::ResetLogsForTests();
    foundation::IniciarLog("NFCe", "S");
    for (const char* pasta : {"", "   ", "\t"}) {
        TConfigECF config;
        config.DiretorioXML = pasta;
        try {
            config.DiretorioXMLComBarra();
            // ADD_FAILURE records the problem and goes on, so the remaining folder values are
            // still tried; FAIL would leave the test at the first one.
            ADD_FAILURE() << "no error for \"" << pasta << '"';
        } catch (const foundation::Erro& e) {
            EXPECT_STREQ(e.what(), emission::kErroDiretorioXMLVazio);
        }
    }
    // One search after the loop shows that the error was logged as well as thrown, but not that
    // each of the three values wrote its own entry.
    const std::string log = testsupport::ReadFile(foundation::GetLog().NomeArquivo());
    EXPECT_NE(log.find(emission::kErroDiretorioXMLVazio), std::string::npos) << log;
    // Runs before the folder guard is destroyed at the end of the scope, so the log does not
    // outlive the folder set up for it.
    foundation::ResetLogsForTests();
}

// Only a text that reads completely as a whole number other than zero gives false. "00" and "+0"
// count as zero, "1.5" and "-" are no whole numbers, and 99999999999 is beyond the 32-bit limit of
// 2147483647, so it is treated like text.
TEST(ImprimirDanfe, TrueForZeroOrTextThatIsNoWholeNumber) {
    const std::pair<const char*, bool> casos[] = {
        {"0", true},   {"00", true},  {"+0", true}, {"", true},    {"abc", true},        {"1.5", true},
        {"1", false},  {"2", false},  {"-1", false}, {" 1 ", true} /* no blanks around a number */, {"99999999999", true}, {"-", true},
    };
    for (const auto& [valor, imprimir] : casos) {
        EXPECT_EQ(emission::ImprimirDanfeDaColuna(valor), imprimir) << '"' << valor << '"';
    }
}

// GoogleTest builds a new fixture object for each test, so BancoEmissao() is called and the
// connection opened anew every time.
class ConfigECFBanco : public ::testing::Test {
protected:
    ConfigECFBanco() : db_(testemissao::BancoEmissao()), conexao_(testemissao::Parametros(db_)) { conexao_.Open(); }

    // Statements go through the test's own connection: the embedded engine
    // keeps the file to one process while it is attached.
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // Supplies the settings that are expected from the monitor and not from the table. The two
    // decimal counts differ, 2 and 4, so that swapping them would be noticed.
    emission::ConfiguracaoMonitor Monitor(const std::string& filial) {
        emission::ConfiguracaoMonitor m;
        m.Filial = filial;
        m.Certificado = "nomeCertificado=LOJA\r\nsenhaCertificado=segredo\r\n";
        m.NDecimaisValor = 2;
        m.NDecimaisQuant = 4;
        m.TruncArred = "T";
        return m;
    }

    // Must stay declared before conexao_: members are initialised in this order, and the
    // connection takes its parameters from db_. Destruction runs in reverse, so the connection
    // goes first.
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

// The text fields compared here all hold different values, so a column read into the wrong field
// fails.
TEST_F(ConfigECFBanco, EveryColumnReachesItsOwnField) {
    Executar(
        "INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXSD, DIRETORIOXML, TIPOAMBIENTE, UFWS, ARQUIVOLOGOMARCA, "
        "DIASALERTA, REGIMETRIBUTARIO, CODIGOTOKEN, TEMPOESPERACONTING, PORTALFISCAL, VERSAOLAYOUT, VERSAOAPL, "
        "VERSAOCABECXML, VERSAODADOSCABECXML, VERSAOCANCXML, VERSAOENVILOTEXML, VERSAOPROCLOTEXML, "
        "VERSAOCONSSITXML, VERSAOINUTXML, VERSAOPROCDISTXML, IMPRIMIRDANFE, CONSUMO_INDEVIDO) VALUES ("
        "\"7\", \"/xsd/\", \"/xml\", \"2\", \"RS\", \"/logo.bmp\", 15, \"1\", \"TOKEN\", 30, "
        "\"http://www.portalfiscal.inf.br/nfe\", \"4.00\", \"APL\", \"cab\", \"dados\", \"canc\", \"envi\", "
        "\"proc\", \"cons\", \"inut\", \"dist\", \"1\", \"2024-03-05 14:07:09\")");
    // A second company with another folder: a load that ignored the company code could pick up
    // this row.
    Executar("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML) VALUES (\"8\", \"/outra\")");
    const TConfigECF c = emission::CarregarConfigECF(conexao_, Monitor("7"));
    EXPECT_EQ(c.CodEmpresa, "7");
    EXPECT_EQ(c.DiretorioXSD, "/xsd/");
    EXPECT_EQ(c.DiretorioXML, "/xml");
    EXPECT_EQ(c.TipoAmbiente, "2");
    EXPECT_EQ(c.UFWS, "RS");
    EXPECT_EQ(c.ArquivoLogomarca, "/logo.bmp");
    EXPECT_EQ(c.DiasAlerta, 15);
    EXPECT_EQ(c.RegimeTributario, "1");
    EXPECT_EQ(c.CodigoToken, "TOKEN");
    EXPECT_EQ(c.TempoEsperaConting, 30);
    EXPECT_EQ(c.PortalFiscal, "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(c.VersaoLayout, "4.00");
    EXPECT_EQ(c.VersaoApl, "APL");
    EXPECT_EQ(c.VersaoCabecXML, "cab");
    EXPECT_EQ(c.VersaoDadosCabecXML, "dados");
    EXPECT_EQ(c.VersaoCancXML, "canc");
    EXPECT_EQ(c.VersaoEnviLoteXML, "envi");
    EXPECT_EQ(c.VersaoProcLoteXML, "proc");
    EXPECT_EQ(c.VersaoConsSitXML, "cons");
    EXPECT_EQ(c.VersaoInutXML, "inut");
    EXPECT_EQ(c.VersaoProcDistXML, "dist");
    EXPECT_FALSE(c.ImprimirDanfe);
    EXPECT_EQ(c.CONSUMO_INDEVIDO, foundation::DateTime::FromParts(2024, 3, 5, 14, 7, 9));
    // completed from the monitor
    EXPECT_EQ(c.Certificado, "nomeCertificado=LOJA\r\nsenhaCertificado=segredo\r\n");
    EXPECT_EQ(c.NDecimaisValor, 2);
    EXPECT_EQ(c.NDecimaisQuant, 4);
    EXPECT_EQ(c.TruncArred, "T");
    EXPECT_EQ(c.InformacaoComplementar, "");
    // The stored "/xml" keeps its form in the field, and the separator is added only in the
    // returned text.
    EXPECT_EQ(c.DiretorioXMLComBarra(), "/xml/");
}

// Pairs each column with a pointer to its field, so one loop can set a single column and look at
// all the flags. Eight columns with two values make 16 loads, each checked against eight fields.
TEST_F(ConfigECFBanco, EachFlagIsTrueOnlyForItsOwnColumnHoldingS) {
    const std::pair<const char*, bool TConfigECF::*> flags[] = {
        {"UTILIZACERTIFICADOA3", &TConfigECF::UtilizaCertificadoA3},
        {"TIPOTRANSMISSAO", &TConfigECF::TipoTransmissao},
        {"UTILIZACONTINGOFFLINE", &TConfigECF::UtilizaContingOffLine},
        {"GERARLOG", &TConfigECF::GerarLog},
        {"DESCABATEICMS", &TConfigECF::DescAbateICMS},
        {"CONTINGENCIA", &TConfigECF::Contingencia},
        {"GERARALERTAS", &TConfigECF::GerarAlertas},
        {"SOLICITASENHACONTINGOFFLINE", &TConfigECF::SolicitaSenhaContingOffLine},
    };
    std::string todasN;
    // Builds one SET list, with a comma before every entry but the first, that puts all the flag
    // columns to "N".
    for (const auto& f : flags) todasN += std::string(todasN.empty() ? "" : ", ") + f.first + " = \"N\"";
    Executar("INSERT INTO PARANFCE (CODEMPRESA, IMPRIMIRDANFE) VALUES (\"1\", \"0\")");
    for (const auto& [coluna, campo] : flags) {
        for (const char* valor : {"S", "s"}) {
            // Clears the flag set in the previous round; without it earlier columns would still
            // hold "S" and their fields would be true as well.
            Executar("UPDATE PARANFCE SET " + todasN);
            Executar(std::string("UPDATE PARANFCE SET ") + coluna + " = \"" + valor + "\"");
            const TConfigECF c = emission::CarregarConfigECF(conexao_, Monitor("1"));
            for (const auto& [outra, outroCampo] : flags) {
                // True only for the field paired with the column just set, and only for the
                // capital letter: a lower-case "s" must leave every flag false.
                const bool esperado = outroCampo == campo && std::string(valor) == "S";
                EXPECT_EQ(c.*outroCampo, esperado) << coluna << " = " << valor << ", looking at " << outra;
            }
            EXPECT_TRUE(c.ImprimirDanfe);  // the column holds 0
        }
    }
}

TEST_F(ConfigECFBanco, CompanyWithoutRowKeepsDefaultsAndTheCodeIsBound) {
    Executar("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, CONTINGENCIA) VALUES (\"1\", \"/xml\", \"S\")");
    // "2" is simply a company without a row. The other two contain a double and a single quote:
    // pasted into the statement they would change or break it, but as a bound value they match no
    // row and come back unchanged in CodEmpresa.
    for (const char* filial : {"2", "1\" OR 1=1", "1' OR 1=1"}) {
        const TConfigECF c = emission::CarregarConfigECF(conexao_, Monitor(filial));
        EXPECT_EQ(c.CodEmpresa, filial);
        EXPECT_EQ(c.DiretorioXML, "");
        EXPECT_FALSE(c.Contingencia);
        EXPECT_TRUE(c.CONSUMO_INDEVIDO.IsNull());
        // The monitor's values are filled in even when the table has no row for the company.
        EXPECT_EQ(c.NDecimaisQuant, 4);
        // Without a row the folder stays empty, so asking for the path throws instead of giving
        // "/".
        EXPECT_THROW(c.DiretorioXMLComBarra(), foundation::Erro);
    }
}

TEST_F(ConfigECFBanco, ReadFailureCarriesTheTablePrefix) {
    // Dropping the table makes the following read fail inside the database, which is the error
    // path under test.
    Executar("DROP TABLE PARANFCE");
    try {
        emission::CarregarConfigECF(conexao_, Monitor("1"));
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        const std::string texto = e.what();
        const std::string prefixo = "Ocorreu um erro ao tentar ler a Tabela ParaNFCe.\r";
        // The text must start with the fixed prefix, up to and including the carriage return. The
        // next check wants at least one more character, so the prefix alone, without any detail
        // after it, does not pass.
        EXPECT_EQ(texto.substr(0, prefixo.size()), prefixo);
        EXPECT_GT(texto.size(), prefixo.size());
    }
}

}  // namespace
