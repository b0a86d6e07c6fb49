// ctest-label: complnfce
// ctest-needs: firebird
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "foundation/database/conexao.h"
#include "foundation/erp/fuso_horario_bo.h"
#include "foundation/erp/fuso_horario_dao.h"
#include "foundation/logging/logs.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"
#include "support/fuso_maquina.h"
#include "support/temp_dir.h"
#include "erp_test_database.h"

using foundation::DateTime;
using foundation::ScopedClock;
using foundation::TFusoHorarioBO;
using foundation::TFusoHorarioDao;

namespace {

DateTime Em(int ano, int mes, int dia, int hora = 12, int minuto = 0, int segundo = 0) {
    return DateTime::FromParts(ano, mes, dia, hora, minuto, segundo);
}

class FusoHorario : public ::testing::Test {
protected:
    FusoHorario() { foundation::ResetLogsForTests(); }
    ~FusoHorario() override { foundation::ResetLogsForTests(); }

    // The daylight-saving switch: a CAMPOINTEGER value, or no row at all.
    void Parametro(std::optional<std::string> campoInteger) {
        banco_.Executar("DELETE FROM PARADIV WHERE ID_DESCRICAO = 'HORARIO_VERAO_ATIVO'");
        if (campoInteger)
            banco_.Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('HORARIO_VERAO_ATIVO', "
                            "'I', " + *campoInteger + ")");
    }

    std::string Fuso(const std::string& uf, const DateTime& agora) {
        ScopedClock relogio(agora);
        return TFusoHorarioBO::getInstancia(banco_.conexao()).getFusoHorarioUF(uf);
    }

    testsupport::ProgramFolderGuard pasta_;
    erptest::BancoErp banco_;
};

TEST_F(FusoHorario, OffsetOfAState) {
    const std::optional<std::string> ligado = "1", desligado = "0", ausente = std::nullopt;
    struct Caso {
        std::string uf;
        DateTime agora;
        std::optional<std::string> parametro;
        std::string esperado;
    };
    const Caso casos[] = {
        // South, south-east and DF: one hour forward inside the window with the switch on.
        {"SP", Em(2023, 12, 20), ligado, "-02:00"},
        {"SP", Em(2023, 12, 20), desligado, "-03:00"},
        {"SP", Em(2023, 12, 20), ausente, "-03:00"},
        {"SP", Em(2023, 12, 20), std::string("NULL"), "-03:00"},
        {"SP", Em(2023, 12, 20), std::string("-1"), "-03:00"},
        {"SP", Em(2023, 12, 20), std::string("2"), "-02:00"},
        {"SP", Em(2024, 6, 20), ligado, "-03:00"},
        {"SP", Em(2024, 6, 20), ausente, "-03:00"},
        {"RS", Em(2023, 11, 1, 0, 0), ligado, "-02:00"},
        {"DF", Em(2024, 1, 31, 23, 59), ligado, "-02:00"},
        {"PR", Em(2024, 3, 1, 0, 0), ligado, "-03:00"},
        {"MG", Em(2023, 9, 30, 23, 59), ligado, "-03:00"},
        // Every other text (MT, MS, lower case, empty, unknown): -04:00, -03:00 in summer.
        {"MT", Em(2024, 1, 10), ligado, "-03:00"},
        {"MT", Em(2024, 1, 10), desligado, "-04:00"},
        {"MS", Em(2024, 6, 10), ligado, "-04:00"},
        {"sp", Em(2024, 6, 10), ligado, "-04:00"},
        {"sp", Em(2023, 12, 20), ligado, "-03:00"},
        {"", Em(2024, 6, 10), ausente, "-04:00"},
        {"XX", Em(2023, 12, 20), desligado, "-04:00"},
        {" SP", Em(2023, 12, 20), ligado, "-03:00"},
        // No daylight saving: the same offset all year.
        {"BA", Em(2023, 12, 20), ligado, "-03:00"},
        {"TO", Em(2024, 1, 10), ligado, "-03:00"},
        {"AC", Em(2023, 12, 20), ligado, "-05:00"},
        {"AM", Em(2023, 12, 20), ligado, "-04:00"},
        {"RO", Em(2024, 6, 20), ligado, "-04:00"},
        {"RR", Em(2024, 1, 10), ligado, "-04:00"},
        // October 2023: the third Sunday is the 15th (the 1st is a Sunday).
        {"SP", Em(2023, 10, 14, 23, 59, 59), ligado, "-03:00"},
        {"SP", Em(2023, 10, 15, 0, 0, 0), ligado, "-02:00"},
        {"MS", Em(2023, 10, 15, 0, 0, 0), ligado, "-03:00"},
        // October 2018: the 7th is the first Sunday, the 21st the third.
        {"SP", Em(2018, 10, 20, 23, 59, 59), ligado, "-03:00"},
        {"SP", Em(2018, 10, 21, 0, 0, 0), ligado, "-02:00"},
        // February 2024: the third Sunday is the 18th; its midnight still counts.
        {"SP", Em(2024, 2, 17), ligado, "-02:00"},
        {"SP", Em(2024, 2, 18, 0, 0, 0), ligado, "-02:00"},
        {"SP", Em(2024, 2, 18, 0, 0, 1), ligado, "-03:00"},
        {"SP", Em(2024, 2, 18, 8, 0), ligado, "-03:00"},
        {"MT", Em(2024, 2, 18, 8, 0), ligado, "-04:00"},
        // February 2026: the 1st is a Sunday, the 15th the third.
        {"SP", Em(2026, 2, 14, 23, 59), ligado, "-02:00"},
        {"SP", Em(2026, 2, 15, 0, 1), ligado, "-03:00"},
    };
    for (const Caso& c : casos) {
        Parametro(c.parametro);
        EXPECT_EQ(Fuso(c.uf, c.agora), c.esperado)
            << "'" << c.uf << "' " << c.agora.ToString() << " parametro=" << c.parametro.value_or("sem linha");
    }
}

// The switch is read only inside the window and only for the states that
// move: a database without PARADIV answers everything else.
TEST(FusoHorarioSemParametro, SwitchIsReadOnlyInsideTheWindow) {
    testsupport::TestDatabase db("fusohorario_sem_paradiv", {"schema/401_fusohorario.sql"});
    foundation::SqlConnection conexao(erptest::Parametros(db));
    TFusoHorarioBO bo = TFusoHorarioBO::getInstancia(conexao);
    {
        ScopedClock relogio(Em(2023, 12, 20));
        for (const char* uf : {"BA", "PE", "AC", "AM", "RO", "RR"}) EXPECT_NO_THROW(bo.getFusoHorarioUF(uf)) << uf;
        EXPECT_THROW(bo.getFusoHorarioUF("SP"), foundation::Erro);
        EXPECT_THROW(bo.getFusoHorarioUF("MT"), foundation::Erro);
    }
    ScopedClock relogio(Em(2024, 6, 20));
    EXPECT_EQ(bo.getFusoHorarioUF("SP"), "-03:00");
    EXPECT_EQ(bo.getFusoHorarioUF("MT"), "-04:00");
    EXPECT_THROW(TFusoHorarioDao::getInstancia(conexao).horarioVeraoAtivo(), foundation::Erro);
}

// The standard offset of the machine's zone, whatever its daylight rule.
TEST(FusoHorarioLocal, OffsetOfTheTimeZone) {
    const char* antes = std::getenv("TZ");
    const std::optional<std::string> tzAnterior = antes ? std::optional<std::string>(antes) : std::nullopt;
    struct Caso {
        const char* tz;
        const char* esperado;
    };
    const Caso casos[] = {
        {"UTC0", "+00:00"},
        {"<-03>3", "-03:00"},
        {"<-05>5", "-05:00"},
        {"<+0530>-5:30", "+05:30"},
        {"<+0545>-5:45", "+05:45"},
        {"<-0330>3:30", "-03:30"},
        {"NST3:30NDT,M3.2.0,M11.1.0", "-03:30"},  // daylight saving is not applied
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "-03:00"},
        {"<-12>12", "-12:00"},
        {"<+14>-14", "+14:00"},
    };
    for (const Caso& c : casos) {
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(TFusoHorarioBO::getFusoHorarioLocal(), c.esperado) << c.tz;
    }
    if (tzAnterior) setenv("TZ", tzAnterior->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Offsets read back, the machine's offset of a day and the current instant.
TEST(FusoHorarioLocal, MinutesOfAnOffsetAndTheCurrentInstant) {
    struct {
        const char* texto;
        std::optional<int> minutos;
    } casos[] = {
        {"-03:00", -180}, {"+00:00", 0}, {"-02:30", -150}, {"+05:45", 345}, {"-03", std::nullopt},
        {"03:00", std::nullopt}, {"-3:00", std::nullopt}, {"-03:60", std::nullopt}, {"", std::nullopt},
        {"-15:00", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(TFusoHorarioBO::MinutosDoFuso(c.texto), c.minutos) << c.texto;

    const DateTime agora = DateTime::FromParts(2026, 12, 10, 11, 0);
    ScopedClock relogio(agora);
    {
        testsupport::FusoMaquina fuso("<-03>3");
        EXPECT_EQ(TFusoHorarioBO::FusoLocalMinutos(agora), -180);
        EXPECT_EQ(TFusoHorarioBO::AgoraUTC(), DateTime::FromParts(2026, 12, 10, 14, 0));
    }
    {
        testsupport::FusoMaquina fuso("UTC0");
        EXPECT_EQ(TFusoHorarioBO::AgoraUTC(), agora);
    }
    {
        // The machine's zone changed while the program runs (TZ set, nothing
        // else told): the next instant is read in the new zone.
        testsupport::FusoMaquina fuso("<-03>3");
        EXPECT_EQ(foundation::FormatDateTime("dd/mm/yyyy hh:nn", TFusoHorarioBO::AgoraUTC()), "10/12/2026 14:00");
        ::setenv("TZ", "<+02>-2", 1);
        EXPECT_EQ(foundation::FormatDateTime("dd/mm/yyyy hh:nn", TFusoHorarioBO::AgoraUTC()), "10/12/2026 09:00");
    }
    {
        // A zone with daylight saving: the offset of that day counts.
        testsupport::FusoMaquina fuso("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(TFusoHorarioBO::FusoLocalMinutos(DateTime::FromParts(2026, 1, 10, 12, 0)), 60);
        EXPECT_EQ(TFusoHorarioBO::FusoLocalMinutos(DateTime::FromParts(2026, 7, 10, 12, 0)), 120);
        // Around the changes: 02:00 to 03:00 is skipped on 29 March and
        // comes twice on 25 October (taken the first time).
        const struct {
            DateTime local;
            int minutos;
        } mudancas[] = {
            {DateTime::FromParts(2026, 3, 29, 1, 59), 60},   {DateTime::FromParts(2026, 3, 29, 2, 30), 120},
            {DateTime::FromParts(2026, 3, 29, 3, 0), 120},   {DateTime::FromParts(2026, 10, 25, 1, 59), 120},
            {DateTime::FromParts(2026, 10, 25, 2, 30), 120}, {DateTime::FromParts(2026, 10, 25, 3, 0), 60},
        };
        for (const auto& m : mudancas)
            EXPECT_EQ(TFusoHorarioBO::FusoLocalMinutos(m.local), m.minutos) << foundation::FormatDateTime("dd/mm hh:nn", m.local);
    }
}

// The system calls a child process makes while it runs `corpo`, counted by
// tracing it. The child has kLimiteDoFilho to end: one that waits on a lock
// another thread of this process held at fork would wait for ever, so it is
// ended then and the trace says so.
constexpr std::chrono::seconds kLimiteDoFilho{30};

struct Rastreio {
    long chamadas = -1;     // -1: the child could not be traced
    bool esgotado = false;  // the child had not ended at the limit and was killed
};

template <class Corpo>
Rastreio ChamadasDeSistema(Corpo corpo) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::raise(SIGSTOP);
        corpo();
        ::_exit(0);
    }
    Rastreio rastreio;
    if (filho < 0) return rastreio;
    // The child is signalled through a descriptor of that very process: once
    // it has been waited for, its number may already be another's.
    const int descritor = static_cast<int>(::syscall(SYS_pidfd_open, filho, 0));
    const auto matar = [&] {
        if (descritor >= 0) ::syscall(SYS_pidfd_send_signal, descritor, SIGKILL, nullptr, 0);
        else ::kill(filho, SIGKILL);
    };
    std::mutex m;
    std::condition_variable terminou;
    bool fim = false;
    bool esgotado = false;
    std::thread vigia([&] {
        std::unique_lock trava(m);
        if (terminou.wait_for(trava, kLimiteDoFilho, [&] { return fim; })) return;
        esgotado = true;
        matar();
    });
    int estado = 0;
    bool encerrado = false;  // waited for: gone
    const auto esperar = [&] {
        if (::waitpid(filho, &estado, 0) != filho) return false;
        encerrado = WIFEXITED(estado) || WIFSIGNALED(estado);
        return true;
    };
    if (esperar() && WIFSTOPPED(estado)) {
        long paradas = 0;  // each call stops the child on its way in and on its way out
        while (::ptrace(PTRACE_SYSCALL, filho, nullptr, nullptr) == 0 && esperar()) {
            if (WIFEXITED(estado)) {
                if (WEXITSTATUS(estado) == 0) rastreio.chamadas = (paradas + 1) / 2;
                break;
            }
            if (encerrado) break;
            ++paradas;
        }
    }
    if (!encerrado) {
        matar();
        while (!encerrado && esperar()) {
        }
    }
    {
        std::lock_guard trava(m);
        fim = true;
    }
    terminou.notify_one();
    vigia.join();
    if (descritor >= 0) ::close(descritor);
    rastreio.esgotado = esgotado;
    if (esgotado) rastreio.chamadas = -1;
    return rastreio;
}

// Without TZ the machine's zone is /etc/localtime: a list of notes asks
// for the offset of many hours, and each must not look at that file again.
TEST(FusoHorarioLocal, TheOffsetOfAnHourAsksTheSystemNothing) {
    const Rastreio rastreio = ChamadasDeSistema([] {
        ::unsetenv("TZ");
        ::tzset();
        for (int hora = 0; hora < 200; ++hora) TFusoHorarioBO::FusoLocalMinutos(Em(2026, 12, 1).AddMinutes(60 * hora));
    });
    ASSERT_FALSE(rastreio.esgotado) << "the traced child had not ended after " << kLimiteDoFilho.count()
                                    << " s and was killed: it may wait on a lock another thread held at fork";
    if (rastreio.chamadas < 0) GTEST_SKIP() << "the child process could not be traced";
    EXPECT_LT(rastreio.chamadas, 20);
}

TEST_F(FusoHorario, LastSefazDateAndTime) {
    auto bo = TFusoHorarioBO::getInstancia(banco_.conexao());
    bo.gravaUltimaDataHoraSefaz("10/01/2024", "10:20:30");
    bo.gravaUltimaDataHoraSefaz("1/2/2024", "08:00:01");
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM FUSOHORARIO").AsInteger(), 1);
    EXPECT_EQ(banco_.Valor("SELECT ID FROM FUSOHORARIO").AsInteger(), 1);
    EXPECT_EQ(banco_.Valor("SELECT ULTIMADATA_SEFAZ FROM FUSOHORARIO").AsDateTime(), DateTime::FromParts(2024, 2, 1));
    EXPECT_EQ(banco_.Valor("SELECT ULTIMAHORA_SEFAZ FROM FUSOHORARIO").AsString(), "08:00:01");

    // A date that is not one writes nothing (never 30/12/1899) and is logged.
    for (const char* data : {"", "2024-02-02", "31/02/2024", "32/01/2024", "02/13/2024", "abc", "1/2/2024 25:00"}) {
        EXPECT_NO_THROW(bo.gravaUltimaDataHoraSefaz(data, "09:00:00")) << data;
        EXPECT_EQ(banco_.Valor("SELECT ULTIMADATA_SEFAZ FROM FUSOHORARIO").AsDateTime(),
                  DateTime::FromParts(2024, 2, 1))
            << data;
        EXPECT_EQ(banco_.Valor("SELECT ULTIMAHORA_SEFAZ FROM FUSOHORARIO").AsString(), "08:00:01") << data;
    }
    foundation::ResetLogsForTests();
    std::string log;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta_.path()))
        if (f.is_regular_file()) log += testsupport::ReadFile(f.path());
    EXPECT_NE(log.find("Data da SEFAZ inválida: \"31/02/2024\""), std::string::npos) << log;

    // A failure of the database comes back with its message.
    try {
        bo.gravaUltimaDataHoraSefaz("03/02/2024", "09:00:00.000 -03:00");
        FAIL() << "no error";
    } catch (const foundation::Erro& e) {
        EXPECT_NE(std::string(e.what()).find("truncation"), std::string::npos) << e.what();
    }

    // Each call writes on the connection it was given.
    testsupport::TestDatabase outroDb("fusohorario_sem_paradiv", {"schema/401_fusohorario.sql"});
    foundation::SqlConnection outra(erptest::Parametros(outroDb));
    TFusoHorarioBO::getInstancia(outra).gravaUltimaDataHoraSefaz("05/05/2025", "05:05:05");
    TFusoHorarioDao::getInstancia(banco_.conexao()).gravaUltimaDataHoraSefaz("06/06/2026", "06:06:06");
    EXPECT_EQ(banco_.Valor("SELECT ULTIMAHORA_SEFAZ FROM FUSOHORARIO").AsString(), "06:06:06");
    foundation::SqlQuery q(outra, "SELECT ULTIMAHORA_SEFAZ FROM FUSOHORARIO");
    q.Open();
    EXPECT_EQ(q.FieldByName("ULTIMAHORA_SEFAZ").AsString(), "05:05:05");
}

// Given no connection, the business object works on the calling thread's
// shared connection.
TEST_F(FusoHorario, WithoutAConnectionUsesTheSharedOne) {
    ::setenv("CAMINHOBANCOQUORVIX", banco_.db().path().c_str(), 1);
    ::setenv("USUARIOBANCOQUORVIX", banco_.db().user().c_str(), 1);
    ::setenv("SENHABANCOQUORVIX", banco_.db().password().c_str(), 1);
    TFusoHorarioBO::getInstancia(nullptr).gravaUltimaDataHoraSefaz("07/07/2027", "07:07:07");
    Parametro("1");
    {
        ScopedClock relogio(Em(2023, 12, 20));
        EXPECT_EQ(TFusoHorarioBO::getInstancia(nullptr).getFusoHorarioUF("SP"), "-02:00");
    }
    foundation::TConexao::DescartarConexaoDaThreadParaTestes();
    for (const char* v : {"CAMINHOBANCOQUORVIX", "USUARIOBANCOQUORVIX", "SENHABANCOQUORVIX"}) ::unsetenv(v);
    EXPECT_EQ(banco_.Valor("SELECT ULTIMAHORA_SEFAZ FROM FUSOHORARIO").AsString(), "07:07:07");
}

}  // namespace
