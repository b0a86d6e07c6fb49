// ctest-label: pos-printing
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "foundation/util/errors.h"
#include "impressora_standin_fixture.h"

using namespace devices;

namespace {

using testdevices::Linhas;

// Gives the driver tests their common configuration. COM1 reappears as the argument of the
// port-opening calls, and the model is what makes the Bematech driver send code 7. GoogleTest
// builds a fresh fixture for each test, so the model is set again before every one.
class DriverTest : public testdevices::ImpressoraStandinTest {
protected:
    DriverTest() : ImpressoraStandinTest("COM1") { config_->ModeloImpressora = "MP 4200 TH"; }
};

// The number closing each ComandoTX entry is the count of bytes sent: seven in the first, three in
// the second. The 7 in the first call is instead the model code that CodigoModelo gives for the
// fixture's MP 4200 TH. Order matters, because the lists are compared element by element.
const Linhas kAberturaBematech = {"ConfiguraModeloImpressora(7)", "IniciaPorta(COM1)",
                                  "ComandoTX(1D F9 20 00 1B 74 08,7)", "ComandoTX(1B 33 0B,3)"};

// getInstancia opens the port by itself, so the set-up calls are in the journal before any
// operation is asked for.
TEST_F(DriverTest, BematechOpensWithItsSetUpBytesEachTime) {
    Instalar("bematech", "libMP2032.so");
    auto& util = TBematechNaoFiscalUtil::getInstancia();
    EXPECT_TRUE(util.PortaAberta());
    // Chamadas hands over the calls recorded so far and empties the journal. Each comparison
    // therefore covers only what happened since the previous read, which is why the next read can
    // expect nothing at all.
    EXPECT_EQ(Chamadas(), kAberturaBematech);
    EXPECT_TRUE(util.abrirPorta());  // already open: nothing sent
    EXPECT_TRUE(Chamadas().empty());
    util.fecharPorta();
    EXPECT_EQ(Chamadas(), Linhas{"FechaPorta()"});
    // Opened again: the set-up goes again.
    EXPECT_TRUE(TBematechNaoFiscalUtil::getInstancia().PortaAberta());
    EXPECT_EQ(Chamadas(), kAberturaBematech);
}

// The model name is matched with its case: "MP 2500 TH" gives 8, while "mp 2500 th" falls to 7,
// the same code an unknown name such as "MP 9999" gets. CodigoModelo is static, so no library has
// to be installed here.
TEST_F(DriverTest, BematechModelCodes) {
    const std::pair<const char*, int> casos[] = {
        {"MP 20 TH", 0}, {"MP 2000 CI", 0}, {"MP 2000 TH", 0}, {"MP 2100 TH", 0}, {"MP 20 CI", 1},
        {"MP 20 MI", 1}, {"MP 4000 TH", 5}, {"MP 4200 TH", 7}, {"MP 100S TH", 7}, {"MP 2500 TH", 8},
        {"mp 2500 th", 7}, {"MP 9999", 7},
    };
    for (const auto& [modelo, codigo] : casos) EXPECT_EQ(TBematechNaoFiscalUtil::CodigoModelo(modelo), codigo) << modelo;
}

// When IniciaPorta returns 0 the sequence stops there and neither ComandoTX follows. Each later
// getInstancia starts again from the model call, not from the port.
TEST_F(DriverTest, BematechPortThatDoesNotOpenIsRetriedOnTheNextUse) {
    Instalar("bematech", "libMP2032.so");
    Retorno("IniciaPorta", 0);
    EXPECT_FALSE(TBematechNaoFiscalUtil::getInstancia().PortaAberta());
    EXPECT_EQ(Chamadas(), (Linhas{"ConfiguraModeloImpressora(7)", "IniciaPorta(COM1)"}));
    TBematechNaoFiscalUtil::getInstancia();
    EXPECT_EQ(Chamadas(), (Linhas{"ConfiguraModeloImpressora(7)", "IniciaPorta(COM1)"}));
}

// The configured rule decides which status fires the drawer: with "N" status 2 sends the pulse and
// 1 does not, with "S" status 1 sends it while 0 and 3 do not. acionarGaveta returns 1 when the
// pulse went out and 0 otherwise.
TEST_F(DriverTest, BematechDrawerStatusRules) {
    Instalar("bematech", "libMP2032.so");
    struct Caso {
        int status;
        const char* regra;
        int resultado;
        bool pulso;
    };
    const Caso casos[] = {
        {2, "N", 1, true}, {1, "N", 0, false}, {1, "S", 1, true}, {0, "S", 0, false}, {3, "S", 0, false},
    };
    auto& util = TBematechNaoFiscalUtil::getInstancia();
    // getInstancia left the port open. Closing it makes the first case start like the later ones,
    // so that every expected list can begin with the opening calls.
    util.fecharPorta();
    for (const auto& c : casos) {
        // Drops the opening and closing made before the loop, which would otherwise lead the first
        // case's list.
        Chamadas();
        // The rule is changed after the driver instance was obtained, so this also requires
        // acionarGaveta to use the current setting.
        config_->RegraStatusGaveta = c.regra;
        Retorno("Le_Status_Gaveta", c.status);
        EXPECT_EQ(util.acionarGaveta(), c.resultado) << c.status << c.regra;
        Linhas esperado = kAberturaBematech;
        esperado.push_back("Le_Status_Gaveta()");
        // The pulse belongs between the status read and the close. The port is closed in either
        // case, pulse or not.
        if (c.pulso) esperado.push_back("ComandoTX(1B 76 8C,3)");
        esperado.push_back("FechaPorta()");
        EXPECT_EQ(Chamadas(), esperado) << c.status << c.regra;
        EXPECT_FALSE(util.PortaAberta());
    }
}

// The library is loaded on first use, so getInstancia itself throws. The messages name the Windows
// DLL even though the files installed for these tests are shared objects.
TEST_F(DriverTest, MissingLibraryOrEntryPointIsALoadFailureRetriedNextTime) {
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[] { TBematechNaoFiscalUtil::getInstancia(); }, "Não foi possível carregar a biblioteca MP2032.DLL!"},
        {[] { TCISNaoFiscalUtil::getInstancia(); }, "Não foi possível carregar a biblioteca miniImpressorasCIS.DLL!"},
        {[] { TDarumaNaoFiscalUtil::getInstancia(); }, "Não foi possível carregar a biblioteca DarumaFrameWork.DLL!"},
    };
    for (const auto& [usar, mensagem] : casos) {
        try {
            usar();
            // Without this line a driver that did not throw would pass unnoticed.
            ADD_FAILURE() << mensagem;
        } catch (const foundation::Erro& e) {
            EXPECT_STREQ(e.what(), mensagem);
        }
    }
    // A library without one of its entry points is refused whole.
    Instalar("incompleta", "libMP2032.so");
    EXPECT_THROW(TBematechNaoFiscalUtil::getInstancia(), foundation::Erro);
    EXPECT_TRUE(Chamadas().empty());
    // Once the complete library is there, the next use loads it.
    std::filesystem::remove(pasta_.path() / "libMP2032.so");
    Instalar("bematech", "libMP2032.so");
    EXPECT_TRUE(TBematechNaoFiscalUtil::getInstancia().PortaAberta());
}

// The libraries are installed, so loading succeeds and getInstancia does not throw. Only the
// opening is withheld, down to the model and speed calls that would precede it.
TEST_F(DriverTest, WithoutThePointOfSaleConfigurationNoPortIsOpened) {
    Instalar("bematech", "libMP2032.so");
    Instalar("cis", "libminiImpressorasCIS.so");
    Instalar("daruma", "libDarumaFrameWork.so");
    SetConfigPDV(nullptr);
    EXPECT_FALSE(TBematechNaoFiscalUtil::getInstancia().PortaAberta());
    EXPECT_FALSE(TCISNaoFiscalUtil::getInstancia().PortaAberta());
    EXPECT_FALSE(TDarumaNaoFiscalUtil::getInstancia().PortaAberta());
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(DriverTest, CisCallSequences) {
    Instalar("cis", "libminiImpressorasCIS.so");
    const Linhas abertura = {"CIS_ConfiguraTaxaSerial(19200)", "CIS_IniciaPorta(COM1)", "CIS_ComandoTX(1B 33 0B,3)"};
    auto& util = TCISNaoFiscalUtil::getInstancia();
    EXPECT_EQ(Chamadas(), abertura);

    // The cases run in order on one open port. "close" has to stay last, since the check after the
    // loop relies on finding the port closed.
    struct Caso {
        const char* descricao;
        std::function<void()> chamar;
        Linhas esperado;
    };
    // avancarLinhas(n) sends one line feed more than n: 3 gives four, 0 gives one, and -1 gives
    // none. The cut takes two calls, with 40 going to the configuration and 0 to the cut itself.
    // The NUL case builds its string with an explicit length, because a plain literal would end at
    // the zero byte.
    const Caso casos[] = {
        {"cut", [&] { EXPECT_TRUE(util.acionarGuilhotina(0, 40)); },
         {"CIS_ConfigurarGuilhotina(1,40)", "CIS_AcionaGuilhotina(0)"}},
        {"text", [&] { EXPECT_TRUE(util.imprimirTextoFormatado("Ola\r\n", 2, 0, 0, 1, 1)); },
         {"CIS_FormataTX(Ola\\x0D\\x0A,2,0,0,1,1)"}},
        {"feed 3", [&] { util.avancarLinhas(3); }, Linhas(4, "CIS_ComandoTX(0A,1)")},
        {"feed 10", [&] { util.avancarLinhas(10); }, Linhas(11, "CIS_ComandoTX(0A,1)")},
        {"feed 0", [&] { util.avancarLinhas(0); }, Linhas(1, "CIS_ComandoTX(0A,1)")},
        {"feed -1", [&] { util.avancarLinhas(-1); }, {}},
        {"command with NUL", [&] { EXPECT_TRUE(util.enviarComando(std::string("\x1B\x00\x41", 3), 3)); },
         {"CIS_ComandoTX(1B 00 41,3)"}},
        {"barcode", [&] { EXPECT_TRUE(util.configurarCodigoBarras(100, 2, 0, 0, 100)); },
         {"CIS_ConfiguraCodigoBarras(100,2,0,0,100)"}},
        {"qr", [&] { EXPECT_TRUE(util.imprimirQRCode(1, 8, 0, 10, 1, "https://x?p=1")); },
         {"CIS_ImprimeCodigoBarrasQRCODE(1,8,0,10,1,https://x?p=1)"}},
        {"bitmap", [&] { EXPECT_TRUE(util.imprimirBitmap("/logo.bmp")); }, {"CIS_ImprimeBitmap(/logo.bmp)"}},
        {"drawer", [&] { EXPECT_TRUE(util.acionarGaveta()); }, {"CIS_AcionaGaveta()"}},
        {"close", [&] { util.fecharPorta(); }, {"CIS_FechaPorta()"}},
    };
    for (const auto& c : casos) {
        c.chamar();
        EXPECT_EQ(Chamadas(), c.esperado) << c.descricao;
    }
    // With the port closed, an operation opens it first.
    EXPECT_TRUE(util.acionarGaveta());
    Linhas esperado = abertura;
    esperado.push_back("CIS_AcionaGaveta()");
    EXPECT_EQ(Chamadas(), esperado);
}

// Formatted text that returns 0 is sent again through CIS_ImprimeTexto without its format
// arguments, and the result is then that of the second call: true at first, false once both return
// 0.
TEST_F(DriverTest, CisFallsBackToPlainTextAndStillCallsWhenThePortFails) {
    Instalar("cis", "libminiImpressorasCIS.so");
    Retorno("CIS_FormataTX", 0);
    auto& util = TCISNaoFiscalUtil::getInstancia();
    Chamadas();
    EXPECT_TRUE(util.imprimirTextoFormatado("texto", 1, 0, 0, 0, 0));
    EXPECT_EQ(Chamadas(), (Linhas{"CIS_FormataTX(texto,1,0,0,0,0)", "CIS_ImprimeTexto(texto)"}));
    Retorno("CIS_ImprimeTexto", 0);
    EXPECT_FALSE(util.imprimirTextoFormatado("texto", 1, 0, 0, 0, 0));
    Chamadas();

    util.fecharPorta();
    Retorno("CIS_IniciaPorta", 0);
    Retorno("CIS_AcionaGaveta", 0);
    Chamadas();
    EXPECT_FALSE(util.acionarGaveta());
    // Unlike the Bematech driver, this one goes on after a failed CIS_IniciaPorta: the set-up
    // command and the drawer call are both still sent.
    EXPECT_EQ(Chamadas(), (Linhas{"CIS_ConfiguraTaxaSerial(19200)", "CIS_IniciaPorta(COM1)",
                                  "CIS_ComandoTX(1B 33 0B,3)", "CIS_AcionaGaveta()"}));
}

// The cut and the QR code have no entry point of their own here. They travel as tags through the
// text call, with the size 3 placed inside lmodulo, whereas the bitmap and the drawer use separate
// functions.
TEST_F(DriverTest, DarumaCallSequences) {
    Instalar("daruma", "libDarumaFrameWork.so");
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    EXPECT_EQ(Chamadas(), (Linhas{"regVelocidade_DUAL_DarumaFramework(38400)",
                                  "regPortaComunicacao_DUAL_DarumaFramework(COM1)",
                                  "regAlterarValor_Daruma(DUAL\\x5CControleAutomatico,1)"}));
    EXPECT_TRUE(util.imprimirTexto("<b>Ola</b>"));
    EXPECT_TRUE(util.acionarGuilhotina());
    EXPECT_TRUE(util.imprimirQRCode(3, "https://x"));
    EXPECT_TRUE(util.imprimirBitmap("/logo.bmp"));
    EXPECT_TRUE(util.acionarGaveta());
    EXPECT_EQ(Chamadas(), (Linhas{"iImprimirTexto_DUAL_DarumaFramework(<b>Ola</b>,0)",
                                  "iImprimirTexto_DUAL_DarumaFramework(<gui></gui>,0)",
                                  "iImprimirTexto_DUAL_DarumaFramework(<ce><qrcode>https://x<lmodulo>3</lmodulo></"
                                  "qrcode></ce>,0)",
                                  "iImprimirBMP_DUAL_DarumaFramework(/logo.bmp)",
                                  "iAcionarGaveta_DUAL_DarumaFramework()"}));
}

// A failed opening does not block the operation: the three opening calls are repeated and the text
// call follows anyway.
TEST_F(DriverTest, DarumaPortThatDoesNotOpenIsTriedBeforeEachCall) {
    Instalar("daruma", "libDarumaFrameWork.so");
    Retorno("regPortaComunicacao_DUAL_DarumaFramework", 0);
    Retorno("iImprimirTexto_DUAL_DarumaFramework", 0);
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    EXPECT_FALSE(util.PortaAberta());
    // Discards the attempt made by getInstancia, so the list below shows only the one made by
    // imprimirTexto.
    Chamadas();
    EXPECT_FALSE(util.imprimirTexto("x"));
    EXPECT_EQ(Chamadas(), (Linhas{"regVelocidade_DUAL_DarumaFramework(38400)",
                                  "regPortaComunicacao_DUAL_DarumaFramework(COM1)",
                                  "regAlterarValor_Daruma(DUAL\\x5CControleAutomatico,1)",
                                  "iImprimirTexto_DUAL_DarumaFramework(x,0)"}));
}

}  // namespace
