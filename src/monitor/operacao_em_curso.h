#pragma once
#include "monitor/estado_monitor.h"

namespace monitor {

// Marks an operation (a regeneration, the settings dialog, an alert e-mail)
// as under way for the life of the object, when the monitor was free; a
// monitor already busy is left as it is and `Iniciada` is false, so the
// caller gives up.
class OperacaoEmCurso {
public:
    OperacaoEmCurso(EstadoMonitor& estado, OperacaoMonitor operacao);
    ~OperacaoEmCurso();
    OperacaoEmCurso(const OperacaoEmCurso&) = delete;
    OperacaoEmCurso& operator=(const OperacaoEmCurso&) = delete;

    bool Iniciada() const { return iniciada_; }
    // Ends it before the object does (a closing message needs no one waiting on it).
    void Terminar();

private:
    EstadoMonitor& estado_;
    bool iniciada_ = false;
};

}  // namespace monitor
