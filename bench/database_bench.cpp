// Reading NFC-e complement rows, each with a 6 KB XML text blob: our query
// wrapper against Qt's InterBase/Firebird SQL driver on the same database
// file (embedded engine), reading the XML of every row (xml_a_cada:1) or
// of one row in ten (xml_a_cada:10, as a list that opens some notes does).
// Prints rows per second of each and their ratio.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DNFCE_BENCH=ON -DNFCE_TESTS=OFF
//   cmake --build build/rel --target database_bench && build/rel/bench/database_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace fs = std::filesystem;
using namespace foundation;

namespace {

// Rows per pass. It is also the highest NUMNOTA, since the numbers run from 1 to kRows under a
// single company.
constexpr int kRows = 10000;
constexpr size_t kXmlBytes = 6 * 1024;

// Both readers fetch columns by position in this list, 0 for CODEMPRESA up to 8 for XMLASSINADO,
// so a change in the order or number of columns must be made in ReadAllWrapper and ReadAllQt too.
const char* kSelect =
    "SELECT CODEMPRESA, NUMNOTA, SERIE, CHAVEACESSO, STATUS, PROTOCOLO, DATAHORAENVIO, VALORTOTAL, XMLASSINADO "
    "FROM COMPLNFCE ORDER BY NUMNOTA";

fs::path g_database;

// Repeats items until the text is within 40 bytes of the target, then resize sets the length to
// exactly 6144 bytes, padding with spaces or cutting the end. Every blob thus has the same size,
// whatever the number of digits in n.
std::string Xml(int n) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                      "<infNFe Id=\"NFe" + std::to_string(n) + "\" versao=\"4.00\">";
    int item = 0;
    while (xml.size() < kXmlBytes - 40) {
        xml += "<det nItem=\"" + std::to_string(++item) + "\"><prod><xProd>Pão de açúcar ";
        xml += std::to_string(n) + "</xProd><vProd>12.50</vProd></prod></det>";
    }
    xml += "</infNFe></NFe>";
    xml.resize(kXmlBytes, ' ');
    return xml;
}

// The schema comes from a script run by isql-fb, the rows from our own wrapper. The parent folder
// of the file must already exist, because the script is written there.
void CreateDatabase(const fs::path& file) {
    fs::path script = file.parent_path() / "create.sql";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before isql-fb reads it. In dialect 1 a DATE also holds the time of day, and double
    // quotes delimit strings, as in the INSERT below.
    std::ofstream(script) << "SET SQL DIALECT 1;\nCREATE DATABASE '" << file.string()
                          << "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n"
                             "CREATE TABLE COMPLNFCE (CODEMPRESA INTEGER NOT NULL, NUMNOTA INTEGER NOT NULL, "
                             "SERIE VARCHAR(3), CHAVEACESSO VARCHAR(44), STATUS CHAR(1), PROTOCOLO VARCHAR(20), "
                             "DATAHORAENVIO DATE, VALORTOTAL NUMERIC(15,2), XMLASSINADO BLOB SUB_TYPE TEXT, "
                             "PRIMARY KEY (CODEMPRESA, NUMNOTA));\nCOMMIT;\n";
    std::string cmd = "isql-fb -q -user SYSDBA -i '" + script.string() + "' >/dev/null 2>&1";
    // The tool's output is discarded above, so its exit status is the one sign of failure left.
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("isql-fb could not create " + file.string());

    ConnectionParams params;
    params.database = file.string();
    SqlConnection conn(params);
    // One transaction covers all the inserts. An exception in the loop leaves before Commit is
    // reached.
    conn.StartTransaction();
    SqlQuery ins(conn,
                 "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNOTA, SERIE, CHAVEACESSO, STATUS, PROTOCOLO, DATAHORAENVIO, "
                 "VALORTOTAL, XMLASSINADO) VALUES (1, :NUMNOTA, \"1\", :CHAVE, \"T\", :PROTOCOLO, :ENVIO, :VALOR, :XML)");
    for (int n = 1; n <= kRows; ++n) {
        ins.ParamByName("NUMNOTA").SetInteger(n);
        // 25 fixed digits, 9 from the sum and 10 more fill the 44 characters of CHAVEACESSO.
        // Adding 100000000 keeps the middle part at nine digits: 100000001 for the first row,
        // 100010000 for the last.
        ins.ParamByName("CHAVE").SetString("3524051234567800019065001" + std::to_string(100000000 + n) + "1000000001");
        ins.ParamByName("PROTOCOLO").SetString("13524" + std::to_string(1000000000 + n));
        // One second later per row: 07:08:10 for the first and 09:54:49 for the last, all on the
        // same day.
        ins.ParamByName("ENVIO").SetDateTime(DateTime::FromParts(2024, 5, 6, 7, 8, 9).AddSeconds(n));
        ins.ParamByName("VALOR").SetDecimal({1250 + n, 2});
        ins.ParamByName("XML").SetBlobText(Xml(n));
        ins.ExecSQL();
    }
    conn.Commit();
}

// One pass over every row through our wrapper, touching every value but
// the XML, which is read on one row in `every`.
int64_t ReadAllWrapper(SqlQuery& q, size_t& bytes, int every) {
    int64_t rows = 0;
    // The caller keeps the query between passes, so each pass opens it anew and must close it at
    // the end.
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const auto& f = q.Fields();
        // The total mixes values and lengths. It exists to make use of each value read, and is not
        // a count of the data transferred.
        bytes += static_cast<size_t>(f[0].AsInteger() + f[1].AsInteger());
        bytes += f[2].AsString().size() + f[3].AsString().size() + f[4].AsString().size() + f[5].AsString().size();
        bytes += static_cast<size_t>(f[6].AsDateTime().Day());
        bytes += static_cast<size_t>(f[7].AsDecimal(2).units & 1);
        // Rows count from zero, so with every = 10 the blobs of rows 0, 10, up to 9990 are read,
        // 1000 in a pass. A zero here would divide by zero.
        if (rows % every == 0) bytes += f[8].value().AsString().size();
        ++rows;
    }
    q.Close();
    return rows;
}

// The same pass through Qt's driver.
int64_t ReadAllQt(QSqlDatabase& db, size_t& bytes, int every) {
    int64_t rows = 0;
    QSqlQuery q(db);
    // Must be set before exec. It tells Qt that the rows are only walked forward, so it need not
    // keep those already passed.
    q.setForwardOnly(true);
    if (!q.exec(kSelect)) throw std::runtime_error("QIBASE: " + q.lastError().text().toStdString());
    while (q.next()) {
        bytes += static_cast<size_t>(q.value(0).toInt() + q.value(1).toInt());
        bytes += static_cast<size_t>(q.value(2).toString().size() + q.value(3).toString().size() +
                                     q.value(4).toString().size() + q.value(5).toString().size());
        bytes += static_cast<size_t>(q.value(6).toDateTime().date().day());
        bytes += static_cast<size_t>(static_cast<int64_t>(q.value(7).toDouble() * 100) & 1);
        if (rows % every == 0) {
            QVariant xml = q.value(8);
            // A QString counts UTF-16 units, so it is converted to UTF-8 first to add a length in
            // bytes, as the QByteArray branch does.
            bytes += static_cast<size_t>(xml.typeId() == QMetaType::QString ? xml.toString().toUtf8().size()
                                                                            : xml.toByteArray().size());
        }
        ++rows;
    }
    return rows;
}

std::unique_ptr<SqlConnection> WrapperConnection() {
    ConnectionParams params;
    params.database = g_database.string();
    auto conn = std::make_unique<SqlConnection>(params);
    conn->Open();
    return conn;
}

QSqlDatabase QtConnection() {
    // Qt keeps the connection under the name "bench" until removeDatabase, which each caller must
    // run before asking for another.
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench");
    db.setDatabaseName(QString::fromStdString(g_database.string()));
    db.setUserName("SYSDBA");
    db.setPassword("masterkey");
    // Asks the engine to deliver text as UTF-8, although the database stores it as WIN1252.
    db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!db.open()) throw std::runtime_error("QIBASE: " + db.lastError().text().toStdString());
    return db;
}

void BM_ReadWrapper(benchmark::State& state) {
    const int every = static_cast<int>(state.range(0));
    auto conn = WrapperConnection();
    // Declared after the connection it refers to, so it is destroyed first. It also outlives the
    // loop, so the passes share one query object.
    SqlQuery q(*conn, kSelect);
    int64_t rows = 0;
    size_t bytes = 0;
    for (auto _ : state) rows += ReadAllWrapper(q, bytes, every);
    benchmark::DoNotOptimize(bytes);
    // A rate counter divides by CPU time here, since the registration does not ask for real time.
    // Interleaved uses wall time, so the two sets of figures are not directly comparable.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    if (bytes < static_cast<size_t>(rows / every) * kXmlBytes) state.SkipWithError("blobs were not read whole");
}

void BM_ReadQt(benchmark::State& state) {
    const int every = static_cast<int>(state.range(0));
    int64_t rows = 0;
    size_t bytes = 0;
    {
        QSqlDatabase db = QtConnection();
        for (auto _ : state) rows += ReadAllQt(db, bytes, every);
        db.close();
    }
    // Qt wants no QSqlDatabase copy alive when a connection is removed, hence the inner block that
    // ends db's life first.
    QSqlDatabase::removeDatabase("bench");
    benchmark::DoNotOptimize(bytes);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// Alternating passes of the two readers, so that a busy machine slows both
// alike; the ratio printed at the end comes from these.
void Interleaved(int passes, int every) {
    using Clock = std::chrono::steady_clock;
    auto conn = WrapperConnection();
    SqlQuery q(*conn, kSelect);
    double wrapper_s = 0, qt_s = 0;
    int64_t wrapper_rows = 0, qt_rows = 0;
    size_t bytes = 0;
    {
        QSqlDatabase db = QtConnection();
        for (int i = 0; i < passes; ++i) {
            auto t0 = Clock::now();
            wrapper_rows += ReadAllWrapper(q, bytes, every);
            // One reading ends the wrapper's interval and starts Qt's. Opening the connections
            // stays outside both.
            auto t1 = Clock::now();
            qt_rows += ReadAllQt(db, bytes, every);
            auto t2 = Clock::now();
            wrapper_s += std::chrono::duration<double>(t1 - t0).count();
            qt_s += std::chrono::duration<double>(t2 - t1).count();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
    benchmark::DoNotOptimize(bytes);
    // Total rows over total seconds, not a mean of the rates per pass: 60000 rows in 0.6 s give
    // 100000. A ratio above 1 means the wrapper was faster. At least one pass is needed.
    double w = static_cast<double>(wrapper_rows) / wrapper_s, t = static_cast<double>(qt_rows) / qt_s;
    std::printf("\n%d alternating passes of %d rows, XML read on one row in %d\n"
                "rows/s  wrapper: %.0f  Qt QIBASE: %.0f  ratio wrapper/Qt: %.2f\n",
                passes, kRows, every, w, t, w / t);
}

// Arg supplies state.range(0), the `every` of the readers.
BENCHMARK(BM_ReadWrapper)->ArgName("xml_a_cada")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReadQt)->ArgName("xml_a_cada")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Qt needs an application object before it loads the SQL driver plugin.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The process id keeps runs at the same time in separate folders.
    fs::path dir = fs::temp_directory_path() / ("nfce_db_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    g_database = dir / "complnfce.fdb";
    int rc = 0;
    try {
        std::printf("Creating %d COMPLNFCE rows with %zu-byte XML blobs in %s\n", kRows, kXmlBytes, g_database.c_str());
        // Built once and shared: the readers only select, so each measurement sees the same rows.
        CreateDatabase(g_database);
        benchmark::RunSpecifiedBenchmarks();
        // These two run whatever benchmark filter is given on the command line.
        Interleaved(6, 1);
        Interleaved(6, 10);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "database_bench: %s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    // Reached after a caught exception too. By then the connections, local to the functions above,
    // are gone.
    fs::remove_all(dir);
    return rc;
}
