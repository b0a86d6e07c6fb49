#pragma once
#include <functional>

// Code that waits on the main thread keeps the user interface alive
// through these hooks. The Qt program sets them to
// QCoreApplication::processEvents; without a GUI the first does nothing
// and the second sleeps a moment. The loop they turn is the one of the
// thread that set them: on any other thread (a worker of the point of sale)
// the first does nothing and the second sleeps a moment, so a worker's wait
// keeps its own pace and never runs the window's handlers.
namespace foundation::ui {

// Handles the events that are already pending. The handlers they run
// answer to the process's user interface, never to a thread scope of the
// task that waits (ScopedThreadUserInterface).
void ProcessPendingEvents();
// Handles the next event, waiting for one.
void WaitForNextEvent();

// An empty function restores the default. Set on the thread whose loop
// the hook turns.
void SetProcessPendingEvents(std::function<void()> hook);
void SetWaitForNextEvent(std::function<void()> hook);

// True on the thread that set the ProcessPendingEvents hook; false on every
// other one, and everywhere while none is set.
bool OnEventLoopThread();

// The program is ending (a signal, the user's "Sair"): a wait on the main
// thread that handles events stops waiting and returns instead of holding
// the end up. Once asked, for the rest of the process.
void RequestEnd();
bool EndRequested();
// Takes the request back (tests that ask for the end more than once).
void ResetEndForTests();

}  // namespace foundation::ui
