// ctest-label: note-identity
// ctest-needs: firebird
// One note's rejections, however each caller named the note: written in one
// canonical form, found, counted and cleared together in every form rows
// already written may hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emission/control/consumo_indevido_bo.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/session/sessao.h"
#include "support/test_database.h"

using emission::TConsumoIndevidoBO;
using foundation::TIdentidadeNota;

namespace {

class RejeicoesNota : public ::testing::Test {
protected:
    RejeicoesNota()
        : db_("rejeicoes_nota", {"schema/100_filiais.sql", "schema/110_paranfce.sql", "schema/450_rejeicoesemissao.sql",
                                 "test/450_control_erp.sql"}),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, CGC) VALUES ('01', '12345678000190')");
        foundation::TSessao::getInstancia().setFilialLogada("01", &conexao_);
    }

    TConsumoIndevidoBO bo() { return TConsumoIndevidoBO::getInstancia(&conexao_); }

    // A row as an older caller wrote it, in its own form.
    void RowEscrita(const std::string& numero, const std::string& serie, int cStat) {
        foundation::SqlQuery q(conexao_,
                               "INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) "
                               "VALUES ('01', :S, :N, :SE)");
        q.ParamByName("S").SetInteger(cStat);
        q.ParamByName("N").SetString(numero);
        q.ParamByName("SE").SetString(serie);
        q.ExecSQL();
    }

    std::vector<std::string> Linhas() {
        std::vector<std::string> linhas;
        foundation::SqlQuery q(conexao_, "SELECT NUMERO_DFE, SERIE_DFE FROM REJEICOESEMISSAO ORDER BY ID");
        for (q.Open(); !q.Eof(); q.Next())
            linhas.push_back(q.FieldByName("NUMERO_DFE").AsString() + "/" + q.FieldByName("SERIE_DFE").AsString());
        return linhas;
    }

    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

struct Caso {
    const char* nome;
    TIdentidadeNota registrada;  // as one caller names the note
    TIdentidadeNota perguntada;  // as another caller names it
    const char* gravada;         // the canonical row written
};

TEST_F(RejeicoesNota, OneNotesRejectionsMeetHoweverItsCallersNameIt) {
    const std::vector<Caso> casos = {
        {"point of sale vs list row", TIdentidadeNota("01", "00000402", "1"),
         TIdentidadeNota::DaLinha("01", "000402", "01"), "00000402/1"},
        {"list row vs point of sale", TIdentidadeNota::DaLinha("01", "000402", "01"),
         TIdentidadeNota("01", "00000402", "1"), "00000402/1"},
        {"bare vs 10 digits", TIdentidadeNota("01", "402", "01"), TIdentidadeNota("01", "0000000402", "001"),
         "00000402/1"},
        {"special shown vs stored", TIdentidadeNota("01", "00000457", "910"),
         TIdentidadeNota::DaLinha("01", "457", "A0"), "00000457/910"},
        {"from the access key", *TIdentidadeNota::DaChave("01", "35240511222333000181650010000004029123456783"),
         TIdentidadeNota("01", "402", "1"), "00000402/1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao_.ExecuteDirect("DELETE FROM REJEICOESEMISSAO");
        for (int i = 0; i < 8; ++i) bo()->registrarRejeicao(539, c.registrada);
        EXPECT_EQ(Linhas().front(), c.gravada);
        EXPECT_EQ(bo()->ultimaRejeicao(c.perguntada), 539);
        EXPECT_EQ(bo()->ultimasRejeicoes().Da(c.perguntada), 539);
        // Split between the two forms, the rejections still reach the limit.
        EXPECT_FALSE(bo()->excessoRejeicoes(c.perguntada));
        for (int i = 0; i < 7; ++i) bo()->registrarRejeicao(539, c.perguntada);
        EXPECT_TRUE(bo()->excessoRejeicoes(c.registrada));
        EXPECT_TRUE(bo()->excessoRejeicoes(c.perguntada));
        // Cleared once, through either form.
        bo()->limparRejeicoes(c.perguntada);
        EXPECT_EQ(Linhas(), std::vector<std::string>{});
        EXPECT_EQ(bo()->ultimaRejeicao(c.registrada), 0);
    }
}

// Rows written before, in whatever form each caller used, are still the
// note's: found, counted and cleared with it; other notes' rows stay.
TEST_F(RejeicoesNota, RowsAlreadyWrittenInOtherFormsAreStillFound) {
    const TIdentidadeNota nota("01", "000402", "01");
    int cStat = 200;
    for (const char* numero : {"402", "000402", "00000402", "0000000402"})
        for (const char* serie : {"1", "01", "001"}) RowEscrita(numero, serie, ++cStat);
    RowEscrita("00000457", "A0", 700);
    RowEscrita("457", "910", 701);
    RowEscrita("4020", "01", 702);
    RowEscrita("000402", "10", 703);
    EXPECT_EQ(bo()->ultimaRejeicao(nota), cStat);
    EXPECT_EQ(bo()->ultimasRejeicoes().Da(nota), cStat);
    EXPECT_EQ(bo()->ultimaRejeicao(TIdentidadeNota("01", "457", "910")), 701);
    EXPECT_EQ(bo()->ultimasRejeicoes().Da(TIdentidadeNota::DaLinha("01", "00000457", "A0")), 701);
    bo()->limparRejeicoes(nota);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"00000457/A0", "457/910", "4020/01", "000402/10"}));
}

}  // namespace
