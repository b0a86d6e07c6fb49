// ctest-label: pos-printing
// ctest-needs: firebird
// An authorised note's DANFE printed by the NFC-e device on a directly
// driven receipt printer: the DANFE module's rows reach the stand-in
// library of each family as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "devices/base/contexto_pdv.h"
#include "devices/danfe/danfe_banco.h"
#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "foundation/erp/identidade_nota.h"

namespace {

class DanfeDiretaTest : public testdanfe::DanfeBancoTest {
protected:
    DanfeDiretaTest() {
        Reiniciar();
        ::setenv("IMPRESSORA_JOURNAL", (programa_.path() / "journal.txt").c_str(), 1);
        config_pdv_->ImpressoraDireta = true;
        config_pdv_->PortaImpressora = "COM4";
        config_pdv_->DiretorioXML = (xml_.path() / "").string();
        devices::SetConfigPDV(config_pdv_);
    }
    ~DanfeDiretaTest() override {
        devices::LimparContextoPDV();
        Reiniciar();
        ::unsetenv("IMPRESSORA_JOURNAL");
    }
    static void Reiniciar() {
        devices::TBematechNaoFiscalUtil::ReiniciarParaTestes();
        devices::TCISNaoFiscalUtil::ReiniciarParaTestes();
        devices::TDarumaNaoFiscalUtil::ReiniciarParaTestes();
    }
    // A library already loaded is not written over (its pages are mapped).
    void Instalar(const std::string& pasta, const std::string& arquivo) {
        std::filesystem::copy_file(std::filesystem::path(NFCE_PRINTER_STANDIN_DIR) / pasta / arquivo,
                                   programa_.path() / arquivo, std::filesystem::copy_options::skip_existing);
    }
    std::string Journal() {
        const auto arquivo = programa_.path() / "journal.txt";
        if (!std::filesystem::exists(arquivo)) return "";
        std::string texto = testsupport::ReadFile(arquivo);
        std::filesystem::remove(arquivo);
        return texto;
    }
    std::shared_ptr<devices::TConfigPDV> config_pdv_ = std::make_shared<devices::TConfigPDV>();
};

TEST_F(DanfeDiretaTest, EachFamilyPrintsTheNoteAsText) {
    const std::string chave = Autorizar("000310");
    struct Caso {
        const char* modelo;
        const char* pasta;
        const char* arquivo;
        bool economico;
    };
    const Caso casos[] = {
        {"MP 4200 TH", "bematech", "libMP2032.so", false},
        {"MP 4200 TH", "bematech", "libMP2032.so", true},
        {"CIS PR1800", "cis", "libminiImpressorasCIS.so", false},
        {"DARUMA DR800", "daruma", "libDarumaFrameWork.so", true},
    };
    for (const Caso& c : casos) {
        Instalar(c.pasta, c.arquivo);
        config_pdv_->ModeloImpressora = c.modelo;
        config_pdv_->LayoutEconomico = c.economico;
        EXPECT_TRUE(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), "01000310", false, false, true, false,
                                            false))
            << c.modelo << c.economico;
        const std::string journal = Journal();
        for (const std::string& parte : {std::string("LOJA MODELO COMERCIO LTDA"), chave.substr(0, 4),
                                         std::string("VALOR TOTAL R$"), std::string("Dinheiro")})
            EXPECT_NE(journal.find(parte), std::string::npos) << c.modelo << " " << parte << "\n" << journal;
        // The test environment's notice goes to the printer as well.
        EXPECT_NE(journal.find("HOMOLOGACAO"), std::string::npos) << c.modelo;
    }
    // A model of no family prints nothing and says so.
    config_pdv_->ModeloImpressora = "EPSON TM";
    EXPECT_FALSE(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), "01000310", false, false, true, false, false));
    EXPECT_EQ(Journal(), "");
}

}  // namespace
