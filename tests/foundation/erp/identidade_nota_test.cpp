// ctest-label: note-identity
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "foundation/erp/identidade_nota.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

using foundation::TIdentidadeNota;

namespace {

struct Formas {
    const char* numero;
    const char* serie;
    const char* gravada;
    const char* mostrada;
    const char* semZeros;
    const char* formatado;
};

// Every form of a note's number and series, from whichever form it entered in.
TEST(IdentidadeNota, GivesEachFormOfTheNumberAndSeries) {
    const Formas casos[] = {
        {"00000457", "910", "A0", "910", "457", "00000457"},
        {"00000457", "A0", "A0", "910", "457", "00000457"},
        {"457", "a0", "A0", "910", "457", "00000457"},
        {"000123", "1", "01", "01", "123", "00000123"},
        {"123", "01", "01", "01", "123", "00000123"},
        {" 123 ", "001", "01", "01", "123", "00000123"},
        {"7", "920", "B0", "920", "7", "00000007"},
        {"1234567890", "G9", "G9", "979", "1234567890", "1234567890"},
        {"0", "10", "10", "10", "0", "00000000"},
        {"5", "u", "U", "U", "5", "00000005"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + "/" + c.serie);
        const TIdentidadeNota nota("01", c.numero, c.serie);
        EXPECT_EQ(nota.SerieGravada(), c.gravada);
        EXPECT_EQ(nota.SerieMostrada(), c.mostrada);
        EXPECT_EQ(nota.NumeroSemZeros(), c.semZeros);
        EXPECT_EQ(nota.NumeroFormatado(), c.formatado);
        EXPECT_EQ(nota.Serie(), foundation::UpperCase(foundation::Trim(c.serie)));
        // Built again from its own forms, it is the same note.
        EXPECT_EQ(TIdentidadeNota("01", nota.Numero(), nota.SerieGravada()), nota);
        EXPECT_EQ(TIdentidadeNota("01", nota.Numero(), nota.SerieMostrada()), nota);
    }
}

// The number keeps the form the ERP stored it in; every other form is
// offered for a row whose stored form is not known.
TEST(IdentidadeNota, KeepsTheStoredNumberAndListsItsOtherForms) {
    const TIdentidadeNota nota("01", "000123", "1");
    EXPECT_EQ(nota.Numero(), "000123");
    const auto formas = nota.FormasNumero();
    ASSERT_EQ(formas.size(), 8u);
    EXPECT_EQ(formas.front(), "123");
    EXPECT_EQ(formas[3], "000123");
    EXPECT_EQ(formas.back(), "0000000123");
}

// A row enters in the form the list shows; a key names the note it was
// made for, found among the forms the number may be stored in.
TEST(IdentidadeNota, EntersFromATableRowOrFromAnAccessKey) {
    const TIdentidadeNota linha = TIdentidadeNota::DaLinha("01", "00000457", "A0");
    EXPECT_EQ(linha.Serie(), "910");
    EXPECT_EQ(linha.SerieGravada(), "A0");
    EXPECT_EQ(linha.Numero(), "00000457");

    const std::string chave = "3524051122233300018165" "910" "000000457" "9" "12345678" "3";
    const auto daChave = TIdentidadeNota::DaChave("01", chave);
    ASSERT_TRUE(daChave);
    EXPECT_EQ(daChave->Chave(), chave);
    EXPECT_EQ(daChave->SerieGravada(), "A0");
    EXPECT_EQ(daChave->NumeroSemZeros(), "457");
    const auto formas = daChave->FormasNumero();
    EXPECT_NE(std::find(formas.begin(), formas.end(), "00000457"), formas.end());
    EXPECT_FALSE(TIdentidadeNota::DaChave("01", chave.substr(1)));
    EXPECT_FALSE(TIdentidadeNota::DaChave("01", ""));
}

// Anything but digits and an ERP series is refused where it enters, so no
// file name made from a note leaves its folder.
TEST(IdentidadeNota, RefusesWhatIsNoNote) {
    const std::vector<std::array<const char*, 3>> invalidas = {
        {"01", "1/../../x", "1"}, {"01", "../123", "1"}, {"01", "12a", "1"},  {"01", "", "1"},
        {"01", "12345678901", "1"}, {"01", "123", ""},   {"01", "123", "1/"}, {"01", "123", "H0"},
        {"01", "123", "AA"},      {"01", "123", "9100"}, {"01", "123", ".."}, {"", "123", "1"},
        {"0/1", "123", "1"},      {"01", "1\n2", "1"},
    };
    for (const auto& [empresa, numero, serie] : invalidas) {
        SCOPED_TRACE(std::string(empresa) + "|" + numero + "|" + serie);
        EXPECT_FALSE(TIdentidadeNota::Valida(empresa, numero, serie));
        EXPECT_THROW(TIdentidadeNota(empresa, numero, serie), foundation::Erro);
    }
    EXPECT_THROW(TIdentidadeNota("01", "123", "1", "3524"), foundation::Erro);
    EXPECT_THROW(TIdentidadeNota("01", "123", "1", std::string(43, '1') + "x"), foundation::Erro);
    EXPECT_EQ(TIdentidadeNota("01", "123", "1", std::string(44, '1')).Chave(), std::string(44, '1'));
}

// Every way a caller writes one note gives one note: equal, one key, one
// canonical number and series, one order code. Forms of the number, forms
// of the series, stored against shown.
TEST(IdentidadeNota, EveryFormOfOneNoteIsTheSameNote) {
    struct Nota {
        const char* numero;
        const char* serie;
        bool daLinha;  // entered as a table row holds it (stored series)
    };
    struct Caso {
        std::vector<Nota> formas;
        const char* numeroCanonico;
        const char* serieCanonica;
        const char* codigoPedido;
        std::vector<std::string> formasSerie;
    };
    const std::vector<Caso> casos = {
        {{{"402", "1", false}, {"00000402", "1", false}, {"0000000402", "01", false}, {"000402", "01", true},
          {"402", "001", false}},
         "00000402", "1", "01000402", {"1", "01", "001"}},
        {{{"00000457", "910", false}, {"457", "A0", true}, {"0000000457", "a0", false}, {"457", "A0", false}},
         "00000457", "910", "A0000457", {"910", "A0"}},
        {{{"123", "10", false}, {"000123", "010", false}, {"00000123", "10", true}},
         "00000123", "10", "10000123", {"10", "010"}},
        {{{"1234567890", "979", false}, {"1234567890", "G9", true}}, "1234567890", "979", "G9567890", {"979", "G9"}},
        {{{"5", "U", false}, {"05", "u", false}}, "00000005", "U", "U000005", {"U"}},
    };
    for (const Caso& c : casos) {
        const auto identidade = [](const Nota& n) {
            return n.daLinha ? TIdentidadeNota::DaLinha("01", n.numero, n.serie)
                             : TIdentidadeNota("01", n.numero, n.serie);
        };
        const TIdentidadeNota primeira = identidade(c.formas.front());
        for (const Nota& n : c.formas) {
            SCOPED_TRACE(std::string(n.numero) + "/" + n.serie + (n.daLinha ? " (row)" : ""));
            EXPECT_TRUE(TIdentidadeNota::Valida("01", n.numero, n.serie));
            const TIdentidadeNota nota = identidade(n);
            EXPECT_EQ(nota, primeira);
            EXPECT_EQ(nota.Identificador(), primeira.Identificador());
            EXPECT_EQ(nota.NumeroCanonico(), c.numeroCanonico);
            EXPECT_EQ(nota.SerieCanonica(), c.serieCanonica);
            EXPECT_EQ(nota.CodigoPedido(), c.codigoPedido);
            EXPECT_EQ(nota.FormasSerie(), c.formasSerie);
            const auto formas = nota.FormasNumero();
            for (const Nota& outra : c.formas)
                EXPECT_NE(std::find(formas.begin(), formas.end(), foundation::Trim(outra.numero)), formas.end());
            // The key a note carries does not make it another note.
            EXPECT_EQ(nota.ComChave(std::string(44, '1')), primeira);
        }
    }
    // Other notes stay other notes.
    const TIdentidadeNota nota("01", "402", "1");
    EXPECT_FALSE(nota == TIdentidadeNota("01", "4020", "1"));
    EXPECT_FALSE(nota == TIdentidadeNota("01", "402", "10"));
    EXPECT_FALSE(nota == TIdentidadeNota("02", "402", "1"));
    EXPECT_NE(nota.Identificador(), TIdentidadeNota("01", "402", "10").Identificador());
    EXPECT_NE(TIdentidadeNota("01", "457", "910"), TIdentidadeNota("01", "457", "91"));
}

// An identity that names no note gives nothing a query or a file name
// could use.
TEST(IdentidadeNota, AnEmptyIdentityIsRefusedWhereItIsUsed) {
    const TIdentidadeNota vazia;
    EXPECT_TRUE(vazia.Vazia());
    EXPECT_THROW(vazia.NomeArquivo("DANF", ".xml"), foundation::Erro);
    EXPECT_THROW(vazia.CodigoPedido(), foundation::Erro);
    EXPECT_THROW(vazia.Identificador(), foundation::Erro);
    EXPECT_THROW(vazia.FormasNumero(), foundation::Erro);
    EXPECT_THROW(vazia.FormasSerie(), foundation::Erro);
    foundation::SqlParametros parametros;
    EXPECT_THROW(vazia.Vincular(parametros, "E", "N", "S"), foundation::Erro);
    EXPECT_TRUE(parametros.empty());
    EXPECT_EQ(TIdentidadeNota("01", "00000457", "910").NomeArquivo("DANF", ".xml"), "DANF00000457_910.xml");
    EXPECT_EQ(TIdentidadeNota::DaLinha("01", "000123", "01").NomeArquivo("XML_LOTE", ".XML"), "XML_LOTE000123_01.XML");
}

}  // namespace

// A file named after a note carries its branch, trimmed, the number in its
// canonical form and the series as shown: one name for one note, however
// its callers wrote it.
TEST(IdentidadeNota, NamesAFileWithItsBranch) {
    EXPECT_EQ(TIdentidadeNota(" 02 ", "000123", "A0").NomeArquivoComFilial(), "02_00000123_910");
    EXPECT_EQ(TIdentidadeNota("02", "123", "910").NomeArquivoComFilial(), "02_00000123_910");
    EXPECT_EQ(TIdentidadeNota("1", "7", "1").NomeArquivoComFilial(), "1_00000007_01");
    EXPECT_EQ(TIdentidadeNota("1", "0000000007", "001").NomeArquivoComFilial(), "1_00000007_01");
    EXPECT_THROW(TIdentidadeNota().NomeArquivoComFilial(), foundation::Erro);
    EXPECT_THROW(TIdentidadeNota().Descricao(), foundation::Erro);
}
