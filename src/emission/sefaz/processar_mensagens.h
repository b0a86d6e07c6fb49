#pragma once

namespace emission {

// Lets the program's message loop handle the events already pending, so
// that timers and the windows keep working while the engine waits on the
// main thread (the user-interaction seam's "process pending events" hook).
void ProcessarMensagensPendentes();

}  // namespace emission
