#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace emission {

// The reason RedirectedExecute gives for a program it did not start because
// this program is ending (see below).
inline constexpr const char* kNotStartedProgramEnding = "o programa está sendo encerrado";
// The reason it gives for a program it did not start because the calling
// thread's runs were stopped (ScopedRunStop).
inline constexpr const char* kNotStartedRunsStopped = "a execução foi interrompida";

// A program and its arguments. Nothing is ever handed to a shell: the
// program gets exactly these arguments. Text() renders the command line the
// way logs and answer-file copies show it: the program as it stands, then
// each argument after one blank, in double quotes when it was added with
// Quoted ("prog assina infNFe \"/x/a.XML\" \"/x/b.XML\"").
class CommandLine {
public:
    explicit CommandLine(std::string program);

    CommandLine& Word(std::string text);    // written as it stands: verbs, tags
    CommandLine& Quoted(std::string text);  // written in double quotes: paths, addresses

    const std::string& Program() const { return program_; }
    std::vector<std::string> Arguments() const;
    std::string Text() const;

private:
    struct Argument {
        std::string text;
        bool quoted;
    };
    std::string program_;
    std::vector<Argument> arguments_;
};

// Runs the program with standard output and error read into Output and
// Error and Input written to its standard input (no input: /dev/null). The
// child inherits the environment and the current folder and runs in a
// process group of its own. Both pipes are read together, so a child that
// fills one of them while the other is open never stalls the run, and
// TimeoutMs bounds the whole run from the start: when it passes, the group
// gets SIGTERM, then SIGKILL after a short grace, the child is reaped and the
// result is false with what was read so far. A program that cannot be
// started (missing, not executable, refused by the system) gives false,
// leaves Output and Error untouched and, when `notStarted` is given, puts
// the system's reason there ("" otherwise: the program ran). The exit code
// is not looked at. ShowMode and OffScreen are window placements of the
// desktop the signer was written for; they are accepted and have no effect.
// On the thread of the program's message loop (foundation/ui
// pending_events.h) the run turns the loop at least every 100 ms, and once
// the program is asked to end it ends the child's group as for the time
// limit (false), logging it; asked before, it starts nothing: false, with
// kNotStartedProgramEnding in `notStarted`. On any other thread it keeps
// its own course, but for its stop (below).
//
// A thread whose runs another thread may stop (a worker of the point of
// sale) holds a ScopedRunStop. Once that stop is set, the run in progress
// ends its child's group as for the time limit (false), at most about 100 ms
// later, whatever the child is (a wrapper that started the real program in
// a child of its own goes with its group); a run asked afterwards starts
// nothing: false, with kNotStartedRunsStopped in `notStarted`.
bool RedirectedExecute(const CommandLine& commandLine, std::string& output, std::string& error,
                       const std::string& input = "", const std::string& showMode = "N",
                       bool offScreen = false, int timeoutMs = 3600000, std::string* notStarted = nullptr);

// One turn of the message loop for a wait on the signer: the pending events
// handled, on the loop's thread only. True when, on that thread, the program
// is asked to end and the wait must give up; always false on other threads.
bool TurnLoopAndCheckEnd();

// Gives the calling thread's runs a stop that any thread may set, for the
// life of the object (the previous one back afterwards).
class ScopedRunStop {
public:
    explicit ScopedRunStop(const std::atomic<bool>& stop);
    ~ScopedRunStop();
    ScopedRunStop(const ScopedRunStop&) = delete;
    ScopedRunStop& operator=(const ScopedRunStop&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// True when the calling thread's stop (ScopedRunStop) is set.
bool RunsStopped();

}  // namespace emission
