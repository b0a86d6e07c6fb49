// ctest-label: signer
// ctest-needs: firebird
#include "emission/signer/ini_assinador.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "emission/assinador_banco_fixture.h"
#include "emission/config_ecf.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/ini_file.h"

using namespace emission;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The file holds the proxy's password: its owner alone may read it.
unsigned Modo(const std::string& arquivo) {
    struct stat st {};
    return ::stat(arquivo.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(ValorEntreTags, TakesTheTrimmedTextBetweenTheMarkers) {
    const struct {
        const char* inicio;
        const char* fim;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"proxyURL=", "proxyUsuario", "proxyURL= http://p:3128 \r\nproxyUsuario=x", "http://p:3128"},
        {"a=", "b", "a=b", ""},
        {"a=", "b", "a=1", ""},              // no end marker
        {"a=", "b", "x=1 b", ""},            // no start marker
        {"a=", "b", "b a=1", ""},            // the end marker comes first
        {"a=", "b", "a= 1 b 2 b", "1"},      // the first end marker
    };
    for (const auto& c : casos) EXPECT_EQ(ValorEntreTags(c.inicio, c.fim, c.texto), c.esperado) << c.texto;
}

class IniAssinadorTest : public AssinadorBancoTest {
protected:
    IniAssinadorTest() {
        const char* enderecos[][3] = {
            {"1", "2", "https://hom.sefaz.ce/status"},   {"2", "2", "https://hom.sefaz.ce/envio"},
            {"3", "2", "https://hom.sefaz.ce/retorno"},  {"6", "2", "https://hom.sefaz.ce/consulta"},
            {"2", "1", "https://prod.sefaz.ce/envio"},
        };
        for (const auto& e : enderecos) {
            Executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES (\"CE\", \"") +
                     e[0] + "\", \"" + e[1] + "\", \"4.00\", \"" + e[2] + "\")");
        }
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES (\"CE\", \"2\", \"2\", \"3.10\", \"https://velho\")");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES (\"NFC\", \"4.00\", 2, \"leiauteNFe_v4.00.xsd\")");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES (\"NFC\", \"4.00\", 1, \"nfe_v4.00.xsd\")");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES (\"NFE\", \"4.00\", 0, \"outro.xsd\")");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES (\"NFC\", \"3.10\", 0, \"velho.xsd\")");
    }

    std::string Ini() const { return (programa_.path() / "Zyn_NFe.ini").string(); }

    // The keys of the section as the signer program reads them.
    std::vector<std::string> Secao() const { return foundation::TIniFile(Ini()).ReadSectionValues("NFe"); }

    void Gravar(const std::string& lote, const std::string& certificado) {
        TConfigECF config;
        config.Certificado = certificado;
        foundation::SqlQuery query(conexao_);
        GravarIniAssinador(query, lote, config, "1");
    }

    std::vector<std::string> Esperado(const std::string& nome) const {
        return {"TipoAmbiente=2",
                "pastaNFE=" + xml_.path().string(),
                "pastaXSD=" + std::string(NFCE_XSD_DIR),
                "PortalFiscal=http://www.portalfiscal.inf.br/nfe",
                "StatusVersaoXML=4.01",
                "EnviaVersaoXML=4.02",
                "ResultadoVersaoXML=4.03",
                "StatusURL=https://hom.sefaz.ce/status",
                "EnviaURL=https://hom.sefaz.ce/envio",
                "ResultadoURL=https://hom.sefaz.ce/retorno",
                "nomeCertificado=" + nome,
                "proxyURL=http://proxy.loja:3128",
                "proxyUsuario=caixa",
                "proxySenha=px9",
                "arquivosXSD.NFe=nfe_v4.00.xsd;leiauteNFe_v4.00.xsd"};
    }
};

TEST_F(IniAssinadorTest, TheCertificateNameEndsAtThePasswordWhichIsNeverWritten) {
    Gravar("42", "nomeCertificado=EMPRESA TESTE LTDA:12345678000195\r\nsenhaCertificado=S3gredo!\r\n"
                 "proxyURL=http://proxy.loja:3128\r\nproxyUsuario=caixa\r\nproxySenha=px9\r\nserieCertificado=0A1B\r\n");
    auto esperado = Esperado("EMPRESA TESTE LTDA:12345678000195");
    esperado.insert(esperado.begin(), "NumeroLote=42");
    EXPECT_EQ(Secao(), esperado);
    const std::string arquivo = ReadFile(Ini());
    EXPECT_EQ(arquivo.find("S3gredo"), std::string::npos) << arquivo;
    EXPECT_EQ(arquivo.find("senhaCertificado"), std::string::npos) << arquivo;
    EXPECT_EQ(Modo(Ini()), 0600u);
}

TEST_F(IniAssinadorTest, WithoutAPasswordLineTheNameEndsAtTheProvider) {
    Gravar("", "nomeCertificado=LOJA DO CENTRO:98765432000110\r\nnomeCSP=Provedor de token\r\n"
               "proxyURL=http://proxy.loja:3128\r\nproxyUsuario=caixa\r\nproxySenha=px9\r\nserieCertificado=77\r\n");
    EXPECT_EQ(Secao(), Esperado("LOJA DO CENTRO:98765432000110"));  // and no NumeroLote

    Gravar("", "nomeCertificado=SEM FIM\r\nproxyURL=http://proxy.loja:3128\r\nproxyUsuario=caixa\r\n"
               "proxySenha=px9\r\nserieCertificado=77\r\n");
    EXPECT_EQ(Secao(), Esperado(""));
}

TEST_F(IniAssinadorTest, TheProgramsOwnSettingsStay) {
    // What the program left when the user chose the certificate.
    WriteFile(Ini(), "[Geral]\r\nidioma=pt\r\n[Nfe]\r\nnomeCertificado=ANTIGO\r\nserieCertificado=0A1B\r\n"
                     "prazoCertificado=31/12/2030\r\n");
    ASSERT_EQ(::chmod(Ini().c_str(), 0644), 0);
    Gravar("", "nomeCertificado=NOVO\r\nsenhaCertificado=x\r\n");
    EXPECT_EQ(Modo(Ini()), 0600u);
    foundation::TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("Geral", "idioma"), "pt");
    EXPECT_EQ(ini.ReadString("NFe", "serieCertificado"), "0A1B");
    EXPECT_EQ(ini.ReadString("NFe", "prazoCertificado"), "31/12/2030");
    EXPECT_EQ(ini.ReadString("NFe", "nomeCertificado"), "NOVO");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Geral", "Nfe"}));
}

TEST_F(IniAssinadorTest, ALayoutWithoutRowsWritesEmptyAddressesAndSchemaList) {
    Executar("UPDATE PARANFCE SET VERSAOLAYOUT = \"5.00\" WHERE CODEMPRESA = \"1\"");
    Gravar("", "");
    foundation::TIniFile ini(Ini());
    for (const char* chave : {"StatusURL", "EnviaURL", "ResultadoURL", "arquivosXSD.NFe", "nomeCertificado"}) {
        EXPECT_TRUE(ini.ValueExists("NFe", chave)) << chave;
        EXPECT_EQ(ini.ReadString("NFe", chave, "?"), "") << chave;
    }
}

TEST_F(IniAssinadorTest, BuscarURLWebServiceMatchesAllFourValues) {
    foundation::SqlQuery query(conexao_);
    EXPECT_EQ(BuscarURLWebService(query, "CE", "6", "2", "4.00"), "https://hom.sefaz.ce/consulta");
    EXPECT_EQ(BuscarURLWebService(query, "CE", "2", "1", "4.00"), "https://prod.sefaz.ce/envio");
    EXPECT_EQ(BuscarURLWebService(query, "CE", "2", "2", "3.10"), "https://velho");
    EXPECT_EQ(BuscarURLWebService(query, "SP", "2", "2", "4.00"), "");
    // Values are bound, never pasted into the statement: a quote is just a character.
    EXPECT_EQ(BuscarURLWebService(query, "C\"", "2", "2", "4.00"), "");
}

}  // namespace
