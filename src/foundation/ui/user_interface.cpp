#include "foundation/ui/user_interface.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/ui/logging_user_interface.h"
#include "foundation/ui/pending_events.h"

namespace foundation::ui {
namespace {

std::mutex g_mutex;
std::shared_ptr<UserInterface> g_ui;
std::function<void()> g_processar;
std::function<void()> g_aguardar;
std::thread::id g_threadProcessar;  // the thread whose loop g_processar turns
std::thread::id g_threadAguardar;   // the same for g_aguardar
thread_local std::shared_ptr<UserInterface> t_ui;
std::atomic<bool> g_fim{false};  // the program is ending

// While a wait turns the event loop, the handlers it runs (a click, another
// timer) belong to whoever caused their events, not to the task that waits:
// they answer to the process's user interface. The waiting task's own
// answerer comes back once the events are handled.
class EventosDoProcesso {
public:
    EventosDoProcesso() : tarefa_(std::move(t_ui)) { t_ui.reset(); }
    ~EventosDoProcesso() { t_ui = std::move(tarefa_); }
    EventosDoProcesso(const EventosDoProcesso&) = delete;
    EventosDoProcesso& operator=(const EventosDoProcesso&) = delete;

private:
    std::shared_ptr<UserInterface> tarefa_;
};

}  // namespace

void SetUserInterface(std::shared_ptr<UserInterface> ui) {
    std::lock_guard lock(g_mutex);
    g_ui = std::move(ui);
}

std::shared_ptr<UserInterface> GetUserInterface() {
    if (t_ui) return t_ui;
    return ScopedThreadUserInterface::Processo();
}

std::shared_ptr<UserInterface> ScopedThreadUserInterface::Processo() {
    std::lock_guard lock(g_mutex);
    if (!g_ui) g_ui = std::make_shared<LoggingUserInterface>();
    return g_ui;
}

ScopedThreadUserInterface::ScopedThreadUserInterface(std::shared_ptr<UserInterface> ui) : anterior_(std::move(t_ui)) {
    t_ui = std::move(ui);
}

ScopedThreadUserInterface::~ScopedThreadUserInterface() { t_ui = std::move(anterior_); }

void ProcessPendingEvents() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_mutex);
        if (g_threadProcessar == std::this_thread::get_id()) hook = g_processar;
    }
    if (!hook) return;
    EventosDoProcesso eventos;
    hook();
}

void WaitForNextEvent() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_mutex);
        if (g_threadAguardar == std::this_thread::get_id()) hook = g_aguardar;
    }
    if (hook) {
        EventosDoProcesso eventos;
        hook();
    } else std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void SetProcessPendingEvents(std::function<void()> hook) {
    std::lock_guard lock(g_mutex);
    g_threadProcessar = hook ? std::this_thread::get_id() : std::thread::id();
    g_processar = std::move(hook);
}

void SetWaitForNextEvent(std::function<void()> hook) {
    std::lock_guard lock(g_mutex);
    g_threadAguardar = hook ? std::this_thread::get_id() : std::thread::id();
    g_aguardar = std::move(hook);
}

bool OnEventLoopThread() {
    std::lock_guard lock(g_mutex);
    return g_processar && g_threadProcessar == std::this_thread::get_id();
}

void RequestEnd() { g_fim = true; }
bool EndRequested() { return g_fim; }
void ResetEndForTests() { g_fim = false; }

}  // namespace foundation::ui
