// ctest-label: danfe
// ctest-needs: firebird
// The DANFE of real authorised notes: sample sales go the project's own
// road (generation, signer stand-in, transmission until authorised), then
// the NFC-e device object renders their DANFE as the monitor asks for it
// (every flag off), and the PDF is read back: its text, and its QR code
// decoded from the rasterised page. Also the notes the monitor must not
// stop on: no signed XML, a text that is no XML, an unwritable folder, a
// branch whose settings name layout 3.10.
#include <gtest/gtest.h>

#include "foundation/erp/identidade_nota.h"
#include "danfe_banco.h"
#include "devices/base/contexto_pdv.h"
#include "devices/danfe/dm_danfe.h"
#include "foundation/util/charset.h"

using testdanfe::Contem;
using testdanfe::DanfeBancoTest;

namespace {

class ImprimirDanfeTest : public DanfeBancoTest {
protected:
    // A cash sale copied from the sample sale 000310 under `numero`, with
    // `itens` items of product 000001 (one unit at 24.90 each) and
    // `desconto` off every item.
    void NovaVenda(const std::string& numero, int itens, const std::string& desconto = "0") {
        const std::string total = "(" + std::to_string(itens) + " * (24.90 - " + desconto + "))";
        NovaVendaSemItens(numero, total);
        Executar("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(itens) +
                 ") DO BEGIN INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, DESCONTOVLR, ALIQICM, CODTRIBUT, CFOP, CODCSOSN, UNIDADESAIDA, QTDEUNIDPADRAO, "
                 "TOTPRODUTO, TOTALRATEADO, SEQUENCIA) VALUES ('01', '" + numero + "', '01', :I, '000001', '', 1, "
                 "24.90, " + desconto + ", 7, '020', '5102', '102', 'UN', 1, 24.90, 24.90 - " + desconto +
                 ", :I); I = I + 1; END END");
    }

    // The note's PDF read back as text, a copy kept for looking at.
    std::string TextoPdf(const std::string& numero, const std::string& copia) {
        testdanfe::GuardarCopia(Pdf(numero), copia + ".pdf");
        return testdanfe::TextoPdf(Pdf(numero));
    }

    static size_t Vezes(const std::string& texto, const std::string& parte) {
        size_t n = 0;
        for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
        return n;
    }
};

TEST_F(ImprimirDanfeTest, TheMonitorsCallWritesThePdfOnlyWhenEmailIsConfigured) {
    const std::string chave = Autorizar("000310");
    const auto danf = xml_.path() / "DANF000310_01.xml";

    // Without ConfigMail.ini: the signed XML is written, nothing else.
    EXPECT_FALSE(Imprimir("000310"));
    EXPECT_TRUE(std::filesystem::exists(danf));
    EXPECT_FALSE(std::filesystem::exists(Pdf("000310")));
    EXPECT_EQ(controle_.ArquivoPdfDanfe(), "");

    ConfigurarEmail();
    EXPECT_FALSE(Imprimir("000310"));  // nothing printed
    ASSERT_TRUE(std::filesystem::exists(Pdf("000310")));
    EXPECT_EQ(controle_.ArquivoPdfDanfe(), Pdf("000310").string());
    EXPECT_EQ(controle_.FalhaDanfe(), "");
    EXPECT_NE(Coluna("IMPDANFE", "000310"), "S");
    EXPECT_TRUE(std::filesystem::exists(danf));  // the monitor leaves it
    EXPECT_EQ(devices::danfe::DmDANFE(), nullptr);

    const std::string texto = TextoPdf("000310", "nota_1_item");
    std::string chaveFormatada;
    for (size_t i = 0; i < 44; i += 4) chaveFormatada += (i ? " " : "") + chave.substr(i, 4);
    for (const std::string& parte :
         {std::string("LOJA MODELO COMERCIO LTDA"), std::string("CNPJ: 11222333000181"),
          std::string("DANFE NFC-e - Documento Auxiliar da Nota Fiscal Eletrônica para Consumidor Final"),
          std::string("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL"), std::string("000001"),
          std::string("VALOR TOTAL R$ 24,90"), std::string("VALOR A PAGAR R$ 24,90"), std::string("Dinheiro 30,00"),
          std::string("TOTAL PAGO R$ 30,00"), std::string("TROCO R$ 5,10"), testdanfe::kUrlConsultaSP, chaveFormatada,
          std::string("Via Consumidor"), std::string("CONSUMIDOR"), std::string("NAO IDENTIFICADO"),
          std::string("Nº: 310 Série: 01"), Coluna("PROTOCOLO", "000310")})
        EXPECT_TRUE(Contem(texto, parte)) << parte << "\n" << texto;
    EXPECT_FALSE(Contem(texto, "CONTINGÊNCIA"));
    EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000310")), Coluna("QRCODE", "000310"));
}

// The pages looked at: 3 items; 60 items each with a discount; a
// contingency note; a cancelled one (all of the test environment).
TEST_F(ImprimirDanfeTest, ThreeItemsSixtyDiscountedItemsContingencyAndCancelled) {
    ConfigurarEmail();
    NovaVenda("000370", 3);
    NovaVenda("000371", 60, "0.50");
    Autorizar("000370");
    Autorizar("000371");

    ASSERT_FALSE(Imprimir("000370"));
    std::string texto = TextoPdf("000370", "nota_3_itens");
    EXPECT_TRUE(Contem(texto, "VALOR TOTAL R$ 74,70")) << texto;
    EXPECT_EQ(Vezes(texto, "Desconto (R$):"), 0u);
    EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000370")), Coluna("QRCODE", "000370"));

    ASSERT_FALSE(Imprimir("000371"));
    texto = TextoPdf("000371", "nota_60_itens_desconto");
    EXPECT_EQ(Vezes(texto, "Desconto (R$):"), 60u) << texto;
    EXPECT_TRUE(Contem(texto, "Desconto (R$): - 0,50 24,40"));
    EXPECT_TRUE(Contem(texto, "VALOR DESCONTO R$ - 30,00")) << texto;
    EXPECT_TRUE(Contem(texto, "060"));
    EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000371")), Coluna("QRCODE", "000371"));

    ASSERT_FALSE(Imprimir("000370", true));
    texto = TextoPdf("000370", "nota_contingencia");
    EXPECT_EQ(Vezes(texto, "EMITIDA EM MODO DE CONTINGÊNCIA"), 2u) << texto;
    EXPECT_TRUE(Contem(texto, "Pendente de autorização"));
    EXPECT_FALSE(Contem(texto, "Protocolo de Autorização:"));
    EXPECT_FALSE(Contem(texto, Coluna("PROTOCOLO", "000370")));

    Executar("UPDATE NFSAIDC SET CANCELADO = 'S' WHERE CODEMPRESA = '01' AND NUMNF = '000370'");
    ASSERT_FALSE(Imprimir("000370"));
    TextoPdf("000370", "nota_cancelada");
    EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000370")), Coluna("QRCODE", "000370"));
}

// An item line reads as the note: quantity and unit price keep every decimal
// the note gives them beyond the two the settings ask for, so the line's
// product is its total (10 x 5,899 = 58,99; 0,345 x 24,90 = 8,59).
TEST_F(ImprimirDanfeTest, ItemLinesShowTheNotesQuantityAndUnitPrice) {
    ConfigurarEmail();
    config_.NDecimaisQuant = 2;
    config_.NDecimaisValor = 2;
    VendaCombustivelEPesado("000373");
    Autorizar("000373");
    ASSERT_FALSE(Imprimir("000373"));
    const std::string texto = TextoPdf("000373", "nota_combustivel_pesado");
    EXPECT_TRUE(Contem(texto, "10,00 L 5,899 58,99")) << texto;
    EXPECT_TRUE(Contem(texto, "0,345 KG 24,90 8,59")) << texto;
    EXPECT_TRUE(Contem(texto, "VALOR TOTAL R$ 67,58")) << texto;
}

// A note of a special series is stored as "A0" and shown as "910": its item
// discounts are looked up under the stored form, so the discount lines and
// net values stay on the page next to the discounted total.
TEST_F(ImprimirDanfeTest, ASpecialSeriesNoteKeepsItsItemDiscounts) {
    ConfigurarEmail();
    NovaVenda("000372", 3, "0.50");
    Autorizar("000372");
    for (const char* tabela : {"NFSAIDC", "NFSAIDI"})
        Executar(std::string("UPDATE ") + tabela + " SET SERIE = 'A0' WHERE CODEMPRESA = '01' AND NUMNF = '000372'");
    Executar("UPDATE COMPLNFCE SET SERIE = 'A0' WHERE CODEMPRESA = '01' AND NUMNFCE = '000372'");

    ASSERT_FALSE(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000372", "910"), "01000372", false, false, false, false,
                                         false));
    const auto pdf = xml_.path() / "DANFE_NFCE000372_910.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    testdanfe::GuardarCopia(pdf, "nota_serie_especial_desconto.pdf");
    const std::string texto = testdanfe::TextoPdf(pdf);
    EXPECT_EQ(Vezes(texto, "Desconto (R$):"), 3u) << texto;
    EXPECT_TRUE(Contem(texto, "Desconto (R$): - 0,50 24,40")) << texto;
    EXPECT_TRUE(Contem(texto, "VALOR DESCONTO R$ - 1,50")) << texto;
    EXPECT_TRUE(Contem(texto, "Série: 910")) << texto;
    EXPECT_EQ(testdanfe::QRCodeDaPagina(pdf), Coluna("QRCODE", "000372", "A0"));
}

// Two items of one product (0,75 and 1,10 off) are two lines of the note,
// whether or not the DANFE groups repeated items: each line prints its own
// item's discount, and the lines add up to the note's discount.
TEST_F(ImprimirDanfeTest, TwoItemsOfOneProductEachWithItsOwnDiscountGroupedOrNot) {
    ConfigurarEmail();
    NovaVenda("000373", 2, "0.75");
    Executar("UPDATE NFSAIDI SET DESCONTOVLR = 1.10, TOTALRATEADO = 23.80 WHERE CODEMPRESA = '01' AND NUMNF = "
             "'000373' AND ID_ITEM = 2");
    Executar("UPDATE NFSAIDC SET TOTALNF = 47.95 WHERE CODEMPRESA = '01' AND NUMNF = '000373'");
    Executar("UPDATE ENCEFAT SET VLRDINHEIRO = 47.95 WHERE CODEMPRESA = '01' AND CODPEDIDO = '01000373'");
    Autorizar("000373");
    for (int agrupar : {0, 1}) {
        SCOPED_TRACE(agrupar);
        Executar("UPDATE PARANFCE SET AGRUPARITENSREPETIDOS = " + std::to_string(agrupar) +
                 " WHERE CODEMPRESA = '01'");
        foundation::TParametrosBO::DestroyInstancia();
        ASSERT_FALSE(Imprimir("000373"));
        const std::string texto =
            TextoPdf("000373", agrupar ? "produto_em_duas_linhas_agrupado" : "produto_em_duas_linhas");
        EXPECT_EQ(Vezes(texto, "Desconto (R$):"), 2u) << texto;
        EXPECT_TRUE(Contem(texto, "Desconto (R$): - 0,75 24,15")) << texto;
        EXPECT_TRUE(Contem(texto, "Desconto (R$): - 1,10 23,80")) << texto;
        EXPECT_FALSE(Contem(texto, "1,85 23,05")) << texto;
        EXPECT_TRUE(Contem(texto, "VALOR DESCONTO R$ - 1,85")) << texto;
        EXPECT_TRUE(Contem(texto, "VALOR A PAGAR R$ 47,95")) << texto;
    }
}

// The sample sale's DANFE represents its note: each item's discount line is
// the note's own item vDesc (the rice's 2,00 is its own 0,50 and 1,50 of
// wholesale discounts), and the lines add up to the note's total discount.
TEST_F(ImprimirDanfeTest, TheSampleSalesItemDiscountsAreTheNotesOwn) {
    ConfigurarEmail();
    // The point of sale stored the note's consumer, whom the sale's customer needs.
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CPFCNPJ, NOME) VALUES ('01', '000123', "
             "'01', 'T', '11144477735', 'CONSUMIDOR TESTE')");
    Autorizar("000123");
    const std::string nota = Coluna("NFCEASSINADAXML", "000123");
    for (const char* parte : {"<vDesc>2.00</vDesc>", "<vDesc>0.50</vDesc>", "<vDesc>2.50</vDesc>", "<vNF>304.69</vNF>"})
        EXPECT_TRUE(Contem(nota, parte)) << parte;

    ASSERT_FALSE(Imprimir("000123"));
    const std::string texto = TextoPdf("000123", "venda_amostra_descontos");
    EXPECT_EQ(Vezes(texto, "Desconto (R$):"), 2u) << texto;
    EXPECT_TRUE(Contem(texto, "Desconto (R$): - 2,00 47,80")) << texto;
    EXPECT_TRUE(Contem(texto, "Desconto (R$): - 0,50 8,00")) << texto;
    EXPECT_TRUE(Contem(texto, "VALOR DESCONTO R$ - 2,50")) << texto;
    EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000123")), Coluna("QRCODE", "000123"));
}

// The point of sale's DANFE of an identified consumer (the test environment
// puts its notice in place of the name): in the economic layout the consumer
// line cut to 50 characters and the documents the sale refers to, with their
// notes; in the full one with the reference-list option, the documents and
// the sale's seller.
TEST_F(ImprimirDanfeTest, ThePointOfSalesDanfeWithConsumerReferencesAndSeller) {
    ConfigurarEmail();
    Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CPFCNPJ, NOME) VALUES ('01', '000310', '01', "
             "'T', '52998224725', 'JOSÉ DA SILVA')");
    Autorizar("000310");
    auto pdv = std::make_shared<devices::TConfigPDV>();
    pdv->DiretorioXML = xml_.path().string();  // no trailing separator
    devices::SetConfigPDV(pdv);
    auto dispositivo = std::make_shared<devices::TZynImp>();
    dispositivo->VendaAtual = std::make_shared<devices::TVendaAtual>();
    dispositivo->VendaAtual->CodigoVendedor = "000007";
    dispositivo->VendaAtual->NomeVendedor = "MARIA VENDEDORA";
    dispositivo->VendaAtual->Documentos = {{{"Troca ref. cupom 123"}, "01000456"}};
    devices::SetDispositivoPDV(dispositivo);
    struct Caso {
        bool economico;
        int opcao;
        const char* copia;
        std::vector<std::string> partes;
    } casos[] = {
        {true, 0, "nota_economica_pdv",
         {"CPF: 52998224725 - NF-E EMITIDA EM AMBIENTE DE HOM", "Troca ref. cupom 123 NFCE: 000456 Série: 01"}},
        {false, 1, "nota_pdv_referencias_vendedor",
         {"CPF: 52998224725", "Vendedor: 000007-MARIA VENDEDORA", "Troca ref. cupom 123"}},
    };
    for (const Caso& c : casos) {
        pdv->LayoutEconomico = c.economico;
        pdv->OpcaoListaReferencias = c.opcao;
        ASSERT_FALSE(Imprimir("000310"));
        const std::string texto = TextoPdf("000310", c.copia);
        for (const std::string& parte : c.partes) EXPECT_TRUE(Contem(texto, parte)) << parte << "\n" << texto;
        EXPECT_EQ(Contem(texto, "NFCE: 000456"), c.opcao == 0);
        // The point of sale removes the note's XML it wrote for the DANFE.
        EXPECT_FALSE(std::filesystem::exists(xml_.path() / "DANF000310_01.xml"));
        EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000310")), Coluna("QRCODE", "000310"));
    }
    devices::LimparContextoPDV();
}

// A branch whose settings say layout 3.10 reads the stored note through the
// 3.10 binding: the 4.00 payments lie one level lower and read empty, the
// change of the sale comes from its closing record.
TEST_F(ImprimirDanfeTest, ABranchOnLayout310ReadsTheNoteThroughThe310Reader) {
    ConfigurarEmail();
    Autorizar("000310");
    Executar("UPDATE PARANFCE SET VERSAOLAYOUT = '3.10' WHERE CODEMPRESA = '01'");
    foundation::TParametrosBO::DestroyInstancia();
    EXPECT_FALSE(Imprimir("000310"));
    const std::string texto = TextoPdf("000310", "nota_leiaute_310");
    EXPECT_TRUE(Contem(texto, "TROCO R$ 5,10")) << texto;
    EXPECT_TRUE(Contem(texto, "TOTAL PAGO R$ 30,00"));
    EXPECT_FALSE(Contem(texto, "Dinheiro"));
}

// What the monitor's run must survive: each raises, leaves no PDF and no
// data module behind, and says why.
TEST_F(ImprimirDanfeTest, ANoteThatCannotBeReadRaisesAndLeavesNoPdf) {
    ConfigurarEmail();
    Autorizar("000310");
    struct Caso {
        const char* descricao;
        std::string sql;
    } casos[] = {
        {"no signed XML", "UPDATE COMPLNFCE SET NFCEASSINADAXML = NULL WHERE NUMNFCE = '000310'"},
        {"no XML at all", "UPDATE COMPLNFCE SET NFCEASSINADAXML = 'isto nao e xml' WHERE NUMNFCE = '000310'"},
        {"unwritable XML folder", "UPDATE PARANFCE SET DIRETORIOXML = '/proc/nao/gravavel/' WHERE CODEMPRESA = '01'"},
    };
    const std::string assinada = Coluna("NFCEASSINADAXML", "000310");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        Executar(c.sql);
        foundation::TParametrosBO::DestroyInstancia();
        std::filesystem::remove(Pdf("000310"));
        EXPECT_THROW(Imprimir("000310"), std::exception);
        EXPECT_FALSE(std::filesystem::exists(Pdf("000310")));
        EXPECT_EQ(controle_.ArquivoPdfDanfe(), "");
        EXPECT_NE(controle_.FalhaDanfe(), "");
        EXPECT_EQ(devices::danfe::DmDANFE(), nullptr);
        // Back to a readable note for the next case.
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "' WHERE CODEMPRESA = '01'");
        foundation::SqlQuery q(conexao_, "UPDATE COMPLNFCE SET NFCEASSINADAXML = :X WHERE NUMNFCE = '000310'");
        q.ParamByName("X").SetString(assinada);
        q.ExecSQL();
    }
    // A filler that finds no data: false, no PDF, the reason for the caller.
    Executar("DELETE FROM PARANFCEWS WHERE TIPOWS = 'Q'");
    EXPECT_FALSE(Imprimir("000310"));
    EXPECT_FALSE(std::filesystem::exists(Pdf("000310")));
    EXPECT_NE(controle_.FalhaDanfe().find("PARANFCEWS"), std::string::npos) << controle_.FalhaDanfe();
    EXPECT_TRUE(ui_->Chamadas().empty());
}

// The same shop on the database an older ERP installation has, declared
// NONE: its texts in Windows-1252, as the ERP's program writes them.
class ImprimirDanfeNoneTest : public DanfeBancoTest {
protected:
    ImprimirDanfeNoneTest() : DanfeBancoTest("NONE") {}

    // A column of note 000310's row as stored, without any conversion.
    std::string Armazenado(const std::string& coluna) {
        foundation::SqlQuery q(conexao_, "SELECT CAST(" + coluna +
                                             " AS BLOB SUB_TYPE 0) AS B FROM COMPLNFCE WHERE NUMNFCE = '000310'");
        q.Open();
        return q.FieldByName("B").AsString();
    }
};

// A signed note keeps its own UTF-8 bytes in a NONE database: what the
// generation stores is the document as signed; a note the point of sale
// stored as signed is read as it is, written to its files as a pending
// contingency note is, sent (the signer stand-in checks its signature),
// authorised and printed with its accented name; the nfeProc stored with
// the protocol is UTF-8 and its signature holds.
TEST_F(ImprimirDanfeNoneTest, ASignedNoteKeepsItsOwnUtf8ReadSentAndPrinted) {
    const std::string nome = "MERCADO SÃO JOÃO AÇÚCAR LTDA";
    Executar("UPDATE FILIAIS SET RAZAOSOCIAL = '" + nome + "' WHERE CODEMPRESA = '01'");
    std::string erro;
    emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao_, "000310", "01", config_, numeros_, series_, chaves_, false,
                                              false, erro);
    ASSERT_EQ(erro, "");
    for (const char* coluna : {"NFCEASSINADAXML", "XMLLOTE"}) {
        SCOPED_TRACE(coluna);
        const std::string guardado = Armazenado(coluna);
        EXPECT_TRUE(foundation::IsValidUtf8(guardado));
        EXPECT_NE(guardado.find("<xNome>" + nome + "</xNome>"), std::string::npos) << guardado;
        EXPECT_TRUE(TextoAssinadoConfere(guardado));
    }

    // The point of sale keeps the note and its batch as signed, byte for byte.
    const foundation::TIdentidadeNota nota("01", "000310", "01");
    const std::string assinada = Coluna("NFCEASSINADAXML", "000310");
    const std::string lote = Coluna("XMLLOTE", "000310");
    ASSERT_NE(assinada.find("<xNome>" + nome + "</xNome>"), std::string::npos) << assinada;
    {
        foundation::SqlQuery q(conexao_, "UPDATE COMPLNFCE SET NFCEASSINADAXML = CAST(:X AS BLOB SUB_TYPE 0), "
                                         "XMLLOTE = CAST(:L AS BLOB SUB_TYPE 0) WHERE NUMNFCE = '000310'");
        q.ParamByName("X").SetBlobText(assinada);
        q.ParamByName("L").SetBlobText(lote);
        q.ExecSQL();
    }
    ASSERT_EQ(Armazenado("NFCEASSINADAXML"), assinada);
    // Its files written again from its row, as the monitor does for a pending note.
    {
        foundation::SqlQuery q(conexao_, "SELECT NFCEASSINADAXML, XMLLOTE FROM COMPLNFCE WHERE NUMNFCE = '000310'");
        q.Open();
        EXPECT_EQ(q.FieldByName("NFCEASSINADAXML").AsString(), assinada);
        EXPECT_EQ(q.FieldByName("XMLLOTE").AsString(), lote);
        testsupport::WriteFile(emission::ArquivoNFeAssinada(pasta_, nota),
                               q.FieldByName("NFCEASSINADAXML").AsString() + "\r\n");
        testsupport::WriteFile(emission::ArquivoLote(pasta_, nota), q.FieldByName("XMLLOTE").AsString() + "\r\n");
    }
    EXPECT_EQ(emission::FTransmitirXML(conexao_, "01", emission::NotasLote{numeros_, series_, chaves_}, config_), "");
    EXPECT_EQ(Coluna("STATUS", "000310"), "A") << Coluna("ULTIMORETORNOSEFAZ", "000310");
    const std::string proc = Armazenado("PROTNFEASSINADAXML");
    EXPECT_TRUE(foundation::IsValidUtf8(proc));
    EXPECT_NE(proc.find("<xNome>" + nome + "</xNome>"), std::string::npos) << proc;
    EXPECT_TRUE(TextoAssinadoConfere(proc));

    ConfigurarEmail();
    EXPECT_FALSE(Imprimir("000310"));
    ASSERT_TRUE(std::filesystem::exists(Pdf("000310"))) << controle_.FalhaDanfe();
    testdanfe::GuardarCopia(Pdf("000310"), "nota_banco_none.pdf");
    const std::string texto = testdanfe::TextoPdf(Pdf("000310"));
    EXPECT_TRUE(Contem(texto, "MERCADO SÃO JOÃO")) << texto;
    EXPECT_EQ(texto.find("SÃƒO"), std::string::npos) << texto;
}

}  // namespace
