// ctest-label: speed
// ctest-needs: firebird
// The list reads no signed XML and sorts in memory: it must give the rows,
// order and texts the engine gave when it sorted rows carrying the XML. The
// signed-XML flag that query gave each row is now the run's own read, which
// must give the same.
#include <gtest/gtest.h>

#include "banco_lista.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/lista/tempo_emissao.h"
#include "monitor/transmissao/transmissao_notas.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using namespace monitor;
using listatest::Nota;
using listatest::XmlAssinado;

namespace {

// The list as it was read before: the engine sorting rows that carried the
// signed XML, and the XML read on every row.
const char* const kConsultaAnterior =
    "SELECT NUMNFCE, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA, STATUS, CHAVEACESSO, CHAVEACESSOORIGINAL, "
    "ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, IIF(COMPLNFCE.NFCEASSINADAXML <> \"\", \"S\", \"N\" ) AS NFCEASSINADA, "
    "STATUSPROC, NFCEASSINADAXML FROM COMPLNFCE INNER JOIN NFSAIDC ON (NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA) "
    "AND (NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE) AND (NFSAIDC.SERIE = COMPLNFCE.SERIE) WHERE CODEMPRESA = :PCODEMPRESA "
    "AND ((STATUS = 'T') OR (STATUS = 'R') OR ((STATUS = 'D') AND COALESCE(NFSAIDC.CANCELADO,'N')= 'N')) AND "
    "STATUSCONTINGENCIA = 'S' ORDER BY DT_EMISSAO DESC, HORASAIDA DESC";

// A row of the earlier list, with the flag its query gave.
struct LinhaAnterior {
    TNotaContingencia nota;
    std::string assinada;                    // NFCEASSINADA
    foundation::TIdentidadeNota identidade;  // as the row built it when it was read
};

std::vector<LinhaAnterior> ListaAnterior(foundation::SqlConnection& conexao, const std::string& filial) {
    std::vector<LinhaAnterior> notas;
    foundation::SqlQuery query(conexao, kConsultaAnterior);
    query.ParamByName("PCODEMPRESA").SetString(filial);
    for (query.Open(); !query.Eof(); query.Next()) {
        const std::string numero = query.FieldByName("NUMNFCE").AsString();
        const std::string serie = foundation::TFuncoes::ConverterSerie(query.FieldByName("SERIE").AsString(), false, false);
        const DateTime dataEmissao = foundation::DataDoBanco(query.FieldByName("DT_EMISSAO").AsDateTime()).DateOnly();
        const std::string horaSaida = query.FieldByName("HORASAIDA").AsString();
        const std::string hora = foundation::Copy(horaSaida, 1, 5);
        const std::string indStatus = query.FieldByName("STATUS").AsString();
        const std::string status = TextoStatus(indStatus, TempoDesdeEmissao(MomentoEmissao(dataEmissao, horaSaida), foundation::Clock::Now()));
        const std::string retorno = RetornoLegivel(query.FieldByName("ULTIMORETORNOSEFAZ").AsString(),
                                                   query.FieldByName("STATUSPROC").AsString(),
                                                   query.FieldByName("NFCEASSINADAXML").AsString());
        const std::string chave = query.FieldByName("CHAVEACESSO").AsString();
        const std::string codPedido = query.FieldByName("CODPEDIDO").AsString();
        const std::string chaveOriginal = query.FieldByName("CHAVEACESSOORIGINAL").AsString();
        const TCamposNota campos{
            .CodEmpresa = filial,
            .NumeroNF = numero,
            .SerieNota = serie,
            .Serie = serie,
            .DataEmissao = dataEmissao,
            .HoraEmissao = hora,
            .Status = status,
            .UltimaTransmissao = query.FieldByName("ULTIMATRANSMISSAO").AsDateTime(),
            .UltimoRetorno = retorno,
            .IndStatus = indStatus,
            .ChaveAcesso = chave,
            .CodPedido = codPedido,
            .ChaveAcessoOriginal = chaveOriginal,
        };
        notas.push_back({TNotaContingencia(campos), query.FieldByName("NFCEASSINADA").AsString(),
                         foundation::TIdentidadeNota::DaLinha(filial, numero, query.FieldByName("SERIE").AsString())});
    }
    return notas;
}

std::string Linha(const TNotaContingencia& n) {
    const std::string data = n.DataEmissao().IsNull() ? "<nula>" : std::to_string(n.DataEmissao().Ticks());
    return n.NumeroNF() + "|" + n.Serie() + "|" + data + "|" + n.HoraEmissao() + "|" + n.Status() + "|" +
           n.UltimaTentativa() + "|" + n.UltimoRetorno() + "|" + n.MARCADOR() + "|" + n.IndStatus() + "|" +
           n.ChaveAcesso() + "|" + n.CodPedido() + "|" + n.ChaveAcessoOriginal();
}

class ListaIgual : public ::testing::Test {
protected:
    ListaIgual() : relogio_(DateTime::FromParts(2026, 12, 10, 12, 0, 0)) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Lista", "S");
    }
    ~ListaIgual() override { foundation::ResetLogsForTests(); }

    testsupport::ProgramFolderGuard pasta_;
    foundation::ScopedClock relogio_;
    listatest::BancoLista banco_;
};

TEST_F(ListaIgual, RowsOrderAndTextsAreThoseOfTheEngineSortedQueryWithTheXml) {
    const std::string xml = XmlAssinado({{"111", "ARROZ"}, {"222", "FEIJÃO PRETO"}, {"333", "SAL"}});
    const auto h = [](int dia, int hora, int min = 0, int seg = 0) {
        return DateTime::FromParts(2026, 12, dia, hora, min, seg);
    };
    std::vector<Nota> notas = {
        // Rejections naming an item: with the XML, an item missing from it,
        // no XML, an XML of spaces, and an item on a note of another series.
        Nota("1", "R", h(10, 9)).Retorno("Rejeição: 778 - NCM inexistente - [nItem:2]", "778").Xml(xml),
        Nota("2", "R", h(10, 8)).Retorno("Rejeição - [nItem:9]").Xml(xml),
        Nota("3", "R", h(10, 7)).Retorno("Rejeição - [nItem:1]"),
        Nota("4", "R", h(10, 6)).Retorno("Rejeição - [nItem:1]").Xml("   "),
        Nota("25", "R", h(10, 5)).Retorno("Rejeição - [nItem:1]").Xml("\r\n\t"),
        Nota("26", "R", h(10, 4)).Retorno("Rejeição - [nItem:1]"),  // an empty blob, set below
        Nota("5", "R", h(9, 23, 59)).Serie("91").Retorno("Rejeição: 999 - [nItem:3]").Xml(xml),
        // The other readable answers and the plain ones.
        Nota("6", "D", h(9, 20)).Retorno("Rejeição: Uso Denegado", "301").Xml(xml),
        Nota("7", "R", h(9, 19)).Retorno("x", "806"),
        Nota("8", "T", h(9, 18)).Retorno("Não foi possível conectar-se ao servidor remoto").Xml(xml),
        Nota("9", "T", h(9, 17)).Retorno("Não foi possível criar um canal seguro para SSL/TLS."),
        Nota("10", "T", h(8, 10)).UltimaTransmissao(h(8, 10, 5, 7)).Xml("\r\n"),
        // For the flag alone: blanks before text, a single blank, text
        // followed by blanks, an empty blob.
        Nota("27", "T", h(8, 9)).Xml("  <NFe/>"),
        Nota("28", "T", h(8, 8)).Xml(" "),
        Nota("29", "T", h(8, 7)).Xml("<NFe/>   "),
        Nota("30", "T", h(8, 6)),
        // The order: times written as the ERP writes them ("9:00" after
        // "10:00" as texts), trailing spaces, seconds, empty and NULL times,
        // NULL dates, a day's midnight.
        Nota("11", "T", h(7, 9)).HoraSaida("9:00"),
        Nota("12", "T", h(7, 10)).HoraSaida("10:00"),
        Nota("13", "T", h(7, 11)).HoraSaida("10:30 "),
        Nota("14", "T", h(7, 12)).HoraSaida("10:30:01"),
        Nota("15", "T", h(7, 13)).HoraSaida(""),
        Nota("16", "T", h(7, 0)),
        Nota("17", "T"),
        Nota("18", "R").Retorno("Rejeição - [nItem:3]").Xml(xml),
        Nota("19", "T", h(6, 0)).HoraSaida(" "),
        // Left out: another branch, an authorised note, a cancelled denied
        // sale, a note that is not a contingency one.
        Nota("20", "T", h(10, 10)).Empresa("08"),
        Nota("21", "A", h(10, 10)),
        Nota("22", "D", h(10, 10)).Cancelado("S"),
        Nota("23", "T", h(10, 10)).Contingencia("N"),
        Nota("24", "D", h(5, 10)).Cancelado("N"),
    };
    for (const auto& n : notas) banco_.Inserir(n);
    // A NULL exit time on a dated sale, an exit time on an undated one.
    banco_.Executar("UPDATE NFSAIDC SET HORASAIDA = NULL WHERE NUMNF = '15'");
    banco_.Executar("UPDATE NFSAIDC SET HORASAIDA = '08:00' WHERE NUMNF = '18'");
    banco_.Executar("UPDATE COMPLNFCE SET NFCEASSINADAXML = '' WHERE NUMNFCE IN ('26', '30')");

    const auto anterior = ListaAnterior(banco_.conexao(), "07");
    const auto agora = CarregarNotas(banco_.conexao(), "07");
    ASSERT_EQ(anterior.size(), 26u);
    ASSERT_EQ(agora.size(), anterior.size());
    std::string flags;
    for (size_t i = 0; i < anterior.size(); ++i) {
        EXPECT_EQ(Linha(agora[i]), Linha(anterior[i].nota)) << "row " << i;
        // The note's identity, now built when asked for.
        const foundation::TIdentidadeNota identidade = agora[i].Nota();
        EXPECT_EQ(identidade, anterior[i].identidade) << "row " << i;
        EXPECT_EQ(identidade.CodEmpresa() + "|" + identidade.Numero() + "|" + identidade.Serie(),
                  anterior[i].identidade.CodEmpresa() + "|" + anterior[i].identidade.Numero() + "|" +
                      anterior[i].identidade.Serie())
            << "row " << i;
        // The flag the run reads for the note when it consults it.
        const std::string assinada = TransmissaoNotas::NFCeAssinada(banco_.conexao(), agora[i].Nota());
        EXPECT_EQ(assinada, anterior[i].assinada) << "note " << agora[i].NumeroNF();
        flags += agora[i].NumeroNF() + "=" + assinada + " ";
    }
    // Both kinds are in the table: S for text, N for NULL, empty and blanks.
    EXPECT_EQ(flags,
              "1=S 2=S 3=N 4=N 25=S 26=N 5=S 6=S 7=N 8=S 9=N 10=S 27=S 28=N 29=S 30=N 11=N 14=N 13=N 12=N 16=N "
              "15=N 19=N 24=N 18=S 17=N ");
    // The rejection naming an item still shows the item.
    EXPECT_EQ(agora[0].UltimoRetorno(), "Rejeição: 778 - NCM inexistente.\r\nCódigo/Referência: 222 - FEIJÃO PRETO");
}

}  // namespace
