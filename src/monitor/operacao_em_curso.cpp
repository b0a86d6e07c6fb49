#include "monitor/operacao_em_curso.h"

namespace monitor {

OperacaoEmCurso::OperacaoEmCurso(EstadoMonitor& estado, OperacaoMonitor operacao) : estado_(estado) {
    if (estado_.Ocupado()) return;
    estado_.FOperacao = operacao;
    iniciada_ = true;
}

OperacaoEmCurso::~OperacaoEmCurso() { Terminar(); }

void OperacaoEmCurso::Terminar() {
    if (!iniciada_) return;
    estado_.FOperacao = OperacaoMonitor::Nenhuma;
    iniciada_ = false;
}

}  // namespace monitor
