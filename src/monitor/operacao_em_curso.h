#pragma once
#include "monitor/estado_monitor.h"

namespace monitor {

// The window's actions ("Transmitir", "Regerar XML", "Configurar",
// "Atualizar", "Marcar Todas") and its next-attempt labels, recomputed from
// the monitor's state alone.
class AcoesMonitor {
public:
    virtual ~AcoesMonitor() = default;
    // Every action anew from `estado` (busy or free), the marks and whether
    // the marked rows may be transmitted, and the next-attempt labels
    // (hidden while a run works); none of them keeps what it was.
    virtual void AtualizarAcoes(const EstadoMonitor& estado) = 0;
};

// The one gate of the monitor's operations (a run, a regeneration, the
// settings dialog, an alert e-mail): the operation is under way for the life
// of the object when the monitor was free; a monitor already busy is left as
// it is and `Iniciada` is false, so the caller gives up.
//
// The rule: at its start every action of `acoes` goes off, at its end (the
// state free again) every action is recomputed; nothing else switches them.
// Exceptions, each the operation's own: a warning about a precondition is
// shown before the operation is taken, a closing message once it has wholly
// ended (buttons, marks, list reload) as its handler's last act; only the
// questions a manual run asks in its middle (the excessive-rejection
// question) and the settings dialog itself are shown inside one, and they
// hold up the automatic runs while they are open.
class OperacaoEmCurso {
public:
    OperacaoEmCurso(EstadoMonitor& estado, OperacaoMonitor operacao, AcoesMonitor* acoes = nullptr);
    ~OperacaoEmCurso();
    OperacaoEmCurso(const OperacaoEmCurso&) = delete;
    OperacaoEmCurso& operator=(const OperacaoEmCurso&) = delete;

    bool Iniciada() const { return iniciada_; }
    // Ends it before the object does (its closing steps run with the monitor free).
    void Terminar();

private:
    EstadoMonitor& estado_;
    AcoesMonitor* acoes_;
    bool iniciada_ = false;
};

}  // namespace monitor
