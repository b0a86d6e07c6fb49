// ctest-label: monitor-window
// ctest-needs: firebird
#include "monitor/lista/carregar_notas.h"

#include <gtest/gtest.h>

#include <map>

#include "banco_lista.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_format.h"
#include "monitor/lista/tempo_emissao.h"
#include "monitor/transmissao/transmissao_notas.h"
#include "support/fuso_maquina.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using namespace monitor;
using listatest::Nota;
using listatest::XmlAssinado;

namespace {

// The present moment for these tests. A note expires once it is a full day old, so 09/12/2026
// 12:00:00 is the limit that the cases below stand around.
const DateTime kAgora = DateTime::FromParts(2026, 12, 10, 12, 0, 0);
// The bracketed part names the second `det` of the signed note, counting from 1; with the XML
// below that is 222, FEIJÃO PRETO.
const std::string kRejeicaoItem = "Rejeição: NCM inexistente - [nItem:2]";
const std::string kXmlTresItens = XmlAssinado({{"111", "ARROZ"}, {"222", "FEIJÃO PRETO"}, {"333", "SAL"}});

// Age wins over the letter: from exactly 1.0 day on even a denied note reads as expired, while
// 0.99 keeps its own text. A note of unknown age does not expire, and a letter other than R or D
// reads as waiting.
TEST(TextoStatus, ByLetterAndAge) {
    struct {
        const char* letra;
        std::optional<double> dias;
        const char* esperado;
    } casos[] = {
        {"T", 0.5, "Aguardando transmissão"},
        {"R", 0.5, "Rejeitada"},
        {"D", 0.99, "Denegada"},
        {"E", 0.0, "Aguardando transmissão"},
        {"", std::nullopt, "Aguardando transmissão"},
        {"T", 1.0, "Prazo Expirado"},
        {"R", 3.0, "Prazo Expirado"},
        {"D", 1.0, "Prazo Expirado"},
        {"R", std::nullopt, "Rejeitada"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoStatus(c.letra, c.dias), c.esperado) << c.letra;
}

TEST(TextoUltimaTentativa, FixedFormatAndNoAttempt) {
    EXPECT_EQ(TextoUltimaTentativa(DateTime::FromParts(2026, 12, 9, 8, 5, 7)), "09/12/2026 08:05:07");
    EXPECT_EQ(TextoUltimaTentativa(DateTime::FromParts(2026, 1, 2)), "02/01/2026 00:00:00");
    EXPECT_EQ(TextoUltimaTentativa(DateTime()), "Não Transmitida");
    // 30/12/1899 is the day a time without a date carries, so it counts as no attempt just like a
    // null value, even with a time of 10:00.
    EXPECT_EQ(TextoUltimaTentativa(DateTime::FromParts(1899, 12, 30)), "Não Transmitida");
    EXPECT_EQ(TextoUltimaTentativa(DateTime::FromParts(1899, 12, 30, 10, 0, 0)), "Não Transmitida");
}

// The age is in days with fractions: one second is 1/86400, and a text with no time counts from
// midnight, so 10/12/2026 at noon is 0.5. A text in another order, or a day that does not exist,
// gives no age rather than an error or zero.
TEST(TempoDesdeEmissao, DaysFromFixedFormatTexts) {
    foundation::ScopedClock relogio(kAgora);
    struct {
        const char* texto;
        std::optional<double> dias;
    } casos[] = {
        {"10/12/2026 12:00:00", 0.0},
        {"09/12/2026 12:00:00", 1.0},
        {"09/12/2026 12:00", 1.0},
        {"09/12/2026 12:00:01", 1.0 - 1.0 / 86400},
        {"10/12/2026", 0.5},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"2026-12-10 10:00:00", std::nullopt},
        {"31/02/2026 10:00", std::nullopt},
    };
    for (const auto& c : casos) {
        // The two sides must agree on whether there is an age before either is dereferenced. The
        // values are compared with a tolerance because fractions of a day are not exact in a
        // double.
        const auto dias = TempoDesdeEmissao(c.texto, kAgora);
        ASSERT_EQ(dias.has_value(), c.dias.has_value()) << c.texto;
        if (dias) {
            EXPECT_NEAR(*dias, *c.dias, 1e-9) << c.texto;
        }
    }
}

TEST(MomentoEmissao, DayPlusExitTimeEmptyOrBadTimeIsMidnight) {
    const DateTime dia = DateTime::FromParts(2026, 12, 9, 0, 0, 0);
    EXPECT_EQ(MomentoEmissao(dia, "13:45:10"), DateTime::FromParts(2026, 12, 9, 13, 45, 10));
    EXPECT_EQ(MomentoEmissao(dia, "13:45"), DateTime::FromParts(2026, 12, 9, 13, 45));
    // The exit time replaces the time already in the day and is not added to it: 07:00 with
    // "13:45" gives 13:45, not 20:45.
    EXPECT_EQ(MomentoEmissao(DateTime::FromParts(2026, 12, 9, 7, 0), "13:45"), DateTime::FromParts(2026, 12, 9, 13, 45));
    EXPECT_EQ(MomentoEmissao(dia, ""), dia);
    EXPECT_EQ(MomentoEmissao(dia, "  "), dia);
    EXPECT_EQ(MomentoEmissao(dia, "xx"), dia);
    // An hour or minute out of range discards the whole text; no part of it is kept.
    EXPECT_EQ(MomentoEmissao(dia, "25:99"), dia);
    // Without a day there is no moment, even when the time is good.
    EXPECT_TRUE(MomentoEmissao(DateTime(), "10:00").IsNull());
}

TEST(RetornoLegivel, ReadableAnswers) {
    // Used with two statuses to show that the words alone do not decide: with 301 it becomes the
    // fixed denial text, with 302 it stays as received.
    const std::string denegado = "Uso Denegado: irregularidade fiscal do emitente";
    // Long enough, and with a line break and accents near its end, to show an answer that is
    // passed on neither cut nor altered.
    const std::string longo = std::string(1900, 'x') + "\r\nAção não concluída";
    // The denial text needs both a word of denial, in any case, and status 301 or 205, which may
    // have blanks around it. Status 806 replaces the answer whatever it says. The [nItem:N] mark
    // is matched with its exact case and needs the signed XML; the two connection failures are
    // recognised by their text, with no status. Item 12 has twelve rows behind it so that reading
    // just its first digit would give the wrong product.
    struct {
        std::string retorno, statusProc, xml, esperado;
    } casos[] = {
        {denegado, "301", "", "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ."},
        {"NFC-e DENEGADA", " 205 ", "", "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ."},
        {"nota denegada na base", "205", "", "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ."},
        {denegado, "302", "", denegado},
        {"qualquer", "806", "",
         "Status: 806 - Rejeição: Operação com ICMS-ST sem informação do CEST. Existem produtos sem CEST; a SEFAZ não "
         "retornou quais os itens. Favor verificar os itens dessa venda."},
        {kRejeicaoItem, "778", kXmlTresItens, "Rejeição: NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO"},
        {"Rejeição - [nItem:3]", "778", kXmlTresItens, "Rejeição.\r\nCódigo/Referência: 333 - SAL"},
        {"Rejeição - [NITEM:3]", "778", kXmlTresItens, "Rejeição - [NITEM:3]"},
        {"Rejeição: x - [nItem:12]", "778",
         XmlAssinado({{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "D"}, {"5", "E"}, {"6", "F"}, {"7", "G"}, {"8", "H"},
                      {"9", "I"}, {"10", "J"}, {"11", "K"}, {"12", "DOZE"}}),
         "Rejeição: x.\r\nCódigo/Referência: 12 - DOZE"},
        // The item cannot be found: the answer stays as SEFAZ gave it.
        {"Rejeição - [nItem:]", "778", kXmlTresItens, "Rejeição - [nItem:]"},
        {"Rejeição - [nItem:", "778", kXmlTresItens, "Rejeição - [nItem:"},
        {"Rejeição - [nItem:9]", "778", kXmlTresItens, "Rejeição - [nItem:9]"},
        {"Rejeição - [nItem:99999999999999]", "778", kXmlTresItens, "Rejeição - [nItem:99999999999999]"},
        {"Rejeição - [nItem:2]", "778", "<NFe><sem", "Rejeição - [nItem:2]"},
        {"Rejeição - [nItem:2]", "778", "   ", "Rejeição - [nItem:2]"},
        {"Rejeição - [nItem:2]", "778", "", "Rejeição - [nItem:2]"},
        {"Não foi possível conectar-se ao servidor remoto", "", "", "A SEFAZ está indisponível no momento tente mais tarde."},
        {"Não foi possível criar um canal seguro para SSL/TLS.", "", "",
         "Falha na comunicação com a SEFAZ. Verifique o certificado digital e suas cadeias."},
        {longo, "225", "", longo},
        {"", "", "", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(RetornoLegivel(c.retorno, c.statusProc, c.xml), c.esperado) << c.retorno;
}

class ListaContingencia : public ::testing::Test {
protected:
    // CarregarNotas takes no time of its own, so the clock is fixed here for the age of a note,
    // and with it the status text, to come out the same on any day.
    ListaContingencia() : relogio_(kAgora) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Lista", "S");
    }
    ~ListaContingencia() override { foundation::ResetLogsForTests(); }

    // Indexes by note number for lookup. If two rows share a number the later one replaces the
    // earlier, so callers compare the size with what they inserted; the test with repeated numbers
    // indexes by order code instead.
    std::map<std::string, TNotaContingencia> PorNumero(const std::vector<TNotaContingencia>& notas) {
        std::map<std::string, TNotaContingencia> m;
        for (const auto& n : notas) m[n.NumeroNF()] = n;
        return m;
    }

    // Members are destroyed in reverse order, after the destructor's body: the database closes
    // first and the folder guard goes last, when the log has already been reset.
    testsupport::ProgramFolderGuard pasta_;
    foundation::ScopedClock relogio_;
    // Built anew for each test, with branch 07 and its NFC-e settings already in place; 07 is also
    // the branch a Nota gets unless told otherwise.
    listatest::BancoLista banco_;
};

TEST_F(ListaContingencia, ListsWaitingRejectedAndDeniedOfUncancelledSalesNewestFirst) {
    const auto h = [](int dia, int hora, int min = 0) { return DateTime::FromParts(2026, 12, dia, hora, min); };
    // What drops out: 104 is denied and cancelled, 106 and 110 are not marked S for contingency,
    // 107 and 112 have a status other than T, R or D, and 109 belongs to branch 08. For a denied
    // note both "N" (103) and NULL (105) mean not cancelled. Notes go in out of time order, so
    // 111, of 10:30, must move ahead of 101.
    Nota notas[] = {
        Nota("101", "T", h(10, 10)),
        Nota("102", "R", h(10, 9)),
        Nota("103", "D", h(10, 8)).Cancelado("N"),
        Nota("104", "D", h(10, 7)).Cancelado("S"),
        Nota("105", "D", h(10, 6)),
        Nota("106", "T", h(10, 5)).Contingencia("N"),
        Nota("107", "A", h(10, 4)),
        Nota("108", "T", h(9, 12)),
        Nota("109", "T", h(10, 11)).Empresa("08"),
        Nota("110", "R", h(10, 11)).Contingencia(""),
        Nota("111", "T", h(10, 10, 30)).Cancelado("S"),
        Nota("112", "E", h(10, 3)),
    };
    for (const auto& n : notas) banco_.Inserir(n);
    std::vector<std::string> numeros;
    for (const auto& n : CarregarNotas(banco_.conexao(), "07")) {
        numeros.push_back(n.NumeroNF());
        EXPECT_EQ(n.MARCADOR(), "N");
    }
    // A waiting note of a cancelled sale is still listed: only denied ones are
    // left out for a cancelled sale.
    EXPECT_EQ(numeros, (std::vector<std::string>{"111", "101", "102", "103", "105", "108"}));
    // An empty or unknown branch gives an empty list; it neither fails nor lists the notes of
    // other branches.
    EXPECT_TRUE(CarregarNotas(banco_.conexao(), "").empty());
    EXPECT_TRUE(CarregarNotas(banco_.conexao(), "99").empty());
}

TEST_F(ListaContingencia, RowTextsOfEveryKindOfNote) {
    // Accents, both kinds of line break and nearly two thousand characters must come back from the
    // database unchanged.
    const std::string comQuebras = "Rejeição: descrição com acentuação ção ã é\r\n" + std::string(1950, 'y') + "\nfim";
    // 203 and 205 are one second apart on either side of the limit: 12:00:00 is exactly one day
    // old and expired, 12:00:01 is still waiting, though both show 12:00. 207 has no date, so no
    // age either and cannot expire. The blank exit time of 208 is shown as stored but counts as
    // midnight, which makes the note twelve hours old. 204 names an item its XML lacks and 209 has
    // no XML, so both keep their answer.
    Nota notas[] = {
        Nota("201", "T", DateTime::FromParts(2026, 12, 10, 9, 30, 15)).Serie("2"),
        Nota("202", "R", DateTime::FromParts(2026, 12, 10, 8, 0))
            .UltimaTransmissao(DateTime::FromParts(2026, 12, 10, 8, 10, 5))
            .Retorno(kRejeicaoItem, "778")
            .Xml(kXmlTresItens),
        Nota("203", "T", DateTime::FromParts(2026, 12, 9, 12, 0)),
        Nota("204", "R", DateTime::FromParts(2026, 12, 9, 11, 59)).Retorno("Rejeição - [nItem:7]").Xml(kXmlTresItens),
        Nota("205", "T", DateTime::FromParts(2026, 12, 9, 12, 0, 1)),
        Nota("206", "D", DateTime::FromParts(2026, 12, 10, 7, 0)).Retorno("Uso Denegado", "301"),
        Nota("207", "T"),
        Nota("208", "R", DateTime::FromParts(2026, 12, 10, 6, 0))
            .HoraSaida(" ")
            .UltimaTransmissao(DateTime::FromParts(1899, 12, 30))
            .Retorno(comQuebras),
        Nota("209", "R", DateTime::FromParts(2026, 12, 10, 5, 0)).Retorno("Rejeição - [nItem:1]"),
    };
    for (const auto& n : notas) banco_.Inserir(n);
    const auto lidas = PorNumero(CarregarNotas(banco_.conexao(), "07"));
    // Also guards the lookups below: a missing or doubled number would shrink the map.
    ASSERT_EQ(lidas.size(), std::size(notas));

    struct {
        const char* numero;
        const char* serie;
        const char* data;
        const char* hora;
        const char* status;
        const char* indStatus;
        const char* tentativa;
        std::string retorno;
        const char* assinada;
    } casos[] = {
        {"201", "02", "10/12/2026", "09:30", "Aguardando transmissão", "T", "Não Transmitida", "", "N"},
        {"202", "01", "10/12/2026", "08:00", "Rejeitada", "R", "10/12/2026 08:10:05",
         "Rejeição: NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO", "S"},
        {"203", "01", "09/12/2026", "12:00", "Prazo Expirado", "T", "Não Transmitida", "", "N"},
        {"204", "01", "09/12/2026", "11:59", "Prazo Expirado", "R", "Não Transmitida", "Rejeição - [nItem:7]", "S"},
        {"205", "01", "09/12/2026", "12:00", "Aguardando transmissão", "T", "Não Transmitida", "", "N"},
        {"206", "01", "10/12/2026", "07:00", "Denegada", "D", "Não Transmitida",
         "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.", "N"},
        {"207", "01", "", "", "Aguardando transmissão", "T", "Não Transmitida", "", "N"},
        {"208", "01", "10/12/2026", " ", "Rejeitada", "R", "Não Transmitida", comQuebras, "N"},
        {"209", "01", "10/12/2026", "05:00", "Rejeitada", "R", "Não Transmitida", "Rejeição - [nItem:1]", "N"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const TNotaContingencia& n = lidas.at(c.numero);
        EXPECT_EQ(n.Serie(), c.serie);
        // A note without a sale date has to show an empty text, so a null date is kept away from
        // the formatter.
        EXPECT_EQ(n.DataEmissao().IsNull() ? "" : foundation::FormatDateTime("dd/mm/yyyy", n.DataEmissao()), c.data);
        EXPECT_EQ(n.HoraEmissao(), c.hora);
        EXPECT_EQ(n.Status(), c.status);
        EXPECT_EQ(n.IndStatus(), c.indStatus);
        EXPECT_EQ(n.UltimaTentativa(), c.tentativa);
        EXPECT_EQ(n.UltimoRetorno(), c.retorno);
        // The signed-XML flag is no longer the list's: the run reads it.
        EXPECT_EQ(TransmissaoNotas::NFCeAssinada(banco_.conexao(), n.Nota()), c.assinada);
        EXPECT_EQ(n.ChaveAcesso(), std::string("CHAVE") + c.numero);
        EXPECT_EQ(n.ChaveAcessoOriginal(), std::string("ORIGINAL") + c.numero);
        EXPECT_EQ(n.CodPedido(), "P1");
    }
}

TEST_F(ListaContingencia, ANotesAgeIsTheTimeBetweenInstantsWhateverTheMachinesZone) {
    // The machine's clock on UTC, the shop at -03:00: 12:00 UTC is 09:00
    // there, so a note of 10:00 the day before is 23 hours old.
    testsupport::FusoMaquina utc("UTC0");
    // The branch needs both its state and the general parameters table for its local time to be
    // worked out.
    banco_.FilialNoCeara();
    banco_.Inserir(Nota("301", "T", DateTime::FromParts(2026, 12, 9, 10, 0)));
    banco_.Inserir(Nota("302", "T", DateTime::FromParts(2026, 12, 9, 9, 0)));
    const auto lidas = PorNumero(CarregarNotas(banco_.conexao(), "07"));
    // Measured from 12:00 without regard to the zones, this note would be 26 hours old and already
    // expired.
    EXPECT_EQ(lidas.at("301").Status(), "Aguardando transmissão");
    // 09:00 of the day before, on the shop's clock, is exactly 24 hours earlier, and the limit
    // itself counts as expired.
    EXPECT_EQ(lidas.at("302").Status(), "Prazo Expirado");
}

TEST_F(ListaContingencia, AnItemThatCannotBeFoundIsLoggedAndTheReloadGoesOn) {
    banco_.Inserir(Nota("301", "R", DateTime::FromParts(2026, 12, 10, 9, 0)).Retorno("Rejeição - [nItem:5]").Xml(kXmlTresItens));
    banco_.Inserir(Nota("302", "R", DateTime::FromParts(2026, 12, 10, 8, 0)).Retorno(kRejeicaoItem).Xml(kXmlTresItens));
    const auto lidas = CarregarNotas(banco_.conexao(), "07");
    ASSERT_EQ(lidas.size(), 2u);
    // The newer note comes first. Its XML ends at item 3, so item 5 is not found and the answer
    // stays as received, while the next row still gets its product.
    EXPECT_EQ(lidas[0].UltimoRetorno(), "Rejeição - [nItem:5]");
    EXPECT_EQ(lidas[1].UltimoRetorno(), "Rejeição: NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO");
    const std::string log = testsupport::ReadFile(foundation::GetLog().NomeArquivo());
    EXPECT_NE(log.find("Item da rejeição não localizado: item 5 ausente no XML assinado."), std::string::npos) << log;
}

// Every row, and the signed XML of the rows whose rejection names an item,
// is read in the reload's one reading transaction: a reload with item
// rejections starts no more transactions nor statements than one without.
// Only those rows' XML is read: every row here holds one, and a reload
// reads none of them until a rejection names an item, but for the cursor's
// last row, whose XML the cursor's end fetches so that the row stays
// readable once its transaction is over.
TEST_F(ListaContingencia, NotesNeedingTheirXmlCostTheReloadNoTransactionOrStatement) {
    // Notes 501 to 506 alternate between waiting and rejected. They all hold an XML, but no answer
    // names an item, so none needs to be opened for its text.
    for (int i = 0; i < 6; ++i)
        banco_.Inserir(Nota(std::to_string(501 + i), i % 2 ? "R" : "T", DateTime::FromParts(2026, 12, 10, 8, i))
                           .Retorno(i % 2 ? "Rejeição: sem item" : "")
                           .Xml(kXmlTresItens));
    auto& conexao = banco_.conexao();
    struct Custo {
        std::vector<uint64_t> instrucoes;  // transactions, statements prepared, statements run
        uint64_t xmlsLidos = 0;
    };
    // The connection's counters keep growing, so the cost of one reload is the difference between
    // the values before and after it. Nothing else may use the connection in between.
    const auto recarga = [&conexao](size_t esperadas) {
        const auto antes = conexao.Counts();
        EXPECT_EQ(CarregarNotas(conexao, "07").size(), esperadas);
        const auto depois = conexao.Counts();
        return Custo{{depois.transactions - antes.transactions, depois.prepared - antes.prepared,
                      depois.executed - antes.executed},
                     depois.blobs_read - antes.blobs_read};
    };
    recarga(6);  // the attachment's first reload also reads what it keeps for its life
    // Measured on the second reload, so that one-time reads of the connection do not count as part
    // of its cost.
    const Custo semXml = recarga(6);
    EXPECT_EQ(semXml.xmlsLidos, 1u);  // the last row's
    // Four rejections that do name an item. They are of 09:00, later than the first six, so the
    // last row of the list is still 501.
    for (int i = 0; i < 4; ++i)
        banco_.Inserir(Nota(std::to_string(511 + i), "R", DateTime::FromParts(2026, 12, 10, 9, i))
                           .Retorno(kRejeicaoItem, "778")
                           .Xml(kXmlTresItens));
    const Custo comXml = recarga(10);
    // Compares transactions, prepared and executed statements together: four more XMLs may not add
    // to any of them.
    EXPECT_EQ(comXml.instrucoes, semXml.instrucoes);
    // The four rejections' XML, and the last row's when it is not one of them.
    EXPECT_GE(comXml.xmlsLidos, 4u);
    EXPECT_LE(comXml.xmlsLidos, 5u);
    for (const auto& n : CarregarNotas(conexao, "07")) {
        // Comparing as text is enough because the numbers here have three digits each.
        if (n.NumeroNF() < "511") continue;
        EXPECT_EQ(n.UltimoRetorno(), "Rejeição: NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO");
    }
}

// A rejection's item is the listed row's own signed XML, in whatever form
// the row keeps its number and series, beside other rows of the same note
// number in other forms of the series.
TEST_F(ListaContingencia, TheItemOfARejectionComesFromTheListedRowsOwnXml) {
    // Several pairs differ just in how the series is stored: 401 with "1" and "01" both show 01,
    // and 403 with "910" and "A0" both show 910. A lookup by the series shown could therefore pick
    // the other row's XML.
    struct Caso {
        const char* numero;  // as stored
        const char* serie;   // as stored
        const char* serieMostrada;
    } casos[] = {
        {"401", "1", "01"},   {"401", "01", "01"},  {"402", "001", "01"}, {"403", "910", "910"},
        {"403", "A0", "910"}, {"404", "B0", "920"}, {"000405", "01", "01"}, {"406", "U", "U"},
        {"407", "2", "02"},   {"407", "002", "02"},
    };
    int linha = 0;
    // A minute more for each row keeps the emission times distinct.
    for (const auto& c : casos) {
        Nota n(c.numero, "R", DateTime::FromParts(2026, 12, 10, 10, linha++));
        n.Serie(c.serie).Retorno(kRejeicaoItem, "778");
        // The second item, the one the rejection names, carries the stored number and series in
        // its code and description, so an XML taken from another row shows up in the text.
        n.Xml(XmlAssinado({{"1", "A"}, {std::string("C") + c.numero + c.serie, std::string("DE ") + c.numero + "/" + c.serie}}));
        n.codPedido = std::string(c.numero) + "/" + c.serie;  // tells the rows of one number apart
        banco_.Inserir(n);
    }
    std::map<std::string, TNotaContingencia> lidas;
    for (const auto& n : CarregarNotas(banco_.conexao(), "07")) lidas[n.CodPedido()] = n;
    // The order codes are unique, so an equal size means that each stored row was listed.
    ASSERT_EQ(lidas.size(), std::size(casos));
    for (const auto& c : casos) {
        const std::string linhaGravada = std::string(c.numero) + "/" + c.serie;
        SCOPED_TRACE(linhaGravada);
        const TNotaContingencia& n = lidas.at(linhaGravada);
        EXPECT_EQ(n.Serie(), c.serieMostrada);
        // For 401 stored with series "1" the text ends in "C4011 - DE 401/1", and for the row with
        // "01" in "C40101 - DE 401/01", although both show series 01.
        EXPECT_EQ(n.UltimoRetorno(), std::string("Rejeição: NCM inexistente.\r\nCódigo/Referência: C") + c.numero +
                                         c.serie + " - DE " + linhaGravada);
    }
}

}  // namespace
