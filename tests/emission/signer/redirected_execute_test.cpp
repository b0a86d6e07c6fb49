// ctest-label: engine-base
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "emission/signer/redirected_execute.h"
#include "support/temp_dir.h"

using emission::CommandLine;
using emission::RedirectedExecute;

namespace {

CommandLine Shell(const std::string& script) { return CommandLine("/bin/sh").Word("-c").Word(script); }

std::string Seq(int from, int to) {
    std::string text;
    int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        text += std::to_string(i) + "\n";
        if (i == to) break;
    }
    return text;
}

// A process counts as gone once it no longer exists or is a zombie that
// nobody of ours waits for (an orphan left to init).
bool ProcessGone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        if (::kill(pid, 0) != 0) return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        if (stat >> pidText >> name >> state && state == "Z") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(CommandLineText, ProgramBareArgumentsQuotedOnlyWhenAskedFor) {
    struct Case {
        CommandLine line;
        std::string text;
    };
    const Case cases[] = {
        {CommandLine("/opt/nfce/Zyn_Assinatura_NFC-e").Word("config"), "/opt/nfce/Zyn_Assinatura_NFC-e config"},
        {CommandLine("/p/s").Word("assina").Word("infNFe").Quoted("/x/XML_NFCE1_1.XML").Quoted("/x/NFE_ASSINADA1_1.XML"),
         "/p/s assina infNFe \"/x/XML_NFCE1_1.XML\" \"/x/NFE_ASSINADA1_1.XML\""},
        {CommandLine("/p/s").Word("envia").Quoted("").Quoted("23;4.00"), "/p/s envia \"\" \"23;4.00\""},
        {CommandLine("/a b/s").Quoted("c d"), "/a b/s \"c d\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line.Text(), c.text);
    EXPECT_EQ(cases[1].line.Arguments(),
              (std::vector<std::string>{"assina", "infNFe", "/x/XML_NFCE1_1.XML", "/x/NFE_ASSINADA1_1.XML"}));
}

TEST(RedirectedExecute, SilentChildGivesEmptyTextsAndTrue) {
    // cat without input ends at once only when its standard input is /dev/null.
    std::string out = "stale", err = "stale";
    EXPECT_TRUE(RedirectedExecute(CommandLine("cat"), out, err, "", "N", false, 10000));
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(RedirectedExecute(Shell("exit 3"), out, err, "", "N", false, 10000));
}

TEST(RedirectedExecute, ReadsBothPipesTogetherWholeAndInOrder) {
    struct Case {
        const char* script;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        // About 1 MB on each pipe, written at the same time.
        {"seq 1 150000 & seq 150000 -1 1 >&2; wait", Seq(1, 150000), Seq(150000, 1)},
        // 10 MB on standard error while standard output stays open until the end.
        {"head -c 10485760 /dev/zero | tr '\\0' e >&2; echo done", "done\n", std::string(10485760, 'e')},
    };
    for (const auto& c : cases) {
        std::string out, err;
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(RedirectedExecute(Shell(c.script), out, err, "", "N", false, 60000)) << c.script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.script;
        EXPECT_EQ(out.size(), c.out.size()) << c.script;
        EXPECT_TRUE(out == c.out) << c.script;
        EXPECT_EQ(err.size(), c.err.size()) << c.script;
        EXPECT_TRUE(err == c.err) << c.script;
    }
}

TEST(RedirectedExecute, MissingProgramGivesFalseAndLeavesTextsAlone) {
    testsupport::TempDir dir;
    // A bare name is looked for along PATH: one of the caller's folders that
    // this user may not enter would answer "Permission denied" instead.
    const char* caminho = std::getenv("PATH");
    const std::string caminhoAntes = caminho != nullptr ? caminho : "";
    ::setenv("PATH", (dir.path() / "bin").c_str(), 1);
    for (const auto& program : std::vector<std::string>{(dir / "missing").string(), "no-such-program-here", ""}) {
        std::string out = "kept out", err = "kept err", why;
        EXPECT_FALSE(RedirectedExecute(CommandLine(program).Word("x"), out, err, "", "N", false, 5000, &why))
            << program;
        EXPECT_EQ(out, "kept out");
        EXPECT_EQ(err, "kept err");
        EXPECT_EQ(why, std::system_category().message(ENOENT)) << program;
    }
    ::setenv("PATH", caminhoAntes.c_str(), 1);
    // A file that is there but cannot be run is no better.
    testsupport::WriteFile(dir / "plain.txt", "not a program");
    std::string out = "kept", err = "kept", why;
    EXPECT_FALSE(RedirectedExecute(CommandLine((dir / "plain.txt").string()), out, err, "", "N", false, 5000, &why));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(why, std::system_category().message(EACCES));
    // A program that ran says nothing there, whatever its end.
    why = "stale";
    EXPECT_TRUE(RedirectedExecute(CommandLine("/bin/sh").Word("-c").Word("exit 3"), out, err, "", "N", false, 5000,
                                  &why));
    EXPECT_EQ(why, "");
}

TEST(RedirectedExecute, TimeOutBoundsTheWholeRunAndReapsTheChild) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"pipes held open by the child itself", "echo $$; exec sleep 30"},
        {"pipes held open by a grandchild", "sleep 30 & echo $!; wait"},
        {"outputs closed, child keeps running", "echo $$; exec >&- 2>&-; exec sleep 30"},
        {"child ignores SIGTERM", "trap '' TERM; echo $$; while :; do sleep 1; done"},
        {"a launcher whose own child ignores SIGTERM",
         "sh -c 'trap \"\" TERM; echo $$; while :; do sleep 1; done' & wait"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RedirectedExecute(Shell(c.script), out, err, "", "N", false, 300)) << c.what;
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(5)) << c.what;
        EXPECT_GE(took, std::chrono::milliseconds(300)) << c.what;
        // What the child wrote before the time-out comes back.
        ASSERT_FALSE(out.empty()) << c.what;
        pid_t pid = std::atoi(out.c_str());
        ASSERT_GT(pid, 1) << c.what;
        EXPECT_TRUE(ProcessGone(pid)) << c.what;
    }
}

// A thread whose runs another thread stops: the run in progress ends with
// its child's whole group (a launcher and what it started in a child of
// its own) soon after the stop, whatever the time limit, and once stopped
// nothing starts. The stop is set by a second thread once the child has
// said it runs.
TEST(RedirectedExecute, AStoppedThreadEndsItsChildsGroupAndStartsNothing) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"the child itself hangs", "echo $$ > PID; exec sleep 30"},
        {"a launcher whose own child hangs", "sleep 30 & echo $! > PID; wait"},
        {"outputs closed, child keeps running", "echo $$ > PID; exec >&- 2>&-; exec sleep 30"},
        {"a launcher whose own child ignores SIGTERM",
         "sh -c 'trap \"\" TERM; echo $$ > PID; while :; do sleep 1; done' & wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const auto pidFile = dir.path() / "pid";
        std::atomic<bool> stop{false};
        emission::ScopedRunStop scope(stop);
        std::string script = c.script;
        script.replace(script.find("PID"), 3, "'" + pidFile.string() + "'");
        std::thread stopper([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < limit && (!std::filesystem::exists(pidFile) ||
                                                               std::filesystem::file_size(pidFile) == 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stop = true;
        });
        std::string out, err, why = "stale";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RedirectedExecute(Shell(script), out, err, "", "N", false, 60000, &why));
        const auto took = std::chrono::steady_clock::now() - start;
        stopper.join();
        EXPECT_LT(took, std::chrono::seconds(15));
        EXPECT_EQ(why, "");  // it ran
        std::ifstream lido(pidFile);
        pid_t pid = 0;
        lido >> pid;
        ASSERT_GT(pid, 1);
        EXPECT_TRUE(ProcessGone(pid));

        // Stopped: the next run starts nothing.
        const auto marker = dir.path() / "ran";
        out = "untouched";
        EXPECT_FALSE(RedirectedExecute(Shell("touch '" + marker.string() + "'"), out, err, "", "N", false, 5000, &why));
        EXPECT_EQ(why, emission::kNotStartedRunsStopped);
        EXPECT_EQ(out, "untouched");
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
    // Without a stop on the thread the runs go on as ever.
    std::string out, err;
    EXPECT_TRUE(RedirectedExecute(Shell("echo ok"), out, err, "", "N", false, 5000));
    EXPECT_EQ(out, "ok\n");
}

TEST(RedirectedExecute, InputReachesTheChildWhileItsOutputIsRead) {
    // Larger than a pipe buffer both ways: writing all input before reading
    // any output would stall.
    std::string input;
    for (int i = 0; input.size() < 300000; ++i) input += "linha " + std::to_string(i) + " ção\n";
    std::string out, err;
    EXPECT_TRUE(RedirectedExecute(CommandLine("cat"), out, err, input, "N", false, 20000));
    EXPECT_TRUE(out == input);
    EXPECT_EQ(err, "");

    // A child that never reads its input still ends the run normally.
    EXPECT_TRUE(RedirectedExecute(Shell("exec 0<&-; echo ok"), out, err, input, "N", false, 20000));
    EXPECT_EQ(out, "ok\n");
}

TEST(RedirectedExecute, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    testsupport::TempDir dir;
    auto folder = dir / "a folder with blanks";
    auto program = folder / "it's \"odd\" $HOME.sh";
    testsupport::WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    const std::vector<std::string> arguments = {
        "$(touch " + (dir / "pwned").string() + ")", "a b", "\"quoted\"", ";ls", "`id`", "", "*"};
    CommandLine line(program.string());
    for (const auto& a : arguments) line.Quoted(a);
    std::string out, err;
    ASSERT_TRUE(RedirectedExecute(line, out, err, "", "N", false, 10000)) << err;
    std::string expected;
    for (const auto& a : arguments) expected += a + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(RedirectedExecute, ChildInheritsEnvironmentAndCurrentFolder) {
    ::setenv("NFCE_RUNNER_PROBE", "valor com espaço", 1);
    std::string out, err;
    ASSERT_TRUE(RedirectedExecute(Shell("pwd; printf '%s\\n' \"$NFCE_RUNNER_PROBE\""), out, err, "", "N", true, 10000));
    ::unsetenv("NFCE_RUNNER_PROBE");
    EXPECT_EQ(out, std::filesystem::current_path().string() + "\nvalor com espaço\n");
}
