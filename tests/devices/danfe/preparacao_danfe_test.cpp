// ctest-label: danfe
// Preparing a DANFE report for printing: the layout chosen by the
// point-of-sale configuration, the smaller fonts, the variables and
// margins the layouts' start scripts read, and the PDF's file name.
#include <gtest/gtest.h>

#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/danfe/report/renderizador.h"

using namespace devices::danfe;
using Config = std::optional<ConfiguracaoImpressaoDanfe>;

namespace {

// Sets just the two flags that choose the layout. The margins, printer and width keep their
// defaults, which the font and margin cases below rely on.
ConfiguracaoImpressaoDanfe Pdv(bool centralizada, bool economico) {
    ConfiguracaoImpressaoDanfe c;
    c.centralizada = centralizada;
    c.layoutEconomico = economico;
    return c;
}

// The two flags combine independently into four names; having no configuration gives the same name
// as both flags off.
TEST(PreparacaoDanfe, TheLayoutFollowsTheConfigurationAndIsTheFullOneWithout) {
    EXPECT_EQ(NomeRelatorioDanfe(std::nullopt), "DANFE");
    EXPECT_EQ(NomeRelatorioDanfe(Pdv(true, true)), "DanfeRedCen");
    EXPECT_EQ(NomeRelatorioDanfe(Pdv(true, false)), "DANFECENT");
    EXPECT_EQ(NomeRelatorioDanfe(Pdv(false, true)), "DanfeReduzido");
    EXPECT_EQ(NomeRelatorioDanfe(Pdv(false, false)), "DANFE");
}

// Either the configuration's flag or the caller's request is enough to reduce the fonts, but a
// configured margin overrides both: comMargem has the flag set, is asked as well, and still gives
// false.
TEST(PreparacaoDanfe, FontsAreReducedWhenAskedAndTheConfigurationHasNoMargins) {
    ConfiguracaoImpressaoDanfe comFlag, comMargem;
    comFlag.fonteReduzida = true;
    comMargem.fonteReduzida = true;
    comMargem.margemSuperior = "2";
    struct Caso {
        Config config;
        bool pedido, reduz;
    } casos[] = {{std::nullopt, false, false}, {std::nullopt, true, true},  {Pdv(false, false), false, false},
                 {Pdv(false, false), true, true}, {comFlag, false, true}, {comMargem, true, false}};
    for (const Caso& c : casos) EXPECT_EQ(ReduzirFonteDanfe(c.config, c.pedido), c.reduz);
}

TEST(PreparacaoDanfe, ReducingTheLayoutTakesOnePointFromEveryMemoAndTwoFromCaptionsAndProtocol) {
    TdmDANFE dm;
    auto& r = *dm.Relatorio("DANFE");
    // The sizes are read first because AjustarLayoutDanfe changes the report in place, and the
    // checks are relative to the layout's own sizes.
    const double item = r.Objeto("lblItemProd")->fonte.pontos;
    const double via = r.Objeto("ViaDanfe")->fonte.pontos;
    const double protocolo = r.Objeto("InfoNotaProtocoloAutorizacao")->fonte.pontos;
    AjustarLayoutDanfe(r);
    EXPECT_DOUBLE_EQ(r.Objeto("lblItemProd")->fonte.pontos, item - 2);
    EXPECT_DOUBLE_EQ(r.Objeto("InfoNotaProtocoloAutorizacao")->fonte.pontos, protocolo - 2);
    EXPECT_DOUBLE_EQ(r.Objeto("ViaDanfe")->fonte.pontos, via - 1);
}

TEST(PreparacaoDanfe, VariablesAndMarginsAsThePrintingCodeSetsThem) {
    ConfiguracaoImpressaoDanfe laser = Pdv(false, false);
    laser.impressoraLaser = "S";
    laser.margemEsquerda = "5";
    laser.impressora = "Caixa1";
    laser.larguraDanfe = 80;
    ConfiguracaoImpressaoDanfe estreita = Pdv(false, false);
    estreita.larguraDanfe = 58;
    struct Caso {
        Config config;
        const char *largura, *esq, *dir, *laser, *impressora;
        double margemEsq, margemDir;  // of DANFE once prepared
    } casos[] = {
        {std::nullopt, "75", "", "", "N", "", 0, 2.1},
        {laser, "80", "5", "0", "S", "Caixa1", 5, 0},
        {estreita, "75", "0", "0", "N", "", 0, 0},
    };
    for (const Caso& c : casos) {
        // A new module for each case, since Preparar writes margins and page width into the report
        // and they would carry over.
        TdmDANFE dm;
        auto& r = *dm.Relatorio("DANFE");
        r.LimparVariaveis();
        r.AdicionarVariavel("LARGURA_PAG", "90");  // declared already: kept until set
        // Clearing has to drop the 90 just added; if it stayed declared, DefinirVariaveisImpressao
        // would keep it and the width check would fail.
        r.LimparVariaveis();
        DefinirVariaveisImpressao(r, c.config);
        EXPECT_EQ(r.Variavel("LARGURA_PAG"), c.largura);
        EXPECT_EQ(r.Variavel("MARGEM_ESQ"), c.esq);
        EXPECT_EQ(r.Variavel("MARGEM_DIR"), c.dir);
        EXPECT_EQ(r.Variavel("ImpressaoLaser"), c.laser);
        EXPECT_EQ(r.Impressora, c.impressora);
        // Must follow the variables: this step turns their texts into the numeric margins and page
        // width, such as "5" into 5.
        devices::relatorio::Preparar(r);
        EXPECT_DOUBLE_EQ(r.margens.esquerda, c.margemEsq);
        EXPECT_DOUBLE_EQ(r.margens.direita, c.margemDir);
        EXPECT_DOUBLE_EQ(r.LarguraPagina, std::stod(c.largura));
    }
}

// With no configuration the width would be 75, but the 80 declared beforehand wins, so a report
// being reused needs LimparVariaveis before new settings can take effect.
TEST(PreparacaoDanfe, ADeclaredVariableKeepsItsValue) {
    TdmDANFE dm;
    auto& r = *dm.Relatorio("DANFE");
    r.AdicionarVariavel("LARGURA_PAG", "80");
    DefinirVariaveisImpressao(r, std::nullopt);
    EXPECT_EQ(r.Variavel("LARGURA_PAG"), "80");
}

TEST(PreparacaoDanfe, ThePdfIsNamedByNumberAndTheSeriesAsShown) {
    EXPECT_EQ(NomeArquivoPdfDanfe(foundation::TIdentidadeNota("01", "000310", "01")), "DANFE_NFCE000310_01.pdf");
    // The number goes in unpadded, while series "1" is widened to "01".
    EXPECT_EQ(NomeArquivoPdfDanfe(foundation::TIdentidadeNota("01", "123", "1")), "DANFE_NFCE123_01.pdf");
}

}  // namespace
