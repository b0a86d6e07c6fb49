// ctest-label: generation
// ctest-needs: firebird
// Every sample sale through the generation driver's assembly: each becomes
// an unsigned note whose content is checked against the national schema
// (closed with a signature of the right shape, the QR-code placeholders
// filled), and bad input through the same road gives the builders' error
// naming the item, never a note.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/charset.h"
#include "foundation/util/texto.h"
#include "geracao_fixture.h"
#include "nota_minima.h"
#include "support/xml_schema.h"

using namespace emission;
using namespace testgeracao;

namespace {

class VendasAmostraGeracaoTest : public GeracaoTest {
protected:
    VendasAmostraGeracaoTest() {
        // Branch 05 keeps its XML in the same folder.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '05'");
    }

    // Generates note `numero` (series 1) of `filial` with the session on
    // that branch; the unsigned text ends in `nota`, "" on failure.
    std::string Gerar(const std::string& numero, std::string& nota, const std::string& filial = "01") {
        std::string chave, erro;
        const std::string arquivo = MontarNaFilial(numero, filial, chave, erro);
        nota = arquivo.empty() ? std::string() : ParaEsquema(arquivo, chave);
        return erro;
    }

    // The unsigned note as the signer would receive it (empty namespace
    // declarations removed), with the QR code and its address written in
    // and a signature of the right shape, as the schema wants it.
    static std::string ParaEsquema(const std::string& arquivo, const std::string& chave) {
        TClassGerarXmlNfe::RemoverXmlnsVazio(arquivo);
        std::string nota = testsupport::ReadFile(arquivo);
        if (const auto p = nota.find("&QR-CODE&"); p != std::string::npos) nota.replace(p, 9, QRCodeValido(chave));
        if (const auto p = nota.find("*URL-QR*"); p != std::string::npos) nota.replace(p, 8, kUrlConsulta);
        nota.insert(nota.rfind("</NFe>"), detail::AssinaturaFixa());
        return nota;
    }
};

// The note schema-valid with the groups each sale is about.
TEST_F(VendasAmostraGeracaoTest, EverySampleSaleBecomesASchemaValidNote) {
    const std::string enderecoPrincipal =
        "<enderDest><xLgr>RUA DAS ACACIAS</xLgr><nro>45</nro><xCpl>CASA 2</xCpl><xBairro>JARDIM AMERICA</xBairro>"
        "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01435000</CEP>";
    // Customer 000002 keeps a masked CPF, which the note refuses: at the
    // point of sale her CPF was typed in digits, as the complement records.
    const auto consumidora = [](const std::string& numero) {
        return "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', '" + numero +
               "', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    };
    struct Caso {
        const char* nome;
        std::string numero;
        std::string filial;
        std::vector<std::string> preparo;
        std::vector<std::string> contem;
        std::vector<std::string> naoContem;
    };
    const std::vector<Caso> casos = {
        {"cash sale without a consumer document", "000310", "01", {},
         {"<CRT>3</CRT>", "<tPag>01</tPag>"}, {"<dest>"}},
        {"cash sale with the consumer's CPF on the complement", "000311", "01", {},
         {"<dest><CPF>52998224725</CPF>"}, {}},
        {"identified customer, carrier with IE, volumes and seal", "000312", "01", {},
         {"<dest><CPF>39053344705</CPF>", "<enderDest>", "<transporta><CNPJ>22333444000181</CNPJ>", "<vol>",
          "<nLacre>LAC-0001</nLacre>"},
         {}},
        {"home delivery by a carrier without IE", "000313", "01", {},
         {"<transporta><CPF>52998224725</CPF>"}, {"<IE/>", "<IE></IE>"}},
        {"home delivery by a carrier without IE, desonerated item", "000350", "01",
         {consumidora("000350"),
          "UPDATE NFSAIDI SET MOTIVODESONERACAO = '9' WHERE NUMNF = '000350' AND ICMSDESONERADO = 1"},
         {"<transporta><CPF>52998224725</CPF>", "<vICMSDeson>"}, {"<IE/>", "<IE></IE>"}},
        {"seven goods and a service sharing the note's discount", "000315", "01", {},
         {"<ISSQN>", "<cListServ>14.01</cListServ>"}, {}},
        {"three goods of one cent", "000316", "01", {}, {"<vProd>0.03</vProd>"}, {}},
        {"goods, fuel with meter, medicine, service and size", "000123", "01", {consumidora("000123")},
         {"<ISSQN>", "<cListServ>14.01</cListServ>", "<CST>60</CST>"}, {}},
        {"seven items sharing 1.00", "000320", "01", {consumidora("000320")}, {"<vDesc>1.00</vDesc>"}, {}},
        {"three items sharing 0.01", "000321", "01", {consumidora("000321")}, {"<vDesc>0.01</vDesc>"}, {}},
        {"medicine with lot", "000322", "01", {consumidora("000322")},
         {"<rastro><nLote>L2024A</nLote>", "<med><cProdANVISA>"}, {}},
        {"CST 10 with FCP and CST 60 with withheld ST", "000330", "01", {consumidora("000330")},
         {"<ICMS10>", "<vBCFCP>19.80</vBCFCP>", "<vBCFCPST>", "<ICMS60>"}, {}},
        {"Simples Nacional branch", "000370", "05", {},
         {"<CNPJ>11222333000262</CNPJ>", "<CRT>1</CRT>", "<ICMSSN102>", "<ICMSSN500>"}, {"<ICMS00>"}},
        // A delivery city that gives no IBGE code leaves the customer's main address.
        {"identified customer whose delivery city is not registered", "000312", "01",
         {"UPDATE COMPCLIE SET CODCIDADENFE = '9999999' WHERE CODCLIENTE = '000311'"},
         {enderecoPrincipal}, {"<UF>MG</UF>"}},
        {"identified customer whose delivery city has no IBGE code", "000312", "01",
         {"INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('9999998', 'CIDADE SEM CODIGO', 'MG')",
          "UPDATE COMPCLIE SET CODCIDADENFE = '9999998' WHERE CODCLIENTE = '000311'"},
         {enderecoPrincipal}, {"<UF>MG</UF>", "CIDADE SEM CODIGO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const std::string& sql : c.preparo) Executar(sql);
        std::string nota;
        ASSERT_EQ(Gerar(c.numero, nota, c.filial), "");
        ASSERT_NE(nota, "");
        EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
        for (const std::string& trecho : c.contem) EXPECT_NE(nota.find(trecho), std::string::npos) << trecho << "\n" << nota;
        for (const std::string& trecho : c.naoContem) EXPECT_EQ(nota.find(trecho), std::string::npos) << trecho;
    }
}

// Bad input gives the builders' text naming the item or the reason, and
// no note is written.
TEST_F(VendasAmostraGeracaoTest, BadInputIsNamedAndGivesNoNote) {
    const std::string consumidora = "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, NOME) VALUES ('01', "
                                    "'000123', '01', '12345678909', 'MARIA APARECIDA DOS SANTOS')";
    struct Caso {
        const char* nome;
        std::string numero;
        std::vector<std::string> preparo;
        std::string erro;
    };
    const std::vector<Caso> casos = {
        {"product without NCM", "000310", {"UPDATE CLASFISC SET CODIGONCM = NULL WHERE CODCLASFIS = '001'"},
         "Falta o código NCM do produto 000001 (item 1, produto 000001) na nota fiscal 000310."},
        {"quantity of zero", "000312", {"UPDATE NFSAIDI SET QUANTIDADE = 0 WHERE NUMNF = '000312'"},
         "Quantidade inválida (0) no item 1, produto 000001, da nota fiscal 000312."},
        {"negative discount", "000310", {"UPDATE NFSAIDI SET DESCONTOVLR = -0.5 WHERE NUMNF = '000310'"},
         "Desconto negativo (-0.5) no item 1, produto 000001, da nota fiscal 000310."},
        {"customer with an invalid CPF", "000314", {}, "CPF/CNPJ do consumidor não informado ou inválido."},
        {"state the IBGE table does not know", "000310", {"UPDATE FILIAIS SET ESTADO = 'XX' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: Estado do emitente sem código do IBGE; a chave de acesso não pode ser gerada."},
        // The branch's municipality is in the issuer's address and in the
        // vehicle rule of a carrier's sale.
        {"branch whose city is not registered, sale with a carrier", "000310",
         {"UPDATE NFSAIDC SET CODTRANSPT = 'T310', TIPOFRETE = '1' WHERE NUMNF = '000310'",
          "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_GERAVEICULOTRANSPORTE', 'S', 'SP')",
          "UPDATE FILIAIS SET CODCIDADE = '9999999' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: cidade da filial não cadastrada"},
        {"branch whose city is not registered", "000310",
         {"UPDATE FILIAIS SET CODCIDADE = '9999999' WHERE CODEMPRESA = '01'"},
         "Erro ao gerar xml. Motivo: cidade da filial não cadastrada"},
        {"service without an entry in the service list", "000315", {"DELETE FROM SERVICO_CODATIVIDADE"},
         "Falta o item da lista de serviços do produto 000002 (item 8, produto 000002) na nota fiscal 000315."},
        // Totals of the header that disagree with the items: SEFAZ would refuse the note.
        {"ICMS base of the header", "000123", {consumidora, "UPDATE NFSAIDC SET BASEICM = 111.41 WHERE NUMNF = '000123'"},
         "Os totais da venda não conferem com os seus itens: vBC (base de cálculo do ICMS) informado 111.41, soma dos "
         "itens 95.70. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        {"ICMS of the header", "000123", {consumidora, "UPDATE NFSAIDC SET TOTALICM = 11.50 WHERE NUMNF = '000123'"},
         "Os totais da venda não conferem com os seus itens: vICMS (valor do ICMS) informado 11.50, soma dos itens "
         "11.49. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
        {"note total of the header", "000315", {"UPDATE NFSAIDC SET TOTALNF = 173.31 WHERE NUMNF = '000315'"},
         "Os totais da venda não conferem com os seus itens: vNF (valor total da nota) informado 173.31, soma dos "
         "itens e totais 296.23. A SEFAZ recusaria a nota; corrija a venda antes de emitir a NFC-e."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao_.StartTransaction();
        for (const std::string& sql : c.preparo) conexao_.ExecuteDirect(sql);
        std::string nota;
        const std::string erro = Gerar(c.numero, nota);
        conexao_.Rollback();
        EXPECT_EQ(erro, c.erro);
        EXPECT_EQ(nota, "");
    }
}

// A description of 300 characters with accents is cut on characters and
// the note stays schema-valid.
TEST_F(VendasAmostraGeracaoTest, ALongAccentedDescriptionIsCutAndTheNoteStaysValid) {
    std::string longa;
    while (foundation::Length(longa) < 300) longa += "AÇÚCAR ORGÂNICO ";
    longa = foundation::Copy(longa, 1, 300);
    Executar("ALTER TABLE PRODUTO ALTER DESCRICAO TYPE VARCHAR(300)");
    // The T-shirt, not the first item, whose description the homologation text replaces.
    foundation::SqlQuery q(conexao_, "UPDATE PRODUTO SET DESCRICAO = :D WHERE CODPROD = '000005'");
    q.ParamByName("D").SetString(longa);
    q.ExecSQL();
    std::string nota;
    ASSERT_EQ(Gerar("000315", nota), "");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
    EXPECT_NE(nota.find("<xProd>ACUCAR ORGANICO ACUCAR"), std::string::npos) << nota;
}

// A text column as the ERP's program stores it, in Windows-1252, declared
// in the given character set.
void TextoArmazenado(foundation::SqlConnection& conexao, const std::string& tabela, const std::string& coluna,
                     int tamanho, const std::string& charset, const std::string& texto) {
    // The engine keeps a column's character set on ALTER TYPE: the column is made anew.
    const std::string tipo = "VARCHAR(" + std::to_string(tamanho) + ") CHARACTER SET ";
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " ADD NOVA_" + coluna + " " + tipo + charset);
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " DROP " + coluna);
    conexao.ExecuteDirect("ALTER TABLE " + tabela + " ALTER NOVA_" + coluna + " TO " + coluna);
    foundation::SqlQuery q(conexao, "UPDATE " + tabela + " SET " + coluna + " = CAST(:T AS " + tipo + "OCTETS)");
    q.ParamByName("T").SetString(foundation::Utf8ToWin1252(texto));
    q.ExecSQL();
}

// Columns declared NONE hold Windows-1252 text: the products' descriptions
// and the branch's name reach the note as the same texts in WIN1252
// columns do, in UTF-8 (the name as it is, the descriptions without
// accents), and the note is valid.
TEST_F(VendasAmostraGeracaoTest, TextsInNoneReachTheNoteInUtf8) {
    TextoArmazenado(conexao_, "PRODUTO", "DESCRICAO", 120, "NONE", "AÇÚCAR CRISTAL 1KG");
    TextoArmazenado(conexao_, "FILIAIS", "RAZAOSOCIAL", 60, "NONE", "MERCADO SÃO JOÃO AÇÚCAR LTDA");
    std::string nota;
    ASSERT_EQ(Gerar("000315", nota), "");
    EXPECT_TRUE(foundation::IsValidUtf8(nota));
    EXPECT_EQ(testsupport::ValidateAgainstSchema(nota, "nfe_v4.00.xsd"), "") << nota;
    pugi::xml_document documento;
    ASSERT_TRUE(documento.load_string(nota.c_str()));
    const pugi::xml_node infNFe = documento.child("NFe").child("infNFe");
    EXPECT_STREQ(infNFe.child("emit").child_value("xNome"), "MERCADO SÃO JOÃO AÇÚCAR LTDA");
    int produtos = 0;
    for (pugi::xml_node det : infNFe.children("det")) {
        if (det.attribute("nItem").as_int() == 1) continue;  // the homologation text replaces the first
        ++produtos;
        EXPECT_STREQ(det.child("prod").child_value("xProd"), "ACUCAR CRISTAL 1KG") << det.attribute("nItem").value();
    }
    EXPECT_GT(produtos, 0);
}

// A text that is not UTF-8 (the bytes of an OCTETS column, given as they
// are stored) never reaches a note: the generation names the field.
TEST_F(VendasAmostraGeracaoTest, ATextThatIsNotUtf8IsNamedAndGivesNoNote) {
    TextoArmazenado(conexao_, "FILIAIS", "RAZAOSOCIAL", 60, "OCTETS", "MERCADO SÃO JOÃO");
    std::string nota;
    EXPECT_EQ(Gerar("000315", nota),
              "O campo xNome da nota fiscal 000315 não é um texto UTF-8 válido; confira o conjunto de caracteres do "
              "cadastro no banco de dados.");
    EXPECT_EQ(nota, "");
}

}  // namespace
