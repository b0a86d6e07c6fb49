#pragma once
#include <string>

namespace foundation {

// The usage record: every window, when shown, posts the workstation, its
// caption, the logged branch and the program's version to the family's
// analytics service from a short-lived thread of its own. The service's
// address and header are not configured in this program, so the request
// stops at the executor's first check and the library is never loaded.
class TThreadDataAnalyticsRest {
public:
    // Builds the record from the session and starts the thread. Never
    // raises and never waits: any failure (no logged branch yet, a thread
    // that cannot start) is dropped.
    static void RegistrarRotina(const std::string& caption);

    // The record's JSON text: one member per line; raises when the session
    // has no logged branch.
    static std::string MontarJson(const std::string& caption);
    // The thread's work: posts the text to the route of the selector (0:
    // "/rotina"). Every failure is dropped.
    static void Executar(int rota, const std::string& json);
};

}  // namespace foundation
