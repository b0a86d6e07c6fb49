// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/relogio_filial.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/database/sql_connection.h"
#include "foundation/parameters/parametros_bo.h"
#include "support/fuso_maquina.h"
#include "support/test_database.h"

using emission::RelogioFilial;
using foundation::DateTime;

namespace {

DateTime Em(int mes, int dia, int hora, int minuto = 0, int segundo = 0) {
    return DateTime::FromParts(2026, mes, dia, hora, minuto, segundo);
}

// A time of the machine's clock on the branch's: the machine's zone and the
// branch's offset on both sides of the shop, and a machine with daylight
// saving, whose offset of the time's own day counts (one clock converts
// winter and summer times alike).
TEST(RelogioFilial, AMachineTimeIsTheSameInstantOnTheBranchsClock) {
    struct {
        const char* zona;
        std::optional<int> filial;
        DateTime maquina;
        DateTime esperado;
    } casos[] = {
        {"UTC0", -180, Em(12, 14, 3, 30, 49), Em(12, 14, 0, 30, 49)},
        {"UTC0", -180, Em(12, 14, 1, 0), Em(12, 13, 22, 0)},
        {"<-03>3", -180, Em(12, 14, 3, 30, 49), Em(12, 14, 3, 30, 49)},
        {"<-05>5", -180, Em(12, 14, 10, 0), Em(12, 14, 12, 0)},
        {"UTC0", std::nullopt, Em(12, 14, 3, 30, 49), Em(12, 14, 3, 30, 49)},
        {"UTC0", -180, DateTime(), DateTime()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.zona) + " " + c.maquina.ToString());
        testsupport::FusoMaquina zona(c.zona);
        EXPECT_EQ(RelogioFilial(c.filial).DaMaquina(c.maquina), c.esperado);
    }

    testsupport::FusoMaquina cet("CET-1CEST,M3.5.0,M10.5.0/3");
    const RelogioFilial relogio(-180);
    EXPECT_EQ(relogio.DaMaquina(Em(1, 10, 12, 0)), Em(1, 10, 8, 0));
    EXPECT_EQ(relogio.DaMaquina(Em(7, 10, 12, 0)), Em(7, 10, 7, 0));
    EXPECT_EQ(relogio.DaMaquina(Em(1, 10, 12, 45)), Em(1, 10, 8, 45));
    EXPECT_EQ(relogio.DaMaquina(Em(7, 10, 12, 45)), Em(7, 10, 7, 45));
}

TEST(RelogioFilial, NowOnTheBranchsClock) {
    testsupport::FusoMaquina utc("UTC0");
    foundation::ScopedClock agora(Em(12, 14, 3, 31));
    EXPECT_EQ(RelogioFilial(-180).Agora(), Em(12, 14, 0, 31));
    EXPECT_EQ(RelogioFilial(60).Agora(), Em(12, 14, 4, 31));
    EXPECT_EQ(RelogioFilial().Agora(), Em(12, 14, 3, 31));
}

class RelogioDaFilial : public ::testing::Test {
protected:
    RelogioDaFilial() : conexao_(Parametros()) {
        conexao_.Open();
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'CENTRO', 'CE')");
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('02', 'RIO BRANCO', 'AC')");
        conexao_.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('03', 'SEM ESTADO')");
    }
    ~RelogioDaFilial() override { foundation::TParametrosBO::DestroyInstancia(); }

    foundation::ConnectionParams Parametros() const {
        foundation::ConnectionParams p;
        p.database = db_.path().string();
        p.user = db_.user();
        p.password = db_.password();
        return p;
    }
    // The ERP's switch to the machine's zone: a CAMPOINTEGER, or no row.
    void FusoDaMaquina(const char* campoInteger) {
        conexao_.ExecuteDirect("DELETE FROM PARADIV WHERE ID_DESCRICAO = 'FUSOHORARIOWINDOWS'");
        if (campoInteger)
            conexao_.ExecuteDirect(std::string("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES "
                                               "('FUSOHORARIOWINDOWS', 'I', ") +
                                   campoInteger + ")");
        foundation::TParametrosBO::DestroyInstancia();
    }

    testsupport::TestDatabase db_{"relogio_filial", {"schema/100_filiais.sql", "schema/120_paradiv.sql"}};
    foundation::SqlConnection conexao_;
};

// Read once from the branch's state, or the machine's zone when the ERP
// says so, the branch has no state or its offset cannot be read.
TEST_F(RelogioDaFilial, TheBranchsStateOrTheMachinesZone) {
    testsupport::FusoMaquina utc("UTC0");
    foundation::ScopedClock agora(Em(3, 10, 12, 0));
    struct {
        const char* filial;
        const char* paradiv;
        DateTime esperado;
    } casos[] = {
        {"01", nullptr, Em(3, 10, 9, 0)},  {"02", nullptr, Em(3, 10, 7, 0)}, {"01", "0", Em(3, 10, 9, 0)},
        {"01", "1", Em(3, 10, 12, 0)},     {"03", nullptr, Em(3, 10, 12, 0)}, {"99", nullptr, Em(3, 10, 12, 0)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.filial) + " / " + (c.paradiv ? c.paradiv : "no row"));
        FusoDaMaquina(c.paradiv);
        const RelogioFilial relogio = RelogioFilial::DaFilial(conexao_, c.filial);
        EXPECT_EQ(relogio.Agora(), c.esperado);
        EXPECT_EQ(relogio.DaMaquina(Em(3, 10, 12, 0)), c.esperado);
    }
    conexao_.ExecuteDirect("DROP TABLE FILIAIS");
    EXPECT_EQ(RelogioFilial::DaFilial(conexao_, "01").Agora(), Em(3, 10, 12, 0));
}

}  // namespace
