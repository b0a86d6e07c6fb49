// ctest-label: complnfce
// ctest-needs: firebird
// The consumer e-mail a note owes, marked in its COMPLNFCE row: marked and
// taken back by the note's identity, listed per branch, and cleared by the
// key the row holds whatever form its number and series are stored in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "erp_test_database.h"
#include "foundation/erp/email_devido_nota.h"
#include "foundation/logging/logs.h"
#include "support/temp_dir.h"

using foundation::TEmailDevidoNota;
using foundation::TIdentidadeNota;

namespace {

TEST(EmailDevidoNota, MarkedListedAndClearedByTheRowsOwnKey) {
    erptest::BancoErp banco;
    const struct {
        const char* empresa;
        const char* numero;
        const char* serie;  // as the row stores it
        const char* status;
        const char* contingencia;
    } linhas[] = {
        {"01", "00000123", "01", "A", "NULL"},
        {"01", "124", "1", "T", "'S'"},     // a series stored without its zero
        {"01", "125", "A0", "A", "'N'"},    // series 910
        {"02", "00000123", "01", "T", "'S'"},  // another branch
        {"01", "12X", "01", "A", "NULL"},   // names no note
        // Still in the till's hands: its transmission has not ended.
        {"01", "126", "01", "T", "NULL"},
        {"01", "127", "01", "T", "'N'"},
    };
    for (const auto& l : linhas)
        banco.Executar(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA) "
                                   "VALUES ('") +
                       l.empresa + "', '" + l.numero + "', '" + l.serie + "', '" + l.status + "', " +
                       l.contingencia + ")");

    // Marked by the identity the point of sale holds.
    TEmailDevidoNota::Marcar(banco.conexao(), TIdentidadeNota("01", "00000123", "1"));
    TEmailDevidoNota::Marcar(banco.conexao(), TIdentidadeNota("01", "125", "910"));
    TEmailDevidoNota::Marcar(banco.conexao(), TIdentidadeNota("02", "00000123", "1"));
    banco.Executar("UPDATE COMPLNFCE SET EMAILPENDENTE = 'S' WHERE NUMNFCE IN ('124', '12X', '126', '127')");

    auto marcadas = TEmailDevidoNota::Marcadas(banco.conexao(), "01");
    ASSERT_EQ(marcadas.size(), 3u);
    std::vector<std::string> notas;
    for (const auto& m : marcadas) notas.push_back(m.nota.Descricao() + " " + m.codPedido);
    std::sort(notas.begin(), notas.end());
    EXPECT_EQ(notas, (std::vector<std::string>{"00000123/01 01000123", "124/01 01000124", "125/910 A0000125"}));

    for (const auto& m : marcadas) TEmailDevidoNota::Desmarcar(banco.conexao(), m);
    EXPECT_TRUE(TEmailDevidoNota::Marcadas(banco.conexao(), "01").empty());
    // The till's own notes keep their marks until it is done with them.
    banco.Executar("UPDATE COMPLNFCE SET STATUS = 'A' WHERE NUMNFCE = '126'");
    banco.Executar("UPDATE COMPLNFCE SET STATUSCONTINGENCIA = 'S' WHERE NUMNFCE = '127'");
    EXPECT_EQ(TEmailDevidoNota::Marcadas(banco.conexao(), "01").size(), 2u);
    // The other branch's mark stays until taken back.
    ASSERT_EQ(TEmailDevidoNota::Marcadas(banco.conexao(), "02").size(), 1u);
    TEmailDevidoNota::Desmarcar(banco.conexao(), TIdentidadeNota("02", "00000123", "01"));
    EXPECT_TRUE(TEmailDevidoNota::Marcadas(banco.conexao(), "02").empty());
}

// An older database whose COMPLNFCE lacks the column: marking, clearing
// and listing do nothing and raise nothing (a sale is never held up, a run
// logs no error), and the column's absence is logged once, not per call.
TEST(EmailDevidoNota, AnOlderDatabaseWithoutTheColumnIsLeftAloneAndToldOnce) {
    erptest::BancoErp banco;
    banco.Executar("DROP INDEX IDX_COMPLNFCE_EMAILPENDENTE");
    banco.Executar("ALTER TABLE COMPLNFCE DROP EMAILPENDENTE");
    banco.Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE) VALUES ('01', '00000123', '01')");
    const auto avisos = [] {
        const auto arquivo = foundation::GetLogArquivo().NomeArquivo();
        const std::string log = std::filesystem::exists(arquivo) ? testsupport::ReadFile(arquivo) : "";
        long n = 0;
        for (size_t p = log.find("EMAILPENDENTE"); p != std::string::npos; p = log.find("EMAILPENDENTE", p + 1)) ++n;
        return n;
    };
    const long antes = avisos();
    const TIdentidadeNota nota("01", "00000123", "1");
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_NO_THROW(TEmailDevidoNota::Marcar(banco.conexao(), nota));
        EXPECT_NO_THROW(TEmailDevidoNota::Desmarcar(banco.conexao(), nota));
        std::vector<TEmailDevidoNota::Marcada> marcadas;
        EXPECT_NO_THROW(marcadas = TEmailDevidoNota::Marcadas(banco.conexao(), "01"));
        EXPECT_TRUE(marcadas.empty());
    }
    EXPECT_EQ(avisos() - antes, 1);
}

}  // namespace
