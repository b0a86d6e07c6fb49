// ctest-label: danfe
// ctest-needs: firebird
// The DANFE of an authorised sample sale on the paths only some sales take:
// the sale's DAV in the message of interest, the delivery address, the two
// copies of a contingency note at the point of sale and the preview. Every
// page printed, shown or exported is read back (text and QR code) and kept
// in $DANFE_PASTA_SAIDA when set.
#include <gtest/gtest.h>

#include <set>

#include "danfe_banco.h"
#include "devices/base/contexto_pdv.h"
#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/report/impressao_relatorio.h"
#include "devices/danfe/report/renderizador.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"

using testdanfe::Contem;

namespace {

// The shop's report printer: each DANFE printed or shown becomes a PDF,
// with the sizes its layout had when it went.
class ImpressoraPdf : public devices::relatorio::TImpressaoRelatorio {
public:
    struct Saida {
        bool impressa;  // printed; otherwise shown
        std::filesystem::path pdf;
        double fonteVia = 0, fonteItem = 0, alturaEntrega = 0;
    };
    ImpressoraPdf(std::filesystem::path pasta, std::string nome) : pasta_(std::move(pasta)), nome_(std::move(nome)) {}

    bool Imprimir(devices::relatorio::TRelatorio& r, const std::string&) override {
        Guardar(r, true);
        return recusadas.count(saidas.size()) == 0;
    }
    void Visualizar(devices::relatorio::TRelatorio& r, const std::string&) override { Guardar(r, false); }

    std::vector<Saida> saidas;
    std::set<size_t> recusadas;  // the copies (1, 2) the printer refuses: out of paper, offline

private:
    void Guardar(devices::relatorio::TRelatorio& r, bool impressa) {
        Saida s{impressa, pasta_ / (nome_ + "_" + std::to_string(saidas.size() + 1) + ".pdf")};
        s.fonteVia = r.Objeto("ViaDanfe")->fonte.pontos;
        s.fonteItem = r.Objeto("lblItemProd") ? r.Objeto("lblItemProd")->fonte.pontos : 0;
        s.alturaEntrega = r.Banda("DetalhesEntrega")->Altura;
        devices::relatorio::ExportarPdf(devices::relatorio::Preparar(r), s.pdf.string(), {r.Nome, "", "", ""});
        testdanfe::GuardarCopia(s.pdf, s.pdf.filename().string());
        saidas.push_back(std::move(s));
    }
    std::filesystem::path pasta_;
    std::string nome_;
};

class DanfeViasEntregaTest : public testdanfe::DanfeBancoTest {
protected:
    DanfeViasEntregaTest() {
        ConfigurarEmail();
        Autorizar("000310");
        Executar("UPDATE COMPLNFCE SET IMPDANFE = 'N' WHERE NUMNFCE = '000310'");
    }
    ~DanfeViasEntregaTest() override {
        devices::relatorio::DefinirImpressaoRelatorio(nullptr);
        devices::LimparContextoPDV();
    }

    // The point of sale's settings: the full layout on the report printer.
    std::shared_ptr<devices::TConfigPDV> PontoDeVenda() {
        auto pdv = std::make_shared<devices::TConfigPDV>();
        pdv->DiretorioXML = pasta_;
        devices::SetConfigPDV(pdv);
        return pdv;
    }
    std::shared_ptr<ImpressoraPdf> Impressora(const std::string& nome) {
        auto impressora = std::make_shared<ImpressoraPdf>(temporarios_.path(), "danfe_" + nome);
        devices::relatorio::DefinirImpressaoRelatorio(impressora);
        return impressora;
    }
    bool ImprimirDanfe(bool contingencia, bool visualizar, bool imprimir) {
        return controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), "01000310",
                                       contingencia, visualizar, imprimir, false, false);
    }
    // The exported PDF as text, a copy kept under `nome`.
    std::string TextoExportado(const std::string& nome) {
        testdanfe::GuardarCopia(Pdf("000310"), "danfe_" + nome + ".pdf");
        return testdanfe::TextoPdf(Pdf("000310"));
    }
    std::string Log() const { return testsupport::ReadFile(foundation::GetLogArquivo().NomeArquivo()); }
};

// The sale's DAV closes the message of interest, after the note's own
// message and SEFAZ's; a sale without one shows no DAV.
TEST_F(DanfeViasEntregaTest, TheSalesDavClosesTheMessageOfInterest) {
    struct Caso {
        const char* nome;
        std::string dav, dadosAdic, codMensagem, mensagem;
        bool comDav;
    } casos[] = {
        {"dav", "'DAV-000123'", "'VOLTE SEMPRE'", "NULL", "VOLTE SEMPRE // // DAV:DAV-000123 //", true},
        {"dav_sem_mensagem", "'000456'", "NULL", "NULL", "DAV:000456 //", true},
        {"dav_mensagem_sefaz", "'000789'", "'VOLTE SEMPRE'", "'200'",
         "AVISO DA SEFAZ // VOLTE SEMPRE // // DAV:000789 //", true},
        {"sem_dav", "NULL", "'VOLTE SEMPRE'", "NULL", "VOLTE SEMPRE //", false},
        {"dav_vazio", "''", "'VOLTE SEMPRE'", "NULL", "VOLTE SEMPRE //", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar("UPDATE NFSAIDC SET CODDAV = " + c.dav + ", DADOSADIC = " + c.dadosAdic +
                 " WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
        Executar("UPDATE COMPLNFCE SET CODMENSAGEMSEFAZ = " + c.codMensagem +
                 ", MENSAGEMSEFAZ = 'AVISO DA SEFAZ' WHERE NUMNFCE = '000310'");
        std::filesystem::remove(Pdf("000310"));
        EXPECT_FALSE(Imprimir("000310"));  // the monitor's call
        const std::string texto = TextoExportado(c.nome);
        EXPECT_TRUE(Contem(texto, c.mensagem)) << c.mensagem << "\n" << texto;
        EXPECT_EQ(Contem(texto, "DAV:"), c.comDav) << texto;
        EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000310")), Coluna("QRCODE", "000310"));
    }
}

// A delivery sale shows where it goes: the customer's own delivery address,
// else the address of her electronic invoices; only where the point of sale
// asks for it, and never in the monitor.
TEST_F(DanfeViasEntregaTest, TheDeliveryAddressOfTheSalesCustomer) {
    // Customer 000002 has only the address of her electronic invoices.
    Executar("UPDATE NFSAIDC SET ENTREGADOMICILIO = 'S', CODCLIENTE = '000002' WHERE CODEMPRESA = '01' AND "
             "NUMNF = '000310'");
    const std::string daNota = "AV PAULISTA N°: 1000 Compl.: SALA 5 Bairro: BELA VISTA Cidade: SAO PAULO UF: SP";
    const std::string propria = "RUA DAS ENTREGAS N°: 77 Bairro: JARDIM AMERICA Cidade: BELO HORIZONTE UF: MG";
    struct Caso {
        const char* nome;
        bool pontoDeVenda, enderecoCliente, entrega, propria;
        std::string endereco;  // empty: none shown
    } casos[] = {
        {"entrega_monitor", false, false, true, false, ""},
        {"entrega_sem_opcao", true, false, true, false, ""},
        {"entrega_endereco_nfe", true, true, true, false, daNota},
        {"entrega_endereco_proprio", true, true, true, true, propria},
        {"sem_entrega", true, true, false, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        devices::LimparContextoPDV();
        if (c.pontoDeVenda) PontoDeVenda()->EnderecoEntregaCliente = c.enderecoCliente;
        Executar(std::string("UPDATE NFSAIDC SET ENTREGADOMICILIO = '") + (c.entrega ? "S" : "N") +
                 "' WHERE CODEMPRESA = '01' AND NUMNF = '000310'");
        Executar(c.propria ? "UPDATE CLIENTE SET ENDERECOENT = 'RUA DAS ENTREGAS', NUMEROENT = '77', "
                             "COMPLEMENTOENT = ' ', BAIRROENT = 'JARDIM AMERICA', ESTADOENT = 'MG', "
                             "CODCIDADEENT = '3106200' WHERE CODCLIENTE = '000002'"
                           : "UPDATE CLIENTE SET ENDERECOENT = NULL WHERE CODCLIENTE = '000002'");
        std::filesystem::remove(Pdf("000310"));
        EXPECT_FALSE(ImprimirDanfe(false, false, false));
        const std::string texto = TextoExportado(c.nome);
        if (!c.endereco.empty()) {
            EXPECT_TRUE(Contem(texto, c.endereco)) << c.endereco << "\n" << texto;
        }
        EXPECT_EQ(Contem(texto, "AV PAULISTA") || Contem(texto, "RUA DAS ENTREGAS"), !c.endereco.empty()) << texto;
        EXPECT_EQ(testdanfe::QRCodeDaPagina(Pdf("000310")), Coluna("QRCODE", "000310"));
    }
}

// A contingency note at the point of sale goes out twice, the consumer's
// copy first and the shop's second, each logged; both copies are laid out
// alike (reduced fonts, a long delivery address), the exported PDF holds
// the second and the note is marked printed. One copy when the settings
// ask for one or the note is not in contingency.
TEST_F(DanfeViasEntregaTest, TwoCopiesOfAContingencyNoteTheSecondForTheShop) {
    Executar("UPDATE NFSAIDC SET ENTREGADOMICILIO = 'S', CODCLIENTE = '000002' WHERE CODEMPRESA = '01' AND "
             "NUMNF = '000310'");
    struct Caso {
        const char* nome;
        bool contingencia, umaVia;
        size_t copias;
    } casos[] = {
        {"contingencia_duas_vias", true, false, 2},
        {"contingencia_uma_via", true, true, 1},
        {"normal", false, false, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar("UPDATE COMPLNFCE SET IMPDANFE = 'N' WHERE NUMNFCE = '000310'");
        auto pdv = PontoDeVenda();
        pdv->UmaVia = c.umaVia;
        pdv->FonteReduzida = "S";
        pdv->EnderecoEntregaCliente = true;
        auto impressora = Impressora(c.nome);
        EXPECT_TRUE(ImprimirDanfe(c.contingencia, false, true));
        ASSERT_EQ(impressora->saidas.size(), c.copias);
        EXPECT_EQ(Coluna("IMPDANFE", "000310"), "S");
        const char* vias[] = {"Via Consumidor", "Via Estabelecimento"};
        for (size_t i = 0; i < c.copias; ++i) {
            const auto& s = impressora->saidas[i];
            EXPECT_TRUE(s.impressa);
            const std::string texto = testdanfe::TextoPdf(s.pdf);
            EXPECT_TRUE(Contem(texto, vias[i])) << i << "\n" << texto;
            EXPECT_FALSE(Contem(texto, vias[1 - i])) << i;
            EXPECT_EQ(Contem(texto, "EMITIDA EM MODO DE CONTINGÊNCIA"), c.contingencia) << i;
            EXPECT_TRUE(Contem(texto, "AV PAULISTA N°: 1000")) << i;
            EXPECT_EQ(testdanfe::QRCodeDaPagina(s.pdf), Coluna("QRCODE", "000310")) << i;
            // Every copy is laid out as the first.
            EXPECT_DOUBLE_EQ(s.fonteVia, impressora->saidas[0].fonteVia) << i;
            EXPECT_DOUBLE_EQ(s.fonteItem, impressora->saidas[0].fonteItem) << i;
            EXPECT_DOUBLE_EQ(s.alturaEntrega, impressora->saidas[0].alturaEntrega) << i;
            EXPECT_NE(Log().find("Imprimindo " + std::to_string(i + 1) + "ª/" + std::to_string(c.copias) +
                                 " via [1211]"),
                      std::string::npos);
        }
        // The exported file holds the last copy.
        EXPECT_TRUE(Contem(TextoExportado(c.nome), vias[c.copias - 1]));
    }
}

// A contingency note counts as printed only when both its copies printed:
// whichever copy the printer refuses, the shop's copy is still tried, the
// call answers false and the note stays to be printed again, so the
// consumer's copy is offered once more.
TEST_F(DanfeViasEntregaTest, AContingencyNoteIsPrintedOnlyWhenBothCopiesAre) {
    struct Caso {
        const char* nome;
        std::set<size_t> recusadas;
        bool impressa;
    } casos[] = {
        {"the consumer's copy refused", {1}, false},
        {"the shop's copy refused", {2}, false},
        {"both refused", {1, 2}, false},
        {"both printed", {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar("UPDATE COMPLNFCE SET IMPDANFE = 'N' WHERE NUMNFCE = '000310'");
        PontoDeVenda();
        auto impressora = Impressora("recusa");
        impressora->recusadas = c.recusadas;
        EXPECT_EQ(ImprimirDanfe(true, false, true), c.impressa);
        EXPECT_EQ(impressora->saidas.size(), 2u);
        EXPECT_EQ(Coluna("IMPDANFE", "000310"), c.impressa ? "S" : "N");
    }
}

// The preview shows the DANFE and marks the note printed; a preview asked
// without printing shows nothing and leaves the mark alone.
TEST_F(DanfeViasEntregaTest, ThePreviewShowsTheDanfeAndMarksItPrinted) {
    PontoDeVenda();
    struct Caso {
        const char* nome;
        bool imprimir, contingencia;
        size_t vistas;
    } casos[] = {
        {"previa", true, false, 1},
        {"previa_contingencia", true, true, 2},
        {"previa_sem_imprimir", false, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar("UPDATE COMPLNFCE SET IMPDANFE = 'N' WHERE NUMNFCE = '000310'");
        auto impressora = Impressora(c.nome);
        EXPECT_EQ(ImprimirDanfe(c.contingencia, true, c.imprimir), c.imprimir);
        ASSERT_EQ(impressora->saidas.size(), c.vistas);
        EXPECT_EQ(Coluna("IMPDANFE", "000310"), c.vistas ? "S" : "N");
        for (const auto& s : impressora->saidas) {
            EXPECT_FALSE(s.impressa);
            const std::string texto = testdanfe::TextoPdf(s.pdf);
            EXPECT_TRUE(Contem(texto, "LOJA MODELO COMERCIO LTDA")) << texto;
            EXPECT_EQ(testdanfe::QRCodeDaPagina(s.pdf), Coluna("QRCODE", "000310"));
        }
    }
}

}  // namespace
