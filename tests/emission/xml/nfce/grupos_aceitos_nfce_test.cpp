// ctest-label: generation
// ctest-needs: firebird
// Sales whose values an NFC-e has no place for: an ISS withheld that comes to
// 0.00, ICMS-ST under CST 90 and CSOSN 900, IPI on the header, a lot without
// dates. Each right sale becomes a schema-valid note without the element;
// a sale that cannot be one is refused with a text naming the item or the
// value, never a note SEFAZ refuses. And a note the schema refuses is
// reported by the element, not with a checklist of the whole note.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emission/documents/class_msg_erro_nfe.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "geracao_fixture.h"
#include "support/xml_schema.h"

using namespace emission;
using namespace testgeracao;

namespace {

// The complement with the consumer's CPF in digits, which some sample
// customers keep masked.
std::string Consumidora(const std::string& numero) {
    return "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '" + numero +
           "', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
}

class GruposAceitosTest : public GeracaoTest {
protected:
    GruposAceitosTest() {
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '05'");
    }

    // Note `numero` of `filial` generated after `preparo`, which is undone
    // afterwards; the error ("" when generated) and the note as the schema
    // sees it ("" when none).
    std::string Gerar(const std::string& numero, const std::vector<std::string>& preparo, std::string& nota,
                      const std::string& filial = "01") {
        conexao_.StartTransaction();
        for (const std::string& sql : preparo) conexao_.ExecuteDirect(sql);
        std::string chave, erro;
        const std::string arquivo = MontarNaFilial(numero, filial, chave, erro);
        nota = arquivo.empty() ? std::string() : NotaParaEsquema(arquivo, chave);
        conexao_.Rollback();
        return erro;
    }
};

// Right sales: generated, schema-valid, with and without the texts named.
TEST_F(GruposAceitosTest, RightSalesBecomeSchemaValidNotes) {
    // Sale 000315: seven goods and a service of 150.00 without ISS rate.
    const std::string servicoDeUmCentavo =
        "UPDATE NFSAIDI SET PRECOUNIT = 0.01, TOTPRODUTO = 0.01, TOTALRATEADO = 0.01, ALIQISS = 3 "
        "WHERE NUMNF = '000315' AND ID_ITEM = 8";
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::vector<std::string> contem;
        std::vector<std::string> naoContem;
        std::string filial = "01";
    };
    const std::vector<Caso> casos = {
        {"ISS withheld on the header, the service without ISS", "000315",
         {"UPDATE NFSAIDC SET VALORISSRETIDO = 4.50 WHERE NUMNF = '000315'"},
         {"<ISSQN>", "<ISSQNtot>"},
         {"<vISSRet>"}},
        {"ISS withheld of a service of 0.01 at 3 %", "000315",
         {servicoDeUmCentavo,
          "UPDATE NFSAIDC SET VALORISSRETIDO = 0.0003, TOTALNF = 146.24 WHERE NUMNF = '000315'"},
         {"<vAliq>3.00</vAliq>", "<vServ>0.01</vServ>"},
         {"<vISSRet>"}},
        {"ISS withheld of a service at 5 %", "000123",
         {Consumidora("000123"), "UPDATE NFSAIDC SET VALORISSRETIDO = 7.50 WHERE NUMNF = '000123'"},
         {"<cListServ>14.01</cListServ><vISSRet>7.50</vISSRet>", "<vISSRet>7.50</vISSRet></ISSQNtot>"},
         {}},
        {"CST 90 without ST", "000321",
         {Consumidora("000321"), "UPDATE NFSAIDI SET CODTRIBUT = '090' WHERE NUMNF = '000321' AND ID_ITEM = 2"},
         {"<ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>"},
         {"<modBCST>", "<pICMSST>", "<vICMSST>", "<pRedBCST>"}},
        {"CSOSN 900 without ST", "000370",
         {"UPDATE NFSAIDI SET CODCSOSN = '0900' WHERE CODEMPRESA = '05' AND NUMNF = '000370' AND ID_ITEM = 1"},
         {"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>0</modBC>", "<vCredICMSSN>0.00</vCredICMSSN>"},
         {"<modBCST>", "<pICMSST>", "<vICMSST>"},
         "05"},
        {"IPI of the header below a cent", "000310",
         {"UPDATE NFSAIDC SET TOTALIPI = 0.004 WHERE NUMNF = '000310'"},
         {"<vII>0.00</vII><vIPI>0.00</vIPI>"},
         {}},
        {"a lot whose movement has no dates takes the master's", "000322",
         {Consumidora("000322")},
         {"<rastro><nLote>L2024A</nLote><qLote>2.000</qLote><dFab>2024-01-15</dFab><dVal>2026-01-15</dVal>"},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string nota;
        EXPECT_EQ(Gerar(c.numero, c.preparo, nota, c.filial), "");
        if (nota.empty()) {
            ADD_FAILURE() << "no note";
            continue;
        }
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
        for (const std::string& trecho : c.contem) EXPECT_NE(nota.find(trecho), std::string::npos) << trecho << "\n" << nota;
        for (const std::string& trecho : c.naoContem) EXPECT_EQ(nota.find(trecho), std::string::npos) << trecho << "\n" << nota;
    }
}

// Sales an NFC-e cannot carry: refused with a text naming the item or the
// value, and no note.
TEST_F(GruposAceitosTest, SalesAnNfceCannotCarryAreRefusedByName) {
    const std::string lote = "UPDATE LOTEMOVBAIXA SET DT_FABRICACAO = ";
    const std::string semLoteNoCadastro = "DELETE FROM LOTES WHERE CODLOTE = 'L2024A'";
    const std::string erroLote =
        "Erro ao gerar xml em Gravar Detalhamento Produto. Motivo: O lote L2024A do item 1, produto 000320, da nota "
        "fiscal 000322 não tem as datas de fabricação e de validade, nem no movimento nem no cadastro de lotes.";
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::string erro;
        std::string filial = "01";
    };
    const std::vector<Caso> casos = {
        // The header's totals agree with the item: only the group is wrong.
        {"CST 90 with ST", "000321",
         {Consumidora("000321"),
          "UPDATE NFSAIDI SET CODTRIBUT = '090', VLRBASEICMSST = 24.90, VLRICMSST = 1.00, PERCICMSSUBSTRIBSAIDA = 4 "
          "WHERE NUMNF = '000321' AND ID_ITEM = 2",
          "UPDATE NFSAIDC SET BASESUBSTRIB = 24.90, TOTALICMSSUBSTRIB = 1.00, TOTALNF = 75.69 WHERE NUMNF = '000321'"},
         "O item 2, produto 000001, da nota fiscal 000321 tem ICMS-ST (base 24.90, valor 1.00) no CST 90, que a "
         "NFC-e não aceita; confira a tributação do item."},
        {"CSOSN 900 with ST", "000370",
         {"UPDATE NFSAIDI SET CODCSOSN = '0900', VLRBASEICMSST = 24.90, VLRICMSST = 1.00 "
          "WHERE CODEMPRESA = '05' AND NUMNF = '000370' AND ID_ITEM = 1",
          "UPDATE NFSAIDC SET BASESUBSTRIB = 24.90, TOTALICMSSUBSTRIB = 1.00, TOTALNF = 84.89 "
          "WHERE CODEMPRESA = '05' AND NUMNF = '000370'"},
         "O item 1, produto 000001, da nota fiscal 000370 tem ICMS-ST (base 24.90, valor 1.00) no CSOSN 900, que a "
         "NFC-e não aceita; confira a tributação do item.",
         "05"},
        {"IPI on the header", "000310",
         {"UPDATE NFSAIDC SET TOTALIPI = 1.50, TOTALNF = 26.40 WHERE NUMNF = '000310'"},
         "Os totais da venda não conferem com os seus itens: vIPI (valor do IPI, que a NFC-e não tem) informado 1.50, "
         "soma dos itens 0.00. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        {"a lot without dates on its movement and no master row", "000322",
         {Consumidora("000322"), semLoteNoCadastro},
         erroLote},
        {"a lot whose movement and master keep day zero", "000322",
         {Consumidora("000322"), "UPDATE LOTES SET DT_FABRICACAO = '1899-12-30', DT_VALIDADE = '1899-12-30'"},
         erroLote},
        {"a lot whose movement and master keep no dates", "000322",
         {Consumidora("000322"), lote + "NULL, DT_VALIDADE = NULL",
          "UPDATE LOTES SET DT_FABRICACAO = NULL, DT_VALIDADE = NULL"},
         erroLote},
        {"a lot whose movement has one date and no master row", "000322",
         {Consumidora("000322"), lote + "'2024-01-15'", semLoteNoCadastro},
         erroLote},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string nota;
        EXPECT_EQ(Gerar(c.numero, c.preparo, nota, c.filial), c.erro);
        EXPECT_EQ(nota, "");
    }
}

// A signed note the schema refuses names the element and the validator's
// reason, not a checklist chosen from every word of the note.
TEST_F(GruposAceitosTest, ASchemaRefusalNamesTheElement) {
    ContextoGeracao contexto;
    contexto.codEmpresa = "01";
    contexto.tipoAmbiente = config_.TipoAmbiente;
    contexto.versaoLayout = config_.VersaoLayout;
    std::string nota = NotaComQRCode();
    nota.replace(nota.find("<indPres>1</indPres>"), 20, "<indPres>7</indPres>");
    testsupport::WriteFile(ArquivoXmlNFCe(pasta_, foundation::TIdentidadeNota("01", "123", "01")), nota);
    std::vector<std::string> numeros, series, chaves;
    std::string erro;
    TClassGerarXmlNFCe::ConcluirNFCe(conexao_, contexto, config_, "123", "01", kChaveNota, numeros, series, chaves,
                                     false, erro);
    EXPECT_EQ(erro.rfind("O campo indPres da NFC-e não passou na validação do schema (linha ", 0), 0u) << erro;
    EXPECT_NE(erro.find("[facet 'enumeration'] The value '7' is not an element of the set"), std::string::npos)
        << erro;
    EXPECT_EQ(erro.find("Verifique"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("<infNFe"), std::string::npos) << erro;
}

// The text of a failure of the schema check: the element by name when the
// validator names one, else the hints of the message as before.
TEST(TratarFalhaSchema, NamesTheElementOrKeepsTheHints) {
    const std::string linha = "\r\n<NFe><infNFe><NCM>1</NCM><CNPJ>2</CNPJ></infNFe></NFe>";
    struct Caso {
        std::string falha;
        std::string esperado;
    };
    const Caso casos[] = {
        {"Erro na linha 1, coluna 2345: Element '{http://www.portalfiscal.inf.br/nfe}vISSRet': [facet 'pattern'] "
         "The value '0.00' is not accepted by the pattern '0|0\\.[0-9]{2}'." + linha,
         "O campo vISSRet da NFC-e não passou na validação do schema (linha 1, coluna 2345): [facet 'pattern'] The "
         "value '0.00' is not accepted by the pattern '0|0\\.[0-9]{2}'.\r\n"},
        {"Erro na linha 3, coluna 7: Element 'det': Missing child element(s). Expected is ( imposto )." + linha,
         "O campo det da NFC-e não passou na validação do schema (linha 3, coluna 7): Missing child element(s). "
         "Expected is ( imposto ).\r\n"},
        // Without an element named: the message as the hints have it.
        {"Erro ao carregar os XSD's: o arquivo x.xsd não foi encontrado", "Erro ao carregar os XSD's: o arquivo x.xsd "
         "não foi encontrado\r\n"},
    };
    for (const Caso& c : casos) {
        TClassMsgErroNFe dicas;
        EXPECT_EQ(dicas.TratarFalhaSchema(c.falha, false), c.esperado) << c.falha;
    }
}

}  // namespace
