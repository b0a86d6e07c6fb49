// ctest-label: generation
// ctest-needs: firebird
// The generation driver: the access-key decision of a new and a regenerated
// note, the header look-up with bound values, and the steps after the
// assembly on a hand-written note that the signer stand-in signs for real:
// storing, schema check, the batch (stored and written, or a failure), the
// signer's failures and the A3 hand-over.
#include <gtest/gtest.h>

#include <filesystem>

#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "geracao_fixture.h"
#include "support/xml_schema.h"

namespace fs = std::filesystem;
using namespace emission;
using namespace testgeracao;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const foundation::DateTime kEmissaoNota = foundation::DateTime::FromParts(2024, 1, 15);
const std::string kCnpjNota = "12345678000195";

bool DigitoConfere(const std::string& chave) {
    return chave.size() == 44 && TClassGerarXmlNfe::DigitoVerificadorChave(chave.substr(0, 43)) == chave.substr(43);
}

// --- the access key ---------------------------------------------------------

TEST(DecidirChaveAcesso, StoredNewRegeneratedAndRejectedWith704) {
    const std::string armazenada = ChaveComTipoEmissao(kChaveNota, '1');
    int novas = 0;
    std::string tipoPedido;
    const auto nova = [&](const std::string& tipoEmissao) {
        ++novas;
        tipoPedido = tipoEmissao;
        // A key of another month and issuer: the decision puts them right.
        return TClassGerarXmlNfe::RecalcularChave("23991199999999000191650010000001239123456789", tipoEmissao);
    };

    // Regenerated without 704: the stored key as it is, its tpEmis in ide.
    auto r = TClassGerarXmlNFCe::DecidirChaveAcesso(armazenada, true, false, kCnpjNota, kEmissaoNota, nova);
    EXPECT_EQ(r.chave, armazenada);
    EXPECT_EQ(r.tipoEmissao, "1");
    // ... even when it no longer agrees with the month: a regeneration never touches it.
    const std::string deOutroMes = "23231212345678000195650010000001231123456780";
    r = TClassGerarXmlNFCe::DecidirChaveAcesso(deOutroMes, true, false, kCnpjNota, kEmissaoNota, nova);
    EXPECT_EQ(r.chave, deOutroMes);

    // Rejected with 704: tpEmis 9 and a new check digit.
    r = TClassGerarXmlNFCe::DecidirChaveAcesso(armazenada, true, true, kCnpjNota, kEmissaoNota, nova);
    EXPECT_EQ(r.tipoEmissao, "9");
    EXPECT_EQ(r.chave, kChaveNota);
    EXPECT_EQ(r.chave[34], '9');
    EXPECT_TRUE(DigitoConfere(r.chave));
    EXPECT_EQ(r.chave.substr(0, 34), armazenada.substr(0, 34));
    EXPECT_EQ(r.chave.substr(35, 8), armazenada.substr(35, 8));

    // Generated again at the point of sale: the stored key's own tpEmis.
    r = TClassGerarXmlNFCe::DecidirChaveAcesso(armazenada, false, false, kCnpjNota, kEmissaoNota, nova);
    EXPECT_EQ(r.chave, armazenada);
    EXPECT_EQ(r.tipoEmissao, "1");
    EXPECT_EQ(novas, 0);

    // Without a stored key: a new one with tpEmis 9, put right for month and CNPJ.
    r = TClassGerarXmlNFCe::DecidirChaveAcesso("  ", false, false, kCnpjNota, kEmissaoNota, nova);
    EXPECT_EQ(novas, 1);
    EXPECT_EQ(tipoPedido, "9");
    EXPECT_EQ(r.tipoEmissao, "9");
    EXPECT_EQ(r.chave.substr(2, 4), "2401");
    EXPECT_EQ(r.chave.substr(6, 14), kCnpjNota);
    EXPECT_TRUE(DigitoConfere(r.chave));
}

// --- the assembly's look-ups --------------------------------------------------

class GerarNFCeTest : public GeracaoTest {
protected:
    GerarNFCeTest() {
        contexto_.codEmpresa = "01";
        contexto_.tipoAmbiente = config_.TipoAmbiente;
        contexto_.versaoLayout = config_.VersaoLayout;
    }

    // Key of the sample sale 000123 of branch 01 (SP, May 2024) with the tpEmis given.
    static std::string ChaveVenda(char tipoEmissao) {
        const std::string base = std::string("35240511222333000181650010000001230") + "87654321";
        return TClassGerarXmlNfe::RecalcularChave(base + "0", std::string(1, tipoEmissao));
    }

    std::string Gerar(const std::string& numero, bool regerar, bool rejeitada704, std::string& erro) {
        foundation::SqlQuery query(conexao_);
        std::string chave;
        TClassGerarXmlNFCe::GerarNFCe(conexao_, query, contexto_, config_, numero, "01", chave, regerar, rejeitada704,
                                      erro);
        return chave;
    }

    ContextoGeracao contexto_;
};

TEST_F(GerarNFCeTest, TheStoredKeyOfTheSaleIsKeptOrRebuiltWith704) {
    const std::string armazenada = ChaveVenda('1');
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '000123', '01', "
             "'R', '" + armazenada + "')");
    std::string erro;
    EXPECT_EQ(Gerar("000123", true, false, erro), armazenada);
    const std::string refeita = Gerar("000123", true, true, erro);
    EXPECT_EQ(refeita, ChaveVenda('9'));
    EXPECT_NE(refeita, armazenada);
    EXPECT_TRUE(DigitoConfere(refeita));
}

TEST_F(GerarNFCeTest, TheHeaderLookUpBindsItsValues) {
    // A number that would end the quoted literal names no note: it is
    // refused before any statement sees it.
    std::string erro;
    EXPECT_EQ(Gerar("1'OR'1'='1", false, false, erro), "");
    EXPECT_NE(erro.find("Nota inválida: empresa \"01\", número \"1'OR'1'='1\""), std::string::npos) << erro;
    EXPECT_EQ(Gerar("999999", false, false, erro), "");
    EXPECT_EQ(erro, "Série da NFC-e inválida.");
}

// --- after the assembly ---------------------------------------------------------

class ConcluirNFCeTest : public GeracaoTest {
protected:
    ConcluirNFCeTest() {
        contexto_.codEmpresa = "01";
        contexto_.tipoAmbiente = config_.TipoAmbiente;
        contexto_.versaoLayout = config_.VersaoLayout;
        Executar("SET GENERATOR G_IDLOTENFE TO 41");
    }

    std::string ArquivoNota() const { return ArquivoXmlNFCe(pasta_, foundation::TIdentidadeNota("01", "123", "01")); }
    std::string ArquivoAssinada() const {
        return ArquivoNFeAssinada(pasta_, foundation::TIdentidadeNota("01", "123", "01"));
    }
    std::string ArquivoLoteNota() const { return ArquivoLote(pasta_, foundation::TIdentidadeNota("01", "123", "01")); }

    // The unsigned note as the assembly leaves it (an empty namespace
    // declaration included, which the driver removes before signing).
    void NotaGerada(const std::string& nota = NotaComQRCode()) {
        std::string texto = nota;
        texto.replace(texto.find("<infAdic>"), 9, "<infAdic xmlns=\"\">");
        WriteFile(ArquivoNota(), texto);
    }

    std::string Concluir(const std::string& chave = kChaveNota, bool regerar = false) {
        std::string erro = "anterior";
        TClassGerarXmlNFCe::ConcluirNFCe(conexao_, contexto_, config_, "123", "01", chave, numeros_, series_, chaves_,
                                         regerar, erro);
        return erro;
    }

    ContextoGeracao contexto_;
    std::vector<std::string> numeros_, series_, chaves_;
};

TEST_F(ConcluirNFCeTest, SignsStoresAndWritesAValidBatchNumbered42) {
    NotaGerada();
    ASSERT_EQ(Concluir(), "");
    EXPECT_EQ(numeros_, std::vector<std::string>{"123"});
    EXPECT_EQ(series_, std::vector<std::string>{"01"});
    EXPECT_EQ(chaves_, std::vector<std::string>{kChaveNota});

    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("CHAVEACESSO"), kChaveNota);
    const std::string assinada = Coluna("NFCEASSINADAXML");
    EXPECT_EQ(assinada.find("xmlns=\"\""), std::string::npos);
    EXPECT_TRUE(TextoAssinadoConfere(assinada));
    EXPECT_EQ(testsupport::ValidateAgainstSchema(assinada, "nfe_v4.00.xsd"), "");

    ASSERT_TRUE(fs::exists(ArquivoLoteNota()));
    const std::string lote = ReadFile(ArquivoLoteNota());
    EXPECT_EQ(Coluna("XMLLOTE"), lote);
    EXPECT_EQ(testsupport::ValidateAgainstSchema(lote, "enviNFe_v4.00.xsd"), "");
    EXPECT_NE(lote.find("<idLote>000000000000042</idLote><indSinc>1</indSinc><NFe "), std::string::npos) << lote;
    EXPECT_TRUE(TextoAssinadoConfere(lote));

    EXPECT_FALSE(fs::exists(ArquivoNota()));
    EXPECT_FALSE(fs::exists(ArquivoAssinada()));
    const auto chamadas = assinador_.Invocations();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0], (std::vector<std::string>{"assina", "infNFe", ArquivoNota(), ArquivoAssinada()}));
}

TEST_F(ConcluirNFCeTest, RegenerationKeepsTheKeyByteForByteWithout704AndTheFirstKeyWithIt) {
    // Without 704: the stored key is the note's key as it is; status stays.
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '123', '01', "
             "'R', '" + kChaveNota + "')");
    auto decidida = TClassGerarXmlNFCe::DecidirChaveAcesso(kChaveNota, true, false, kCnpjNota, kEmissaoNota, nullptr);
    ASSERT_EQ(decidida.chave, kChaveNota);
    NotaGerada();
    ASSERT_EQ(Concluir(decidida.chave, true), "");
    EXPECT_EQ(Coluna("CHAVEACESSO"), kChaveNota);
    EXPECT_EQ(Coluna("STATUS"), "R");
    EXPECT_NE(Coluna("NFCEASSINADAXML").find("Id=\"NFe" + kChaveNota + "\""), std::string::npos);

    // With 704: a note stored with tpEmis 1 becomes tpEmis 9 with a new
    // check digit; the first key stays in CHAVEACESSOORIGINAL.
    Executar("DELETE FROM COMPLNFCE");
    const std::string primeira = ChaveComTipoEmissao(kChaveNota, '1');
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '123', '01', "
             "'R', '" + primeira + "')");
    decidida = TClassGerarXmlNFCe::DecidirChaveAcesso(primeira, true, true, kCnpjNota, kEmissaoNota, nullptr);
    ASSERT_EQ(decidida.chave, kChaveNota);
    NotaGerada();
    ASSERT_EQ(Concluir(decidida.chave, true), "");
    EXPECT_EQ(Coluna("CHAVEACESSO"), kChaveNota);
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), primeira);
    EXPECT_EQ(Coluna("STATUS"), "R");
    EXPECT_TRUE(TextoAssinadoConfere(Coluna("NFCEASSINADAXML")));
}

TEST_F(ConcluirNFCeTest, ASignerThatWritesNothingOrFailsIsReported) {
    NotaGerada();
    assinador_.SetScenario("* assina sem-resposta\n");
    EXPECT_EQ(Concluir(), "Arquivo de retorno " + ArquivoAssinada() + " não encontrado no diretório.");
    EXPECT_EQ(Coluna("STATUS"), "<no row>");
    EXPECT_TRUE(fs::exists(ArquivoNota()));  // kept for a new attempt
    EXPECT_FALSE(fs::exists(ArquivoLoteNota()));

    assinador_.SetScenario("* assina erro-fatal Certificado digital vencido\n");
    EXPECT_EQ(Concluir(), "Não foi possível assinar o XML. Motivo: \rCertificado digital vencido");
    EXPECT_EQ(Coluna("STATUS"), "<no row>");
}

TEST_F(ConcluirNFCeTest, ABatchThatCannotBeStoredFailsTheGeneration) {
    // An old batch is left from an earlier generation of the note.
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, XMLLOTE) VALUES ('01', '123', "
             "'01', 'I', '" + kChaveNota + "', '<enviNFe>antigo</enviNFe>')");
    Executar("CREATE EXCEPTION E_LOTE_RECUSADO 'Lote recusado pelo banco'");
    Executar("CREATE TRIGGER TR_LOTE_RECUSADO FOR COMPLNFCE BEFORE UPDATE AS BEGIN "
             "IF (NEW.XMLLOTE IS DISTINCT FROM OLD.XMLLOTE) THEN EXCEPTION E_LOTE_RECUSADO; END");
    NotaGerada();
    const std::string erro = Concluir();
    EXPECT_EQ(erro.rfind("Não foi possível gravar o lote de envio da NFC-e. Motivo: ", 0), 0u) << erro;
    EXPECT_NE(erro.find("Lote recusado pelo banco"), std::string::npos) << erro;
    EXPECT_EQ(Coluna("XMLLOTE"), "<enviNFe>antigo</enviNFe>");
    EXPECT_FALSE(fs::exists(ArquivoLoteNota()));
    EXPECT_TRUE(fs::exists(ArquivoAssinada()));  // kept: the run did not end well
}

TEST_F(ConcluirNFCeTest, ABatchFileThatCannotBeWrittenFailsTheGeneration) {
    fs::create_directory(ArquivoLoteNota());  // a folder where the batch file should go
    NotaGerada();
    EXPECT_EQ(Concluir(), "Erro ao salvar arquivo de NFC-e:\r" + ArquivoLoteNota());
    EXPECT_TRUE(fs::exists(ArquivoAssinada()));
}

TEST_F(ConcluirNFCeTest, ASchemaViolationOfTheSignedNoteStopsBeforeTheBatch) {
    std::string nota = NotaComQRCode();
    nota.replace(nota.find("<indPres>1</indPres>"), 20, "<indPres>7</indPres>");
    NotaGerada(nota);
    EXPECT_NE(Concluir(), "");
    EXPECT_FALSE(fs::exists(ArquivoLoteNota()));
    EXPECT_EQ(Coluna("XMLLOTE"), "<null>");
}

TEST_F(ConcluirNFCeTest, WithAnA3CertificateTheRowIsWrittenAndNothingSigned) {
    config_.UtilizaCertificadoA3 = true;
    NotaGerada();
    EXPECT_EQ(Concluir(kChaveNota, true), "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "");
    EXPECT_TRUE(assinador_.Invocations().empty());
    EXPECT_TRUE(fs::exists(ArquivoNota()));
    EXPECT_FALSE(fs::exists(ArquivoLoteNota()));
    EXPECT_TRUE(ui_->Chamadas().empty());
}

// --- the driver's own checks ------------------------------------------------------

TEST_F(ConcluirNFCeTest, SettingsWithoutLayoutOrEnvironmentStopTheRunAndContingencyIsReadFresh) {
    Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
    config_.VersaoLayout = "";
    config_.Contingencia = false;
    std::string erro;
    TClassGerarXmlNFCe::GerarXMLNFe(conexao_, "000123", "01", config_, numeros_, series_, chaves_, false, false, erro);
    EXPECT_EQ(erro,
              "Versão do XML e tipo de ambiente da NFC-e não foram definidos. Entre em contato com o suporte para "
              "correção das configurações.");
    EXPECT_TRUE(config_.Contingencia);
    EXPECT_TRUE(numeros_.empty());
}

}  // namespace
