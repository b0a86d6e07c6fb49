// ctest-label: danfe
// ctest-needs: firebird
// The DANFE data sets as the fillers leave them, for a 4.00 and a 3.10
// note (hand-written fixtures read through the bindings) and the sample
// sale's rows of the ERP database: branch, items with their discounts,
// payments with their change rows, the note data, the consumer text per
// layout, the message of interest and the parts shown or hidden.
#include <gtest/gtest.h>

#include "danfe_banco.h"
#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/nota_danfe.h"
#include "devices/danfe/preenchimento_danfe.h"
#include "devices/base/contexto_pdv.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "support/temp_dir.h"

using namespace devices::danfe;
using testdanfe::DanfeBancoTest;

namespace {

std::string Fixture(const std::string& nome) {
    return (std::filesystem::path(NFCE_SOURCE_DIR) / "tests/devices/danfe/fixtures" / nome).string();
}

std::vector<std::vector<std::string>> Linhas(const devices::relatorio::TDataSet& ds,
                                             const std::vector<std::string>& campos) {
    std::vector<std::vector<std::string>> linhas;
    for (size_t i = 0; i < ds.Quantidade(); ++i) {
        std::vector<std::string> linha;
        for (const auto& c : campos) linha.push_back(ds.Valor(i, c));
        linhas.push_back(linha);
    }
    return linhas;
}

class PreenchimentoDanfeTest : public DanfeBancoTest {
protected:
    PreenchimentoDanfeTest() {
        // The sample cash sale 000310 (ENCEFAT: 30.00 paid, 5.10 change) with
        // approximate taxes, a taxpayer message, SEFAZ's message 200, a
        // discount on its item and its authorisation.
        Executar("UPDATE NFSAIDC SET DADOSADIC = 'VOLTE SEMPRE', VLRAPROXTRIBFEDERAL = 1.23, "
                 "VLRAPROXTRIBESTADUAL = 2.34, VLRAPROXTRIBMUNICIPAL = 0.5, CHAVEIBPT = 'ABC123' "
                 "WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
        Executar("UPDATE NFSAIDI SET DESCONTOVLR = 0.75 WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
        Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, PROTOCOLO, "
                 "DATAHORAPROTOCOLO, QRCODE, CODMENSAGEMSEFAZ, MENSAGEMSEFAZ) VALUES ('01', '000310', '01', 'A', "
                 "'35240511222333000181650010000003101876543210', '135240000012345', '2024-05-10 14:31:02', "
                 "'https://qr.example/?p=1', ' 200 ', ' MENSAGEM DA SEFAZ ')");
        controle_.DefinirNotaImpressa(foundation::TIdentidadeNota("01", "000310", "01"));
    }

    std::unique_ptr<TNotaDanfe> Nota(bool layout400) {
        return CarregarNotaDanfe(Fixture(layout400 ? "nota_400.xml" : "nota_310.xml"), layout400);
    }
    bool Dados(const TNotaDanfe& nota, const std::string& relatorio, int via = 0, bool contingencia = false) {
        return TPreenchimentoDanfe(controle_, dm_).PreencherDadosDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), contingencia,
                                                                         via, nota, *dm_.Relatorio(relatorio));
    }

    TdmDANFE dm_;
};

TEST_F(PreenchimentoDanfeTest, BranchOfBothLayoutsWithTheMunicipalRegistrationOnlyInManaus) {
    TPreenchimentoDanfe p(controle_, dm_);
    struct Caso {
        bool layout400;
        std::vector<std::string> filial;
    } casos[] = {
        {true,
         {"LOJA MODELO COMERCIO LTDA", "11222333000181", "111222333444", "", "RUA DAS FLORES, 100 - SALA 2, CENTRO",
          "SAO PAULO - SP", "RUA DAS FLORES, 100 - SALA 2, CENTRO, SAO PAULO - SP"}},
        {false,
         {"LOJA MODELO COMERCIO LTDA", "11222333000181", "111222333444", "998877", "AV EDUARDO RIBEIRO, 500, CENTRO",
          "MANAUS - AM", "AV EDUARDO RIBEIRO, 500, CENTRO, MANAUS - AM"}},
    };
    for (const Caso& c : casos) {
        auto nota = Nota(c.layout400);
        ASSERT_TRUE(p.PreencherEmitenteDanfe(*nota, "/nao/existe.bmp", *dm_.Relatorio("DANFE")));
        EXPECT_EQ(Linhas(dm_.cdsFilial, {"RazaoSocial", "CNPJ", "InscEst", "InscMun", "Endereco", "Cidade",
                                         "EnderecoCompleto"}),
                  std::vector<std::vector<std::string>>{c.filial});
        // The monitor has no point-of-sale configuration: no logo picture.
        EXPECT_TRUE(dm_.Relatorio("DANFE")->Objeto("LogoEmpresa")->Imagem.empty());
    }
}

TEST_F(PreenchimentoDanfeTest, ItemsWithTheirCodesValuesAndTheDiscountOfTheSaleItem) {
    TPreenchimentoDanfe p(controle_, dm_);
    ASSERT_TRUE(p.PreencherItensDanfe(*Nota(true)));
    const auto itens = Linhas(dm_.cdsItensVenda, {"Item", "Codigo", "Descricao", "Quantidade", "Unidade",
                                                  "VlrUnitario", "VlrDescontoItem", "VlrLiquido", "VlrTotal"});
    const std::string q2 = controle_.FormatarValor(config_.NDecimaisQuant, 2);
    const std::string q15 = controle_.FormatarValor(config_.NDecimaisQuant, 1.5);
    // The unit price keeps the note's four decimals (12.4567), not cut to the settings' two.
    EXPECT_EQ(itens, (std::vector<std::vector<std::string>>{
                         {"001", "000001", "000001  ARROZ TIPO 1 5KG", q2, "UN", "12,4567", "0,75", "24,15", "24,90"},
                         {"002", "PRODUTO1234", "PRODUTO1234  FEIJÃO CARIOCA", q15, "KG", "13,40", "0,00", "0,00",
                          "20,10"}}));
    // A 3.10 note shows no item discounts.
    ASSERT_TRUE(p.PreencherItensDanfe(*Nota(false)));
    EXPECT_EQ(dm_.cdsItensVenda.Valor("VlrDescontoItem"), "0,00");
}

TEST_F(PreenchimentoDanfeTest, ItemDiscountsOfANoteInALetteredSeriesEachOfItsOwnItem) {
    // The note stored in series "A0" is printed as "910"; a second item of
    // the same product (item 2) has a discount of its own, and a wholesale
    // discount of item 1 counts for item 1 alone.
    Executar("UPDATE NFSAIDC SET SERIE = 'A0' WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
    Executar("UPDATE NFSAIDI SET SERIE = 'A0', TIPOPEDIDO = '56', CODPEDIDO = '01000310' "
             "WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
    Executar("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, "
             "QUANTIDADE, DESCONTOVLR, CODGRADE) VALUES ('01', '000310', 'A0', 2, 2, 'PRODUTO1234', '56', '01000310', 1, "
             "1.10, '')");
    Executar("INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, "
             "VLRDESCONTO) VALUES ('01', '56', '01000310', '000001', '', 1, 0.20)");
    controle_.DefinirNotaImpressa(foundation::TIdentidadeNota("01", "000310", "910"));
    TPreenchimentoDanfe p(controle_, dm_);
    ASSERT_TRUE(p.PreencherItensDanfe(*Nota(true)));
    EXPECT_EQ(Linhas(dm_.cdsItensVenda, {"Item", "VlrDescontoItem", "VlrLiquido"}),
              (std::vector<std::vector<std::string>>{{"001", "0,95", "23,95"}, {"002", "1,10", "19,00"}}));
}

// The note never merges repeated items, so with "group repeated items" on
// a product may still fill two lines: each line keeps its own item's
// discount. A product on one line of the note (the lines merged) shows the
// product's whole discount, each wholesale discount counted once.
TEST_F(PreenchimentoDanfeTest, ItemDiscountsOfAProductOnTwoLinesWithRepeatedItemsGroupedOrNot) {
    // Items 1 and 2 of product 000001: 0.75 and 1.10 off, and 0.20 of
    // wholesale discount on item 1.
    Executar("UPDATE NFSAIDI SET TIPOPEDIDO = '56', CODPEDIDO = '01000310' WHERE CODEMPRESA = '01' AND NUMNF = "
             "'000310'");
    Executar("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, SEQUENCIA, CODPROD, TIPOPEDIDO, CODPEDIDO, "
             "QUANTIDADE, DESCONTOVLR, CODGRADE) VALUES ('01', '000310', '01', 2, 2, '000001', '56', '01000310', 1, "
             "1.10, '')");
    Executar("INSERT INTO VALORESDESCONTOATACADO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, "
             "VLRDESCONTO) VALUES ('01', '56', '01000310', '000001', '', 1, 0.20)");
    // The fixture's lines (24,90 and 20,10) both of product 000001.
    const std::string duasLinhas = (temporarios_ / "nota_400_produto_em_duas_linhas.xml").string();
    std::string texto = testsupport::ReadFile(Fixture("nota_400.xml"));
    texto.replace(texto.find("<cProd>PRODUTO1234</cProd>"), 26, "<cProd>000001</cProd>");
    testsupport::WriteFile(duasLinhas, texto);

    using Linhas_ = std::vector<std::vector<std::string>>;
    struct Caso {
        const char* nome;
        int agrupar;
        bool duasLinhasDoProduto;
        Linhas_ linhas;
    } casos[] = {
        {"two lines, not grouped", 0, true, {{"001", "0,95", "23,95"}, {"002", "1,10", "19,00"}}},
        {"two lines, grouped", 1, true, {{"001", "0,95", "23,95"}, {"002", "1,10", "19,00"}}},
        {"one line, not grouped", 0, false, {{"001", "0,95", "23,95"}, {"002", "0,00", "0,00"}}},
        {"one line, grouped", 1, false, {{"001", "2,05", "22,85"}, {"002", "0,00", "0,00"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar("UPDATE PARANFCE SET AGRUPARITENSREPETIDOS = " + std::to_string(c.agrupar) +
                 " WHERE CODEMPRESA = '01'");
        foundation::TParametrosBO::DestroyInstancia();
        auto nota = c.duasLinhasDoProduto ? CarregarNotaDanfe(duasLinhas, true) : Nota(true);
        ASSERT_TRUE(TPreenchimentoDanfe(controle_, dm_).PreencherItensDanfe(*nota));
        EXPECT_EQ(Linhas(dm_.cdsItensVenda, {"Item", "VlrDescontoItem", "VlrLiquido"}), c.linhas);
    }
}

TEST_F(PreenchimentoDanfeTest, PaymentsWithTheirTextsAndTheChangeRowsAfterThem) {
    TPreenchimentoDanfe p(controle_, dm_);
    using Linhas_ = std::vector<std::vector<std::string>>;
    const std::vector<std::string> campos = {"Codigo", "FormaPagamento", "ValorPago"};

    auto nota400 = Nota(true);
    ASSERT_TRUE(p.PreencherPagamentosDanfe4(*nota400));
    ASSERT_TRUE(Dados(*nota400, "DANFE"));
    EXPECT_EQ(Linhas(dm_.cdsFormasPagto, campos),
              (Linhas_{{"", "Dinheiro", "30,00"},
                       {"", "Outros", "5,00"},
                       {"", "Programa de fidelida", "5,00"},
                       {"", "Outros (07)", "5,00"},
                       {"", "PIX", "5,00"},
                       {"100", "TOTAL PAGO R$", "50,00"},
                       {"101", "TROCO R$", "5,00"}}));

    // 3.10 outside RJ: no zero payment, the change of the sale on the cash
    // row and in the change rows (ENCEFAT of the sample sale: 5.10).
    auto nota310 = Nota(false);
    const double troco = TPreenchimentoDanfe::BuscarValorTroco(conexao_, "01", "56", "01000310");
    EXPECT_DOUBLE_EQ(troco, 5.10);
    ASSERT_TRUE(p.PreencherPagamentosDanfe(*nota310, troco));
    ASSERT_TRUE(Dados(*nota310, "DANFE"));
    EXPECT_EQ(Linhas(dm_.cdsFormasPagto, campos),
              (Linhas_{{"", "Dinheiro", "25,10"},
                       {"", "Cheque", "4,90"},
                       {"100", "TOTAL PAGO R$", "30,00"},
                       {"101", "TROCO R$", "5,10"}}));
    // In RJ every payment as it stands.
    ASSERT_TRUE(p.PreencherPagamentosDanfeRJ(*nota310));
    EXPECT_EQ(Linhas(dm_.cdsFormasPagto, campos),
              (Linhas_{{"", "Dinheiro", "20,00"}, {"", "Cartao de Credito", "0,00"}, {"", "Cheque", "4,90"}}));
}

TEST_F(PreenchimentoDanfeTest, NoteDataFromTheXmlAndTheDatabase) {
    ASSERT_TRUE(Dados(*Nota(true), "DANFE"));
    const auto& info = dm_.cdsInfoNota;
    const std::pair<const char*, std::string> esperados[] = {
        {"ValorTotalNota", "45,00"},
        {"Desconto", "1,50"},
        {"Acrescimo", "0,00"},
        {"ValorPagar", "45,00"},
        {"NumNota", "310"},
        {"Serie", "01"},
        {"DataHoraEmissao", "10/05/2024 14:30"},
        {"LinkConsultaChaveAcesso", testdanfe::kUrlConsultaSP},
        {"ChaveAcesso", "3524 0511 2223 3300 0181 6500 1000 0003 1018 7654 3210"},
        {"ProtocoloAutorizacao", "135240000012345"},
        {"DataHoraProtocolo", "10/05/2024 14:31:02"},
        {"ValorAproxImpostos", "Trib aprox R$: 1,23 Federal, 2,34 Estadual e 0,50 Municipal Fonte: IBPT ABC123"},
        {"Cancelado", "N"},
        {"MsgInteresseContribuinte", "MENSAGEM DA SEFAZ // VOLTE SEMPRE // "},
        {"CPFCNPJConsumidor", "CPF: 52998224725\rJOSÉ DA SILVA"},
        {"QRCODE", "https://qr.example/?p=1"},
        {"Frete", "0,00"},
        {"EnderecoEntrega", ""},
    };
    for (const auto& [campo, valor] : esperados) EXPECT_EQ(info.Valor(campo), valor) << campo;
    auto& r = *dm_.Relatorio("DANFE");
    EXPECT_EQ(r.Objeto("QRCode")->TextoQR, "https://qr.example/?p=1");
    EXPECT_EQ(r.Objeto("ViaDanfe")->Texto, "Via Consumidor");
    EXPECT_EQ(r.Objeto("InfoNotaCPFCNPJConsumidor")->alinhamentoH, devices::relatorio::AlinhamentoH::Esquerda);
    // Production note, not in contingency, discount shown, nothing else.
    const std::pair<const char*, bool> visiveis[] = {
        {"AmbienteHomologacao", false}, {"ModoContingencia", false}, {"Contingencia2", false},
        {"TotalDesconto", true},        {"TotalAcrescimo", false},   {"TotalFrete", false},
        {"lblProtocoloAutorizacao", true}, {"DetalhesEntrega", false}, {"DetalhesVendedor", false},
        {"MunicipioFilial", false}};
    for (const auto& [nome, visivel] : visiveis) EXPECT_EQ(r.Componente(nome)->Visivel, visivel) << nome;

    // Taxes already in the note's additional data are not repeated.
    Executar("UPDATE NFSAIDC SET DADOSADIC = 'Trib. aprox.: R$ 4,07' WHERE NUMNF = '000310'");
    ASSERT_TRUE(Dados(*Nota(true), "DANFE", 1, true));
    EXPECT_EQ(info.Valor("ValorAproxImpostos"), "");
    EXPECT_EQ(r.Objeto("ViaDanfe")->Texto, "Via Estabelecimento");
    for (const char* nome : {"ModoContingencia", "Contingencia2"}) EXPECT_TRUE(r.Componente(nome)->Visivel) << nome;
    for (const char* nome : {"lblProtocoloAutorizacao", "InfoNotaProtocoloAutorizacao", "lblDataAutorizacao",
                             "InfoNotaDataHoraProtocolo"})
        EXPECT_FALSE(r.Componente(nome)->Visivel) << nome;
}

TEST_F(PreenchimentoDanfeTest, TheConsumerTextOfEachLayout) {
    struct Caso {
        bool layout400;
        const char* relatorio;
        std::string texto;
        devices::relatorio::AlinhamentoH alinhamento;
    } casos[] = {
        {true, "DANFE", "CPF: 52998224725\rJOSÉ DA SILVA", devices::relatorio::AlinhamentoH::Esquerda},
        {true, "DanfeReduzido", "CPF: 52998224725 - JOSÉ DA SILVA", devices::relatorio::AlinhamentoH::Centro},
        {false, "DANFE", "CONSUMIDOR \rNAO IDENTIFICADO", devices::relatorio::AlinhamentoH::Centro},
        {false, "DANFECENT", "CONSUMIDOR NAO IDENTIFICADO", devices::relatorio::AlinhamentoH::Centro},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(Dados(*Nota(c.layout400), c.relatorio)) << c.relatorio;
        EXPECT_EQ(dm_.cdsInfoNota.Valor("CPFCNPJConsumidor"), c.texto) << c.relatorio;
        EXPECT_EQ(dm_.Relatorio(c.relatorio)->Objeto("InfoNotaCPFCNPJConsumidor")->alinhamentoH, c.alinhamento);
    }
    // The 3.10 note is of the test environment.
    EXPECT_TRUE(dm_.Relatorio("DANFE")->Componente("AmbienteHomologacao")->Visivel);
}

// The economic layout cuts the consumer text to 50 characters, on a
// character boundary, and keeps it (the layouts and the direct printers read
// the stored row).
TEST_F(PreenchimentoDanfeTest, TheEconomicLayoutKeepsTheConsumerCutTo50Characters) {
    auto pdv = std::make_shared<devices::TConfigPDV>();
    pdv->LayoutEconomico = true;
    devices::SetConfigPDV(pdv);
    testsupport::TempDir pasta;
    std::string xml = testsupport::ReadFile(Fixture("nota_400.xml"));
    const std::string dest = "<CPF>52998224725</CPF><xNome>JOSÉ DA SILVA</xNome>";
    xml.replace(xml.find(dest), dest.size(),
                "<CNPJ>11222333000181</CNPJ><xNome>COMERCIAL DE ALIMENTOS ÁGUA BOA DO NORDESTE LTDA</xNome>");
    testsupport::WriteFile(pasta.path() / "cnpj.xml", xml);
    struct Caso {
        std::string arquivo;
        const char* relatorio;
        std::string texto;
    } casos[] = {
        {Fixture("nota_400.xml"), "DanfeReduzido", "CPF: 52998224725 - JOSÉ DA SILVA"},
        {Fixture("nota_400.xml"), "DanfeRedCen", "CPF: 52998224725 - JOSÉ DA SILVA"},
        {(pasta.path() / "cnpj.xml").string(), "DanfeReduzido", "CNPJ: 11222333000181 - COMERCIAL DE ALIMENTOS ÁGUA"},
        {(pasta.path() / "cnpj.xml").string(), "DanfeRedCen", "CNPJ: 11222333000181 - COMERCIAL DE ALIMENTOS ÁGUA"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(Dados(*CarregarNotaDanfe(c.arquivo, true), c.relatorio)) << c.relatorio;
        EXPECT_EQ(dm_.cdsInfoNota.Valor("CPFCNPJConsumidor"), c.texto) << c.arquivo << " " << c.relatorio;
    }
    devices::LimparContextoPDV();
}

// At the point of sale the message of interest lists the documents the sale
// refers to (economic layout, or the reference-list option 1), blanks made
// single; the seller is the one of the sale being finished.
TEST_F(PreenchimentoDanfeTest, TheSalesReferencedDocumentsAndSellerAtThePointOfSale) {
    auto pdv = std::make_shared<devices::TConfigPDV>();
    devices::SetConfigPDV(pdv);
    auto dispositivo = std::make_shared<devices::TZynImp>();
    devices::SetDispositivoPDV(dispositivo);
    dispositivo->VendaAtual = std::make_shared<devices::TVendaAtual>();
    dispositivo->VendaAtual->Documentos = {{{"  Troca ref.  cupom  123", "  valor 10,00"}, "01000456"},
                                           {{}, "02000789"}};
    const std::string base = "MENSAGEM DA SEFAZ // VOLTE SEMPRE // ";
    struct Caso {
        bool economico;
        int opcao;
        std::string mensagem;
    } casos[] = {
        {false, 0, base},
        {false, 1, base + "Troca ref. cupom 123 valor 10,00"},
        {true, 0, base + "Troca ref. cupom 123 valor 10,00 NFCE: 000456 Série: 01\r\n NFCE: 000789 Série: 02"},
    };
    for (const Caso& c : casos) {
        pdv->LayoutEconomico = c.economico;
        pdv->OpcaoListaReferencias = c.opcao;
        ASSERT_TRUE(Dados(*Nota(true), "DanfeReduzido"));
        EXPECT_EQ(dm_.cdsInfoNota.Valor("MsgInteresseContribuinte"), c.mensagem) << c.economico << c.opcao;
    }
    // The seller of the sale, shown; without one, the note's own (none here).
    dispositivo->VendaAtual->CodigoVendedor = "000007";
    dispositivo->VendaAtual->NomeVendedor = "MARIA VENDEDORA";
    for (bool layout400 : {true, false}) {
        ASSERT_TRUE(Dados(*Nota(layout400), "DANFE"));
        EXPECT_EQ(dm_.cdsInfoNota.Valor("Vendedor"), "Vendedor: 000007-MARIA VENDEDORA");
        EXPECT_TRUE(dm_.Relatorio("DANFE")->Componente("DetalhesVendedor")->Visivel);
    }
    dispositivo->VendaAtual->CodigoVendedor.clear();
    ASSERT_TRUE(Dados(*Nota(true), "DANFE"));
    EXPECT_EQ(dm_.cdsInfoNota.Valor("Vendedor"), "");
    devices::LimparContextoPDV();
}

// A delivery sale whose customer has no delivery address of her own shows
// the address of her electronic invoices on both layouts; the ERP's customer
// table keeps no city of that address, so the 3.10 look-up takes it where
// the 4.00 one does.
TEST_F(PreenchimentoDanfeTest, TheInvoiceAddressOfADeliveryOnBothLayouts) {
    auto pdv = std::make_shared<devices::TConfigPDV>();
    pdv->EnderecoEntregaCliente = true;
    devices::SetConfigPDV(pdv);
    Executar("UPDATE NFSAIDC SET ENTREGADOMICILIO = 'S', CODCLIENTE = '000002' WHERE CODEMPRESA = '01' AND "
             "NUMNF = '000310'");
    Executar("UPDATE CLIENTE SET ENDERECOENT = NULL WHERE CODCLIENTE = '000002'");
    for (bool layout400 : {true, false}) {
        ASSERT_TRUE(Dados(*Nota(layout400), "DANFE")) << layout400;
        EXPECT_EQ(dm_.cdsInfoNota.Valor("EnderecoEntrega"),
                  "AV PAULISTA N°: 1000 Compl.: SALA 5 Bairro: BELA VISTA Cidade: SAO PAULO UF: SP")
            << layout400;
    }
    devices::LimparContextoPDV();
}

TEST_F(PreenchimentoDanfeTest, WithoutSefazMessage200TheMessageIsTheNotesOwn) {
    Executar("UPDATE COMPLNFCE SET CODMENSAGEMSEFAZ = '100' WHERE NUMNFCE = '000310'");
    ASSERT_TRUE(Dados(*Nota(true), "DANFE"));
    EXPECT_EQ(dm_.cdsInfoNota.Valor("MsgInteresseContribuinte"), "VOLTE SEMPRE // ");
}

// Without the state's consultation address the note has no DANFE; the log
// says why (the monitor shows nothing).
TEST_F(PreenchimentoDanfeTest, AStateWithoutItsConsultationAddressGivesNoDataAndALoggedReason) {
    Executar("DELETE FROM PARANFCEWS WHERE TIPOWS = 'C'");
    EXPECT_FALSE(Dados(*Nota(true), "DANFE"));
    const std::string log = testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("PARANFCEWS tipos \"C\" e \"Q\""), std::string::npos) << log;
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(PreenchimentoDanfeTest, ANoteWithoutItemsIsRefusedAndTheMonitorLogsIt) {
    const auto arquivo = temporarios_ / "sem_itens.xml";
    std::string xml = testsupport::ReadFile(Fixture("nota_400.xml"));
    xml.erase(xml.find("<det "), xml.find("<total>") - xml.find("<det "));
    testsupport::WriteFile(arquivo, xml);
    EXPECT_FALSE(TPreenchimentoDanfe(controle_, dm_).PreencherItensDanfe(*CarregarNotaDanfe(arquivo.string(), true)));
    EXPECT_NE(testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo())
                  .find("Nenhum item da venda foi encontrado para ser impresso!"),
              std::string::npos);
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST(DescricaoPagamento, BothTablesWithTheirTextsAndUnknownCodes) {
    const std::tuple<const char*, std::string, std::string> casos[] = {
        {"01", "Dinheiro", "Dinheiro"},   {"05", "Cartão da Loja", "Credito Loja"},
        {"17", "PIX", "Outros (17)"},     {"99", "Outros", "Outros"},
        {"07", "Outros (07)", "Outros (07)"}, {"", "Outros", "Outros"}};
    for (const auto& [codigo, texto400, texto310] : casos) {
        EXPECT_EQ(DescricaoPagamento400(codigo), texto400) << codigo;
        EXPECT_EQ(DescricaoPagamento310(codigo), texto310) << codigo;
    }
}

}  // namespace
