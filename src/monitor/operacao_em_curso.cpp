/*
 * Takes the monitor's single operation slot on construction and frees it once, through Terminar or
 * the destructor.
 */
#include "monitor/operacao_em_curso.h"

namespace monitor {

OperacaoEmCurso::OperacaoEmCurso(EstadoMonitor& estado, OperacaoMonitor operacao, AcoesMonitor* acoes)
    : estado_(estado), acoes_(acoes) {
    if (estado_.Ocupado()) return;
    estado_.FOperacao = operacao;
    iniciada_ = true;
    if (acoes_) acoes_->AtualizarAcoes(estado_);
}

OperacaoEmCurso::~OperacaoEmCurso() { Terminar(); }

void OperacaoEmCurso::Terminar() {
    // A refused object must not clear another's operation, nor the destructor repeat an early
    // Terminar.
    if (!iniciada_) return;
    estado_.FOperacao = OperacaoMonitor::Nenhuma;
    iniciada_ = false;
    if (acoes_) acoes_->AtualizarAcoes(estado_);
}

}  // namespace monitor
