// ctest-label: monitor-run
// The consumer e-mail outbox on its own: entries named after the note,
// the growing wait after failed sends, a refusal set aside, and what a
// killed process leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "monitor/transmissao/caixa_saida_email.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using foundation::DateTime;
using foundation::TIdentidadeNota;
using monitor::CaixaSaidaEmail;

std::vector<std::string> Nomes() {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(CaixaSaidaEmail::Pasta())) nomes.push_back(e.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The entry is named from the note's identity: its branch as the note
// holds it, the number in its canonical form and the series as shown,
// whatever form they came in; any identity of the note finds it.
TEST(CaixaSaidaEmail, AnEntryIsNamedAfterTheNoteBranchIncluded) {
    testsupport::ProgramFolderGuard programa;
    CaixaSaidaEmail::Registrar(TIdentidadeNota(" 02 ", "000123", "B0"), "02000123");
    EXPECT_EQ(Nomes(), std::vector<std::string>{"02_00000123_920.txt"});
    const auto pendentes = CaixaSaidaEmail::Pendentes();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].nota, TIdentidadeNota("02", "000123", "920"));
    EXPECT_EQ(pendentes[0].codPedido, "02000123");
    EXPECT_EQ(pendentes[0].tentativas, 0);
    EXPECT_TRUE(pendentes[0].proxima.IsNull());
    CaixaSaidaEmail::Registrar(TIdentidadeNota("02", "123", "920"), "02000123");  // the same note again
    EXPECT_EQ(Nomes(), std::vector<std::string>{"02_00000123_920.txt"});
    CaixaSaidaEmail::Remover(TIdentidadeNota("02", "123", "920"));  // the number as the ERP stored it
    EXPECT_TRUE(Nomes().empty());
}

// Entries written under the number as it entered (as earlier versions
// named them) take the note's own name, so that the e-mail, once sent, is
// no longer owed; two of one note are one e-mail owed.
TEST(CaixaSaidaEmail, EntriesUnderTheirOldNamesAreFoundAndRenamed) {
    testsupport::ProgramFolderGuard programa;
    testsupport::WriteFile(CaixaSaidaEmail::Pasta() / "01_000125_01.txt", "01\n000125\n01\n01000125\n0\n0\n");
    testsupport::WriteFile(CaixaSaidaEmail::Pasta() / "01_126_01.txt", "01\n126\n01\n01000126\n0\n0\n");
    CaixaSaidaEmail::Registrar(TIdentidadeNota("01", "00000126", "1"), "01000126");
    const auto pendentes = CaixaSaidaEmail::Pendentes();
    ASSERT_EQ(pendentes.size(), 2u);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"01_00000125_01.txt", "01_00000126_01.txt"}));
    CaixaSaidaEmail::Remover(TIdentidadeNota("01", "000125", "01"));
    CaixaSaidaEmail::Remover(TIdentidadeNota("01", "126", "1"));
    EXPECT_TRUE(CaixaSaidaEmail::Pendentes().empty());
    EXPECT_TRUE(Nomes().empty());
}

// A file a kill left aside is removed; an entry in the earlier form (no
// attempts counted) is still read.
TEST(CaixaSaidaEmail, WhatAKilledProcessLeftIsCleanedOrRead) {
    testsupport::ProgramFolderGuard programa;
    testsupport::WriteFile(CaixaSaidaEmail::Pasta() / "01_000124_01.txt.tmp", "01\n0001");
    testsupport::WriteFile(CaixaSaidaEmail::Pasta() / "01_00000125_01.txt", "01\n000125\n01\n01000125\n");
    testsupport::WriteFile(CaixaSaidaEmail::Pasta() / "lixo.txt", "01\n1/../x\n01\n");
    const auto pendentes = CaixaSaidaEmail::Pendentes();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].nota.Numero(), "000125");
    EXPECT_EQ(pendentes[0].codPedido, "01000125");
    EXPECT_EQ(pendentes[0].tentativas, 0);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"01_00000125_01.txt", "lixo.txt"}));
}

TEST(CaixaSaidaEmail, TheWaitGrowsWithEachFailedSend) {
    const std::pair<int, int> casos[] = {{0, 0}, {1, 0}, {2, 30}, {3, 60}, {4, 120}, {5, 240}, {6, 360}, {40, 360}};
    for (const auto& [tentativas, minutos] : casos)
        EXPECT_EQ(CaixaSaidaEmail::Espera(tentativas).count(), minutos) << tentativas;

    testsupport::ProgramFolderGuard programa;
    const DateTime agora = DateTime::FromParts(2026, 12, 13, 10, 0, 0);
    foundation::ScopedClock relogio(agora);
    const TIdentidadeNota nota("01", "000126", "1");
    CaixaSaidaEmail::Registrar(nota, "");
    CaixaSaidaEmail::AdiarEnvio(nota);
    auto e = CaixaSaidaEmail::Pendentes().at(0);
    EXPECT_EQ(e.tentativas, 1);
    EXPECT_TRUE(e.Devida(agora));  // the next run tries again
    CaixaSaidaEmail::AdiarEnvio(nota);
    e = CaixaSaidaEmail::Pendentes().at(0);
    EXPECT_EQ(e.tentativas, 2);
    EXPECT_FALSE(e.Devida(agora.AddMinutes(29)));
    EXPECT_TRUE(e.Devida(agora.AddMinutes(30)));
}

// Refused for good: out of the outbox, kept aside with the server's answer.
// Renamed back to ".txt" (once the consumer's address is corrected), it is
// owed again at once.
TEST(CaixaSaidaEmail, ARefusedEntryIsSetAsideWithTheAnswerAndCanBeSentBack) {
    testsupport::ProgramFolderGuard programa;
    const DateTime agora = DateTime::FromParts(2026, 12, 13, 10, 0, 0);
    foundation::ScopedClock relogio(agora);
    const TIdentidadeNota nota("01", "000127", "1");
    CaixaSaidaEmail::Registrar(nota, "01000127");
    CaixaSaidaEmail::AdiarEnvio(nota);
    CaixaSaidaEmail::Recusar(nota, "RCPT failed: 550\r\n(550 5.1.1 Mailbox unavailable)");
    EXPECT_TRUE(CaixaSaidaEmail::Pendentes().empty());
    EXPECT_EQ(Nomes(), std::vector<std::string>{"01_00000127_01.recusado"});
    const fs::path aparte = CaixaSaidaEmail::Pasta() / "01_00000127_01.recusado";
    const std::string texto = testsupport::ReadFile(aparte);
    EXPECT_NE(texto.find("RCPT failed: 550  (550 5.1.1 Mailbox unavailable)\n"), std::string::npos) << texto;

    fs::rename(aparte, CaixaSaidaEmail::Pasta() / "01_00000127_01.txt");
    const auto pendentes = CaixaSaidaEmail::Pendentes();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].nota, nota);
    EXPECT_EQ(pendentes[0].codPedido, "01000127");
    EXPECT_TRUE(pendentes[0].Devida(agora));
    // Owed again, a refusal that leaves it owed is listed, the same one
    // again within the day is not; the entry keeps what it needs for that.
    const std::string recusa = "RCPT failed: 550 (550 5.7.1 Relaying denied)";
    EXPECT_TRUE(CaixaSaidaEmail::AdiarEnvioRecusado(nota, recusa));
    EXPECT_FALSE(CaixaSaidaEmail::AdiarEnvioRecusado(nota, recusa));
    EXPECT_EQ(CaixaSaidaEmail::Pendentes().at(0).recusa, recusa);
    EXPECT_EQ(CaixaSaidaEmail::Pendentes().at(0).listada, agora);
    EXPECT_EQ(CaixaSaidaEmail::Pendentes().at(0).codPedido, "01000127");
    CaixaSaidaEmail::Remover(nota);
    EXPECT_TRUE(Nomes().empty());
}

// An entry that cannot be written raises (the run then keeps the note back).
TEST(CaixaSaidaEmail, AnEntryThatCannotBeWrittenRaises) {
    testsupport::ProgramFolderGuard programa;
    testsupport::WriteFile(CaixaSaidaEmail::Pasta(), "not a folder");
    EXPECT_THROW(CaixaSaidaEmail::Registrar(TIdentidadeNota("01", "000128", "1"), ""), foundation::Erro);
}

}  // namespace
