// ctest-label: engine-base
// ctest-needs: firebird
#include "emission/install/atualizar_nfe.h"

#include <gtest/gtest.h>

#include <sstream>

#include "emission/banco_emissao.h"

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace fs = std::filesystem;
using emission::TAtualizarNFe;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const fs::file_time_type kAntigo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);

class Instalador : public ::testing::Test {
protected:
    Instalador()
        : db_(testemissao::BancoEmissao()), conexao_(testemissao::Parametros(db_)) {
        conexao_.Open();
        // What the build ships in the data folder.
        Enviar("Zyn_Assinatura_NFC-e", "assinador v2");
        Enviar("Zyn_Assinatura_NFC-e.version", "2.0.0.0\n");
        Enviar("schemas/nfe_v4.00.xsd", "<xs:schema/>");
        Enviar("schemas/tiposBasico_v4.00.xsd", "<xs:schema tipos/>");
    }

    fs::path Programa() const { return pasta_.path(); }
    fs::path Assinador() const { return Programa() / "Zyn_Assinatura_NFC-e"; }
    void Enviar(const std::string& nome, const std::string& conteudo) {
        fs::create_directories((Programa() / "data" / nome).parent_path());
        WriteFile(Programa() / "data" / nome, conteudo);
    }
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }
    void Atualizar() { TAtualizarNFe(conexao_, "1").Atualizar(); }
    // Marks installed files as old, so that a rewrite shows in their times.
    void Envelhecer(const std::vector<fs::path>& arquivos) {
        for (const auto& a : arquivos) fs::last_write_time(a, kAntigo);
    }

    testsupport::ProgramFolderGuard pasta_;
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

TEST_F(Instalador, WritesWhatIsMissing) {
    emission::TClassGerarXmlNfe::AtualizarArquivosApoio(conexao_, "1");
    EXPECT_TRUE(fs::is_directory(Programa() / "Temp"));
    EXPECT_EQ(ReadFile(Assinador()), "assinador v2");
    EXPECT_TRUE((fs::status(Assinador()).permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(TAtualizarNFe::VersaoArquivo(Assinador()), "2.0.0.0");
    EXPECT_EQ(ReadFile(Programa() / "schemas" / "nfe_v4.00.xsd"), "<xs:schema/>");
    EXPECT_EQ(ReadFile(Programa() / "schemas" / "tiposBasico_v4.00.xsd"), "<xs:schema tipos/>");
}

TEST_F(Instalador, LeavesCurrentFilesAndRewritesOutdatedOnes) {
    Executar("INSERT INTO VERSAOEXEZYN (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES (\"\", \"\", \"2.0.0.0\")");
    Atualizar();
    const fs::path esquema = Programa() / "schemas" / "nfe_v4.00.xsd";
    const fs::path outroEsquema = Programa() / "schemas" / "tiposBasico_v4.00.xsd";
    Envelhecer({Assinador(), esquema, outroEsquema});

    Atualizar();  // everything current: nothing is touched
    EXPECT_EQ(fs::last_write_time(Assinador()), kAntigo);
    EXPECT_EQ(fs::last_write_time(esquema), kAntigo);
    EXPECT_EQ(fs::last_write_time(outroEsquema), kAntigo);

    // a program update ships a new signer and one changed schema
    Enviar("Zyn_Assinatura_NFC-e", "assinador v3");
    Enviar("Zyn_Assinatura_NFC-e.version", "3.0.0.0\n");
    Enviar("schemas/nfe_v4.00.xsd", "<xs:schema novo/>");
    Atualizar();
    EXPECT_EQ(ReadFile(Assinador()), "assinador v3");
    EXPECT_EQ(TAtualizarNFe::VersaoArquivo(Assinador()), "3.0.0.0");
    EXPECT_EQ(ReadFile(esquema), "<xs:schema novo/>");
    EXPECT_EQ(fs::last_write_time(outroEsquema), kAntigo);

    // an installed file changed by hand is put back
    WriteFile(esquema, "estragado");
    WriteFile(Assinador(), "estragado");
    Atualizar();
    EXPECT_EQ(ReadFile(esquema), "<xs:schema novo/>");
    EXPECT_EQ(ReadFile(Assinador()), "assinador v3");
}

TEST_F(Instalador, ACopyChangedToTheSameSizeIsPutBackOnTheNextCheck) {
    // The contents are compared again whenever a file's size or time
    // moved since they were last found equal.
    const fs::path esquema = Programa() / "schemas" / "nfe_v4.00.xsd";
    Atualizar();
    Envelhecer({Assinador(), esquema});
    Atualizar();
    Atualizar();
    EXPECT_EQ(fs::last_write_time(Assinador()), kAntigo);
    WriteFile(esquema, "<xs:schema!>");  // as long as "<xs:schema/>"
    WriteFile(Assinador(), "assinador v9");
    Atualizar();
    EXPECT_EQ(ReadFile(esquema), "<xs:schema/>");
    EXPECT_EQ(ReadFile(Assinador()), "assinador v2");
    // A shipped file replaced by one of the same size is installed too.
    Envelhecer({Assinador()});
    Atualizar();
    Enviar("Zyn_Assinatura_NFC-e", "assinador v7");
    Atualizar();
    EXPECT_EQ(ReadFile(Assinador()), "assinador v7");
}

TEST_F(Instalador, AnotherVersionRecordedInTheDatabaseRewritesACurrentCopy) {
    Atualizar();
    Envelhecer({Assinador()});
    Executar("INSERT INTO VERSAOEXEZYN (VERSAOEXENFCE) VALUES (\"9.9.9.9\")");
    Atualizar();
    EXPECT_NE(fs::last_write_time(Assinador()), kAntigo);
    EXPECT_EQ(ReadFile(Assinador()), "assinador v2");
}

TEST_F(Instalador, ExtrairRecursoKeepsAnExistingFileUnlessForced) {
    TAtualizarNFe instalador(conexao_, "1");
    const fs::path destino = Programa() / "novo" / "sub" / "x.xsd";
    instalador.ExtrairRecurso(destino, "schemas/nfe_v4.00.xsd", false, emission::TipoRecurso::Texto);
    EXPECT_EQ(ReadFile(destino), "<xs:schema/>");
    WriteFile(destino, "local");
    instalador.ExtrairRecurso(destino, "schemas/nfe_v4.00.xsd", false, emission::TipoRecurso::Texto);
    EXPECT_EQ(ReadFile(destino), "local");
    instalador.ExtrairRecurso(destino, "schemas/nfe_v4.00.xsd", true, emission::TipoRecurso::Texto);
    EXPECT_EQ(ReadFile(destino), "<xs:schema/>");
}

TEST_F(Instalador, MissingVersionTableAsksForTheDatabaseUpdate) {
    Executar("DROP TABLE VERSAOEXEZYN");
    try {
        Atualizar();
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Efetue a atualização da base de dados.");
    }
    EXPECT_FALSE(fs::exists(Assinador()));
}

// A data folder that ships no signer (as the build stages it) leaves the
// program folder's signer as the shop installed it, whatever version the
// database asks for; and where there is none, there is nothing to install.
TEST_F(Instalador, WithNoSignerInTheDataFolderTheProgramFoldersOneIsLeftAsItIs) {
    fs::remove(Programa() / "data" / "Zyn_Assinatura_NFC-e");
    fs::remove(Programa() / "data" / "Zyn_Assinatura_NFC-e.version");
    Atualizar();
    EXPECT_FALSE(fs::exists(Assinador()));
    EXPECT_EQ(ReadFile(Programa() / "schemas" / "nfe_v4.00.xsd"), "<xs:schema/>");

    WriteFile(Assinador(), "assinador da loja");
    WriteFile(Programa() / "Zyn_Assinatura_NFC-e.version", "2.5.0.0\n");
    Envelhecer({Assinador()});
    for (const char* esperada : {"", "9.9.9.9"}) {
        Executar("DELETE FROM VERSAOEXEZYN");
        Executar(std::string("INSERT INTO VERSAOEXEZYN (VERSAOEXENFCE) VALUES ('") + esperada + "')");
        Atualizar();
        EXPECT_EQ(ReadFile(Assinador()), "assinador da loja") << esperada;
        EXPECT_EQ(fs::last_write_time(Assinador()), kAntigo) << esperada;
        EXPECT_EQ(TAtualizarNFe::VersaoArquivo(Assinador()), "2.5.0.0") << esperada;
    }
}

// The log line of a signer written over another names both versions.
TEST_F(Instalador, AReplacedSignerIsLoggedWithBothVersions) {
    foundation::ResetLogsForTests();
    foundation::IniciarLog("instalador", "S");
    WriteFile(Assinador(), "assinador da loja");
    WriteFile(Programa() / "Zyn_Assinatura_NFC-e.version", "2.5.0.0\n");
    Atualizar();
    EXPECT_EQ(ReadFile(Assinador()), "assinador v2");
    const std::string log = ReadFile(foundation::GetLog().NomeArquivo());
    foundation::ResetLogsForTests();
    std::string linha;
    for (std::istringstream linhas(log); std::getline(linhas, linha);) {
        if (linha.find(Assinador().string()) != std::string::npos) break;
        linha.clear();
    }
    EXPECT_NE(linha.find("2.5.0.0"), std::string::npos) << log;
    EXPECT_NE(linha.find("2.0.0.0"), std::string::npos) << log;
    EXPECT_LT(linha.find("2.5.0.0"), linha.find("2.0.0.0")) << linha;
}

TEST_F(Instalador, VersionFileBesideTheProgram) {
    const fs::path programa = Programa() / "prog";
    const std::pair<const char*, const char*> casos[] = {
        {"1.2.3.4\n", "1.2.3.4"}, {"  10.0.12.3  \r\n", "10.0.12.3"}, {"1.2.3", ""},
        {"versao", ""},           {"", ""},                           {"1.2.3.4.5", ""},
    };
    EXPECT_EQ(TAtualizarNFe::VersaoArquivo(programa), "");  // no version file
    for (const auto& [conteudo, versao] : casos) {
        WriteFile(Programa() / "prog.version", conteudo);
        EXPECT_EQ(TAtualizarNFe::VersaoArquivo(programa), versao) << conteudo;
    }
}

TEST_F(Instalador, PrefeituraOfTheCompany) {
    Executar("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA) VALUES (\"1\", 13)");
    Executar("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA) VALUES (\"2\", NULL)");
    EXPECT_EQ(TAtualizarNFe(conexao_, "1").Prefeitura(), 13);
    EXPECT_EQ(TAtualizarNFe(conexao_, "2").Prefeitura(), 0);
    EXPECT_EQ(TAtualizarNFe(conexao_, "3").Prefeitura(), 0);
    EXPECT_EQ(TAtualizarNFe(conexao_, "1' OR 1=1").Prefeitura(), 0);
}

// The build's data folder and an install of it carry the schema set and
// nothing under the signer's name: the installer would write it over the
// shop's signer.
TEST(DadosDoPrograma, TheBuildTreeAndItsInstallCarryTheSchemaSetAndNoSigner) {
    testsupport::TempDir prefixo;
    const fs::path instalado = prefixo.path() / "instalado";
    ASSERT_EQ(testsupport::RunProgram({NFCE_CMAKE_COMMAND, "--install", NFCE_BINARY_DIR, "--prefix", instalado.string()},
                                      prefixo.path() / "install.log"),
              0)
        << ReadFile(prefixo.path() / "install.log");
    for (const fs::path& dados : {fs::path(NFCE_BINARY_DIR) / "data", instalado / "data"}) {
        EXPECT_TRUE(fs::exists(dados / "schemas" / "leiauteNFe_v4.00.xsd")) << dados;
        EXPECT_FALSE(fs::exists(dados / "Zyn_Assinatura_NFC-e")) << dados;
        EXPECT_FALSE(fs::exists(dados / "Zyn_Assinatura_NFC-e.version")) << dados;
    }
}

}  // namespace
