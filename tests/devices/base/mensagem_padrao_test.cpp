// ctest-label: devices
#include "devices/base/mensagem_padrao.h"

#include <gtest/gtest.h>

#include "devices/base/contexto_pdv.h"
#include "devices/base/relatorio_gerencial.h"
#include "fakes_pdv.h"

using devices::TMsgPadrao;
using testdevices::FakeJanela;

namespace {

class MensagemPadraoTest : public ::testing::Test {
protected:
    std::shared_ptr<devices::TConfigPDV> Config() {
        auto config = std::make_shared<devices::TConfigPDV>();
        devices::SetConfigPDV(config);
        return config;
    }
    TMsgPadrao Definir(int codigo) {
        TMsgPadrao m{"anterior", 1};
        devices::DefinirMensagemPadrao(janela_, codigo, m);
        return m;
    }

    testdevices::ContextoVazio contexto_;
    FakeJanela janela_;
};

TEST_F(MensagemPadraoTest, TextsAndColoursOfTheCatalogue) {
    struct Caso {
        int codigo;
        const char* texto;
        int cor;
    };
    const Caso casos[] = {
        {0, "Caixa Livre!", 16777215},
        {4, "Impressora com pouco papel!", 255},
        {5, "Impressora sem papel!", 255},
        {6, "Inicializando!", 16777215},
        {19, "Gaveta aberta!!!", 255},
        {33, "Autenticação", 16777215},
        {35, ":: Download da memória fita detalhe ::", 16777215},
        {58, "Comandas importadas!", 16777215},
        {67, "Enviando E-mail da NFC-e... Aguarde!", 16777215},
        {77, ":: Gerando arquivo TDM ::", 16777215},
        // Without the configuration the options are off.
        {12, "Importando doc. aux. de vendas!", 16777215},
        {13, "Doc. aux. de vendas importado!", 16777215},
        {26, "Verificando Dlls SiTef...", 16777215},
    };
    for (const auto& c : casos) {
        auto m = Definir(c.codigo);
        EXPECT_EQ(m.Texto, c.texto) << c.codigo;
        EXPECT_EQ(m.Cor, c.cor) << c.codigo;
    }
}

TEST_F(MensagemPadraoTest, CodesThatDependOnTheConfiguration) {
    auto config = Config();
    EXPECT_EQ(Definir(12).Texto, "Importando doc. aux. de vendas!");
    EXPECT_EQ(Definir(26).Texto, "Verificando Dlls SiTef...");
    config->OpcaoPreVenda = true;
    config->TipoTEF = 1;
    EXPECT_EQ(Definir(12).Texto, "Importando pré-venda!");
    EXPECT_EQ(Definir(13).Texto, "Pré-venda importada!");
    EXPECT_EQ(Definir(26).Texto, "Verificando gerenciador padrão...");
}

TEST_F(MensagemPadraoTest, UnknownCodeKeepsTheMessageButHidesTheIndicator) {
    for (int codigo : {78, 99, -1}) {
        janela_.indicadorVisivel = true;
        auto m = Definir(codigo);
        EXPECT_EQ(m.Texto, "anterior");
        EXPECT_EQ(m.Cor, 1);
        EXPECT_FALSE(janela_.indicadorVisivel);
    }
}

TEST_F(MensagemPadraoTest, CodeZeroRefreshesTheIndicator) {
    auto dm = std::make_shared<testdevices::FakeDmPDV>();
    devices::SetDmPDV(dm);
    dm->indicador = true;
    Definir(0);
    EXPECT_FALSE(janela_.indicadorVisivel);  // option off: left as hidden
    auto config = Config();
    config->OpcaoIndicadorEstado = true;
    Definir(0);
    EXPECT_TRUE(janela_.indicadorVisivel);
    auto indicador = std::make_shared<devices::TIndicadorPDV>();
    indicador->OcultarIndicador = true;
    devices::SetIndicadorPDV(indicador);
    Definir(0);
    EXPECT_FALSE(janela_.indicadorVisivel);
}

TEST_F(MensagemPadraoTest, CodeThirtyFourShowsTheWaitPanelWhenAllowed) {
    Definir(34);
    EXPECT_TRUE(janela_.painelVisivel);
    EXPECT_EQ(janela_.espera.Texto, ":: Verificando dados da redução Z ::\rFavor Aguardar");
    janela_.painelVisivel = false;
    janela_.esperaPermitida = false;
    Definir(34);
    EXPECT_FALSE(janela_.painelVisivel);
}

TEST_F(MensagemPadraoTest, ShowingSetsBothLabelsUnlessTheProgramEnds) {
    devices::ExibirMensagemPadrao(janela_, {"Impressora sem papel!", 255});
    EXPECT_EQ(janela_.frente.Texto, "Impressora sem papel!");
    EXPECT_EQ(janela_.frente.Cor, 255);
    EXPECT_EQ(janela_.sombra.Texto, "Impressora sem papel!");
    EXPECT_EQ(janela_.repintados.size(), 2u);
    janela_.terminando = true;
    devices::ExibirMensagemPadrao(janela_, {"Caixa Livre!", 16777215});
    EXPECT_EQ(janela_.frente.Texto, "Impressora sem papel!");
}

TEST_F(MensagemPadraoTest, WaitPanelTextsAndOverlay) {
    const std::pair<const char*, const char*> casos[] = {
        {"Lendo", "Lendo\rFavor Aguardar"},
        {"   ", "Favor Aguardar"},
        {"", "Favor Aguardar"},
    };
    for (const auto& [texto, esperado] : casos) {
        devices::MostrarEspera(janela_, true, texto);
        EXPECT_EQ(janela_.espera.Texto, esperado);
        EXPECT_EQ(janela_.sobreposto.Texto, esperado);
        EXPECT_TRUE(janela_.painelVisivel);
    }
    EXPECT_EQ(janela_.sobreposto.Left, 12);
    EXPECT_EQ(janela_.sobreposto.Top, 24);
    EXPECT_EQ(janela_.sobreposto.Width, 98);
    EXPECT_EQ(janela_.sobreposto.Height, 36);
    devices::MostrarEspera(janela_, false, "x");
    EXPECT_FALSE(janela_.painelVisivel);
    EXPECT_FALSE(janela_.esperaPermitida);
}

TEST_F(MensagemPadraoTest, PointOfSaleStateHelpers) {
    EXPECT_FALSE(devices::ModoDemo());
    EXPECT_FALSE(devices::OpcaoPDVAtiva());
    std::string codigo = "x";
    devices::CodigoEmpresaPDV(codigo);
    EXPECT_EQ(codigo, "");
    auto config = Config();
    config->CodEmpresa = "01";
    devices::CodigoEmpresaPDV(codigo);
    EXPECT_EQ(codigo, "01");
    for (auto flag : {&devices::TConfigPDV::OpcaoRespostaMFE, &devices::TConfigPDV::OpcaoImpressoraRelatorio,
                      &devices::TConfigPDV::OpcaoAdicional1, &devices::TConfigPDV::OpcaoAdicional2}) {
        *config = devices::TConfigPDV{};
        EXPECT_FALSE(devices::OpcaoPDVAtiva());
        (*config).*flag = true;
        EXPECT_TRUE(devices::OpcaoPDVAtiva());
    }
    config->FonteReduzida = "S";
    config->ImpressaoCentralizada = "s";
    EXPECT_TRUE(config->FonteReduzidaDanfe());
    EXPECT_FALSE(config->ImpressaoCentralizadaPDV());
    // The foundation's seams see the same configuration.
    config->SenhaLiberacaoPDV = "SEGREDO";
    EXPECT_EQ(foundation::pdv::ConfiguracaoPDV()->SenhaLiberacao(), "SEGREDO");
}

class RelatorioGerencialTest : public MensagemPadraoTest {
protected:
    void SetUp() override {
        devices::SetDmPDV(dm_);
        devices::SetDispositivoPDV(dispositivo_);
        auto estado = std::make_shared<devices::TEstadoPDV>();
        estado->CodigoOperador = "007";
        devices::SetEstadoPDV(estado);
    }
    std::shared_ptr<testdevices::FakeDmPDV> dm_ = std::make_shared<testdevices::FakeDmPDV>();
    std::shared_ptr<testdevices::FakeDispositivo> dispositivo_ = std::make_shared<testdevices::FakeDispositivo>();
};

TEST_F(RelatorioGerencialTest, PrintedReportIsRecordedInItsTransaction) {
    EXPECT_TRUE(devices::ImprimirRelatorioGerencial({"a", "b"}, true, "texto", true, false));
    EXPECT_EQ(dm_->chamadas,
              (std::vector<std::string>{"IniciarTransacao", "GravarDemaisDocumentos", "ConfirmarTransacao"}));
    ASSERT_EQ(dm_->documentos.size(), 1u);
    EXPECT_EQ(dm_->documentos[0].Denominacao, "RG");
    EXPECT_EQ(dm_->documentos[0].CodigoOperador, "007");
    EXPECT_EQ(dispositivo_->linhas, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dispositivo_->flags, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(RelatorioGerencialTest, FailuresRollBackAndRecordNothing) {
    struct Caso {
        bool imprime, falharImpressao, falharGravacao, transacao;
        std::vector<std::string> chamadas;
    };
    const Caso casos[] = {
        {false, false, false, true, {"IniciarTransacao", "CancelarTransacao"}},
        {true, true, false, true, {"IniciarTransacao", "CancelarTransacao"}},
        {true, false, true, true, {"IniciarTransacao", "CancelarTransacao"}},
        {false, false, false, false, {}},
        {true, false, true, false, {}},
    };
    for (const auto& c : casos) {
        dm_->chamadas.clear();
        dm_->documentos.clear();
        dispositivo_->imprime = c.imprime;
        dispositivo_->falhar = c.falharImpressao;
        dm_->falharGravacao = c.falharGravacao;
        EXPECT_FALSE(devices::ImprimirRelatorioGerencial({"a"}, c.transacao, "", false, false));
        EXPECT_EQ(dm_->chamadas, c.chamadas);
        EXPECT_TRUE(dm_->documentos.empty());
    }
}

TEST_F(RelatorioGerencialTest, WithoutThePointOfSaleNothingIsPrinted) {
    devices::LimparContextoPDV();
    EXPECT_FALSE(devices::ImprimirRelatorioGerencial({"a"}, true, "", false, false));
    EXPECT_TRUE(dispositivo_->linhas.empty());
}

}  // namespace
