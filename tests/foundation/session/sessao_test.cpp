// ctest-label: params
// ctest-needs: firebird
#include "foundation/session/sessao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/session/filial_bo.h"
#include "foundation/util/errors.h"
#include "../parameters/bancos_params.h"

using namespace foundation;
using paramstest::Banco;

namespace {

// Checks what one session remembers: its module code, the day it began, the computer name, feature
// switches and the logged branch. The branch tests build a database through Banco and hand its
// connection to the setter, then read the outcome through the getter. Mensagem links the two in
// the error cases: it runs an action and turns a thrown Erro into its text, while other exceptions
// pass through and fail the test. An empty result means no Erro text, so one comparison checks
// both that the call failed and how.
std::string Mensagem(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        return e.what();
    }
    return "";
}

TEST(TSessaoTest, ModuleCodesRoundTripWithTheirQuirks) {
    struct Caso {
        const char* definido;
        const char* lido;
    };
    const std::vector<Caso> casos = {
        {"FAT", "FAT"}, {"BAN", "BAN"}, {"CXA", "CXA"}, {"REC", "REC"}, {"PAG", "PAG"}, {"LIV", "LIV"},
        {"LIT", "LIT"}, {"MLT", "MLT"}, {"MAT", "MAT"}, {"COM", "COM"}, {"CTB", "CTB"}, {"VD2", "VD2"},
        {"PST", "PST"}, {"ORS", "ORS"}, {"ECF", "ECF"}, {"SPD", "SPD"}, {"STG", "STG"}, {"PED", "PED"},
        {"SCC", "SCC"}, {"ETG", "ETG"}, {"RGM", "RGM"}, {"PLM", "PLM"}, {"NFC", "NFC"}, {"CTE", "CTE"},
        {"ERP", "ERP"}, {"COC", "COC"}, {"RNF", "RNF"},
        // The quirks: a second code for the purchase module, a module that
        // reads back as nothing, and codes the ERP does not know.
        {"CMP", "COM"}, {"MXT", ""}, {"XYZ", ""}, {"", ""}, {"nfc", ""}, {"NFC ", ""},
    };
    TSessao sessao;
    EXPECT_EQ(sessao.getModulo(), "FAT");  // a new session
    for (const auto& c : casos) {
        SCOPED_TRACE(c.definido);
        // Starts each row from a code that reads back as itself. For "XYZ" the module goes from
        // NFC to "", which proves that an unknown code clears the old module instead of being
        // ignored.
        sessao.setModulo("NFC");
        sessao.setModulo(c.definido);
        EXPECT_EQ(sessao.getModulo(), c.lido);
    }
}

TEST(TSessaoTest, SessionDateStaysTheFirstDayAfterMidnight) {
    ScopedClock relogio(DateTime::FromParts(2024, 3, 31, 23, 59, 58));
    TSessao sessao;
    EXPECT_EQ(sessao.getDataSessao(), DateTime::FromParts(2024, 3, 31));
    // Three seconds later on the clock it is already 1 April, but the day read first must stay.
    relogio.SetNow(DateTime::FromParts(2024, 4, 1, 0, 0, 1));
    EXPECT_EQ(sessao.getDataSessao(), DateTime::FromParts(2024, 3, 31));
    relogio.SetNow(DateTime::FromParts(2024, 4, 2, 12, 0, 0));
    EXPECT_EQ(sessao.getDataSessao(), DateTime::FromParts(2024, 3, 31));
}

// Many threads ask at the same moment; all get the one stored value. The
// clock moves on at every reading, so a second store would show.
TEST(TSessaoTest, FirstStoreIsSafeWhenThreadsAskTogether) {
    // Atomic because the clock function could run on several threads at once if the first store
    // were not guarded.
    std::atomic<int> leituras{0};
    ScopedClock relogio([&] { return DateTime::FromParts(2024, 1, 1).AddDays(leituras++); });
    TSessao sessao;
    // Holds the threads back until all eight exist; otherwise the first could finish before the
    // last is started.
    std::atomic<bool> largada{false};
    std::vector<DateTime> datas(8);
    std::vector<std::string> nomes(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < datas.size(); ++i) {
        // The index is copied because the loop changes it. Each thread writes only its own element
        // of vectors sized beforehand, so the results need no lock.
        threads.emplace_back([&, i] {
            while (!largada) std::this_thread::yield();
            datas[i] = sessao.getDataSessao();
            nomes[i] = sessao.getNomeComputador();
        });
    }
    largada = true;
    for (auto& t : threads) t.join();
    // One reading gives 1 January to everyone; a second would raise the count to 2 and produce 2
    // January.
    EXPECT_EQ(leituras.load(), 1);
    for (size_t i = 0; i < datas.size(); ++i) {
        EXPECT_EQ(datas[i], datas[0]);
        EXPECT_EQ(nomes[i], nomes[0]);
    }
    EXPECT_FALSE(nomes[0].empty());
}

TEST(TSessaoTest, FeatureSwitchesStartOff) {
    TSessao sessao;
    EXPECT_FALSE(sessao.links().EmissaoNFCe);
    // The write must reach the session's own switches, not a copy, or the next links() call would
    // still read false.
    sessao.links().EmissaoNFCe = true;
    EXPECT_TRUE(sessao.links().EmissaoNFCe);
}

TEST(TSessaoTest, NoLoggedBranchUntilOneIsSet) {
    TSessao sessao;
    EXPECT_EQ(Mensagem([&] { sessao.getFilialLogada(); }), "Filial Logada não definida.");
}

TEST(TSessaoTest, LoggedBranchComesFromTheDatabase) {
    Banco banco;
    TSessao sessao;
    sessao.setFilialLogada("01", &banco.conexao());
    auto filial = sessao.getFilialLogada();
    EXPECT_EQ(filial->Nomeempresa, "LOJA MODELO");
    ASSERT_NE(filial->Cidade, nullptr);
    EXPECT_EQ(filial->Cidade->Codmunicipio, "3550308");

    // A holder keeps its branch when another one is logged.
    banco.Executar("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'SEGUNDA');");
    // Logging "02" must bring in another object. Refilling the one already held would change the
    // name seen through filial.
    sessao.setFilialLogada("02", &banco.conexao());
    EXPECT_EQ(sessao.getFilialLogada()->Nomeempresa, "SEGUNDA");
    EXPECT_EQ(filial->Nomeempresa, "LOJA MODELO");
}

TEST(TSessaoTest, UnknownCompanyLeavesNoLoggedBranch) {
    Banco banco;
    TSessao sessao;
    sessao.setFilialLogada("01", &banco.conexao());
    // An unknown company raises nothing here. It drops branch "01", and the error comes only when
    // the logged branch is asked for.
    sessao.setFilialLogada("99", &banco.conexao());
    EXPECT_EQ(Mensagem([&] { sessao.getFilialLogada(); }), "Filial Logada não definida.");
}

TEST(TSessaoTest, FailedLookupIsWrappedTwiceAndLeavesNoLoggedBranch) {
    Banco banco;
    TSessao sessao;
    sessao.setFilialLogada("01", &banco.conexao());
    // Breaks the table after one good login, so the test also shows that a failed lookup does not
    // leave the earlier branch in place.
    banco.Executar("ALTER TABLE FILIAIS DROP NUMEROAP;");
    std::string erro = Mensagem([&] { sessao.setFilialLogada("01", &banco.conexao()); });
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(erro.rfind("Falha ao definir a filial logada.\rFalha ao buscar dados da Filial \"01\".\r", 0), 0u)
        << erro;
    // The text must be longer than the two wrappers, so some underlying cause follows them.
    EXPECT_GT(erro.size(), std::string("Falha ao definir a filial logada.\rFalha ao buscar dados da Filial \"01\".\r").size());
    EXPECT_EQ(Mensagem([&] { sessao.getFilialLogada(); }), "Filial Logada não definida.");
}

TEST(TFilialBOTest, BranchOfTheCompanyOrNull) {
    Banco banco;
    auto filial = TFilialBO::getInstancia().buscaFilial("01", &banco.conexao());
    ASSERT_NE(filial, nullptr);
    EXPECT_EQ(filial->Codempresa, "01");
    EXPECT_EQ(TFilialBO::getInstancia().buscaFilial("99", &banco.conexao()), nullptr);
}

}  // namespace
