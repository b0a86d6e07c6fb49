// ctest-label: answers
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "emission/documents/erros_xml.h"
#include "emission/documents/mensagemnfe_dao.h"
#include "emission/documents/processa_retorno_evento_xml.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/documents/xml_nf_util.h"
#include "foundation/database/sql_connection.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

using namespace emission;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kFixtures = std::string(NFCE_SOURCE_DIR) + "/tests/fixtures/answers/";
const std::string kRodape806 =
    "\r\rPara informar o código CEST no produto acesse \"Cadastro de Produtos => Dados Tributários => ICMS/IPI\" ou "
    "\rutilize a atualização de dados dos produtos em \"Cadastros => Produtos => Atualiza Dados de Produtos\".";
const std::string kMotivo806 = "Rejeição: Operação com ICMS-ST sem informação do CEST";

// The message table and the few sale, product and settings columns the texts read.
class RejeicaoBanco : public ::testing::Test {
protected:
    RejeicaoBanco()
        : db_("answers", {"schema/300_mensagensnfe.sql", "test/300_answers_vendas.sql"}),
          conexao_(Parametros(db_)) {}

    static foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
        foundation::ConnectionParams p;
        p.database = db.path().string();
        return p;
    }

    // Once the connection is open the embedded engine holds the file: later
    // rows go through the connection.
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    void SetUp() override {
        db_.ExecuteScript(
            "INSERT INTO MENSAGENSNFE VALUES (1, '539', 'R', 'Rejeição: Duplicidade de NF-e', "
            "'A nota já foi enviada com outra chave.');\n"
            "INSERT INTO MENSAGENSNFE VALUES (2, '778', 'R', 'Rejeição: NCM inexistente', 'O NCM do produto não existe.');\n"
            "INSERT INTO MENSAGENSNFE VALUES (3, '204', 'R', 'Rejeição: Duplicidade de NF-e [nItem:999]', '');\n"
            "INSERT INTO MENSAGENSNFE VALUES (4, '12345678901234567890', 'R', 'Regra longa', 'Código longo');\n"
            "INSERT INTO MENSAGENSNFE VALUES (5, '806', 'R', 'Regra 806', 'Produtos sem CEST.');\n"
            "INSERT INTO PARANFCE VALUES ('1', 3);\n"
            "INSERT INTO PARANFE VALUES ('1', '3', '" + pasta_.path().string() + "');\n");
        conexao_.Open();
    }

    void Item(const std::string& empresa, int numero, const std::string& serie, int n, const std::string& produto,
              const std::string& tipoPedido, const std::string& csosn, const std::string& cst,
              const std::string& cest = "") {
        Executar("INSERT INTO NFSAIDI VALUES ('" + empresa + "', " + std::to_string(numero) + ", '" + serie + "', " +
                 std::to_string(n) + ", '" + produto + "', '" + tipoPedido + "', '" + csosn + "', '" + cst + "')");
        Executar("UPDATE OR INSERT INTO PRODUTO VALUES ('" + produto + "', 'Produto " + produto + "', '" + cest +
                 "') MATCHING (CODPROD)");
    }

    std::string Detalhar(const std::string& cStat, const std::string& motivo, bool comRegra = false,
                         const std::string& numero = "", const std::string& empresa = "", const std::string& serie = "") {
        return TMensagemnfeDao(conexao_).detalharRejeicao(cStat, motivo, comRegra, numero, empresa, serie);
    }

    void GravarNotaAssinada(const std::string& nome = "NFE_ASSINADA00000123.XML") {
        WriteFile(pasta_ / nome, ReadFile(kFixtures + "nfce_assinada.xml"));
    }

    testsupport::TempDir pasta_;  // the company's XML folder
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

}  // namespace

TEST_F(RejeicaoBanco, BuscarPorCodigo) {
    TMensagemnfeDao dao(conexao_);
    auto m = dao.buscarPorCodigo("539");
    EXPECT_EQ(m->Id, 1);
    EXPECT_EQ(m->Codigo, "539");
    EXPECT_EQ(m->Tipo, "R");
    EXPECT_EQ(m->Descricao_Regra, "Rejeição: Duplicidade de NF-e");
    EXPECT_EQ(m->MensagemAmigavel, "A nota já foi enviada com outra chave.");

    for (const char* codigo : {"999", "", " 539", "539' OR '1'='1"}) {
        auto vazio = dao.buscarPorCodigo(codigo);
        EXPECT_EQ(vazio->Id, 0) << codigo;
        EXPECT_EQ(vazio->Codigo, "") << codigo;
        EXPECT_EQ(vazio->MensagemAmigavel, "") << codigo;
    }
}

TEST_F(RejeicaoBanco, DetalharRejeicaoWithAndWithoutAMessageRow) {
    struct Caso {
        std::string cStat, motivo;
        bool comRegra;
        std::string esperado;
    };
    const Caso casos[] = {
        {"999", "Rejeição: motivo qualquer", false, "Status: 999 - Rejeição: motivo qualquer"},
        {"539", "Rejeição: Duplicidade", false, "Status: 539 - A nota já foi enviada com outra chave."},
        {"539", "Rejeição: Duplicidade", true,
         "Status: 539 - Rejeição: Duplicidade de NF-e A nota já foi enviada com outra chave."},
        // An empty friendly message falls back to the rule description.
        {"204", "Rejeição: Duplicidade", false, "Status: 204 - Rejeição: Duplicidade de NF-e [nItem:999]"},
        {"204", "Rejeição: Duplicidade", true, "Status: 204 - Rejeição: Duplicidade de NF-e [nItem:999] "},
        // Only the first 20 characters of the code are looked up.
        {"1234567890123456789012", "x", false, "Status: 1234567890123456789012 - Código longo"},
        // The code is looked up as given (untrimmed) and bound as a parameter.
        {" 539", "Motivo", false, "Status:  539 - Motivo"},
        {"539' OR '1'='1", "Motivo", false, "Status: 539' OR '1'='1 - Motivo"},
        {"", "", false, "Status:  - "},
        // 806 without note number, company and series is an ordinary code.
        {"806", kMotivo806, false, "Status: 806 - Produtos sem CEST."},
    };
    for (const Caso& c : casos) EXPECT_EQ(Detalhar(c.cStat, c.motivo, c.comRegra), c.esperado) << c.cStat;
}

TEST_F(RejeicaoBanco, Rejection806ListsTheProductsWithoutCest) {
    Item("1", 123, "1", 1, "2001", "55", "", "060");
    Item("1", 123, "1", 2, "2002", "55", "", "010");
    Item("1", 123, "1", 3, "2003", "55", "", "060", "0300700");  // has its CEST
    Item("1", 123, "1", 4, "1001", "55", "", "000");             // no tax substitution
    Item("1", 123, "1", 5, "2001", "55", "", "060");             // the same product twice counts once
    Item("1", 124, "1", 1, "9999", "55", "", "060");             // another note
    Item("2", 123, "1", 1, "9998", "55", "", "060");             // another company
    EXPECT_EQ(Detalhar("806", kMotivo806, false, "123", "1", "1"),
              "Status: 806 - " + kMotivo806 + "\rCódigo dos produtos sem o código CEST:\r2001,2002" + kRodape806);
    // The with-rule flag does not matter here.
    EXPECT_EQ(Detalhar(" 806 ", kMotivo806, true, "123", "1", "1"),
              "Status:  806  - " + kMotivo806 + "\rCódigo dos produtos sem o código CEST:\r2001,2002" + kRodape806);

    // Code 806 with an empty series makes no query: the message table answers.
    EXPECT_EQ(Detalhar("806", kMotivo806, false, "123", "1", " "), "Status: 806 - Produtos sem CEST.");
    // A note without items, or without a product that qualifies, keeps the reason.
    EXPECT_EQ(Detalhar("806", kMotivo806, false, "777", "1", "1"), "Status: 806 - " + kMotivo806);
    EXPECT_EQ(Detalhar("806", kMotivo806, false, "124", "1", "9"), "Status: 806 - " + kMotivo806);
    // Values are bound as parameters, never pasted into the statement.
    EXPECT_EQ(Detalhar("806", kMotivo806, false, "123", "1' OR 1=1", "1"), "Status: 806 - " + kMotivo806);
}

TEST_F(RejeicaoBanco, Rejection806TaxRegimeChoosesCsosnOrCst) {
    Executar("UPDATE PARANFCE SET REGIMETRIBUTARIO = 1");  // Simples for NFC-e orders (56)
    Item("1", 200, "1", 1, "3001", "56", "0500", "060");  // Simples by NFC-e regime, CSOSN 500: listed
    Item("1", 200, "1", 2, "3002", "56", "0102", "060");  // Simples, CSOSN 102: not listed whatever the CST
    Item("1", 200, "1", 3, "3003", "55", "0102", "060");  // NF-e order: regime 3 in PARANFE, CST 60: listed
    Item("1", 200, "1", 4, "3004", "55", "0500", "000");  // NF-e order, CST 00: not listed
    Item("1", 200, "1", 5, "3005", "56", "202", "000");   // 3-character CSOSN is taken as it is
    EXPECT_EQ(Detalhar("806", "M", false, "200", "1", "1"),
              "Status: 806 - M\rCódigo dos produtos sem o código CEST:\r3001,3003,3005" + kRodape806);
}

TEST_F(RejeicaoBanco, Rejection806PutsElevenCodesOnALine) {
    for (int i = 1; i <= 13; ++i) Item("1", 300, "2", i, std::to_string(4000 + i), "55", "", "010");
    EXPECT_EQ(Detalhar("806", "M", false, "300", "1", "2"),
              "Status: 806 - M\rCódigo dos produtos sem o código CEST:\r"
              "4001,4002,4003,4004,4005,4006,4007,4008,4009,4010,4011,\r4012,4013" + kRodape806);

    // Two codes only: one line.
    Executar("DELETE FROM NFSAIDI WHERE NITEM > 2");
    EXPECT_EQ(Detalhar("806", "M", false, "300", "1", "2"),
              "Status: 806 - M\rCódigo dos produtos sem o código CEST:\r4001,4002" + kRodape806);
}

TEST_F(RejeicaoBanco, ItemReferenceNamesTheProductOfTheSignedNote) {
    GravarNotaAssinada();
    const std::string item3 = "2001 - REFRIGERANTE COLA 2L";
    struct Caso {
        const char* nome;
        std::string cStat, motivo, numero, empresa, esperado;
    };
    const Caso casos[] = {
        {"no message row: the tag is replaced", "611", "Rejeição: cEAN inválido [nItem:3]", "123", "1",
         "Status: 611 - Rejeição: cEAN inválido .\r\nCódigo/Referência: " + item3},
        {"with a row: the friendly text, then the item", "778", "Rejeição: NCM inexistente [nItem:3]", "123", "1",
         "Status: 778 - O NCM do produto não existe..\r\nCódigo/Referência: " + item3},
        {"every occurrence, ignoring case", "611", "A [nItem:3] B [NITEM:3]", "123", "1",
         "Status: 611 - A .\r\nCódigo/Referência: " + item3 + " B .\r\nCódigo/Referência: " + item3},
        {"the number is zero-padded to the file name", "611", "x [nItem:1]", " 123 ", "1",
         "Status: 611 - x .\r\nCódigo/Referência: 1001 - CAFE TORRADO 500G"},
        {"no company: no look-up", "611", "x [nItem:3]", "123", "", "Status: 611 - x [nItem:3]"},
        {"no note number: no look-up", "611", "x [nItem:3]", " ", "1", "Status: 611 - x [nItem:3]"},
        {"no signed file: reason unchanged", "611", "x [nItem:3]", "124", "1", "Status: 611 - x [nItem:3]"},
        {"item beyond the note: reason unchanged", "611", "x [nItem:9]", "123", "1", "Status: 611 - x [nItem:9]"},
        {"company without settings row: reason unchanged", "611", "x [nItem:3]", "123", "7",
         "Status: 611 - x [nItem:3]"},
        {"tag without its closing bracket", "611", "x [nItem:3", "123", "1", "Status: 611 - x [nItem:3"},
        {"tag without a number", "611", "x [nItem:] y", "123", "1", "Status: 611 - x [nItem:] y"},
        {"with a row, no item found", "778", "x [nItem:9]", "123", "1", "Status: 778 - O NCM do produto não existe."},
    };
    for (const Caso& c : casos) EXPECT_EQ(Detalhar(c.cStat, c.motivo, false, c.numero, c.empresa), c.esperado) << c.nome;
}

TEST_F(RejeicaoBanco, ItemDoArquivo) {
    GravarNotaAssinada();
    EXPECT_EQ(TXMLNFUtil::ItemDoArquivo(conexao_, "3", "1", "123"), "2001 - REFRIGERANTE COLA 2L");
    EXPECT_EQ(TXMLNFUtil::ItemDoArquivo(conexao_, "-1", "1", "123"), "");
    EXPECT_EQ(TXMLNFUtil::ItemDoArquivo(conexao_, "3", "1", "999"), "");  // no file: no failure
    // Only the rightmost 8 digits of a longer number name the file.
    EXPECT_EQ(TXMLNFUtil::ItemDoArquivo(conexao_, "2", "1", "9900000123"), "1002 - ACUCAR REFINADO 1KG");

    for (const char* item : {"abc", "", "3x", "99999999999999"}) {
        try {
            TXMLNFUtil::ItemDoArquivo(conexao_, item, "1", "123");
            ADD_FAILURE() << item;
        } catch (const foundation::Erro& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Não foi possivel localizar o item.\r\n", 0), 0u) << e.what();
        }
    }
}

// A signed file that cannot be read makes the rejection text fail rather than guess.
TEST_F(RejeicaoBanco, UnreadableSignedNoteFailsTheRejectionText) {
    WriteFile(pasta_ / "NFE_ASSINADA00000123.XML", "<NFe><infNFe><det>");
    try {
        Detalhar("611", "x [nItem:3]", false, "123", "1");
        ADD_FAILURE();
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possivel localizar o item.\r\n", 0), 0u) << e.what();
    }
}

TEST_F(RejeicaoBanco, EventAnswerWithAndWithoutAMessageRow) {
    const std::string arquivo = kFixtures + "ret_env_evento_135.xml";
    TProcessaRetornoEventoXML sem(conexao_, arquivo);
    EXPECT_EQ(sem.GetCStat(), "135");
    EXPECT_EQ(sem.GetXMotivo(), "Status: 135 - Evento registrado e vinculado a NF-e");
    EXPECT_EQ(sem.ValorTag("infEvento", "nProt"), "135240000100001");
    EXPECT_EQ(sem.ValorTag("retEvento", "cStat"), "");  // cStat lies under infEvento, not retEvento
    EXPECT_EQ(sem.ValorTag("retEnvEvento", "cStat"), "128");

    Executar("INSERT INTO MENSAGENSNFE VALUES (10, '135', 'S', 'Evento registrado', 'Cancelamento registrado.')");
    EXPECT_EQ(TProcessaRetornoEventoXML(conexao_, arquivo).GetXMotivo(), "Status: 135 - Cancelamento registrado.");
}

TEST_F(RejeicaoBanco, EventAnswerTakesTheLastMatchInDocumentOrder) {
    // In a processed event, evento and retEvento both hold an infEvento: the answer's comes last.
    const std::string proc =
        "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento><infEvento>"
        "<chNFe>11111111111111111111111111111111111111111111</chNFe><nSeqEvento>1</nSeqEvento></infEvento></evento>"
        "<retEvento><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
        "<chNFe>22222222222222222222222222222222222222222222</chNFe><nSeqEvento>2</nSeqEvento><cStat/>"
        "</infEvento></retEvento></procEventoNFe>";
    WriteFile(pasta_ / "proc.xml", proc);
    TProcessaRetornoEventoXML r(conexao_, (pasta_ / "proc.xml").string());
    EXPECT_EQ(r.ValorTag("infEvento", "chNFe"), "22222222222222222222222222222222222222222222");
    EXPECT_EQ(r.ValorTag("infEvento", "nSeqEvento"), "2");
    EXPECT_EQ(r.GetCStat(), "135");  // the empty <cStat/> after it changes nothing
}

TEST_F(RejeicaoBanco, EventAnswerFailures) {
    const std::string faltando = (pasta_ / "RetCanc.xml").string();
    try {
        TProcessaRetornoEventoXML r(conexao_, faltando);
        ADD_FAILURE();
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao ler retorno do xml.\rArquivo não encontrado " + faltando);
    }

    WriteFile(pasta_ / "branco.xml",
              "<retEnvEvento><retEvento><infEvento><cStat>573</cStat><tpAmb>2</tpAmb><CPFDest>1</CPFDest>"
              "</infEvento></retEvento></retEnvEvento>");
    try {
        TProcessaRetornoEventoXML r(conexao_, (pasta_ / "branco.xml").string());
        ADD_FAILURE();
    } catch (const foundation::Erro& e) {
        EXPECT_STREQ(e.what(), "Erro ao ler arquivo de retorno. As tags <chNFe> <nSeqEvento> <xMotivo> estão em branco.");
    }

    for (const std::string& texto : {std::string("Erro Fatal\r\n"), std::string("<retEnvEvento><cStat>"), std::string()}) {
        WriteFile(pasta_ / "lixo.xml", texto);
        EXPECT_THROW(TProcessaRetornoEventoXML(conexao_, (pasta_ / "lixo.xml").string()), ErroLeituraXml) << texto;
    }
    // A document element without children gives empty values, then the blank-tags error.
    WriteFile(pasta_ / "vazio.xml", "<retEnvEvento/>");
    EXPECT_THROW(TProcessaRetornoEventoXML(conexao_, (pasta_ / "vazio.xml").string()), foundation::Erro);
}

TEST_F(RejeicaoBanco, TratarRetornoEvento) {
    const std::string chave = "35240112345678000195650010000001239000001237";
    auto resposta = [&](const std::string& cStat, const std::string& motivo, const std::string& chaveEvento) {
        const std::string arquivo = (pasta_ / ("ret" + cStat + ".xml")).string();
        WriteFile(arquivo, "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><retEvento><infEvento><cStat>" +
                               cStat + "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" + chaveEvento +
                               "</chNFe><nSeqEvento>1</nSeqEvento></infEvento></retEvento></retEnvEvento>");
        return arquivo;
    };
    EXPECT_EQ(TratarRetornoEvento(conexao_, resposta("135", "Evento registrado e vinculado a NF-e", chave), chave), "");
    EXPECT_EQ(TratarRetornoEvento(conexao_, resposta("155", "Cancelamento homologado fora de prazo", chave), chave), "");
    EXPECT_EQ(TratarRetornoEvento(conexao_, resposta("573", "Rejeição: Duplicidade de evento", chave), chave),
              "Status: 573 - Rejeição: Duplicidade de evento");
    EXPECT_EQ(TratarRetornoEvento(conexao_, resposta("539", "Rejeição: Duplicidade", chave), chave),
              "Status: 539 - A nota já foi enviada com outra chave.");
    // An event registered for another note registers nothing for this one.
    const std::string outra = "35240112345678000195650010000009999000009998";
    for (const char* cStat : {"135", "155"})
        EXPECT_EQ(TratarRetornoEvento(conexao_, resposta(cStat, "Evento registrado e vinculado a NF-e", outra), chave),
                  "O cancelamento não foi registrado: a resposta da SEFAZ traz o evento da chave de acesso " + outra +
                      ", não o da nota de chave " + chave + ".")
            << cStat;
    EXPECT_THROW(TratarRetornoEvento(conexao_, (pasta_ / "none.xml").string(), chave), foundation::Erro);
}

// Mutated event answers: the reader fails with its documented errors, never crashes.
TEST_F(RejeicaoBanco, MutatedEventAnswersNeverCrash) {
    const std::string base = ReadFile(kFixtures + "ret_env_evento_135.xml");
    const std::string proc = ReadFile(kFixtures + "ret_cons_sit_nfe_101.xml");
    std::mt19937 rng(135);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    const std::string arquivo = (pasta_ / "mutado.xml").string();
    int n = 0;
    while (std::chrono::steady_clock::now() < limite) {
        std::string s = (rng() % 2) ? base : proc;
        for (int k = 0, m = 1 + int(rng() % 3); k < m && !s.empty(); ++k) {
            size_t pos = rng() % s.size();
            switch (rng() % 3) {
                case 0: s.resize(pos); break;
                case 1: s[pos] = "<>&/\"x\0"[rng() % 7]; break;
                default: s.erase(pos, 1 + rng() % 40);
            }
        }
        WriteFile(arquivo, s);
        try {
            TProcessaRetornoEventoXML r(conexao_, arquivo);
            (void)(r.GetCStat() + r.GetXMotivo());
        } catch (const foundation::Erro&) {
        }
        ++n;
    }
    EXPECT_GT(n, 10);
}
