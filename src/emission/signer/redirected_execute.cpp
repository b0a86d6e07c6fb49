#include "emission/signer/redirected_execute.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "foundation/logging/logs.h"
#include "foundation/ui/pending_events.h"
#include "platform/atributos_processo_filho.h"

extern char** environ;

namespace emission {

CommandLine::CommandLine(std::string program) : program_(std::move(program)) {}

CommandLine& CommandLine::Word(std::string text) {
    arguments_.push_back({std::move(text), false});
    return *this;
}

CommandLine& CommandLine::Quoted(std::string text) {
    arguments_.push_back({std::move(text), true});
    return *this;
}

std::vector<std::string> CommandLine::Arguments() const {
    std::vector<std::string> result;
    result.reserve(arguments_.size());
    for (const auto& a : arguments_) result.push_back(a.text);
    return result;
}

std::string CommandLine::Text() const {
    std::string text = program_;
    for (const auto& a : arguments_) {
        text += ' ';
        if (a.quoted) {
            text += '"' + a.text + '"';
        } else {
            text += a.text;
        }
    }
    return text;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 4096;
constexpr auto kGrace = std::chrono::milliseconds(500);
// On the loop's thread, the longest the run waits without a turn of the
// loop; on a thread with a stop, without a look at it.
constexpr int kLoopTurnMs = 100;

// The stop of the calling thread's runs, when another thread may give one.
thread_local const std::atomic<bool>* t_stop = nullptr;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(int fd) {
        Close();
        fd_ = fd;
        return *this;
    }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

void SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A write to a pipe whose reader is gone must fail with EPIPE, not end this
// process with SIGPIPE: block the signal around the write and swallow the
// one the write raised.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeSet;
    sigset_t oldMask;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    ssize_t written = ::write(fd, data, size);
    const int saved = errno;
    if (written < 0 && saved == EPIPE && !alreadyPending) {
        const timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    errno = saved;
    return written;
}

// Reads what the pipe holds now; closes it at its end or on a failure.
void Drain(Fd& fd, std::string& text) {
    char buffer[kChunk];
    while (fd.open()) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            fd.Close();
        }
    }
}

// True when the child has ended. It is not reaped yet, so its process group
// id cannot be taken by another process while the group is being ended.
// ECHILD means somebody else reaped it (SIGCHLD ignored): it has ended too.
bool HasEnded(pid_t pid) {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            return info.si_pid == pid;
        }
        if (errno != EINTR) return true;
    }
}

// Waits for the child's end up to `until`, turning the loop meanwhile on
// its thread; with `endRequested`, also stops (setting it) when the program
// is asked to end, and with `stopped` when the thread's runs are stopped.
bool WaitForEnd(pid_t pid, Clock::time_point until, bool* endRequested = nullptr, bool* stopped = nullptr) {
    auto pause = std::chrono::milliseconds(1);
    while (!HasEnded(pid)) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
        if (TurnLoopAndCheckEnd() && endRequested) {
            *endRequested = true;
            return false;
        }
        if (stopped && RunsStopped()) {
            *stopped = true;
            return false;
        }
    }
    return true;
}

void Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// TERM to the child's group, a short grace, then KILL to whatever is left of
// the group (also what the child started and left behind).
void EndGroup(pid_t pid) {
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    WaitForEnd(pid, Clock::now() + kGrace);
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    // Round up so the loop never spins on a sub-millisecond remainder.
    return left > 1000000 ? 1000000 : static_cast<int>(left) + 1;
}

void LogEnded(const CommandLine& commandLine, pid_t pid, const std::string& reason) {
    foundation::GetLogArquivo().Info("RedirectedExecute", "Programa " + commandLine.Program() + " (processo " +
                                                              std::to_string(pid) + ") finalizado: " + reason + ".");
}

}  // namespace

ScopedRunStop::ScopedRunStop(const std::atomic<bool>& stop) : previous_(t_stop) { t_stop = &stop; }

ScopedRunStop::~ScopedRunStop() { t_stop = previous_; }

bool RunsStopped() { return t_stop && t_stop->load(); }

bool TurnLoopAndCheckEnd() {
    if (!foundation::ui::OnEventLoopThread()) return false;
    foundation::ui::ProcessPendingEvents();
    return foundation::ui::EndRequested();
}

bool RedirectedExecute(const CommandLine& commandLine, std::string& output, std::string& error,
                       const std::string& input, const std::string& /*showMode*/, bool /*offScreen*/,
                       int timeoutMs, std::string* notStarted) {
    if (notStarted) notStarted->clear();
    auto cannotStart = [notStarted](int code) {
        if (notStarted) *notStarted = std::system_category().message(code);
        return false;
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // The program is ending: nothing new is started on its loop's thread.
    const bool loopThread = foundation::ui::OnEventLoopThread();
    if (loopThread && foundation::ui::EndRequested()) {
        foundation::GetLogArquivo().Info("RedirectedExecute", "Programa " + commandLine.Program() +
                                                                  " não executado: " + kNotStartedProgramEnding + ".");
        if (notStarted) *notStarted = kNotStartedProgramEnding;
        return false;
    }
    if (RunsStopped()) {
        foundation::GetLogArquivo().Info("RedirectedExecute", "Programa " + commandLine.Program() +
                                                                  " não executado: " + kNotStartedRunsStopped + ".");
        if (notStarted) *notStarted = kNotStartedRunsStopped;
        return false;
    }
    const bool withStop = t_stop != nullptr;

    Fd outRead, outWrite, errRead, errWrite, inRead, inWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) return cannotStart(errno);
    if (!input.empty() && !MakePipe(inRead, inWrite)) return cannotStart(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    platform::AtributosProcessoFilho attributes(POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(attributes.get(), 0);

    std::vector<std::string> words;
    words.push_back(commandLine.Program());
    for (auto& a : commandLine.Arguments()) words.push_back(std::move(a));
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int started = ::posix_spawnp(&pid, commandLine.Program().c_str(), &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    outWrite.Close();
    errWrite.Close();
    inRead.Close();
    if (started != 0) return cannotStart(started);

    SetNonBlocking(outRead.get());
    SetNonBlocking(errRead.get());
    if (inWrite.open()) SetNonBlocking(inWrite.get());

    std::string out;
    std::string err;
    std::size_t inputSent = 0;
    bool timedOut = false;
    bool endRequested = false;
    bool stopped = false;

    while (outRead.open() || errRead.open() || inWrite.open()) {
        int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            timedOut = true;
            break;
        }
        if ((loopThread || withStop) && wait > kLoopTurnMs) wait = kLoopTurnMs;
        pollfd fds[3];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (outRead.open()) {
            outIndex = static_cast<int>(count);
            fds[count++] = {outRead.get(), POLLIN, 0};
        }
        if (errRead.open()) {
            errIndex = static_cast<int>(count);
            fds[count++] = {errRead.get(), POLLIN, 0};
        }
        if (inWrite.open()) {
            inIndex = static_cast<int>(count);
            fds[count++] = {inWrite.get(), POLLOUT, 0};
        }
        int ready = ::poll(fds, count, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            timedOut = true;  // cannot watch the child any more: treat as a run that did not end
            break;
        }
        if (ready > 0) {
            if (outIndex >= 0 && fds[outIndex].revents != 0) Drain(outRead, out);
            if (errIndex >= 0 && fds[errIndex].revents != 0) Drain(errRead, err);
            if (inIndex >= 0 && fds[inIndex].revents != 0) {
                while (inputSent < input.size()) {
                    std::size_t size = std::min(kChunk, input.size() - inputSent);
                    ssize_t n = WriteWithoutSigpipe(inWrite.get(), input.data() + inputSent, size);
                    if (n > 0) {
                        inputSent += static_cast<std::size_t>(n);
                    } else if (n < 0 && errno == EINTR) {
                        continue;
                    } else {
                        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                        inputSent = input.size();  // the child stopped reading: give up the rest
                    }
                }
                if (inputSent >= input.size()) inWrite.Close();
            }
        }
        // A hung program must not freeze the window, nor hold up the end.
        if (loopThread && TurnLoopAndCheckEnd()) {
            endRequested = true;
            break;
        }
        // Whatever the child is, its group goes: the stop must not wait
        // for a program this one cannot name.
        if (RunsStopped()) {
            stopped = true;
            break;
        }
    }

    bool ended = !timedOut && !endRequested && !stopped && WaitForEnd(pid, deadline, &endRequested, &stopped);
    if (endRequested) LogEnded(commandLine, pid, kNotStartedProgramEnding);
    if (stopped) LogEnded(commandLine, pid, kNotStartedRunsStopped);
    if (!ended) {
        inWrite.Close();
        EndGroup(pid);
    }
    Reap(pid);
    if (!ended) {
        // What the child wrote before it was ended is still in the pipes.
        Drain(outRead, out);
        Drain(errRead, err);
    }
    output = std::move(out);
    error = std::move(err);
    return ended;
}

}  // namespace emission
