// ctest-label: signer
#include "emission/signer/comando_assinador.h"

#include <gtest/gtest.h>

#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "support/temp_dir.h"

using namespace emission;

namespace {

// Pins the exact text of the signer's command lines and the names of the files they point to. The
// builders join a folder with a note identity, a moment or a key, and the tests compare the
// results with spelled-out strings, so a changed name or quote shows at once. The paths under
// /dados are only text here: no signer is run.
const std::string kChave = "23240112345678000195650010000001239123456789";

class ComandoAssinadorTest : public ::testing::Test {
protected:
    testsupport::ProgramFolderGuard programa;
    // The expected program path follows the folder that `programa` set up, so the cases hold
    // wherever that folder lies.
    std::string Programa() const { return programa.path().string() + "/Zyn_Assinatura_NFC-e"; }
};

TEST_F(ComandoAssinadorTest, EachVerbRendersItsCommandLine) {
    // 2024-01-05 09:08:07 appears as 050124090807 in the name: day, month, two-digit year, then
    // the time.
    const auto momento = foundation::DateTime::FromParts(2024, 1, 5, 9, 8, 7);
    const std::string p = Programa();
    // Text() quotes addresses and paths but leaves the verb and the element name bare. The folder
    // is given with and without its final slash, and both give a single one.
    const struct {
        const char* verbo;
        CommandLine comando;
        std::string esperado;
    } casos[] = {
        {"assina (nota)", ComandoAssinaNota("/dados/xml", foundation::TIdentidadeNota("01", "123", "1")),
         p + " assina infNFe \"/dados/xml/XML_NFCE123_1.XML\" \"/dados/xml/NFE_ASSINADA123_1.XML\""},
        {"envia",
         ComandoEnvia("https://sefaz.example/envia", "23", "4.00", "/dados/xml/",
                      foundation::TIdentidadeNota("01", "123", "1")),
         p + " envia \"https://sefaz.example/envia\" \"23;4.00\" \"/dados/xml/XML_LOTE123_1.XML\" "
             "\"/dados/xml/RetEnvio123_1.xml\""},
        {"resultado",
         ComandoResultado("https://sefaz.example/ret", "23", "4.00", "/dados/xml",
                          foundation::TIdentidadeNota("01", "123", "1")),
         p + " resultado \"https://sefaz.example/ret\" \"23;4.00\" \"/dados/xml/ConsLote123_1.xml\" "
             "\"/dados/xml/RetStatus123_1.xml\""},
        {"consultanota", ComandoConsultaNota("https://sefaz.example/cons", "23", "4.00", "/dados/xml", momento, kChave),
         p +
             " consultanota \"https://sefaz.example/cons\" \"23;4.00\" \"/dados/xml/Consulta050124090807.xml\" "
             "\"/dados/xml/RetConsulta" +
             kChave + ".xml\""},
        {"assina (evento)", ComandoAssinaEvento("/dados/xml/Canc1.xml"),
         p + " assina infEvento \"/dados/xml/Canc1.xml\" \"/dados/xml/Canc1.xml\""},
        {"cartacorrecao",
         ComandoCartaCorrecao("https://sefaz.example/evento", "23", "1.00", "/dados/xml/Canc1.xml",
                              "/dados/xml/RetCanc1.xml"),
         p + " cartacorrecao \"https://sefaz.example/evento\" \"23;1.00\" \"/dados/xml/Canc1.xml\" "
             "\"/dados/xml/RetCanc1.xml\""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(caso.comando.Text(), caso.esperado) << caso.verbo;
        EXPECT_EQ(caso.comando.Program(), p) << caso.verbo;
    }
    // The process gets each argument whole: a blank inside a path splits nothing.
    const auto argumentos =
        ComandoEnvia("u", "23", "4.00", "/pasta com espaço", foundation::TIdentidadeNota("01", "1", "2")).Arguments();
    // Five words: verb, address, "23;4.00", batch, answer. The count is asserted first because
    // index 3, the batch, is read next.
    ASSERT_EQ(argumentos.size(), 5u);
    EXPECT_EQ(argumentos[3], "/pasta com espaço/XML_LOTE1_2.XML");
}

TEST_F(ComandoAssinadorTest, EveryFileFollowsOneFolderRule) {
    // The situation files are named like every other one: the folder "…/xml"
    // does not give "…/xmlConsulta…" nor "…/xmlRetConsulta…".
    const auto momento = foundation::DateTime::FromParts(2031, 12, 31, 23, 59, 58);
    for (const std::string pasta : {"/dados/xml", "/dados/xml/"}) {
        // Both spellings of the folder must give the same path.
        EXPECT_EQ(ArquivoConsulta(pasta, momento), "/dados/xml/Consulta311231235958.xml") << pasta;
        EXPECT_EQ(ArquivoRetConsulta(pasta, kChave), "/dados/xml/RetConsulta" + kChave + ".xml") << pasta;
        EXPECT_EQ(ArquivoRetEnvio(pasta, foundation::TIdentidadeNota("01", "9", "2")), "/dados/xml/RetEnvio9_2.xml")
            << pasta;
        EXPECT_EQ(ArquivoNFeAssinada(pasta, foundation::TIdentidadeNota("01", "9", "2")),
                  "/dados/xml/NFE_ASSINADA9_2.XML")
            << pasta;
    }
    // The suffix is added after .xml and does not replace it; this is the copy in which
    // AvaliarRetornoExec looks for the fatal report.
    EXPECT_EQ(ArquivoSaidaAssinador("/dados/xml/RetEnvio9_2.xml"), "/dados/xml/RetEnvio9_2.xml.txt");
}

TEST_F(ComandoAssinadorTest, NoFolderIsRefusedRatherThanWritingToTheCurrentOne) {
    foundation::ResetLogsForTests();
    EXPECT_THROW(ArquivoRetConsulta("", kChave), foundation::Erro);
    // A folder of blanks counts as no folder. The exception comes while the command is being
    // built, so no process exists yet.
    EXPECT_THROW(ComandoEnvia("u", "23", "4.00", "  ", foundation::TIdentidadeNota("01", "1", "1")), foundation::Erro);
    foundation::ResetLogsForTests();
}

}  // namespace
