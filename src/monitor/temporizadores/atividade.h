#pragma once
#include <string>

namespace foundation {
class SqlConnection;
}

namespace monitor {

// The heartbeat: ParaNFCE.FlagMonitor of the branch := the current time (a
// time value), in a transaction of its own. When the connection is inside
// a transaction of someone else's (the engine's work, while a run waits and
// the timers fire), nothing is written: a heartbeat never commits or rolls
// back work that is not its own. A failure rolls back and says nothing.
// True when the heartbeat was written.
bool GravarAtividade(foundation::SqlConnection& conexao, const std::string& filial);

}  // namespace monitor
