// ctest-label: pos-printing
// ctest-needs: firebird
// An authorised note's DANFE printed by the NFC-e device on a directly
// driven receipt printer: the DANFE module's rows reach the stand-in
// library of each family as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/base/contexto_pdv.h"
#include "devices/danfe/danfe_banco.h"
#include "devices/danfe/report/impressao_relatorio.h"
#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "foundation/erp/identidade_nota.h"

namespace {

class DanfeDiretaTest : public testdanfe::DanfeBancoTest {
protected:
    DanfeDiretaTest() {
        // An earlier test in the same process may have left printer state behind, so the reset
        // comes before this test's journal and configuration.
        Reiniciar();
        ::setenv("IMPRESSORA_JOURNAL", (programa_.path() / "journal.txt").c_str(), 1);
        config_pdv_->ImpressoraDireta = true;
        config_pdv_->PortaImpressora = "COM4";
        // Joining with an empty name gives the folder a trailing separator.
        config_pdv_->DiretorioXML = (xml_.path() / "").string();
        devices::SetConfigPDV(config_pdv_);
    }
    ~DanfeDiretaTest() override {
        // Runs before the base class is destroyed, so the context and the printers let go while
        // the fixture's folders and connection still exist.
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
        // skip_existing turns a repeated install into a quiet no-op: two cases below ask for
        // libMP2032.so, and the second leaves the first copy in place.
        std::filesystem::copy_file(std::filesystem::path(NFCE_PRINTER_STANDIN_DIR) / pasta / arquivo,
                                   programa_.path() / arquivo, std::filesystem::copy_options::skip_existing);
    }
    // Reading consumes the journal, so a call returns what was written since the previous one. No
    // file means that no library call was logged, and gives an empty string.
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
    // The Bematech model runs with both values of LayoutEconomico, so the normal and the economic
    // layout must both carry the texts checked below.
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
        // Just the first four characters of the access key are looked for, so the check does not
        // depend on how the rest is spaced or broken over lines.
        for (const std::string& parte : {std::string("LOJA MODELO COMERCIO LTDA"), chave.substr(0, 4),
                                         std::string("VALOR TOTAL R$"), std::string("Dinheiro")})
            EXPECT_NE(journal.find(parte), std::string::npos) << c.modelo << " " << parte << "\n" << journal;
        // The test environment's notice goes to the printer as well.
        EXPECT_NE(journal.find("HOMOLOGACAO"), std::string::npos) << c.modelo;
    }
    // A model of no family prints nothing and says so.
    config_pdv_->ModeloImpressora = "EPSON TM";
    // The loop's last Journal() call emptied the file, so the empty journal checked next proves
    // that this call reached no library.
    EXPECT_FALSE(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), "01000310", false, false, true, false, false));
    EXPECT_EQ(Journal(), "");
}

// Each family prints an item's quantity and unit price as the note holds
// them, beyond the settings' two decimals: 0,345 kg, not 0,35; 5,899, not 5,89.
TEST_F(DanfeDiretaTest, ItemLinesShowTheNotesQuantityAndUnitPrice) {
    // With these settings alone 0,345 would come out with two decimals, so the texts expected
    // below can come only from the note's own precision.
    config_.NDecimaisQuant = 2;
    config_.NDecimaisValor = 2;
    VendaCombustivelEPesado("000373");
    Autorizar("000373");
    const std::pair<const char*, const char*> familias[] = {{"MP 4200 TH", "bematech/libMP2032.so"},
                                                            {"CIS PR1800", "cis/libminiImpressorasCIS.so"},
                                                            {"DARUMA DR800", "daruma/libDarumaFrameWork.so"}};
    for (const auto& [modelo, biblioteca] : familias) {
        // Splits "bematech/libMP2032.so" into the folder "bematech" and the file "libMP2032.so",
        // the two arguments of Instalar.
        const std::filesystem::path caminho(biblioteca);
        Instalar(caminho.parent_path().string(), caminho.filename().string());
        config_pdv_->ModeloImpressora = modelo;
        EXPECT_TRUE(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000373", "01"), "01000373",
                                            false, false, true, false, false))
            << modelo;
        // The padding is part of the expected text: 19 spaces and the five characters of "0,345"
        // fill the 24 quantity columns, and five spaces and "5,899" fill the 10 price columns.
        const std::string journal = Journal();
        // quantity right-aligned in 24 columns, unit in 4, unit price in 10
        for (const std::string& parte : {std::string(19, ' ') + "10,00", std::string(19, ' ') + "0,345",
                                         std::string("     5,899"), std::string("     24,90")})
            EXPECT_NE(journal.find(parte), std::string::npos) << modelo << " [" << parte << "]\n" << journal;
    }
}

// The report engine of the shop's printer, answering as it is told.
class ImpressoraRelatorio : public devices::relatorio::TImpressaoRelatorio {
public:
    // The answer of Imprimir. Visualizar returns nothing, so this flag has no say in a preview.
    bool imprime = true;
    bool Imprimir(devices::relatorio::TRelatorio&, const std::string&) override { return imprime; }
    void Visualizar(devices::relatorio::TRelatorio&, const std::string&) override {}
};

// Only a DANFE that printed (or was shown) is marked printed; each way of
// failing leaves the note to be printed again. A printer that opens its
// port but refuses the text (out of paper, offline) printed nothing.
TEST_F(DanfeDiretaTest, OnlyAPrintedDanfeIsMarkedPrinted) {
    Autorizar("000310");
    // All three libraries are in place before the first case, so a false result comes from the
    // model, the refused call or the report engine, not from an absent file.
    Instalar("bematech", "libMP2032.so");
    Instalar("cis", "libminiImpressorasCIS.so");
    Instalar("daruma", "libDarumaFrameWork.so");
    auto impressora = std::make_shared<ImpressoraRelatorio>();
    struct Caso {
        const char* caso;
        bool direta;
        const char* modelo;
        std::vector<std::string> recusadas;  // library calls that answer 0
        bool motor;                          // a report engine is registered
        bool motorImprime;
        bool visualizar;
        bool impresso;
    } casos[] = {
        {"receipt printer", true, "MP 4200 TH", {}, false, false, false, true},
        {"a model of no family", true, "EPSON TM", {}, false, false, false, false},
        {"a Daruma port that does not open", true, "DARUMA DR800", {"regPortaComunicacao_DUAL_DarumaFramework"}, false,
         false, false, false},
        {"Bematech refuses the text", true, "MP 4200 TH", {"FormataTX"}, false, false, false, false},
        {"CIS refuses the text both ways", true, "CIS PR1800", {"CIS_FormataTX", "CIS_ImprimeTexto"}, false, false,
         false, false},
        {"CIS prints the text plain", true, "CIS PR1800", {"CIS_FormataTX"}, false, false, false, true},
        {"Daruma refuses the text", true, "DARUMA DR800", {"iImprimirTexto_DUAL_DarumaFramework"}, false, false,
         false, false},
        {"Daruma prints", true, "DARUMA DR800", {}, false, false, false, true},
        {"report engine prints", false, "", {}, true, true, false, true},
        {"report engine fails", false, "", {}, true, false, false, false},
        {"no report engine", false, "", {}, false, false, false, false},
        {"preview", false, "", {}, true, false, true, true},
    };
    // EXPECT does not leave the loop, so a failed case still reaches the clean-up at the end of
    // its round and does not disturb the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        Reiniciar();
        // A case that printed leaves 'S' behind. Without this reset the next case could find the
        // mark of the one before.
        Executar("UPDATE COMPLNFCE SET IMPDANFE = 'N' WHERE NUMNFCE = '000310'");
        config_pdv_->ImpressoraDireta = c.direta;
        config_pdv_->ModeloImpressora = c.modelo;
        // Makes the named library function answer 0. CIS shows why a case may name two: with
        // CIS_FormataTX refused alone the text still goes out through CIS_ImprimeTexto, and the
        // DANFE fails when both refuse.
        for (const std::string& funcao : c.recusadas) ::setenv(("IMPRESSORA_RET_" + funcao).c_str(), "0", 1);
        impressora->imprime = c.motorImprime;
        // Passing null leaves no engine registered, which must count as a failure when direct
        // printing is off.
        devices::relatorio::DefinirImpressaoRelatorio(c.motor ? impressora : nullptr);
        // The fifth argument asks for a preview. That case has imprime set to false and still
        // expects true, so it also shows that Imprimir's answer plays no part there.
        EXPECT_EQ(controle_.ImprimirDanfe(conexao_, foundation::TIdentidadeNota("01", "000310", "01"), "01000310", false, c.visualizar, true, false,
                                          false),
                  c.impresso);
        EXPECT_EQ(Coluna("IMPDANFE", "000310"), c.impresso ? "S" : "N");
        for (const std::string& funcao : c.recusadas) ::unsetenv(("IMPRESSORA_RET_" + funcao).c_str());
        devices::relatorio::DefinirImpressaoRelatorio(nullptr);
        Journal();
    }
}

}  // namespace
