// ctest-label: monitor-window
#include "monitor/lista/nota_contingencia.h"

#include <gtest/gtest.h>

#include <string>

using foundation::DateTime;
using monitor::TCamposNota;
using monitor::TNotaContingencia;

namespace {

// Every column of a row, as the grid and a run read them.
std::string Colunas(const TNotaContingencia& n) {
    const std::string data = n.DataEmissao().IsNull() ? "<nula>" : std::to_string(n.DataEmissao().Ticks());
    return n.NumeroNF() + "|" + n.Serie() + "|" + data + "|" + n.HoraEmissao() + "|" + n.Status() + "|" +
           n.UltimaTentativa() + "|" + n.UltimoRetorno() + "|" + n.MARCADOR() + "|" + n.IndStatus() + "|" +
           n.ChaveAcesso() + "|" + n.CodPedido() + "|" + n.ChaveAcessoOriginal();
}

TCamposNota Campos(std::string_view status, std::string_view retorno) {
    return TCamposNota{
        .CodEmpresa = "07",
        .NumeroNF = "000124",
        .SerieNota = "910",
        .Serie = "910",
        .DataEmissao = DateTime::FromParts(2026, 12, 10),
        .HoraEmissao = "09:3ç",
        .Status = status,
        .UltimaTransmissao = DateTime::FromParts(2026, 12, 10, 9, 35, 7),
        .UltimoRetorno = retorno,
        .IndStatus = "R",
        .ChaveAcesso = "35261200000000000000650910000001241000001240",
        .CodPedido = "",
        .ChaveAcessoOriginal = "ORIGINAL",
    };
}

}  // namespace

// A row keeps its texts in one buffer and some of them as codes: each
// column must read back as it was given, whatever the status and the
// answer, and whatever is changed afterwards.
TEST(NotaContingencia, ColumnsReadBackAsGivenAndSurviveChanges) {
    const std::string longo(70000, 'x');  // longer than the answer column ever is
    struct {
        const char* status;
        std::string retorno;
    } casos[] = {
        {monitor::kStatusAguardando, monitor::kRetornoSefazIndisponivel},
        {monitor::kStatusRejeitada, "Rejeição: 778 - NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO"},
        {monitor::kStatusDenegada, monitor::kRetornoDenegada},
        {monitor::kStatusPrazoExpirado, monitor::kRetornoSemCest},
        {"outro texto", monitor::kRetornoFalhaCanalSeguro},
        {monitor::kStatusAguardando, ""},
        {monitor::kStatusAguardando, longo},
    };
    for (const auto& c : casos) {
        TNotaContingencia nota(Campos(c.status, c.retorno));
        const std::string esperado = "000124|910|" + std::to_string(DateTime::FromParts(2026, 12, 10).Ticks()) +
                                     "|09:3ç|" + c.status + "|10/12/2026 09:35:07|" + c.retorno +
                                     "|N|R|35261200000000000000650910000001241000001240||ORIGINAL";
        EXPECT_EQ(Colunas(nota), esperado) << c.status;
        EXPECT_EQ(nota.Nota().SerieGravada(), "A0");
        EXPECT_EQ(nota.Nota().Numero(), "000124");

        nota.Marcar(true);
        nota.DefinirStatus(monitor::kStatusTransmitindo);
        std::string mudado = esperado;
        mudado.replace(mudado.find(c.status), std::string(c.status).size(), monitor::kStatusTransmitindo);
        mudado.replace(mudado.find("|N|R|"), 5, "|S|R|");
        EXPECT_EQ(Colunas(nota), mudado) << c.status;
        nota.DefinirStatus("um texto sem código");
        EXPECT_EQ(nota.Status(), "um texto sem código");
        nota.DefinirStatus(c.status);
        nota.Marcar(false);
        EXPECT_EQ(Colunas(nota), esperado) << c.status;
    }
}

// The original key is kept once when it is the key; both read back, also
// after a change rebuilt the row, and an empty key is not "equal".
TEST(NotaContingencia, AnOriginalKeyThatIsTheKeyReadsBack) {
    const std::string chave = "35261200000000000000650910000001241000001240";
    struct {
        std::string chave, original;
    } casos[] = {{chave, chave}, {chave, ""}, {"", ""}, {"", chave}, {chave, chave.substr(0, 43) + "1"}};
    for (const auto& c : casos) {
        TCamposNota campos = Campos(monitor::kStatusAguardando, "");
        campos.ChaveAcesso = c.chave;
        campos.ChaveAcessoOriginal = c.original;
        TNotaContingencia nota(campos);
        nota.DefinirStatus("outro");
        const TNotaContingencia copia = nota;
        EXPECT_EQ(copia.ChaveAcesso(), c.chave);
        EXPECT_EQ(copia.ChaveAcessoOriginal(), c.original);
        EXPECT_EQ(copia.CodPedido(), "");
    }
}

TEST(NotaContingencia, NullMomentsAndAnEmptyRow) {
    TCamposNota campos = Campos(monitor::kStatusAguardando, "");
    campos.DataEmissao = DateTime();
    campos.UltimaTransmissao = DateTime();
    const TNotaContingencia nota(campos);
    EXPECT_TRUE(nota.DataEmissao().IsNull());
    EXPECT_EQ(nota.UltimaTentativa(), monitor::kNaoTransmitida);
    campos.UltimaTransmissao = DateTime::FromParts(1899, 12, 30, 10, 0, 0);  // the database's day zero
    EXPECT_EQ(TNotaContingencia(campos).UltimaTentativa(), monitor::kNaoTransmitida);

    const TNotaContingencia vazia;
    EXPECT_TRUE(vazia.Nota().Vazia());
    EXPECT_EQ(vazia.NumeroNF(), "");
    EXPECT_FALSE(vazia.Marcada());
}
