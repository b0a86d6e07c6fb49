// ctest-label: utils
#include "foundation/util/funcoes_pdv.h"

#include <gtest/gtest.h>

using namespace foundation;

// Checks how Windows library names become shared library names, and how an exported function is
// found by name and called. A ".dll" ending in any letter case turns into "lib" plus ".so", with
// the prefix on the file name and not on the folder; other names stay as they are.
TEST(CarregarFuncaoDll, DllNamesMapToSharedLibraries) {
    struct {
        const char* nome;
        const char* arquivo;
    } casos[] = {
        {"QrCodeLib.dll", "libQrCodeLib.so"},
        {"USER32.DLL", "libUSER32.so"},
        {"/opt/pdv/Impressora.Dll", "/opt/pdv/libImpressora.so"},
        {"libqrencode.so.4", "libqrencode.so.4"},
        {"semextensao", "semextensao"},
        {"dll", "dll"},
    };
    for (const auto& c : casos) EXPECT_EQ(NomeBibliotecaCompartilhada(c.nome), c.arquivo) << c.nome;
}

TEST(CarregarFuncaoDll, FindsAnExportedFunctionAndReportsWhatIsMissing) {
    const std::string pasta = NFCE_FIXTURE_LIB_DIR;
    void* endereco = nullptr;
    ASSERT_TRUE(CarregarFuncaoDll(pasta + "/FixtureFuncoes.dll", "Somar", endereco));
    ASSERT_NE(endereco, nullptr);
    // The pointer type has to match the exported function exactly, since nothing checks it at the
    // call.
    auto somar = reinterpret_cast<int (*)(int, int)>(endereco);
    EXPECT_EQ(somar(2, 3), 5);

    // Starts from a non-null address, so the nullptr below proves that a failed look-up resets it.
    endereco = &endereco;
    EXPECT_FALSE(CarregarFuncaoDll(pasta + "/FixtureFuncoes.dll", "Subtrair", endereco));
    EXPECT_EQ(endereco, nullptr);
    EXPECT_FALSE(CarregarFuncaoDll(pasta + "/NaoExiste.dll", "Somar", endereco));
    EXPECT_EQ(endereco, nullptr);
    EXPECT_FALSE(CarregarFuncaoDll("", "Somar", endereco));
}
