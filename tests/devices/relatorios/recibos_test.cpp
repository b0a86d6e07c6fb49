// ctest-label: pos-printing
// The checkout's other documents: the receipt layouts of the DANFE data
// module and the reports module rendered to PDF and read back as text, and
// the NFC-e device's receipts, cash slips, exchange documents and drawer,
// through a recording report printer or the stand-in printer libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/impressao_pdf.h"
#include "devices/danfe/pdf_ferramentas.h"
#include "devices/danfe/report/impressao_relatorio.h"
#include "devices/danfe/report/renderizador.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/printers/impressora_standin_fixture.h"
#include "devices/relatorios/dm_relatorios_nfce.h"
#include "devices/relatorios/impressao_direta_dm.h"
#include "devices/printers/impressao_direta.h"
#include "emission/config_ecf.h"
#include "foundation/util/date_format.h"

using namespace devices;
using relatorio::TRelatorio;
using testdanfe::Contem;
using testdanfe::ImpressaoPdf;
using testdevices::Linhas;
namespace fs = std::filesystem;

namespace {

// Page size in millimetres of the first page, from pdfinfo's whole points.
std::pair<double, double> TamanhoPagina(const fs::path& pdf) {
    // The error output is dropped. If pdfinfo prints no page size, both numbers stay 0 and the
    // callers' size checks fail.
    const std::string info = testdanfe::Executar("pdfinfo " + testdanfe::Aspas(pdf.string()) + " 2>/dev/null");
    double w = 0, h = 0;
    const auto p = info.find("Page size:");
    if (p != std::string::npos) std::sscanf(info.c_str() + p, "Page size: %lf x %lf", &w, &h);
    // A point is 1/72 inch and an inch 25.4 mm. A 75 mm roll is 212.6 points; read as 213 it gives
    // 75.14 mm, which is why the size checks allow half a millimetre.
    return {w * 25.4 / 72, h * 25.4 / 72};
}

// Adds one saved row: the values go in between Inserir and Gravar, and fields that are not named
// are left unset. Calling it twice gives two rows.
void Linha(relatorio::TDataSet& ds, std::initializer_list<std::pair<const char*, std::string>> campos) {
    ds.Inserir();
    for (const auto& [c, v] : campos) ds.Definir(c, v);
    ds.Gravar();
}

// Fills the branch row with fixed data. The municipal registration is a parameter because layouts
// drop its line when it is empty.
void Filial(danfe::TdmDANFE& dm, const std::string& inscMun) {
    Linha(dm.cdsFilial, {{"RazaoSocial", "LOJA MODELO LTDA"},
                         {"CNPJ", "11.222.333/0001-81"},
                         {"InscEst", "111222333444"},
                         {"InscMun", inscMun},
                         {"Endereco", "RUA DAS FLORES, 100"},
                         {"EnderecoCompleto", "RUA DAS FLORES, 100, CENTRO"},
                         {"Cidade", "SAO PAULO"},
                         {"Estado", "SP"}});
}

// Sends each receipt to a report printer that renders it to PDF and records the layout and printer
// names, so a test can check both where a receipt went and what it says. The base fixture supplies
// the folder, the configuration and the library journal, for the cases where the direct printer
// takes over. Branch, user, operator and shift are fixed here because the expected texts quote
// them.
class RecibosTest : public testdevices::ImpressoraStandinTest {
protected:
    RecibosTest() : ImpressoraStandinTest("COM3"), impressao_(std::make_shared<ImpressaoPdf>(pasta_.path())) {
        // The recording printer replaces the registered one for the whole process, and the
        // destructor takes it out again.
        relatorio::DefinirImpressaoRelatorio(impressao_);
        configNFCe_.NDecimaisValor = 2;
        // There is no database connection, so the receipts tested here draw on the context
        // objects, the DANFE data module and the arguments.
        nfce_.ConfigurarConexao(nullptr, &configNFCe_);
        filial_->NomeEmpresa = "LOJA MODELO LTDA";
        filial_->Endereco = "RUA DAS FLORES";
        filial_->Numero = "100";
        filial_->Bairro = "CENTRO";
        filial_->Cidade = "SAO PAULO";
        filial_->Estado = "SP";
        filial_->CodigoCidade = 3550308;
        estado_->NomeUsuario = "MARIA";
        estado_->NomeOperador = "JOSE DA SILVA";
        // The shift printed when a call gives none: withdrawals and SuprimentoTurno show "Turno:
        // 2", while Suprimento with "5" shows "Turno: 5".
        dm_->turno = "2";
        SetFilialPDV(filial_);
        SetEstadoPDV(estado_);
        SetDmPDV(dm_);
    }
    ~RecibosTest() override {
        relatorio::DefinirImpressaoRelatorio(nullptr);
        // The shared module outlives a test, so it is released here to keep rows and report
        // variables from reaching the next one.
        danfe::LiberarDmDANFE();
    }

    // Stops the clock at 10/05/2024 14:30. The printed dates and times and the exchange limit, 30
    // days later on 09/06/2024, depend on it.
    foundation::ScopedClock relogio_{foundation::DateTime::FromParts(2024, 5, 10, 14, 30, 0)};
    // nfce_ is given a pointer to this object, so it is declared first and destroyed after nfce_.
    emission::TConfigECF configNFCe_;
    TControleNFCe nfce_;
    std::shared_ptr<ImpressaoPdf> impressao_;
    std::shared_ptr<TFilialPDV> filial_ = std::make_shared<TFilialPDV>();
    std::shared_ptr<TEstadoPDV> estado_ = std::make_shared<TEstadoPDV>();
    std::shared_ptr<testdevices::FakeDmPDV> dm_ = std::make_shared<testdevices::FakeDmPDV>();
};

// ---- layouts of the DANFE data module ----

TEST_F(RecibosTest, ReceiptLayoutsOfTheDanfeModuleRenderTheirTexts) {
    struct Caso {
        const char* relatorio;
        std::function<void(danfe::TdmDANFE&)> preencher;
        std::vector<std::string> textos;
    };
    // The receipt's lines are separated by CR LF inside a single field, and the layouts must print
    // both of them.
    const std::string tef = "COMPROVANTE DE CREDITO\r\nVALOR APROVADO R$ 12,50\r\n";
    const Caso casos[] = {
        {"ComprovanteTEF", [&](auto& dm) { Linha(dm.cdsTef, {{"Comprovante", tef}}); },
         {"COMPROVANTE DE CREDITO", "VALOR APROVADO R$ 12,50"}},
        {"ComprovanteTEFEconomico", [&](auto& dm) { Linha(dm.cdsTef, {{"Comprovante", tef}}); },
         {"COMPROVANTE DE CREDITO", "VALOR APROVADO R$ 12,50"}},
        {"frxReport1", [&](auto& dm) { Linha(dm.cdsTef, {{"Comprovante", tef}}); }, {"VALOR APROVADO R$ 12,50"}},
        {"CupomVinculado", [](auto& dm) { Linha(dm.cdsCupomVinc, {{"Dados", "CUPOM VINCULADO 001"}}); },
         {"CUPOM VINCULADO 001"}},
        {"ComprovanteTrocaItens",
         [](auto& dm) { Linha(dm.cdsComprovanteTrocaItens, {{"Comprovante", "TROCA DO ITEM 1\r\nCAMISA"}}); },
         {"TROCA DO ITEM 1", "CAMISA"}},
        {"ComprovanteCartDigital",
         [](auto& dm) {
             Linha(dm.cdsComprovanteCartDigital, {{"TIPOMOVIMENTO", "PAGAMENTO"},
                                                  {"CARTEIRADIGITAL", "CARTEIRA X"},
                                                  {"NUMERODOCTO", "123"},
                                                  {"SERIE", "1"},
                                                  {"CODEMPRESA", "01"},
                                                  {"EMPRESA", "LOJA MODELO"},
                                                  {"CODCLIENTE", "55"},
                                                  {"CLIENTE", "ANA"},
                                                  {"BANCO", "001"},
                                                  {"CODOPERADOR", "7"},
                                                  {"OPERADOR", "JOSE"}});
             // Leaves a second row open without saving it. The receipt must still show the values
             // of the saved row before it.
             dm.cdsComprovanteCartDigital.Inserir();
         },
         {"Comprovante de movimentação com Carteira Digital", "Tipo de movimentação:", "PAGAMENTO",
          "Filial:", "01-LOJA MODELO", "Doc. de venda", "Cliente:", "55-ANA", "Operador:", "7-JOSE",
          "Confirme a movimentação do valor com o seu banco"}},
        {"DANFSE",
         [](auto& dm) {
             Filial(dm, "998877");
             // The invoice has two numbers, the service invoice's own and the internal one. They
             // differ here so that a swap between "Número NFS-e" and "Número interno" would be
             // noticed.
             Linha(dm.cdsInfoNota, {{"NumeroNfse", "4567"},
                                    {"NumNota", "89"},
                                    {"Serie", "1"},
                                    {"ValorTotalNota", "150,00"},
                                    {"DescricaoServico", "MANUTENCAO DE COMPUTADOR"},
                                    {"Cancelado", "S"}});
             // The layout joins code and name, giving "12 - CLIENTE SA".
             Linha(dm.cdsCliente, {{"Codigo", "12"}, {"RazaoSocial", "CLIENTE SA"}, {"Cidade", "CAMPINAS"}});
             Linha(dm.cdsFormasPagto, {{"Codigo", "1"}, {"FormaPagamento", "Dinheiro"}, {"ValorPago", "150,00"}});
         },
         {"Número NFS-e: 4567", "Número interno: 89", "PRESTADOR DE SERVIÇOS", "Insc. Municipal: 998877",
          "TOMADOR DE SERVIÇOS", "Razão Social: 12 - CLIENTE SA", "MANUTENCAO DE COMPUTADOR",
          "VALOR TOTAL DA NOTA = 150,00", "RETENÇÕES DE TRIBUTOS", "FORMAS DE PAGAMENTOS (R$)", "Dinheiro"}},
    };
    for (const Caso& c : casos) {
        // A new module for each case keeps the rows of one layout from satisfying the checks of
        // another.
        danfe::TdmDANFE dm;
        c.preencher(dm);
        TRelatorio* rel = dm.Relatorio(c.relatorio);
        // ASSERT ends the test here because the pointer is dereferenced on the next line.
        ASSERT_NE(rel, nullptr) << c.relatorio;
        const fs::path pdf = ImpressaoPdf::Renderizar(*rel, pasta_.path() / (std::string(c.relatorio) + ".pdf"));
        const std::string texto = testdanfe::TextoPdf(pdf);
        for (const std::string& t : c.textos) EXPECT_TRUE(Contem(texto, t)) << c.relatorio << ": " << t << "\n" << texto;
    }
}

TEST_F(RecibosTest, TefReceiptWithoutWidthVariableIsOnA75mmRoll) {
    danfe::TdmDANFE dm;
    Linha(dm.cdsTef, {{"Comprovante", "APROVADO"}});
    for (const char* largura : {"", "80"}) {
        TRelatorio& rel = *dm.Relatorio("ComprovanteTEF");
        // Both rounds use the same report object, so variables are cleared first. The round with
        // an empty width then tests a variable that is absent, not one that is set to an empty
        // text.
        rel.LimparVariaveis();
        if (*largura) rel.DefinirVariavel("LARGURA_PAG", largura);
        const auto [w, h] = TamanhoPagina(ImpressaoPdf::Renderizar(rel, pasta_.path() / "tef.pdf"));
        EXPECT_NEAR(w, *largura ? 80 : 75, 0.5) << largura;
        (void)h;
    }
}

TEST_F(RecibosTest, ExchangeDocumentShowsMunicipalRegistrationOnlyWhenTheBranchHasOne) {
    // A new module per round leaves a single branch row to read, with or without the registration.
    for (const std::string inscMun : {"", "556677"}) {
        danfe::TdmDANFE dm;
        Filial(dm, inscMun);
        Linha(dm.cdsItensVenda, {{"Item", "001"}, {"Descricao", "CAMISA POLO"}, {"Unidade", "UN"},
                                 {"Quantidade", "2,000"}});
        TRelatorio& rel = *dm.Relatorio("ComprovanteTroca");
        // The deadline is written straight into the layout's text object. Its run of spaces is
        // looked for as a single space below, so the check does not hang on the spacing.
        rel.Objeto("PrazoTroca")->Texto = "CUPOM DE TROCA VALIDO ATE     10/06/2024";
        const std::string texto = testdanfe::TextoPdf(ImpressaoPdf::Renderizar(rel, pasta_.path() / "troca.pdf"));
        for (const char* t : {"LOJA MODELO LTDA", "DOCUMENTO DE TROCA", "DATA DA VENDA :", "Descrição", "CAMISA POLO",
                              "2,000", "CUPOM DE TROCA VALIDO ATE 10/06/2024"})
            EXPECT_TRUE(Contem(texto, t)) << t;
        // Compares two booleans, so it fails both when the caption is lacking and when it appears
        // without a number.
        EXPECT_EQ(Contem(texto, "Inscrição Municipal:"), !inscMun.empty()) << texto;
    }
}

TEST_F(RecibosTest, ServiceInvoiceWatermarkOnlyForACancelledNote) {
    for (const char* cancelado : {"S", "N", ""}) {
        danfe::TdmDANFE dm;
        Linha(dm.cdsInfoNota, {{"NumeroNfse", "1"}, {"Cancelado", cancelado}});
        TRelatorio& rel = *dm.Relatorio("DANFSE");
        // Prepares the pages without making a PDF, because the check needs the type and visibility
        // of the objects, which extracted text would not give.
        const relatorio::RelatorioPreparado preparado = relatorio::Preparar(rel);
        int marcas = 0;
        for (const auto& pagina : preparado.paginas)
            for (const auto& o : pagina.objetos)
                if (o.objeto.Tipo == relatorio::TipoObjeto::MarcaDagua && o.objeto.Visivel) {
                    EXPECT_EQ(o.objeto.Texto, "CANCELADA");
                    ++marcas;
                }
        // At least one visible mark is expected for "S" and none for "N" or an empty field.
        // Counting above zero lets the invoice run over several pages.
        EXPECT_EQ(marcas > 0, std::string(cancelado) == "S") << cancelado;
    }
}

// ---- the reports module ----

TEST_F(RecibosTest, ReportsModuleStartsEmptyAndCutsTexts) {
    relatorios::TDmRelatoriosNFCe dm;
    for (const char* nome : {"ResumoDiario", "CupomNFiscal", "RelCaixa", "ImpressaoPadrao", "frxDBAfericao",
                             "frxDBDespesas", "frxDBAbastVendidos", "frxDBValeAdiantamento"}) {
        ASSERT_NE(dm.DataSetRelatorio(nome), nullptr) << nome;
        EXPECT_TRUE(dm.DataSetRelatorio(nome)->Vazio()) << nome;
    }
    Linha(dm.cdsRelCaixa, {{"Usuario", "USUARIO_LONGO_DEMAIS"}, {"Motivo", std::string(300, 'm')}});
    // The user name is cut to the field's ten characters, from "USUARIO_LONGO_DEMAIS" to
    // "USUARIO_LO", while a reason of 300 characters is kept whole.
    EXPECT_EQ(dm.cdsRelCaixa.Valor("Usuario"), "USUARIO_LO");
    EXPECT_EQ(dm.cdsRelCaixa.Valor("Motivo").size(), 300u);
}

TEST_F(RecibosTest, ReportsModuleLayoutsRenderWithTheirPageLengths) {
    relatorios::TDmRelatoriosNFCe dm;
    const std::initializer_list<std::pair<const char*, std::string>> cabecalho = {
        {"RazaoSocial", "LOJA MODELO"}, {"Endereco", "RUA A, 1"}, {"CidadeEstado", "SAO PAULO - SP"},
        {"Usuario", "MARIA"},           {"Operador", "JOSE"},     {"Turno", "2"}};
    Linha(dm.cdsResumoDiario, {{"RazaoSocial", "LOJA MODELO"}, {"Data", "10/05/2024"}, {"TotalDinheiro", "99,90"}});
    Linha(dm.cdsImpressaoPadrao, {{"Dados", "LINHA LIVRE DE TEXTO"}});
    // The four datasets take the same header fields, so one list fills them. Fields that a layout
    // prints beyond these are empty, and its captions must still appear.
    for (auto* ds : {&dm.cdsAfericao, &dm.cdsDespesas, &dm.cdsAbastVendidos, &dm.cdsValeAdiantamento}) {
        ds->Inserir();
        for (const auto& [c, v] : cabecalho) ds->Definir(c, v);
        ds->Gravar();
    }
    struct Caso {
        const char* relatorio;
        double altura;  // 0: grows with its content
        std::vector<std::string> textos;
    };
    const Caso casos[] = {
        {"AbrindoGaveta", 306, {"Abrindo Gaveta"}},
        {"ResumoDiario", 200, {"RESUMO DIÁRIO", "TOTALIZAÇÃO POR FORMAS DE PAGAMENTO", "Dinheiro:", "99,90",
                               "Cart. Digital:"}},
        {"frxImpressaoPadrao", 0, {"LINHA LIVRE DE TEXTO"}},
        {"frxAfericao", 200, {"RELATÓRIO GERENCIAL", "AFERIÇÃO DE BICO", "CÓDIGO", "Operador:", "JOSE"}},
        {"frxDespesas", 200, {"COMPROVANTE DE DESPESAS", "Pagamento Cheque/Troco:"}},
        {"frxAbastVendidos", 200, {"ABASTECIMENTOS VENDIDOS", "VOLUME BOMBA:", "LITROS"}},
        {"frxValeAdiantamento", 200, {"VALE ADIANTAMENTO", "Ass.: ___________________________________"}},
    };
    for (const Caso& c : casos) {
        TRelatorio* rel = dm.Relatorio(c.relatorio);
        ASSERT_NE(rel, nullptr) << c.relatorio;
        const fs::path pdf = ImpressaoPdf::Renderizar(*rel, pasta_.path() / (std::string(c.relatorio) + ".pdf"));
        const std::string texto = testdanfe::TextoPdf(pdf);
        for (const std::string& t : c.textos) EXPECT_TRUE(Contem(texto, t)) << c.relatorio << ": " << t << "\n" << texto;
        const auto [w, h] = TamanhoPagina(pdf);
        if (c.altura > 0) {
            // Skipped for the layout whose length follows its content, as it has no fixed number
            // to compare with.
            EXPECT_NEAR(h, c.altura, 0.5) << c.relatorio;
        }
        // The free-text layout has a 73 mm page; the others in the table are 75 mm wide.
        EXPECT_NEAR(w, std::string(c.relatorio) == "frxImpressaoPadrao" ? 73 : 75, 0.5) << c.relatorio;
    }
    // The daily summary hides the time and its caption when it has none.
    EXPECT_FALSE(Contem(testdanfe::TextoPdf(impressao_->pdfs.empty() ? pasta_.path() / "ResumoDiario.pdf"
                                                                     : impressao_->pdfs.back()),
                        "Hora:"));
}

TEST_F(RecibosTest, MarginVariablesReplaceTheLayoutsSideMarginsOnlyWhenSet) {
    relatorios::TDmRelatoriosNFCe dm;
    TRelatorio& rel = *dm.Relatorio("CupomNFiscal");
    // Sets the top margin to a known value, so that a script acting on MARGEM_SUP would turn the 1
    // into a 9 and be caught at the end.
    rel.margens.superior = 1;
    rel.AdicionarVariavel("MARGEM_ESQ", "");
    rel.AdicionarVariavel("MARGEM_DIR", "");
    rel.AdicionarVariavel("MARGEM_SUP", "'9'");
    rel.ScriptInicial(rel);
    // With both side variables empty the layout keeps its own margins, 3 and 7.
    EXPECT_EQ(rel.margens.esquerda, 3);
    EXPECT_EQ(rel.margens.direita, 7);
    // The value carries its own quotes, as a text constant in a report variable does.
    rel.DefinirVariavel("MARGEM_ESQ", "'5'");
    rel.ScriptInicial(rel);
    EXPECT_EQ(rel.margens.esquerda, 5);
    // Once one side is set, both are replaced: the right variable is still empty and counts as 0,
    // so the layout's 7 is not kept.
    EXPECT_EQ(rel.margens.direita, 0);
    EXPECT_EQ(rel.margens.superior, 1);  // the top margin is not touched
}

// ---- the NFC-e device's receipts ----

TEST_F(RecibosTest, EveryReceiptRefusesWithoutThePointOfSaleContext) {
    // Takes away what the fixture's constructor registered. The report printer stays registered,
    // so the empty lists at the end show that the device itself held back.
    LimparContextoPDV();
    const std::vector<std::string> linhas = {"LINHA"};
    // The calls are stored as functions and run in the loop below, so a failure can be reported
    // under its own name.
    const std::pair<const char*, std::function<bool()>> chamadas[] = {
        {"ImprimirCupomNaoFiscal", [&] { return nfce_.ImprimirCupomNaoFiscal({}, 10); }},
        {"Sangria", [&] { return nfce_.Sangria("motivo", 10); }},
        {"Suprimento", [&] { return nfce_.Suprimento("motivo", "1", 10); }},
        {"SuprimentoTurno", [&] { return nfce_.SuprimentoTurno("1", 10); }},
        {"ImprimirComprovanteTEF", [&] { return nfce_.ImprimirComprovanteTEF(linhas, false); }},
        {"ImprimirTextoComprovanteTEF", [&] { return nfce_.ImprimirTextoComprovanteTEF("TEXTO", true); }},
        {"ImprimirComprovanteTroca", [&] { return nfce_.ImprimirComprovanteTroca("123", "1", nullptr); }},
        {"ImprimirComprovanteTroca linhas", [&] { return nfce_.ImprimirComprovanteTroca("123", "1", &linhas); }},
        {"ImprimirCupomTroca", [&] { return nfce_.ImprimirCupomTroca("123", "1", true); }},
        {"ImprimirDocumentoTroca", [&] { return nfce_.ImprimirDocumentoTroca(linhas); }},
    };
    for (const auto& [nome, chamada] : chamadas) EXPECT_FALSE(chamada()) << nome;
    // Opening the drawer gives no result to check. The empty print lists and the empty library
    // journal below are the evidence that it did nothing.
    nfce_.AbrirGaveta();
    EXPECT_TRUE(nfce_.DataLimiteTroca().IsNull());
    EXPECT_TRUE(impressao_->impressos.empty());
    EXPECT_TRUE(impressao_->visualizados.empty());
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(RecibosTest, NonFiscalCouponPrintsTheBranchAndThePayment) {
    config_->NomeImpressora = "Termica";
    const TRegFormaPagtoLiq pagamento{"01", "RECEBIMENTO", "D", "DINHEIRO"};
    EXPECT_TRUE(nfce_.ImprimirCupomNaoFiscal(pagamento, 12.5));
    // The recording printer notes a print as layout, "@" and printer name; the name part is empty
    // when none is configured.
    ASSERT_EQ(impressao_->impressos, (Linhas{"CupomNFiscal@Termica"}));
    const std::string texto = impressao_->UltimoTexto();
    for (const char* t : {"LOJA MODELO LTDA", "RUA DAS FLORES, 100 - CENTRO", "SAO PAULO - SP", "10/05/24", "14:30",
                          "NÃO É DOCUMENTO FISCAL", "COMPROVANTE NÃO FISCAL", "RECEBIMENTO 12,50", "TOTAL R$ 12,50",
                          "DINHEIRO 12,50"})
        EXPECT_TRUE(Contem(texto, t)) << t << "\n" << texto;
    EXPECT_NEAR(TamanhoPagina(impressao_->pdfs.back()).second, 306, 0.5);
    // The report printer now answers that it failed, and the receipt call has to pass that on to
    // its caller.
    impressao_->resultado = false;
    EXPECT_FALSE(nfce_.ImprimirCupomNaoFiscal(pagamento, 12.5));
}

TEST_F(RecibosTest, CashSlipsCarryMovementShiftCheckoutAndReason) {
    struct Caso {
        const char* nome;
        std::function<bool()> chamada;
        int caixa;
        std::vector<std::string> presentes, ausentes;
    };
    // Between them the rows cover the optional lines: checkout 0 leaves out the checkout line
    // while 3 prints it, and an empty reason leaves out the word MOTIVO.
    const Caso casos[] = {
        {"withdrawal", [&] { return nfce_.Sangria("PAGAMENTO FORNECEDOR", 50); }, 0,
         {"SANGRIA 50,00", "TOTAL R$ 50,00", "Turno: 2", "MOTIVO: PAGAMENTO FORNECEDOR", "Usuário: MARIA",
          "Operador: JOSE DA SILVA"},
         {"Checkout: 0"}},
        {"supply with shift", [&] { return nfce_.Suprimento("TROCO", "5", 20); }, 3,
         {"SUPRIMENTO 20,00", "Turno: 5", "Checkout: 3", "MOTIVO: TROCO"}, {}},
        {"supply without shift, no reason", [&] { return nfce_.SuprimentoTurno("", 20); }, 3,
         {"SUPRIMENTO 20,00", "Turno: 2"}, {"MOTIVO"}},
    };
    for (const Caso& c : casos) {
        // The checkout number is read from the configuration, so it is set before the call.
        config_->NumeroCaixa = c.caixa;
        EXPECT_TRUE(c.chamada()) << c.nome;
        const std::string texto = impressao_->UltimoTexto();
        for (const std::string& t : c.presentes) EXPECT_TRUE(Contem(texto, t)) << c.nome << ": " << t << "\n" << texto;
        for (const std::string& t : c.ausentes) EXPECT_FALSE(Contem(texto, t)) << c.nome << ": " << t;
        EXPECT_NEAR(TamanhoPagina(impressao_->pdfs.back()).second, 100, 0.5) << c.nome;
    }
    // One print per call: no slip was sent twice or skipped.
    EXPECT_EQ(impressao_->impressos.size(), 3u);
}

TEST_F(RecibosTest, TefReceiptCopiesPrinterAndWidth) {
    struct Caso {
        int copias, copiasComFlag;
        bool segundoTipo;
        size_t impressos;
    };
    // The flagged count applies when the second type is asked for and the count is above zero;
    // otherwise CopiasTEF decides, and a result below 1 becomes one copy. So {2, 3, true} prints
    // 3, {2, 0, true} falls back to 2, and -1 prints 1.
    const Caso casos[] = {{0, 0, false, 1}, {0, 0, true, 1}, {2, 0, true, 2}, {2, 3, true, 3},
                          {2, 3, false, 2}, {-1, 0, false, 1}};
    config_->NomeImpressora = "Termica";
    config_->LinhasEmBranco = 2;
    config_->LarguraComprovanteTEF = 80;
    for (const Caso& c : casos) {
        impressao_->impressos.clear();
        config_->CopiasTEF = c.copias;
        config_->CopiasTEFComFlag = c.copiasComFlag;
        // One line is shorter and one longer than the receipt's 50 columns, so both padding and
        // cutting are seen in the stored text below.
        EXPECT_TRUE(nfce_.ImprimirComprovanteTEF({"VIA DO CLIENTE", std::string(60, 'x')}, c.segundoTipo));
        EXPECT_EQ(impressao_->impressos.size(), c.impressos) << c.copias << c.copiasComFlag << c.segundoTipo;
    }
    const std::string texto = danfe::DmDANFE()->cdsTef.Valor("Comprovante");
    // "VIA DO CLIENTE" has 14 characters and gets 36 spaces to reach 50, and the 60 x's are cut to
    // 50. LinhasEmBranco = 2 then adds two blank lines of 50 spaces, and each line ends in CR LF.
    EXPECT_EQ(texto, "VIA DO CLIENTE" + std::string(36, ' ') + "\r\n" + std::string(50, 'x') + "\r\n" +
                         " " + std::string(49, ' ') + "\r\n" + std::string(50, ' ') + "\r\n");
    EXPECT_EQ(impressao_->impressos.back(), "ComprovanteTEF@Termica");
    EXPECT_NEAR(TamanhoPagina(impressao_->pdfs.back()).first, 80, 0.5);
    // The alternative report printer takes the receipt when its option is set.
    config_->OpcaoImpressoraRelatorio = true;
    // The usual printer's name is still "Termica", so the next print shows that the option takes
    // precedence over it.
    config_->NomeImpressoraRelatorio = "Relatorios";
    EXPECT_TRUE(nfce_.ImprimirTextoComprovanteTEF("APROVADO", false));
    EXPECT_EQ(impressao_->impressos.back(), "ComprovanteTEF@Relatorios");
}

TEST_F(RecibosTest, TefReceiptOnADirectPrinterGoesThroughItsLibrary) {
    Instalar("bematech", "libMP2032.so");
    config_->ImpressoraDireta = true;
    config_->ModeloImpressora = "MP 4200 TH";
    // Direct printing follows the copy count as well: the same FormataTX call must be logged
    // twice.
    config_->CopiasTEF = 2;
    EXPECT_TRUE(nfce_.ImprimirTextoComprovanteTEF("APROVADO", false));
    const Linhas chamadas = Chamadas();
    EXPECT_EQ(std::count(chamadas.begin(), chamadas.end(), "FormataTX(APROVADO,2,0,0,0,0)"), 2) << chamadas.size();
    // The report printer is registered and able to print, so an empty list shows that the direct
    // printer took its place instead of adding to it.
    EXPECT_TRUE(impressao_->impressos.empty());
}

TEST_F(RecibosTest, ExchangeCouponAndDocument) {
    config_->DiasTroca = 30;
    // Ten days into May plus 30 gives 9 June: 21 days reach the end of May and nine remain.
    EXPECT_EQ(foundation::FormatDateTime("dd/mm/yyyy", nfce_.DataLimiteTroca()), "09/06/2024");
    // Creates the shared module that the device reads. The items have to be in it before the
    // coupon is printed, because the call itself passes just the number and the series.
    danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
    Filial(dm, "");
    Linha(dm.cdsItensVenda, {{"Item", "001"}, {"Descricao", "CAMISA POLO"}, {"Unidade", "UN"}, {"Quantidade", "1,000"}});
    // A null list of lines selects the coupon built from the module's items. The deadline on it
    // comes from DiasTroca.
    EXPECT_TRUE(nfce_.ImprimirComprovanteTroca("000456", "1", nullptr));
    ASSERT_EQ(impressao_->impressos, (Linhas{"ComprovanteTroca@"}));
    const std::string texto = impressao_->UltimoTexto();
    for (const char* t : {"DATA DA VENDA : 10/05/24", "DOCUMENTO FISCAL : 000456", "SÉRIE : 1", "CAMISA POLO",
                          "CUPOM DE TROCA VALIDO ATE 09/06/2024"})
        EXPECT_TRUE(Contem(texto, t)) << t << "\n" << texto;
    EXPECT_TRUE(nfce_.ImprimirCupomTroca("000456", "1", true));
    // The last argument asked for a preview, so the layout is recorded as shown, and without a
    // printer name.
    EXPECT_EQ(impressao_->visualizados, (Linhas{"ComprovanteTroca"}));

    const std::vector<std::string> linhas = {"TROCA AUTORIZADA", "ITEM 001 CAMISA"};
    // Given lines, the same method uses another layout and prints those lines instead of the
    // items; the number and the series may then be empty.
    EXPECT_TRUE(nfce_.ImprimirComprovanteTroca("", "", &linhas));
    EXPECT_EQ(impressao_->impressos.back(), "ComprovanteTrocaItens@");
    EXPECT_TRUE(Contem(impressao_->UltimoTexto(), "TROCA AUTORIZADA"));
    // The lines are joined into one field, with CR LF after each, including the last.
    EXPECT_EQ(danfe::DmDANFE()->cdsComprovanteTrocaItens.Valor("Comprovante"),
              "TROCA AUTORIZADA\r\nITEM 001 CAMISA\r\n");
}

TEST_F(RecibosTest, ExchangeDocumentOnADirectPrinter) {
    Instalar("bematech", "libMP2032.so");
    config_->ImpressoraDireta = true;
    config_->ModeloImpressora = "MP 4200 TH";
    const std::vector<std::string> linhas = {"TROCA AUTORIZADA"};
    EXPECT_TRUE(nfce_.ImprimirDocumentoTroca(linhas));
    const Linhas chamadas = Chamadas();
    // The journal writes CR and LF as the visible text \x0D\x0A, hence the doubled backslashes.
    // The expected line is built with the printer code's own centring, so the test does not repeat
    // its column count.
    EXPECT_NE(std::find(chamadas.begin(), chamadas.end(),
                        "FormataTX(" + TTextoDireto::Centralizar("TROCA AUTORIZADA") + "\\x0D\\x0A,2,0,0,0,0)"),
              chamadas.end());
    EXPECT_TRUE(impressao_->impressos.empty());
}

TEST_F(RecibosTest, CashDrawer) {
    struct Caso {
        const char* gaveta;
        bool direta;
        const char* modelo;
        Linhas impressos;
        bool pulso;
    };
    // A drawer that is not enabled stays shut on either route. An enabled one opens by printing a
    // small report, or by a command to the library when printing is direct. A model of no family
    // gets neither, with no fallback to the report.
    const Caso casos[] = {
        {"N", false, "", {}, false},
        {"N", true, "MP 4200 TH", {}, false},
        {"S", false, "", {"AbrindoGaveta@"}, false},
        {"S", true, "MP 4200 TH", {}, true},
        {"S", true, "EPSON", {}, false},
    };
    Instalar("bematech", "libMP2032.so");
    // Fixes what the library reports as the drawer's status, so that the outcome does not depend
    // on the default answer.
    Retorno("Le_Status_Gaveta", 2);
    for (const Caso& c : casos) {
        impressao_->impressos.clear();
        // Reading the journal empties it, so a command logged in one case is not counted in the
        // next.
        Chamadas();
        config_->GavetaHabilitada = c.gaveta;
        config_->ImpressoraDireta = c.direta;
        config_->ModeloImpressora = c.modelo;
        nfce_.AbrirGaveta();
        EXPECT_EQ(impressao_->impressos, c.impressos) << c.gaveta << c.modelo;
        const Linhas chamadas = Chamadas();
        EXPECT_EQ(std::find(chamadas.begin(), chamadas.end(), "ComandoTX(1B 76 8C,3)") != chamadas.end(), c.pulso)
            << c.gaveta << c.modelo;
    }
    // The PDF list is not cleared between cases, so its last entry is from the one case that
    // printed the report.
    EXPECT_TRUE(Contem(testdanfe::TextoPdf(impressao_->pdfs.back()), "Abrindo Gaveta"));
}

// Every receipt on every roll and margin the settings allow shows its
// values whole: laid out against the printable width, wrapped between
// words.
TEST_F(RecibosTest, EveryReceiptShowsItsValuesWholeOnEveryRollAndMargin) {
    struct Recibo {
        const char* nome;
        bool largura;  // the settings' paper width applies to it
        std::function<fs::path()> imprimir;
        std::vector<std::string> valores;
    };
    // A card receipt as the TEF gives it: 48 columns, values at the right.
    const std::vector<std::string> tef = {
        "            COMPROVANTE DE CREDITO",
        "LOJA MODELO LTDA                   POS: 12345678",
        "CARTAO: ************1234     NSU: 000123456789",
        "VALOR APROVADO:                    R$ 124,69",
    };
    // The values are looked up piece by piece, not as whole 48-column lines, because a narrow roll
    // may break a line between them.
    const std::vector<std::string> valoresTef = {"COMPROVANTE DE CREDITO", "POS: 12345678", "************1234",
                                                 "NSU: 000123456789", "R$ 124,69"};
    // Long item lines, such as "001 CAMISA MANGA CURTA ALGODAO PENTEADO  QTDE 1.234,567 UN", force
    // a wrap; the quantity must come through it unbroken.
    std::vector<std::string> troca;
    for (int i = 1; i <= 3; ++i)
        troca.push_back("00" + std::to_string(i) + " CAMISA MANGA CURTA ALGODAO PENTEADO  QTDE 1.234,567 UN");
    // Returns a copy of the path of the latest recorded PDF, so it must be called after the print
    // whose result is wanted.
    auto ultimo = [&] { return impressao_->pdfs.back(); };
    // Renders a layout of the shared module that this test does not print through the device.
    // Margins and paper width, which the device takes from the configuration, are set here as
    // report variables, and the old ones are cleared first.
    auto porVariaveis = [&](const char* nome, int margem, int largura) {
        TRelatorio& rel = *danfe::DmDANFE()->Relatorio(nome);
        rel.LimparVariaveis();
        for (const char* v : {"MARGEM_ESQ", "MARGEM_DIR"}) rel.DefinirVariavel(v, "'" + std::to_string(margem) + "'");
        rel.DefinirVariavel("LARGURA_PAG", std::to_string(largura));
        return ImpressaoPdf::Renderizar(rel, pasta_.path() / (std::string(nome) + ".pdf"));
    };
    // The functions in the table below hold references to these two, so the loop has to set them
    // before it calls one.
    int margem = 0, largura = 75;
    const Recibo recibos[] = {
        {"cash slip", false, [&] { return nfce_.Sangria("TROCO", 1234.56) ? ultimo() : fs::path(); },
         {"SANGRIA 1234,56", "TOTAL R$ 1234,56", "10/05/24 14:30", "MOTIVO: TROCO"}},
        {"non-fiscal coupon", false,
         [&] {
             // A refused print becomes an empty path, which the loop treats as a failure;
             // otherwise the PDF of an earlier receipt would be checked in its place.
             return nfce_.ImprimirCupomNaoFiscal({"01", "RECEBIMENTO", "D", "DINHEIRO"}, 1234.56) ? ultimo()
                                                                                                  : fs::path();
         },
         {"RECEBIMENTO 1234,56", "TOTAL R$ 1234,56", "DINHEIRO 1234,56", "14:30"}},
        {"exchange coupon", false,
         [&] { return nfce_.ImprimirComprovanteTroca("000456", "1", nullptr) ? ultimo() : fs::path(); },
         {"Qtde", "1.234,567", "CAMISA POLO", "DOCUMENTO", "FISCAL", "000456", "SÉRIE", "Inscrição",
          "Estadual:", "CUPOM DE TROCA VALIDO ATE 09/06/2024"}},
        {"exchange document", false,
         [&] { return nfce_.ImprimirComprovanteTroca("", "", &troca) ? ultimo() : fs::path(); },
         {"CAMISA MANGA CURTA ALGODAO PENTEADO", "1.234,567", "003"}},
        {"card receipt", true, [&] { return nfce_.ImprimirComprovanteTEF(tef, false) ? ultimo() : fs::path(); },
         valoresTef},
        {"economic card receipt", true,
         [&] {
             std::string texto;
             for (const std::string& l : tef) texto += l + "\r\n";
             // This function runs once per margin and width, so the row of the round before is
             // cleared before the new one is added.
             danfe::DmDANFE()->cdsTef.Limpar();
             Linha(danfe::DmDANFE()->cdsTef, {{"Comprovante", texto}});
             return porVariaveis("ComprovanteTEFEconomico", margem, largura);
         },
         valoresTef},
        {"digital-wallet receipt", true,
         [&] {
             // A reference to the dataset inside the shared module, so that the layout rendered
             // below reads this row.
             auto& ds = danfe::DmDANFE()->cdsComprovanteCartDigital;
             ds.Limpar();
             Linha(ds, {{"TIPOMOVIMENTO", "PAGAMENTO"}, {"NUMERODOCTO", "123456"}, {"SERIE", "1"},
                        {"VALOR", "1234,56"}, {"BANCO", "001"}, {"CODCLIENTE", "55"}, {"CLIENTE", "ANA"}});
             return porVariaveis("ComprovanteCartDigital", margem, largura);
         },
         {"movimentação:", "venda", "123456", "Data/Hora", "1234,56", "55-ANA",
          "Confirme a movimentação do valor com o seu banco"}},
        {"service invoice", true,
         [&] {
             danfe::TdmDANFE& dm = *danfe::DmDANFE();
             // Both datasets are emptied because this runs for 4 margins and 3 widths, and 12
             // rounds would otherwise pile up payment rows.
             dm.cdsInfoNota.Limpar();
             dm.cdsFormasPagto.Limpar();
             Linha(dm.cdsInfoNota, {{"NumeroNfse", "4567"}, {"ValorTotalNota", "1234,56"}});
             Linha(dm.cdsFormasPagto, {{"Codigo", "1"}, {"FormaPagamento", "Dinheiro"}, {"ValorPago", "1234,56"}});
             return porVariaveis("DANFSE", margem, largura);
         },
         {"Número NFS-e: 4567", "VALOR TOTAL DA NOTA = 1234,56", "Dinheiro 1234,56"}},
    };
    config_->DiasTroca = 30;
    // The table above holds functions that have not run yet, so creating the shared module here is
    // early enough. It must come before the loop, where they look it up.
    danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
    Filial(dm, "");
    Linha(dm.cdsItensVenda, {{"Item", "001"}, {"Descricao", "CAMISA POLO"}, {"Unidade", "UN"},
                             {"Quantidade", "1.234,567"}});
    // Receipts that follow the paper width run 4 x 3 = 12 times and the others 4 times. The
    // tightest case has 12 mm margins on a 58 mm roll, which leaves 58 - 24 = 34 mm for the text.
    for (const Recibo& r : recibos)
        for (const int m : {0, 3, 5, 12})
            for (const int l : r.largura ? std::vector<int>{58, 75, 80} : std::vector<int>{0}) {
                margem = m;
                largura = l;
                // Device receipts take margins and width from the configuration, directly rendered
                // ones from margem and largura, so both are given the same numbers.
                config_->MargemEsquerda = config_->MargemDireita = std::to_string(m);
                config_->LarguraComprovanteTEF = l;
                const fs::path pdf = r.imprimir();
                // Stops at the first receipt that was refused, since there is no file to read the
                // text from.
                ASSERT_FALSE(pdf.empty()) << r.nome;
                const std::string texto = testdanfe::TextoPdf(pdf);
                for (const std::string& v : r.valores)
                    EXPECT_TRUE(Contem(texto, v)) << r.nome << ", margins " << m << ", paper " << l << ": " << v
                                                  << "\n" << texto;
            }
}

// A long reason and a long branch name are printed whole: the slip grows
// to hold them, the reason stays on the slip of its amounts.
TEST_F(RecibosTest, ALongReasonAndALongBranchNameArePrintedWhole) {
    filial_->NomeEmpresa = "COMERCIO DE PRODUTOS ALIMENTICIOS E BEBIDAS SAO JOAO DA SERR";
    // Guards the test's own data: the name must really be 60 characters long for the check to mean
    // anything.
    ASSERT_EQ(filial_->NomeEmpresa.size(), 60u);
    for (const int linhas : {1, 15, 60}) {
        std::string motivo;
        // CR LF goes between the lines and not after the last, so the reason has exactly the
        // number of lines asked for.
        for (int i = 1; i <= linhas; ++i)
            motivo += (i > 1 ? "\r\n" : "") + std::string("LINHA ") + std::to_string(i) + " DO MOTIVO";
        EXPECT_TRUE(nfce_.Sangria(motivo, 1234.56)) << linhas;
        const std::string texto = impressao_->UltimoTexto();
        // The extracted text has a form feed at a page's end. Cutting there keeps the first page,
        // so a reason that ran on to a second page would fail the checks; without a form feed the
        // whole text is kept.
        const std::string slip = texto.substr(0, texto.find('\f'));
        for (const std::string& parte : {filial_->NomeEmpresa, std::string("TOTAL R$ 1234,56")})
            EXPECT_TRUE(Contem(slip, parte)) << linhas << ": " << parte << "\n" << texto;
        for (int i = 1; i <= linhas; ++i)
            EXPECT_TRUE(Contem(slip, "LINHA " + std::to_string(i) + " DO MOTIVO"))
                << linhas << ": " << i << "\n" << texto;
        // The slip's usual 100 mm is the least length, less half a millimetre for rounding to
        // points. A longer reason may make it longer.
        EXPECT_GE(TamanhoPagina(impressao_->pdfs.back()).second, 99.5) << linhas;
    }
    // The payment's description is 20 characters long and shares its line with the amount, so both
    // must survive next to the long branch name.
    EXPECT_TRUE(nfce_.ImprimirCupomNaoFiscal({"01", "RECEBIMENTO DE CREDI", "D", "DINHEIRO"}, 12.5));
    for (const std::string& parte : {filial_->NomeEmpresa, std::string("RECEBIMENTO DE CREDI"), std::string("12,50")})
        EXPECT_TRUE(Contem(impressao_->UltimoTexto(), parte)) << parte << "\n" << impressao_->UltimoTexto();
}

TEST_F(RecibosTest, CardReceiptIsPrintedOnlyWhenEveryCopyIs) {
    // A report printer that answers each print in turn.
    struct Respostas : relatorio::TImpressaoRelatorio {
        // One answer for each print expected. at() throws on a print beyond the list, so an extra
        // copy cannot pass unnoticed.
        std::vector<bool> respostas;
        size_t vez = 0;
        bool Imprimir(TRelatorio&, const std::string&) override { return respostas.at(vez++); }
        void Visualizar(TRelatorio&, const std::string&) override {}
    };
    // Two copies give four combinations. {false, true} is the telling one: a result taken from the
    // last copy alone would be true there.
    const std::vector<bool> casos[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    config_->CopiasTEF = 2;
    for (const auto& respostas : casos) {
        auto impressora = std::make_shared<Respostas>();
        impressora->respostas = respostas;
        relatorio::DefinirImpressaoRelatorio(impressora);
        EXPECT_EQ(nfce_.ImprimirTextoComprovanteTEF("APROVADO", false), respostas[0] && respostas[1])
            << respostas[0] << respostas[1];
        // Both copies are attempted even when the first fails, so a failure does not stop the
        // second.
        EXPECT_EQ(impressora->vez, 2u);
    }
}

// ---- the DANFE data module read by the direct printing ----

TEST_F(RecibosTest, DirectPrintingReadsEveryRowOfTheModule) {
    danfe::TdmDANFE dm;
    Filial(dm, "");
    Linha(dm.cdsItensVenda, {{"Item", "001"}, {"Descricao", "CAMISA"}, {"Quantidade", "1.234,50"}});
    Linha(dm.cdsItensVenda, {{"Item", "002"}, {"Descricao", "CALCA"}});
    // Code 2 is saved before code 1 on purpose, so that reading the rows in the order of entry
    // would put "Cartao" first and fail.
    Linha(dm.cdsFormasPagto, {{"Codigo", "2"}, {"FormaPagamento", "Cartao"}});
    Linha(dm.cdsFormasPagto, {{"Codigo", "1"}, {"FormaPagamento", "Dinheiro"}});
    Linha(dm.cdsInfoNota, {{"QRCODE", "https://qr"}, {"DataHoraProtocolo", "10/05/2024 14:30"}});
    Linha(dm.cdsTef, {{"Comprovante", "APROVADO"}});
    const TDadosImpressaoDireta dados = relatorios::DadosImpressaoDireta(dm);
    // The sizes are asserted before the rows are indexed, because a missing row would otherwise be
    // read out of bounds.
    ASSERT_EQ(dados.ItensVenda.size(), 2u);
    EXPECT_EQ(dados.ItensVenda[1].Texto("DESCRICAO"), "CALCA");
    // The text "1.234,50" is read with the dot as thousands separator and the comma as decimal
    // mark, giving 1234.5.
    EXPECT_DOUBLE_EQ(dados.ItensVenda[0].Numero("QUANTIDADE"), 1234.5);
    ASSERT_EQ(dados.FormasPagto.size(), 2u);
    EXPECT_EQ(dados.FormasPagto[0].Texto("FORMAPAGAMENTO"), "Dinheiro");  // in the order of the code
    EXPECT_EQ(dados.Filial[0].Texto("RAZAOSOCIAL"), "LOJA MODELO LTDA");
    // The field is stored as "QRCODE" and asked for as "qrcode", so the lookup must ignore case.
    EXPECT_EQ(dados.InfoNota[0].Texto("qrcode"), "https://qr");
    EXPECT_EQ(dados.TEF[0].Texto("COMPROVANTE"), "APROVADO");

    Instalar("bematech", "libMP2032.so");
    config_->ModeloImpressora = "MP 4200 TH";
    // Calls the direct printing itself and not through the device, so the model is chosen here but
    // ImpressoraDireta is not switched on.
    EXPECT_TRUE(relatorios::ImprimirDanfeDireto(dm, false, false, 0));
    const Linhas chamadas = Chamadas();
    EXPECT_NE(std::find(chamadas.begin(), chamadas.end(), "FormataTX(LOJA MODELO LTDA\\x0D\\x0A,2,0,0,0,0)"),
              chamadas.end());
    // The library is still installed and the rows are unchanged, so the refusal comes from the
    // model name alone.
    config_->ModeloImpressora = "EPSON";
    EXPECT_FALSE(relatorios::ImprimirDanfeDireto(dm, false, false, 0));
}

}  // namespace
