// ctest-label: monitor-startup
// ctest-needs: firebird
// The monitor's writes of a note's status, the contingency flags and the
// excessive-use block; the permission and automatic-skip rules; the
// heartbeat in its own transaction.
#include "foundation/erp/identidade_nota.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/monitor_fixture.h"
#include "monitor/temporizadores/atividade.h"

#include "emission/control/consumo_indevido_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"

using namespace testmonitor;
using foundation::DateTime;

namespace {

// The tests set up note, rejection and ParaNFCE rows, call the contingency functions on the
// monitor's connection, and read the rows back to see what was stored. The functions share state
// that the fixture prepares: the current branch, the global company code, the loaded ConfigNFCe()
// record and that one connection. Most writes must leave the connection outside a transaction, and
// the heartbeat depends on this because it declines to write inside one. Tests that depend on the
// time fix it with ScopedClock, so that block ends and heartbeats can be compared exactly.
const std::string kChave = "35240511222333000181650010000003101876543210";

class FuncoesContingenciaTest : public MonitorTest {
protected:
    // The order matters: the connection comes first, and the branch is set before
    // CarregarConfigNFCe, which looks up the row by it. The company code is set apart from the
    // branch because BloquearContingencia and BloquearConsumoIndevido take no company argument.
    FuncoesContingenciaTest() {
        Conectar();
        monitor::ParamMonitor().Filial = "01";
        monitor::DefinirCodEmpresaGlobal("01");
        monitor::CarregarConfigNFCe();
        foundation::GetSessao().setFilialLogada("01", &conexaoTeste_);
    }
    // The COMPLNFCE row is inserted or replaced by its company, number and series, so a repeated
    // call changes the note instead of adding one. The NFSAIDC row is only updated: for a number
    // without such a row, the date and time are silently not stored.
    void Nota(const std::string& numero, const std::string& status, const std::string& data, const std::string& hora,
              const std::string& serie = "01") {
        Executar("UPDATE OR INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA) VALUES "
                 "('01', '" + numero + "', '" + serie + "', '" + status + "', 'S') MATCHING (CODEMPRESA, NUMNFCE, SERIE)");
        Executar("UPDATE NFSAIDC SET DT_EMISSAO = '" + data + "', HORASAIDA = '" + hora + "' WHERE CODEMPRESA = '01' "
                 "AND NUMNF = '" + numero + "'");
    }
    // Compares number and series exactly as stored, so a test has to ask for "01" even where the
    // function under test was given "001".
    std::string Status(const std::string& numero, const std::string& serie = "01") {
        return Valor("SELECT STATUS FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '" + numero +
                     "' AND SERIE = '" + serie + "'");
    }
    std::string ParaNFCe(const std::string& coluna) {
        return Valor("SELECT " + coluna + " FROM PARANFCE WHERE CODEMPRESA = '01'");
    }
    // Inserts one row per status in the order given, so the last element is the note's newest
    // rejection.
    void Rejeicoes(const std::string& numero, const std::vector<int>& status) {
        for (int s : status)
            Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', " +
                     std::to_string(s) + ", '" + numero + "', '01')");
    }
};

TEST_F(FuncoesContingenciaTest, NoteStatusIsWrittenInItsTransactionAndALetterSeriesIsStoredSo) {
    Nota("000310", "R", "2024-05-10", "10:00");
    Nota("000312", "T", "2024-05-10", "10:00", "A0");
    auto& conexao = monitor::GetConexaoMonitor().Conexao();
    // The identity says series "001" while the row has "01". The write reaches the row only
    // because both forms name the same series.
    monitor::GravarStatusNota(conexao, "T", foundation::TIdentidadeNota("01", "000310", "001"));
    monitor::GravarStatusNota(conexao, "D", foundation::TIdentidadeNota("01", "000312", "910"));  // shown form of the letter series "A0"
    EXPECT_EQ(Status("000310"), "T");
    EXPECT_EQ(Status("000312", "A0"), "D");
    // Each write has ended its own transaction. One left open would make the heartbeat on this
    // connection refuse to write.
    EXPECT_FALSE(conexao.InTransaction());
    EXPECT_TRUE(ui_->Chamadas().empty());

    // A failing write rolls back, says so, and the caller goes on.
    monitor::GravarStatusNota(conexao, "XX", foundation::TIdentidadeNota("01", "000310", "01"));
    EXPECT_FALSE(conexao.InTransaction());
    EXPECT_EQ(Status("000310"), "T");
    ASSERT_EQ(ui_->Chamadas().size(), 1u);
    EXPECT_EQ(ui_->Chamadas()[0].texto.rfind("Erro ao gravar ComplNFCE: ", 0), 0u);
    EXPECT_EQ(ui_->Chamadas()[0].tipoMensagem, foundation::ui::TipoMensagem::Erro);
}

TEST_F(FuncoesContingenciaTest, ContingencyFlagAndPermission) {
    // Writing "N" and then "S" shows that the call really changes the column, whatever value the
    // row started with.
    monitor::GravarContingencia(false, "01");
    EXPECT_EQ(ParaNFCe("CONTINGENCIA"), "N");
    monitor::GravarContingencia(true, "01");
    EXPECT_EQ(ParaNFCe("CONTINGENCIA"), "S");
    // An update that matches no row is not treated as an error, which the empty message list below
    // confirms.
    monitor::GravarContingencia(false, "nao existe");  // silent
    monitor::BloquearContingencia(0);
    EXPECT_EQ(ParaNFCe("PERMITECONTINGENCIA"), "0");
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(FuncoesContingenciaTest, TheBlockEndsAnHourAndFiveMinutesAfterTheNotesLastTransmission) {
    Nota("000310", "T", "2024-05-10", "10:00");
    Executar("UPDATE COMPLNFCE SET CHAVEACESSO = '" + kChave +
             "', ULTIMATRANSMISSAO = '2024-05-10 14:10:00' WHERE NUMNFCE = '000310'");
    // Now is 16:00, later than the note's last transmission at 14:10, so the two possible starting
    // points give different ends.
    foundation::ScopedClock relogio(DateTime::FromParts(2024, 5, 10, 16, 0, 0));
    struct Caso {
        const char* nome;
        std::string texto;
        DateTime fim;
    };
    // The end is the starting point plus 1 h 05 min. From the transmission, 14:10 gives 15:15,
    // which is already past at 16:00 and is stored all the same. From now, 16:00 gives 17:05. The
    // last case has nothing after the marker, so cutting out the key must cope with an empty rest.
    const std::vector<Caso> casos = {
        {"key of a note last sent at 14:10", "Rejeição: Consumo Indevido [chNFe:" + kChave + "]",
         DateTime::FromParts(2024, 5, 10, 15, 15, 0)},
        {"no marker: from now", "O sistema foi bloqueado pela SEFAZ", DateTime::FromParts(2024, 5, 10, 17, 5, 0)},
        {"a key no note has: from now", "x [chNFe:" + std::string(44, '9') + "]",
         DateTime::FromParts(2024, 5, 10, 17, 5, 0)},
        {"marker at the very end", "x [chNFe:", DateTime::FromParts(2024, 5, 10, 17, 5, 0)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(monitor::BloquearConsumoIndevido("000310", "01", c.texto), c.fim);
        // The same end is checked in three places: the value returned, the column, and a new read
        // through FimBloqueioAtual.
        EXPECT_EQ(ParaNFCe("CONSUMO_INDEVIDO"), c.fim.ToString());
        EXPECT_EQ(monitor::FimBloqueioAtual(), c.fim);  // read fresh, not from the start-up copy
    }
    // The record loaded in the constructor does not learn of the block, so code that needs the
    // current end has to ask FimBloqueioAtual.
    EXPECT_TRUE(monitor::ConfigNFCe().CONSUMO_INDEVIDO.IsNull());
    EXPECT_EQ(monitor::BuscarUltimaTransmissao(kChave), DateTime::FromParts(2024, 5, 10, 14, 10, 0));
    // An empty key yields a null date rather than the transmission of some other note.
    EXPECT_TRUE(monitor::BuscarUltimaTransmissao("").IsNull());
}

TEST_F(FuncoesContingenciaTest, AFailedParaNFCeUpdateRaisesWithItsPrefix) {
    // With the column gone the UPDATE itself fails, which is a different case from an update that
    // finds no row.
    Executar("ALTER TABLE PARANFCE DROP PERMITECONTINGENCIA");
    try {
        monitor::BloquearContingencia(0);
        // Reached only if nothing was thrown. This function passes its failure on to the caller,
        // where GravarStatusNota shows a message and returns.
        FAIL() << "no failure";
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao atualizar registro na PARANFCE. Erro: ", 0), 0u) << e.what();
    }
}

TEST_F(FuncoesContingenciaTest, RunsAreRefusedWhileTheNewestNoteIsDeniedAndContingencyForbidden) {
    struct Caso {
        const char* nome;
        int permite;
        std::string statusNova;  // the newer note's status
        bool permitida;
    };
    const std::vector<Caso> casos = {
        {"permission 1, newest denied", 1, "D", true},
        {"permission 0, newest denied", 0, "D", false},
        {"permission 0, newest authorised", 0, "A", true},
        {"permission 0, newest waiting", 0, "T", true},
    };
    // The older note stays denied in every case. The last two cases are still allowed, so only the
    // newest note, 000311 of 11 May, can be deciding.
    Nota("000310", "D", "2024-05-10", "10:00");
    Nota("000311", "T", "2024-05-11", "09:00");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The contingency flag goes back to "S" before each case, so an "N" found afterwards was
        // written by the refusal in that same case.
        Executar("UPDATE PARANFCE SET PERMITECONTINGENCIA = " + std::to_string(c.permite) +
                 ", CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
        Executar("UPDATE COMPLNFCE SET STATUS = '" + c.statusNova + "' WHERE NUMNFCE = '000311'");
        EXPECT_EQ(monitor::TransmissaoPermitida(), c.permitida);
        EXPECT_EQ(ParaNFCe("CONTINGENCIA"), c.permitida ? "S" : "N");  // a refusal takes the ERP out
    }
    monitor::DefinirCodEmpresaGlobal("55");  // no row: allowed
    EXPECT_TRUE(monitor::TransmissaoPermitida());
}

TEST_F(FuncoesContingenciaTest, AutomaticRunsSkipANoteByItsLastRejection) {
    // Each pair holds the rejections, oldest first, and whether the note is skipped. Only the last
    // one counts: 539 followed by 656 lets the note through, while 656 followed by 225 stops it. A
    // note without rejections is sent.
    const std::vector<std::pair<std::vector<int>, bool>> casos = {
        {{}, false}, {{656}, false}, {{999}, false}, {{539}, true}, {{225}, true}, {{539, 656}, false},
        {{656, 225}, true},
    };
    // The cases get the numbers 000401 to 000407 in table order. The inserts and comparisons
    // further down rely on this: 000402 is the note with 656, and 000403 the one with 999.
    int n = 400;
    for (const auto& [rejeicoes, pula] : casos) {
        const std::string numero = "000" + std::to_string(++n);
        Rejeicoes(numero, rejeicoes);
        EXPECT_EQ(monitor::UltimoStatusImpedeEnvio(foundation::TIdentidadeNota("01", numero, "01")), pula) << numero;
    }
    // A row of another company is not the note's; rows that name the note
    // in another form of its series or number, or with trailing spaces,
    // are (older rows were written as each caller named the note).
    Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('02', 225, '000401', '01')");
    // The new row becomes the last rejection of its note although it names the series "1": the
    // answer for 000402 goes from 656 to 225.
    Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 225, '000402', '1')");
    Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 539, '403', '01')");
    Executar("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 301, '000499 ', '01')");
    // A run reads every note's last rejection in one query: note by note it
    // is what the per-note read gives.
    auto consumo = emission::TConsumoIndevidoBO::getInstancia(&monitor::GetConexaoMonitor().Conexao());
    // Taken after the last insert, so that this one read and the per-note reads below see the same
    // rows.
    const emission::UltimasRejeicoes ultimas = consumo->ultimasRejeicoes();
    // The list mixes padded, short and space-ended numbers, and adds 000500, which has no row, so
    // that both ways of reading must also agree on a note without rejections.
    for (const std::string numero : {"000401", "000402", "000403", "000404", "000405", "000406", "000407", "403",
                                     "000499", "000499 ", "000500"})
        for (const std::string serie : {"01", "1"}) {
            const foundation::TIdentidadeNota nota("01", numero, serie);
            EXPECT_EQ(ultimas.Da(nota), consumo->ultimaRejeicao(nota)) << numero << " " << serie;
            // One overload takes a status already known and the other looks it up by note. Both
            // must reach the same decision.
            EXPECT_EQ(monitor::UltimoStatusImpedeEnvio(ultimas.Da(nota)), monitor::UltimoStatusImpedeEnvio(nota))
                << numero << " " << serie;
        }
    EXPECT_EQ(ultimas.Da(foundation::TIdentidadeNota("01", "000499", "01")), 301);
    // Zero stands for no rejection: the only row with this number belongs to company 02.
    EXPECT_EQ(ultimas.Da(foundation::TIdentidadeNota("01", "000401", "01")), 0);
    EXPECT_EQ(ultimas.Da(foundation::TIdentidadeNota("01", "000402", "01")), 225);
    EXPECT_EQ(ultimas.Da(foundation::TIdentidadeNota("01", "00000403", "001")), 539);
    EXPECT_TRUE(monitor::UltimoStatusImpedeEnvio(foundation::TIdentidadeNota("01", "402", "1")));
}

TEST_F(FuncoesContingenciaTest, TheHeartbeatCommitsItsOwnWorkAndNeverSomeoneElses) {
    auto& conexao = monitor::GetConexaoMonitor().Conexao();
    foundation::ScopedClock relogio(DateTime::FromParts(2024, 5, 10, 14, 7, 9));
    ASSERT_TRUE(monitor::GravarAtividade(conexao, "01"));
    // The column keeps only the time of day. Its date part is 30/12/1899, day zero of Delphi date
    // values, so the heartbeat alone does not tell the day.
    EXPECT_EQ(ParaNFCe("FLAGMONITOR"), "30/12/1899 14:07:09");
    EXPECT_FALSE(conexao.InTransaction());

    // Work of the engine in flight on the same connection: the heartbeat
    // leaves it alone, and the engine's rollback still undoes it.
    conexao.StartTransaction();
    conexao.ExecuteDirect("UPDATE PARANFCE SET CONTINGENCIA = 'X' WHERE CODEMPRESA = '01'");
    // Moving the clock makes a wrong write visible: had the refused heartbeat been stored, the
    // column would later read 14:08:00 instead of 14:07:09.
    relogio.SetNow(DateTime::FromParts(2024, 5, 10, 14, 8, 0));
    EXPECT_FALSE(monitor::GravarAtividade(conexao, "01"));
    EXPECT_TRUE(conexao.InTransaction());
    conexao.Rollback();
    EXPECT_NE(ParaNFCe("CONTINGENCIA"), "X");
    EXPECT_EQ(ParaNFCe("FLAGMONITOR"), "30/12/1899 14:07:09");

    // The refusal was only for that moment: with the transaction over, the next heartbeat is
    // written with the new time.
    ASSERT_TRUE(monitor::GravarAtividade(conexao, "01"));
    EXPECT_EQ(ParaNFCe("FLAGMONITOR"), "30/12/1899 14:08:00");
}

}  // namespace
