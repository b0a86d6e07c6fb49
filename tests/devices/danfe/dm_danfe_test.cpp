// ctest-label: danfe
// The DANFE data module: its data sets (sizes cut in characters, payments
// in the order of their code), its four layouts rendered to PDF and read
// back as text, the bands each shows or hides, the QR code read from the
// page, and the endless page of a long note.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/report/renderizador.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"
#include "pdf_ferramentas.h"
#include "support/temp_dir.h"

using namespace devices::danfe;
using devices::relatorio::TDataSet;
using testdanfe::Contem;

namespace {

// This one text is the QRCODE field, the TextoQR of each layout's QRCode object and the value
// expected back from the page, so a change here moves all three together.
const std::string kQR =
    "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240511222333000181650010000003109876543210|2|2|1|"
    "0A1B2C3D4E5F60718293A4B5C6D7E8F901234567";

// Both members are borrowed pointers, so the strings behind them must outlive the list. The
// discount is compared as text: exactly "0,00" means none, and another spelling of zero would
// count as a discount.
struct Item {
    const char* descricao;
    const char* desconto;
};

// A note as the fillers leave it: branch, items, payments, note data.
void Preencher(TdmDANFE& dm, const std::vector<Item>& itens, const std::string& cancelado = "N",
               const std::string& consumidor = "CONSUMIDOR \rNAO IDENTIFICADO") {
    // Each row is opened with Inserir, filled by field name and closed with Gravar. Nothing is
    // cleared first, so filling the same module twice would add second rows; tests that fill again
    // release the module before.
    dm.cdsFilial.Inserir();
    dm.cdsFilial.Definir("RazaoSocial", "EMPRESA TESTE LTDA");
    dm.cdsFilial.Definir("CNPJ", "11222333000181");
    dm.cdsFilial.Definir("InscEst", "111222333444");
    dm.cdsFilial.Definir("EnderecoCompleto", "RUA DAS FLORES, 100, CENTRO, SAO PAULO - SP");
    dm.cdsFilial.Definir("Endereco", "RUA DAS FLORES, 100, CENTRO");
    dm.cdsFilial.Definir("Cidade", "SAO PAULO - SP");
    dm.cdsFilial.Gravar();
    int n = 0;
    for (const Item& i : itens) {
        dm.cdsItensVenda.Inserir();
        dm.cdsItensVenda.Definir("Item", foundation::StringOfChar('0', 2) + std::to_string(++n));
        dm.cdsItensVenda.Definir("Codigo", "000123");
        dm.cdsItensVenda.Definir("Descricao", std::string("000123  ") + i.descricao);
        dm.cdsItensVenda.Definir("Quantidade", "2,000");
        dm.cdsItensVenda.Definir("Unidade", "UN");
        dm.cdsItensVenda.Definir("VlrUnitario", "5,00");
        dm.cdsItensVenda.Definir("VlrTotal", "10,00");
        dm.cdsItensVenda.Definir("VlrDescontoItem", i.desconto);
        // The net value is fixed at 9,00 for any discount, which is right for 1,00 off 10,00. The
        // long note's items of 0,50 keep 9,00 too, since that test only counts discount lines.
        dm.cdsItensVenda.Definir("VlrLiquido", std::string(i.desconto) == "0,00" ? "0,00" : "9,00");
        dm.cdsItensVenda.Gravar();
    }
    dm.cdsFormasPagto.Inserir();
    dm.cdsFormasPagto.Definir("FormaPagamento", "Dinheiro");
    dm.cdsFormasPagto.Definir("ValorPago", "50,00");
    dm.cdsFormasPagto.Gravar();
    dm.cdsInfoNota.Inserir();
    // Values are text already formatted for the page, with a decimal comma and the key in groups
    // of four. The totals do not follow the items: a note with one item of 10,00, or with none,
    // still says 30,00.
    const std::vector<std::pair<const char*, std::string>> campos = {
        {"ValorTotalNota", "30,00"},
        {"NumNota", "310"},
        {"Serie", "001"},
        {"DataHoraEmissao", "10/05/2024 14:30"},
        {"LinkConsultaChaveAcesso", "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"},
        {"ChaveAcesso", "3524 0511 2223 3300 0181 6500 1000 0003 1098 7654 3210"},
        {"ProtocoloAutorizacao", "135240000012345"},
        {"DataHoraProtocolo", "10/05/2024 14:31:02"},
        {"ValorAproxImpostos", "Trib aprox R$: 1,23 Federal e 2,34 Estadual Fonte: IBPT ABC123"},
        {"CPFCNPJConsumidor", consumidor},
        {"Desconto", "0,00"},
        {"Acrescimo", "0,00"},
        {"Frete", "0,00"},
        {"ValorPagar", "30,00"},
        {"Cancelado", cancelado},
        {"MsgInteresseContribuinte", "OBRIGADO PELA PREFERENCIA"},
        {"QRCODE", kQR},
    };
    for (const auto& [campo, valor] : campos) dm.cdsInfoNota.Definir(campo, valor);
    dm.cdsInfoNota.Gravar();
}

// The named parts the printing code sets for a note of the given kind.
void Marcar(devices::relatorio::TRelatorio& r, bool contingencia, bool homologacao) {
    // Layouts need not have all of these parts: a name that a layout lacks gives a null pointer
    // and is skipped, so one function serves the four of them.
    for (const char* nome : {"ModoContingencia", "Contingencia", "Contingencia2"})
        if (auto* c = r.Componente(nome)) c->Visivel = contingencia;
    for (const char* nome : {"AmbienteHomologacao", "Homologacao"})
        if (auto* c = r.Componente(nome)) c->Visivel = homologacao;
    // The protocol is the reverse of contingency, because a note issued offline has no
    // authorisation yet. The data set keeps its protocol number either way; only these parts'
    // visibility keeps it off the page.
    for (const char* nome : {"lblProtocoloAutorizacao", "InfoNotaProtocoloAutorizacao", "lblDataAutorizacao",
                             "InfoNotaDataHoraProtocolo"})
        if (auto* c = r.Componente(nome)) c->Visivel = !contingencia;
    // Preencher gives zero for discount, surcharge and freight, so their total lines are hidden
    // for every kind of note.
    for (const char* nome : {"TotalDesconto", "TotalAcrescimo", "TotalFrete"})
        if (auto* c = r.Componente(nome)) c->Visivel = false;
    // The QR object takes its text directly here, besides the QRCODE field of the note data. The
    // logo is hidden because Preencher supplies no picture.
    if (auto* o = r.Objeto("QRCode")) o->TextoQR = kQR;
    if (auto* c = r.Componente("LogoEmpresa")) c->Visivel = false;
}

// The module is shared, not owned by the fixture: dm() gives back the same one, with its rows,
// layouts and changed settings, until LiberarDmDANFE. After a release inside a test, data sets and
// layouts must be fetched and filled again, never reused from before.
class DmDanfeTest : public ::testing::Test {
protected:
    // Without this release the rows and visibility set by one test would still be there in the
    // next, and the test of a fresh module would depend on the order in which tests run.
    ~DmDanfeTest() override { LiberarDmDANFE(); }

    // Renders a report of the module to a PDF and gives its text.
    std::string Texto(const std::string& relatorio, const std::string& arquivo = "danfe.pdf") {
        // The exporter writes to DefaultPath plus FileName, here inside the test's temporary
        // folder. Calls with the same name overwrite the file, so a test that reads a PDF again
        // later, or compares layouts, must pass a name of its own for each.
        dm().frxExportadorPDF.DefaultPath = pasta_.path().string();
        dm().frxExportadorPDF.FileName = arquivo;
        dm().frxExportadorPDF.Exportar(*dm().Relatorio(relatorio));
        testdanfe::GuardarCopia(pasta_ / arquivo, "dm_" + arquivo);
        return testdanfe::TextoPdf(pasta_ / arquivo);
    }
    TdmDANFE& dm() { return CriarDmDANFE(); }

    testsupport::TempDir pasta_;
};

const char* const kLayouts[] = {"DANFE", "DANFECENT", "DanfeReduzido", "DanfeRedCen"};

// Checks the module before anything is filled in: the data sets exist and are empty, layouts are
// found by name without regard to case, and an unknown or empty report name gives a null pointer
// instead of raising.
TEST_F(DmDanfeTest, AFreshModuleHasEveryDataSetOpenAndEmptyAndItsFourLayouts) {
    for (const char* nome : {"Filial", "ItensVenda", "FormasPagto", "InfoNota", "TEF", "Cupom", "ComprovanteTrocaItens",
                             "ComprovantaCartDig", "Cliente"}) {
        ASSERT_NE(dm().DataSetRelatorio(nome), nullptr) << nome;
        EXPECT_TRUE(dm().DataSetRelatorio(nome)->Vazio()) << nome;
    }
    for (const char* nome : kLayouts) EXPECT_NE(dm().Relatorio(nome), nullptr) << nome;
    // Layouts are built when first asked for: asked again, in any case, the same one comes back.
    EXPECT_EQ(dm().Relatorio("danfeReduzido"), dm().Relatorio("DanfeReduzido"));
    EXPECT_NE(dm().Relatorio("ComprovanteTEF"), nullptr);
    EXPECT_EQ(dm().Relatorio("ComprovanteTroca"), dm().Relatorio("COMPROVANTETROCA"));
    EXPECT_EQ(dm().Relatorio("RelCaixa"), nullptr);
    EXPECT_EQ(dm().Relatorio(""), nullptr);
    EXPECT_EQ(dm().frxExportadorPDF.Author, "Quorvix NFC-e");
    // Printed empty, a layout shows its fixed texts and no band of a data set.
    const std::string texto = Texto("DANFE");
    // The first two texts are fixed parts of the layout. The total's caption sits in a band tied
    // to a data set, so it must be missing here, though a filled note prints it.
    EXPECT_TRUE(Contem(texto, "Consulte pela chave de acesso em:")) << texto;
    EXPECT_TRUE(Contem(texto, "FORMA DE PAGAMENTO"));
    EXPECT_FALSE(Contem(texto, "VALOR TOTAL R$"));
}

// Each case stores one value and reads it back after Gravar. The cut is silent for a text that is
// too long, while a field name the data set does not have raises foundation::Erro.
TEST_F(DmDanfeTest, TextsAreCutToTheirSizeInCharactersAndUnknownFieldsRaise) {
    struct Caso {
        TDataSet* ds;
        const char* campo;
        std::string valor;
        std::string guardado;
    };
    const std::string acentos = std::string(59, 'A') + "ÇÃ";  // 61 characters, 63 bytes
    // The company name holds 60 characters: 59 letters A and the Ç fit, and the Ã is dropped. A
    // cut at 60 bytes would split the two-byte Ç in half. The payment name is cut at 20 characters
    // and the item number at 3.
    const Caso casos[] = {
        {&dm().cdsFilial, "RazaoSocial", acentos, std::string(59, 'A') + "Ç"},
        {&dm().cdsInfoNota, "MsgInteresseContribuinte", std::string(5001, 'm'), std::string(5000, 'm')},
        {&dm().cdsFormasPagto, "FormaPagamento", "Programa de fidelidade, Cashback, Crédito Virtual",
         "Programa de fidelida"},
        {&dm().cdsItensVenda, "Item", "0001", "000"},
        {&dm().cdsInfoNota, "QRCODE", std::string(600, 'q'), std::string(600, 'q')},  // blob: whole
    };
    for (const Caso& c : casos) {
        c.ds->Inserir();
        c.ds->Definir(c.campo, c.valor);
        c.ds->Gravar();
        EXPECT_EQ(c.ds->Valor(c.campo), c.guardado) << c.campo;
        c.ds->Limpar();
    }
    // The row is opened first so that the exception can only come from the unknown field name. It
    // is left unfinished, and the fixture's release of the module discards it.
    dm().cdsFilial.Inserir();
    EXPECT_THROW(dm().cdsFilial.Definir("Inexistente", "x"), foundation::Erro);
}

// Ordinary payments carry an empty code, which sorts before "100" and "101", so the total paid and
// the change end the list wherever they were inserted. Dinheiro, PIX and Cheque share the empty
// code and must keep their order of insertion.
TEST_F(DmDanfeTest, PaymentsComeOutInTheOrderOfTheirCodeKeepingTheOrderOfEqualCodes) {
    const std::pair<const char*, const char*> linhas[] = {
        {"101", "TROCO R$"}, {"", "Dinheiro"}, {"100", "TOTAL PAGO R$"}, {"", "PIX"}, {"", "Cheque"}};
    for (const auto& [codigo, forma] : linhas) {
        dm().cdsFormasPagto.Inserir();
        dm().cdsFormasPagto.Definir("Codigo", codigo);
        dm().cdsFormasPagto.Definir("FormaPagamento", forma);
        dm().cdsFormasPagto.Gravar();
    }
    std::vector<std::string> ordem;
    // Rows are read by index, which follows the sorted order and not the order of the Gravar
    // calls.
    for (size_t i = 0; i < dm().cdsFormasPagto.Quantidade(); ++i)
        ordem.push_back(dm().cdsFormasPagto.Valor(i, "FormaPagamento"));
    EXPECT_EQ(ordem, (std::vector<std::string>{"Dinheiro", "PIX", "Cheque", "TOTAL PAGO R$", "TROCO R$"}));
}

// What each layout prints for an authorised note of production.
TEST_F(DmDanfeTest, EveryLayoutPrintsTheNoteItsCaptionsAndAReadableQRCode) {
    // One item without a discount and one with it, so that the checks below can tell a line
    // printed for the discounted item from one printed for every item.
    Preencher(dm(), {{"ARROZ TIPO 1 5KG", "0,00"}, {"FEIJAO CARIOCA", "1,00"}});
    for (const char* nome : kLayouts) {
        SCOPED_TRACE(nome);
        Marcar(*dm().Relatorio(nome), false, false);
        const std::string arquivo = std::string(nome) + ".pdf";
        const std::string texto = Texto(nome, arquivo);
        for (const char* parte : {"CNPJ: 11222333000181", "VALOR TOTAL R$", "VALOR A PAGAR R$", "FORMA DE PAGAMENTO",
                                  "VALOR PAGO (R$)", "Dinheiro", "50,00", "Consulte pela chave de acesso em:",
                                  "3524 0511 2223 3300 0181 6500 1000 0003 1098 7654 3210", "ARROZ TIPO 1 5KG",
                                  "Vl. Unit.", "Vl. Total", "Via Consumidor", "Trib aprox R$: 1,23 Federal",
                                  "OBRIGADO PELA PREFERENCIA", "135240000012345"})
            EXPECT_TRUE(Contem(texto, parte)) << parte << "\n" << texto;
        // These are the texts of the states this note is not in: cancelled, contingency and test
        // environment. They show that the parts hidden by Marcar really stay off the page.
        for (const char* parte : {"CANCELADO", "CONTINGÊNCIA", "HOMOLOGAÇÃO", "Pendente de autorização"})
            EXPECT_FALSE(Contem(texto, parte)) << parte;
        EXPECT_EQ(testdanfe::QRCodeDaPagina(pasta_ / arquivo), kQR);
    }
    // Reads back the files the loop has just written, one per layout, for the captions that belong
    // to a single layout.
    const std::string danfe = testdanfe::TextoPdf(pasta_ / "DANFE.pdf");
    EXPECT_TRUE(Contem(danfe, "DANFE NFC-e - Documento Auxiliar da Nota Fiscal Eletrônica para Consumidor Final"));
    EXPECT_TRUE(Contem(danfe, "Não permite aproveitamento de crédito ICMS"));
    EXPECT_TRUE(Contem(danfe, "Protocolo de Autorização:"));
    // The carriage return in the default consumer text breaks it into two lines, so its halves are
    // looked for separately.
    EXPECT_TRUE(Contem(danfe, "CONSUMIDOR"));
    EXPECT_TRUE(Contem(danfe, "NAO IDENTIFICADO"));
    // Only the discounted item has its discount line, with the net value.
    EXPECT_EQ(foundation::Pos("Desconto (R$):", danfe) > 0, true);
    EXPECT_TRUE(Contem(danfe, "Desconto (R$): - 1,00 9,00")) << danfe;
    // The first and the last occurrence are at the same place, so the line is printed exactly
    // once.
    EXPECT_EQ(danfe.find("Desconto (R$):"), danfe.rfind("Desconto (R$):"));
    EXPECT_TRUE(Contem(testdanfe::TextoPdf(pasta_ / "DANFECENT.pdf"), "NFC-e"));
    EXPECT_TRUE(Contem(testdanfe::TextoPdf(pasta_ / "DanfeRedCen.pdf"), "Número:310  Série:001  Emissão:"));
    EXPECT_TRUE(Contem(testdanfe::TextoPdf(pasta_ / "DanfeReduzido.pdf"), "Número:310 Série:001 Emissão:"));
}

// The widest unit price and quantity the DANFE prints, four decimals, stay
// whole inside their columns on every layout, also with the wide margins
// the settings allow (the columns narrow, the values keep every digit).
TEST_F(DmDanfeTest, EveryLayoutShowsAFourDecimalUnitPriceAndQuantityWhole) {
    // The empty list fills everything but the items, leaving room for the single item with the
    // wide values below.
    Preencher(dm(), {});
    dm().cdsItensVenda.Inserir();
    for (const auto& [campo, valor] : {std::pair<const char*, const char*>{"Item", "001"}, {"Codigo", "000123"},
                                       {"Descricao", "PARAFUSO"}, {"Quantidade", "8,5678"}, {"Unidade", "UN"},
                                       {"VlrUnitario", "9999,9999"}, {"VlrTotal", "85677,14"},
                                       {"VlrDescontoItem", "0,00"}, {"VlrLiquido", "0,00"}})
        dm().cdsItensVenda.Definir(campo, valor);
    dm().cdsItensVenda.Gravar();
    // The module is not released between rounds, so the round with empty margins comes first,
    // while the layouts still have the margins of their templates. The later rounds replace both
    // sides with 5 and then 12.
    for (const char* margem : {"", "5", "12"})
        for (const char* nome : kLayouts) {
            devices::relatorio::TRelatorio& r = *dm().Relatorio(nome);
            Marcar(r, false, false);
            // A margin is passed as a quoted expression, '5' for 5; an empty string means that the
            // variable is not given.
            for (const char* lado : {"MARGEM_ESQ", "MARGEM_DIR"})
                r.DefinirVariavel(lado, *margem ? std::string("'") + margem + "'" : std::string());
            const std::string arquivo = std::string("decimais_") + nome + "_" + margem + ".pdf";
            const std::string texto = Texto(nome, arquivo);
            testdanfe::GuardarCopia(pasta_ / arquivo, arquivo);
            for (const char* valor : {"9999,9999", "8,5678", "85677,14", "Vl. Unit.", "Vl. Total"})
                EXPECT_TRUE(Contem(texto, valor)) << nome << ", margins " << margem << ": " << valor << "\n" << texto;
            EXPECT_EQ(testdanfe::QRCodeDaPagina(pasta_ / arquivo), kQR) << nome << ", margins " << margem;
        }
}

// The rotated watermark is no line of text for pdftotext: the laid-out
// page says whether it is there.
bool TemMarcaDagua(devices::relatorio::TRelatorio& r) {
    // Looks at the objects as placed on the pages, so a watermark that the layout defines but does
    // not print for this note is not found. Type, text, colour and angle must all match.
    for (const auto& pagina : devices::relatorio::Preparar(r).paginas)
        for (const auto& item : pagina.objetos)
            if (item.objeto.Tipo == devices::relatorio::TipoObjeto::MarcaDagua && item.objeto.Texto == "CANCELADO" &&
                item.objeto.fonte.cor == 0xFF0000 && item.objeto.Angulo == 45)
                return true;
    return false;
}

// Runs the same note as cancelled and as not cancelled: only the Cancelado field differs, so the
// watermark has to follow the data and not a flag set by Marcar.
TEST_F(DmDanfeTest, ACancelledNoteCarriesTheWatermarkInEveryLayout) {
    for (const char* cancelado : {"S", "N"}) {
        // A second Preencher on the same module would add rows beside those of the first round, so
        // the module is made anew for each value.
        LiberarDmDANFE();
        Preencher(dm(), {{"ARROZ", "0,00"}}, cancelado);
        for (const char* nome : kLayouts) {
            Marcar(*dm().Relatorio(nome), false, false);
            EXPECT_EQ(TemMarcaDagua(*dm().Relatorio(nome)), std::string(cancelado) == "S") << nome << cancelado;
            // The QR code stays readable under the watermark.
            if (std::string(cancelado) == "S") {
                Texto(nome, std::string(nome) + "_cancelado.pdf");
                EXPECT_EQ(testdanfe::QRCodeDaPagina(pasta_ / (std::string(nome) + "_cancelado.pdf")), kQR) << nome;
            }
        }
    }
}

// The note data still holds a protocol number, so its absence from the text proves that it was
// hidden and not merely left blank.
TEST_F(DmDanfeTest, AContingencyNoteShowsItsNoticesAndNoProtocolAndAHomologationNoteItsMark) {
    Preencher(dm(), {{"ARROZ", "0,00"}});
    for (const char* nome : kLayouts) {
        SCOPED_TRACE(nome);
        Marcar(*dm().Relatorio(nome), true, true);
        const std::string texto = Texto(nome, std::string(nome) + ".pdf");
        EXPECT_TRUE(Contem(texto, "EMITIDA EM MODO DE CONTINGÊNCIA")) << texto;
        EXPECT_TRUE(Contem(texto, "Deve ser autorizado em até 24 horas"));
        EXPECT_TRUE(Contem(texto, "Pendente de autorização"));
        EXPECT_TRUE(Contem(texto, "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL"));
        EXPECT_FALSE(Contem(texto, "135240000012345"));
    }
    // The full layout gives the notice near the top and again at the end.
    const std::string danfe = testdanfe::TextoPdf(pasta_ / "DANFE.pdf");
    // The search text stops before the accented letter. If the notice is missing, find gives npos,
    // the largest size_t, and the check that it comes before the items' heading fails.
    const size_t primeira = danfe.find("EMITIDA EM MODO DE CONTING");
    EXPECT_LT(primeira, danfe.find("Item"));
    EXPECT_GT(danfe.rfind("EMITIDA EM MODO DE CONTING"), danfe.find("Consulte pela chave"));
}

// Covers two ways of showing nothing: a zero discount takes its line away, while the band of the
// test mark is still printed with its text hidden, so the space it takes stays.
TEST_F(DmDanfeTest, TheReducedLayoutsDropAZeroDiscountAndKeepTheGapOfAHiddenTestMark) {
    Preencher(dm(), {{"ARROZ", "0,00"}});
    auto& info = dm().cdsInfoNota;
    for (const char* nome : {"DanfeReduzido", "DanfeRedCen"}) {
        auto* r = dm().Relatorio(nome);
        Marcar(*r, false, false);
        EXPECT_FALSE(Contem(Texto(nome), "VALOR DESCONTO R$")) << nome;
        // The list of printed bands tells an empty band from a missing one, which the text of the
        // PDF cannot do.
        const auto preparado = devices::relatorio::Preparar(*r);
        const auto& impressas = preparado.bandasImpressas;
        EXPECT_NE(std::find(impressas.begin(), impressas.end(), "BandaHomologacao"), impressas.end());
    }
    // The note's row is replaced by one with only a discount. Marcar had hidden TotalDesconto, yet
    // the line must appear: in this layout it follows the value of the field.
    info.Limpar();
    info.Inserir();
    info.Definir("Desconto", "2,50");
    info.Gravar();
    EXPECT_TRUE(Contem(Texto("DanfeReduzido"), "VALOR DESCONTO R$ 2,50"));
}

// A logo that is no image, or none, leaves its place empty; the rest prints.
TEST_F(DmDanfeTest, ALogoThatIsNoImageLeavesItsPlaceEmpty) {
    Preencher(dm(), {{"ARROZ", "0,00"}});
    for (const char* imagem : {"isto nao e uma imagem", ""}) {
        auto& r = *dm().Relatorio("DANFE");
        Marcar(r, false, false);
        // This must come after Marcar, which hides the logo; otherwise the picture would never be
        // tried and the test would pass without checking anything.
        r.Componente("LogoEmpresa")->Visivel = true;
        r.Objeto("LogoEmpresa")->Imagem = imagem;
        EXPECT_TRUE(Contem(Texto("DANFE"), "EMPRESA TESTE LTDA"));
    }
}

// With no margin given the template's 0 and 2.1 stay. A quoted zero counts as given and brings the
// right margin to 0. With only the left one given as 5, the right one becomes 0 too, not the
// template's 2.1.
TEST_F(DmDanfeTest, MarginVariablesReplaceTheTemplateMarginsOnlyWhenOneIsGiven) {
    struct Caso {
        const char *esq, *dir, *sup;
        double margemEsq, margemDir;
    };
    for (const Caso& c : {Caso{"", "", "", 0, 2.1}, Caso{"'0'", "'0'", "'0'", 0, 0}, Caso{"'5'", "", "", 5, 0}}) {
        // Preparing a report changes the margins stored in it, so each case starts from a new
        // layout with the template's own values.
        LiberarDmDANFE();
        auto* r = dm().Relatorio("DANFE");
        r->LimparVariaveis();
        r->AdicionarVariavel("LARGURA_PAG", "75");
        r->AdicionarVariavel("MARGEM_ESQ", c.esq);
        r->AdicionarVariavel("MARGEM_DIR", c.dir);
        r->AdicionarVariavel("MARGEM_SUP", c.sup);
        // The prepared pages are not needed; the call is made because it applies the variables to
        // r->margens, which is read next.
        devices::relatorio::Preparar(*r);
        EXPECT_DOUBLE_EQ(r->margens.esquerda, c.margemEsq) << c.esq;
        EXPECT_DOUBLE_EQ(r->margens.direita, c.margemDir) << c.esq;
    }
}

// A grey picture of the first page (pdftoppm -gray at `dpi`), row by row.
struct Cinza {
    // One byte per pixel, and a width of 0 means that the picture could not be read. Escuro checks
    // no bounds, so callers must keep x and y inside the page. The cast matters where char is
    // signed: a light 200 would read as -56 and count as dark.
    int largura = 0, altura = 0;
    std::string pixels;
    bool Escuro(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * largura + x]) < 128; }
};

Cinza PaginaCinza(const std::filesystem::path& pdf, int dpi) {
    // With -singlefile, pdftoppm adds only the extension to this base name and no page number,
    // which is why the file opened below is the base plus .pgm.
    const std::string base = pdf.string() + "-cinza";
    testdanfe::Executar("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f 1 -l 1 " +
                        testdanfe::Aspas(pdf.string()) + " " + testdanfe::Aspas(base));
    std::ifstream f(base + ".pgm", std::ios::binary);
    std::string magica;
    int maximo = 0;
    Cinza c;
    f >> magica >> c.largura >> c.altura >> maximo;
    // Reading the maximum leaves the one whitespace byte that ends the header. It has to be
    // consumed here, or every pixel would be shifted by one.
    f.get();
    c.pixels.resize(size_t(c.largura) * c.altura);
    f.read(c.pixels.data(), static_cast<std::streamsize>(c.pixels.size()));
    // A wrong format or a file shorter than its header promises gives an empty picture, which the
    // caller notices by its width.
    if (magica != "P5" || !f) c = Cinza{};
    return c;
}

// The QR symbol is found inside its object's place on the page; its
// module is a seventh of the top-left finder pattern. Readers need four
// blank modules all round it, on the paper (not past the page's edge).
TEST_F(DmDanfeTest, EveryLayoutLeavesTheQRCodeAQuietZoneOfFourModulesOnThePage) {
    Preencher(dm(), {{"ARROZ TIPO 1 5KG", "0,00"}});
    constexpr int kDpi = 600;
    for (const char* nome : kLayouts) {
        SCOPED_TRACE(nome);
        auto& r = *dm().Relatorio(nome);
        Marcar(r, false, true);  // the test-environment mark adds a line near the symbol
        const std::string arquivo = std::string(nome) + "_qr.pdf";
        Texto(nome, arquivo);
        const auto preparado = devices::relatorio::Preparar(r);
        // Points into preparado, which must therefore stay alive and unchanged while the symbol is
        // measured.
        const devices::relatorio::TObjeto* qr = nullptr;
        for (const auto& item : preparado.paginas.at(0).objetos)
            if (item.objeto.Tipo == devices::relatorio::TipoObjeto::QRCode) qr = &item.objeto;
        ASSERT_NE(qr, nullptr);
        const Cinza pg = PaginaCinza(pasta_ / arquivo, kDpi);
        ASSERT_GT(pg.largura, 0);
        // Taken from the rendered page and its width in millimetres; at 600 dpi it is about 23.6.
        // It turns the object's place in the layout into pixels of the picture.
        const double px = pg.largura / preparado.largura;  // pixels per millimetre
        // The box starts inside out, so the first dark pixel sets all four sides. If there is
        // none, x1 stays -1 and the check after the loops stops the test.
        int x0 = pg.largura, y0 = pg.altura, x1 = -1, y1 = -1;
        for (int y = std::max(0, int(qr->Y * px)); y < std::min(pg.altura, int((qr->Y + qr->Altura) * px)); ++y)
            for (int x = std::max(0, int(qr->X * px)); x < std::min(pg.largura, int((qr->X + qr->Largura) * px));
                 ++x)
                if (pg.Escuro(x, y)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, x0);
        // Counts along the second dark row, away from the blurred top edge. The finder pattern's
        // upper bar is seven modules of unbroken black followed by a light gap, so the count ends
        // at its right side. With 84 pixels the module is 12 and the zone 4 * 12 - 1 = 47 pixels.
        int finder = 0;
        while (x0 + finder <= x1 && pg.Escuro(x0 + finder, y0 + 1)) ++finder;
        const double modulo = finder / 7.0;
        ASSERT_GT(modulo, 3.0);  // at least 3 pixels: the symbol was found
        const int zona = int(4 * modulo) - 1;  // one pixel for the edge's grey
        EXPECT_GE(x0 - zona, 0) << "left edge";
        EXPECT_LT(x1 + zona, pg.largura) << "right edge";
        EXPECT_GE(y0 - zona, 0);
        int escuros = 0;
        // Scans the symbol's box widened by the zone and clipped to the page. The box itself and
        // one pixel around it are left out, so that the grey of its edge is not taken for print.
        for (int y = std::max(0, y0 - zona); y <= std::min(pg.altura - 1, y1 + zona); ++y)
            for (int x = std::max(0, x0 - zona); x <= std::min(pg.largura - 1, x1 + zona); ++x)
                if ((x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1) && pg.Escuro(x, y)) ++escuros;
        EXPECT_EQ(escuros, 0) << "dark pixels in the quiet zone";
        EXPECT_EQ(testdanfe::QRCodeDaPagina(pasta_ / arquivo), kQR);
    }
}

// Each word on the first page with its top and bottom (pdftotext -bbox), in points.
struct Palavra {
    // Heights are measured from the top of the page downwards, so a smaller number is higher up
    // and base is greater than topo.
    std::string texto;
    double topo, base;
};
std::vector<Palavra> PalavrasComAltura(const std::filesystem::path& pdf) {
    const std::string xml = testdanfe::Executar("pdftotext -bbox -f 1 -l 1 " + testdanfe::Aspas(pdf.string()) +
                                                " - 2>/dev/null");
    // Depends on the order in which pdftotext writes the attributes; the groups are top, bottom
    // and text. The pattern contains a parenthesis followed by a quote, which would end a plain
    // raw string, hence the re delimiter.
    const std::regex palavra(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Palavra> palavras;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), palavra); it != std::sregex_iterator(); ++it)
        palavras.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return palavras;
}

// A long accented name (and the test environment's text in its place)
// needs four lines or more beside the QR code: the block grows and the
// note's number, emission and protocol move down under it.
TEST_F(DmDanfeTest, ALongConsumerNameBesideTheQRCodeIsNotDrawnOverTheNotesNumber) {
    const std::string nomes[] = {"MARIA DA CONCEIÇÃO APARECIDA DE ASSUNÇÃO GONÇALVES ÁVILA NETA",
                                 "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL ÚLTIMA"};
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        LiberarDmDANFE();
        // The carriage return puts the document number on a line of its own and leaves the name to
        // wrap below it.
        Preencher(dm(), {{"ARROZ TIPO 1 5KG", "0,00"}}, "N", "CPF: 12345678909\r" + nome);
        Marcar(*dm().Relatorio("DANFE"), false, false);
        const std::string texto = Texto("DANFE", "consumidor_longo.pdf");
        EXPECT_TRUE(Contem(texto, "Nº: 310 Série: 001")) << texto;
        // -1 stands for a word not found. A missing emission fails the last check, because no
        // height on the page is below -1.
        double ultima = -1, numero = -1, emissao = -1;
        for (const Palavra& p : PalavrasComAltura(pasta_ / "consumidor_longo.pdf")) {
            // The name's last word, NETA or ÚLTIMA, marks the bottom of the wrapped block, however
            // many lines the name takes.
            if (p.texto == nome.substr(nome.rfind(' ') + 1)) ultima = p.base;
            if (p.texto == "Nº:") numero = p.topo;
            if (p.texto == "Emissão:") emissao = p.topo;
        }
        ASSERT_GT(ultima, 0) << "the name's last word is on the page";
        ASSERT_GT(numero, 0);
        // The name's last line ends above the number's line, which keeps
        // its place above the emission.
        EXPECT_LE(ultima, numero);
        EXPECT_LT(numero, emissao);
    }
}

// 500 items: a roll taller than a PDF viewer shows is cut into pages of at
// most 5,000 mm; every item is there.
TEST_F(DmDanfeTest, AVeryLongNoteIsSplitIntoPagesNoTallerThanAViewerShows) {
    const std::string longa = "PRODUTO COM DESCRIÇÃO LONGA ÁÉÍÓÚ ÇÃÕ " + std::string(80, 'X');
    // The items share one pointer into longa, which must stay alive until they are filled in.
    // Every item has a discount, so each prints one discount line, and counting those lines counts
    // the items.
    std::vector<Item> itens(500, Item{longa.c_str(), "0,50"});
    Preencher(dm(), itens);
    Marcar(*dm().Relatorio("DANFE"), false, false);
    const std::string texto = Texto("DANFE");
    const std::string info = testdanfe::InfoPdf(pasta_ / "danfe.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages: +([0-9]+)")));
    EXPECT_GE(std::stoi(m[1]), 2);
    // One match per page; the second group is the height in points. 14173 points / 72 * 25.4 is
    // about 5,000 mm, and the half millimetre over the limit allows for rounding.
    const std::regex tamanho("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), tamanho); it != std::sregex_iterator(); ++it)
        EXPECT_LE(std::stod((*it)[2]) / 72 * 25.4, 5000.5);
    EXPECT_TRUE(Contem(texto, "ÁÉÍÓÚ ÇÃÕ"));
    size_t vezes = 0;
    for (size_t p = texto.find("Desconto (R$):"); p != std::string::npos; p = texto.find("Desconto (R$):", p + 1))
        ++vezes;
    // An exact count shows that no item is lost, or printed twice, where one page ends and the
    // next begins.
    EXPECT_EQ(vezes, 500u);
}

}  // namespace
