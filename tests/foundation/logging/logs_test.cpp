// ctest-label: foundation
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/logging/logs.h"
#include "platform/program_folder.h"
#include "support/temp_dir.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// Writes through the three loggers, reached by GetLogArquivo, GetLog and GetLogECF, and reads the
// files back to compare them line by line. The Logs fixture gives each test a program folder of
// its own and a clock fixed at 2024-03-05 10:11:12, so names and time stamps are predictable. The
// loggers belong to the process, so the fixture resets them before and after each test; a reset
// also ends them, which writes their end markers. GetLog differs from the other two: it writes
// only if IniciarLog enabled it before its first use.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    // A missing file gives the same empty list as an empty one, so tests about absence ask
    // fs::exists instead.
    if (!fs::exists(file)) return lines;
    std::istringstream in(testsupport::ReadFile(file));
    // getline removes the "\n" and adds no extra entry for a final one, but a "\r" would stay in
    // the line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Matches the thread id as the log prints it, eight digits padded with zeros: 0xABC gives
// 00000ABC.
std::string Hex(unsigned id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", id);
    return buf;
}

class Logs : public ::testing::Test {
protected:
    // The body runs after folder_ and clock_ are built, so loggers made from here on use the
    // test's folder and time.
    Logs() : clock_(DateTime::FromParts(2024, 3, 5, 10, 11, 12)) { ResetLogsForTests(); }
    // The body runs before the members are destroyed, so end markers are still written while the
    // test's folder and clock are in force.
    ~Logs() override { ResetLogsForTests(); }
    fs::path LogFile(const std::string& name) const { return folder_.path() / "log" / name; }
    // Part of the file names of GetLogArquivo and GetLogECF, so the expected names follow the name
    // of the test program.
    std::string Exe() const { return platform::ExecutableBaseName(); }

    testsupport::ProgramFolderGuard folder_;
    ScopedClock clock_;
};

}  // namespace

TEST(LogLine, Format) {
    auto when = DateTime::FromParts(2024, 1, 2, 3, 4, 5);
    // The level is printed as passed, its blanks included, while the class name is filled up to 32
    // characters: "TConexao" has 8 and gets 24 blanks.
    EXPECT_EQ(FormatarLinhaLog(when, 0xABC, "INFO  ", "TConexao", "msg"),
              "2024-01-02 03:04:05 00000ABC INFO   : [TConexao                        ] msg");
    // A null and an empty class name both give [*], without filling.
    EXPECT_EQ(FormatarLinhaLog(when, 1, "ERRO", nullptr, "x"), "2024-01-02 03:04:05 00000001 ERRO : [*] x");
    EXPECT_EQ(FormatarLinhaLog(when, 1, "ERRO", "", "x"), "2024-01-02 03:04:05 00000001 ERRO : [*] x");
    // A name of exactly 32 gets no blanks, and one of 40 is printed whole: the width is a minimum,
    // not a cut.
    const std::string name32(32, 'N'), name40(40, 'L');
    EXPECT_EQ(FormatarLinhaLog(when, 1, "DEBUG", name32, ""), "2024-01-02 03:04:05 00000001 DEBUG : [" + name32 + "] ");
    EXPECT_EQ(FormatarLinhaLog(when, 1, "DEBUG", std::string_view(name40), "y"),
              "2024-01-02 03:04:05 00000001 DEBUG : [" + name40 + "] y");
}

// A break inside a message goes on an indented line of its own: a bare
// "\r" left in the line sends a terminal's cursor back over its date.
TEST(LogLine, BreaksInsideTheMessageGoOnIndentedLines) {
    auto when = DateTime::FromParts(2024, 1, 2, 3, 4, 5);
    const std::string cabeca = "2024-01-02 03:04:05 00000001 ERRO : [*] ";
    // CR LF counts as one break, but LF CR and CR CR count as two, which leaves a line holding
    // only the indent. A break at the very end also opens an indented line with nothing on it.
    const struct {
        const char* mensagem;
        const char* linha;
    } casos[] = {
        {"Salvando arquivo de DANFE: \r/xml/nota.pdf", "Salvando arquivo de DANFE: \n    /xml/nota.pdf"},
        {"Falha:\r\nalias QUORVIX: n\u00e3o encontrado", "Falha:\n    alias QUORVIX: n\u00e3o encontrado"},
        {"a\nb\r\rc", "a\n    b\n    \n    c"},
        {"a\n\rb", "a\n    \n    b"},
        {"\rfim\r\n", "\n    fim\n    "},
        {"sem quebra", "sem quebra"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        EXPECT_EQ(FormatarLinhaLog(when, 1, "ERRO", nullptr, c.mensagem), cabeca + c.linha);
    }
}

TEST_F(Logs, FileNamesAndLevelTexts) {
    // This logger and GetLogECF need no IniciarLog: the first use creates the file and its start
    // marker.
    GetLogArquivo().Debug("TA", "d");
    GetLogArquivo().Info(nullptr, "i");
    GetLogArquivo().Erro("TA", "e");
    IniciarLog("DavavorUVId", "S");
    GetLog().Debug("TB", "d");
    GetLog().Info("TB", "i");
    GetLog().Alerta("TB", "a");
    GetLog().Erro("TB", "e");
    // 9 is outside the known levels. The line is not lost: it goes out as a plain "ERRO " without
    // the filling the other levels of this log have.
    GetLog().Escrever(static_cast<NivelLog>(9), "TB", "fora");
    GetLogECF().Debug("TC", "d");
    GetLogECF().Info("TC", "i");

    const std::string id = Hex(IdThreadAtual());
    const std::string t = "2024-03-05 10:11:12 " + id + " ";
    // resize would also cut a longer name, which the log does not do; the names used here are all
    // shorter than 32.
    auto pad = [](std::string s) { s.resize(32, ' '); return s; };

    EXPECT_EQ(GetLogArquivo().NomeArquivo(), LogFile("Log" + Exe() + "20240305.txt"));
    // The whole file is compared, start marker first. Levels are not filled here, whereas the
    // other two logs fill them to six characters.
    EXPECT_EQ(Lines(LogFile("Log" + Exe() + "20240305.txt")),
              (std::vector<std::string>{
                  t + "INFO : [" + pad("TLogArquivo") + "] **** Log iniciado ****",
                  t + "DEBUG : [" + pad("TA") + "] d",
                  t + "INFO : [*] i",
                  t + "ERRO : [" + pad("TA") + "] e",
              }));
    // The name given to IniciarLog takes the place of the program's name in the file name.
    EXPECT_EQ(GetLog().NomeArquivo(), LogFile("LogDavavorUVId20240305.txt"));
    EXPECT_EQ(Lines(LogFile("LogDavavorUVId20240305.txt")),
              (std::vector<std::string>{
                  t + "INFO   : [" + pad("TLog") + "] **** Log iniciado ****",
                  t + "DEBUG  : [" + pad("TB") + "] d",
                  t + "INFO   : [" + pad("TB") + "] i",
                  t + "ALERTA : [" + pad("TB") + "] a",
                  t + "ERRO   : [" + pad("TB") + "] e",
                  t + "ERRO : [" + pad("TB") + "] fora",
              }));
    EXPECT_EQ(Lines(LogFile("LogECF" + Exe() + "20240305.txt")),
              (std::vector<std::string>{
                  t + "INFO   : [" + pad("TLogECF") + "] **** Log iniciado ****",
                  t + "DEBUG  : [" + pad("TC") + "] d",
                  t + "INFO   : [" + pad("TC") + "] i",
              }));

    // Done after the comparisons of whole files above, since it adds one more line to each of
    // them.
    ResetLogsForTests();  // the end markers
    EXPECT_EQ(Lines(LogFile("LogDavavorUVId20240305.txt")).back(),
              t + "INFO   : [" + pad("TLog") + "] **** Log finalizado ****");
    EXPECT_EQ(Lines(LogFile("Log" + Exe() + "20240305.txt")).back(),
              t + "INFO : [" + pad("TLogArquivo") + "] **** Log finalizado ****");
    EXPECT_EQ(Lines(LogFile("LogECF" + Exe() + "20240305.txt")).back(),
              t + "INFO   : [" + pad("TLogECF") + "] **** Log finalizado ****");
}

TEST_F(Logs, AMessagesBreaksReachTheFileAsIndentedLines) {
    GetLogArquivo().Erro("TConexao", "Falha ao conectar:\r\nalias QUORVIX: n\u00e3o encontrado");
    GetLogECF().Info(nullptr, "Salvando arquivo de DANFE: \r/xml/nota.pdf");
    const std::string t = "2024-03-05 10:11:12 " + Hex(IdThreadAtual()) + " ";
    // Read as one text, because Lines would split a message from its indented continuation.
    const std::string geral = testsupport::ReadFile(LogFile("Log" + Exe() + "20240305.txt"));
    const std::string ecf = testsupport::ReadFile(LogFile("LogECF" + Exe() + "20240305.txt"));
    // No CR at all may remain, so the log's own line ends are a plain LF too.
    EXPECT_EQ(geral.find('\r'), std::string::npos);
    EXPECT_EQ(ecf.find('\r'), std::string::npos);
    EXPECT_NE(geral.find(t + "ERRO : [TConexao                        ] Falha ao conectar:\n"
                             "    alias QUORVIX: n\u00e3o encontrado\n"),
              std::string::npos)
        << geral;
    EXPECT_NE(ecf.find(t + "INFO   : [*] Salvando arquivo de DANFE: \n    /xml/nota.pdf\n"), std::string::npos) << ecf;
}

TEST_F(Logs, WithoutIniciarLogTheLogWritesNothing) {
    // This first use creates the logger in its disabled state, which is what the test is about.
    GetLog().Erro("TX", "nada");
    GetLog().Info(nullptr, "nada");
    EXPECT_FALSE(GetLog().Habilitado());
    // Ending a disabled logger must not write an end marker either; the checks below would find
    // the file it made.
    ResetLogsForTests();
    EXPECT_FALSE(fs::exists(LogFile("Log" + Exe() + "20240305.txt")));
    std::vector<fs::path> files;
    // The folder may not exist at all, and directory_iterator throws on a missing folder.
    if (fs::exists(folder_.path() / "log"))
        for (auto& e : fs::directory_iterator(folder_.path() / "log")) files.push_back(e.path());
    EXPECT_TRUE(files.empty());
}

TEST_F(Logs, TheFirstStartWins) {
    IniciarLog("NFCe", "S");
    // The second start is ignored as a whole, both its name and its "N".
    IniciarLog("DavavorUVId", "N");
    EXPECT_TRUE(GetLog().Habilitado());
    EXPECT_EQ(GetLog().NomeArquivo(), LogFile("LogNFCe20240305.txt"));
    GetLog().Debug("T", "linha");
    // The start marker and the one line written.
    EXPECT_EQ(Lines(LogFile("LogNFCe20240305.txt")).size(), 2u);
    EXPECT_FALSE(fs::exists(LogFile("LogDavavorUVId20240305.txt")));

    ResetLogsForTests();
    GetLog().Debug("T", "desligado");  // made disabled by GetLog ...
    IniciarLog("DavavorUVId", "S");    // ... and a later start cannot enable it
    EXPECT_FALSE(GetLog().Habilitado());
    GetLog().Debug("T", "ainda desligado");
    EXPECT_FALSE(fs::exists(LogFile("LogDavavorUVId20240305.txt")));
}

TEST_F(Logs, OnlyTheFileLogMovesToANewFileAtMidnight) {
    clock_.SetNow(DateTime::FromParts(2024, 12, 31, 23, 59, 59));
    GetLogArquivo().Info("T", "antes");
    // Both loggers are started before midnight, so the difference after the clock moves comes from
    // the loggers alone.
    IniciarLog("Mon", "S");
    GetLog().Info("T", "antes");
    clock_.SetNow(DateTime::FromParts(2025, 1, 1, 0, 0, 1));
    // The name already follows the new day before anything has been written on it.
    EXPECT_EQ(GetLogArquivo().NomeArquivo(), LogFile("Log" + Exe() + "20250101.txt"));
    GetLogArquivo().Info("T", "depois");
    GetLog().Info("T", "depois");

    auto before = Lines(LogFile("Log" + Exe() + "20241231.txt"));
    auto after = Lines(LogFile("Log" + Exe() + "20250101.txt"));
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[1].find("2024-12-31 23:59:59"), std::string::npos);
    // Only the new line: moving to another day's file writes no second start marker.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].substr(0, 19), "2025-01-01 00:00:01");
    EXPECT_NE(after[0].find("] depois"), std::string::npos);

    auto log = Lines(LogFile("LogMon20241231.txt"));  // the creation day's file, however long it runs
    // Start marker, "antes" and "depois": the line of the next day is added here with its own
    // date.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].substr(0, 19), "2025-01-01 00:00:01");
    EXPECT_FALSE(fs::exists(LogFile("LogMon20250101.txt")));
}

TEST_F(Logs, ConcurrentWritersNeverInterleave) {
    IniciarLog("Conc", "S");
    constexpr int kThreads = 8, kLines = 300;
    const std::string tail(200, 'z');  // long lines make interleaving visible
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector is not
    // moved. The ids are read only after the joins.
    std::vector<unsigned> ids(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            ids[t] = IdThreadAtual();
            for (int i = 0; i < kLines; ++i) {
                std::string msg = std::to_string(t) + ":" + std::to_string(i) + ":" + tail;
                GetLogArquivo().Info("TWorker", msg);
                GetLog().Info("TWorker", msg);
                GetLogECF().Info("TWorker", msg);
            }
        });
    }
    for (auto& th : threads) th.join();

    // "INFO {1,3}" accepts both the unfilled and the filled level, and "TWorker" plus 25 blanks
    // makes the 32 characters of the class name.
    const std::regex line_re(R"(2024-03-05 10:11:12 ([0-9A-F]{8}) INFO {1,3}: \[TWorker {25}\] (\d+):(\d+):z{200})");
    for (const std::string& file :
         std::vector<std::string>{"Log" + Exe() + "20240305.txt", "LogConc20240305.txt", "LogECF" + Exe() + "20240305.txt"}) {
        auto lines = Lines(LogFile(file));
        // 1 + 8 * 300 = 2401 lines in each file; a lost line shows up in this count.
        ASSERT_EQ(lines.size(), 1u + kThreads * kLines) << file;  // the start marker and every line
        std::map<int, int> next;
        // Starts at 1 to pass over the start marker, which does not match the pattern.
        for (size_t i = 1; i < lines.size(); ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(lines[i], m, line_re)) << file << ": " << lines[i];
            int t = std::stoi(m[2]), n = std::stoi(m[3]);
            EXPECT_EQ(m[1].str(), Hex(ids[t]));
            // next starts each thread at 0. Lines of different threads may come in any order, but
            // those of one thread must run 0, 1, 2 and so on.
            EXPECT_EQ(n, next[t]++) << "lines of one thread stay in order";
        }
    }
}

// A test's reset may come while another thread (the publication thread)
// still logs: that thread's lines go on to a logger that stays alive, and
// every logger a reset ends writes its end marker once.
TEST_F(Logs, ResetWhileAnotherThreadLogsIsSafe) {
    std::atomic<bool> parar{false};
    std::thread escritor([&] {
        while (!parar) {
            GetLog().Info("TWorker", "linha");
            GetLogArquivo().Info("TWorker", "linha");
            GetLogECF().Info("TWorker", "linha");
        }
    });
    // Many short rounds, so that resets fall at different moments of the writer's work.
    for (int i = 0; i < 200; ++i) {
        IniciarLog("Reinicio", "S");
        GetLog().Info("TMain", "x");
        ResetLogsForTests();
    }
    // The writer has to be stopped and joined before the last reset; otherwise it could start a
    // logger that nobody ends before the count.
    parar = true;
    escritor.join();
    ResetLogsForTests();
    const auto linhas = Lines(LogFile("LogReinicio20240305.txt"));
    // The blank after "[TLog" leaves out class names that merely begin with TLog.
    const auto fins = std::count_if(linhas.begin(), linhas.end(),
                                    [](const std::string& l) { return l.find("[TLog ") != std::string::npos &&
                                                                      l.find("Log finalizado") != std::string::npos; });
    const auto inicios = std::count_if(linhas.begin(), linhas.end(),
                                       [](const std::string& l) { return l.find("[TLog ") != std::string::npos &&
                                                                         l.find("Log iniciado") != std::string::npos; });
    // Compared with each other and not with 200: in some rounds the writer may call GetLog before
    // IniciarLog does, which leaves that logger disabled and without markers.
    EXPECT_EQ(fins, inicios);
}

TEST_F(Logs, AnUnwritableFileLosesTheLineWithoutRaising) {
    IniciarLog("Bloq", "S");
    // Starting the log has already created the file with its start marker, so it must go before a
    // folder can take its name.
    fs::remove(LogFile("LogBloq20240305.txt"));
    fs::create_directories(LogFile("LogBloq20240305.txt"));  // a folder where the file should be
    EXPECT_NO_THROW(GetLog().Erro("T", "perdida"));
    // Here the folder is in place before the logger's first use, so the start marker fails as
    // well, and that must not raise either.
    fs::create_directories(LogFile("Log" + Exe() + "20240305.txt"));
    EXPECT_NO_THROW(GetLogArquivo().Erro("T", "perdida"));
}
