#pragma once
#include <functional>
#include <string>

namespace monitor {

// A screen rectangle; right and bottom are the first pixel outside it.
struct Retangulo {
    int esquerda = 0, topo = 0, direita = 0, base = 0;
    int Largura() const { return direita - esquerda; }
    int Altura() const { return base - topo; }
};

struct Posicao {
    int esquerda = 0, topo = 0;
};

// Where the tray notification stands: 15 pixels from the screen's right
// edge, and above the task bar with a margin (a bar whose top edge is at
// -2, a bar at the screen's top, counts as 30 pixels high).
Posicao PosicaoAlertaBandeja(const Retangulo& tela, const Retangulo& barraTarefas, int larguraCliente,
                             int alturaJanela);

// The task bar as the screen's area outside the space left to windows:
// the strip under the available area; an empty strip at the screen's
// bottom when the bar stands elsewhere or is hidden.
Retangulo BarraTarefas(const Retangulo& tela, const Retangulo& disponivel);

// The tray notification after a run in which a transmission failed: the
// message and the ticks (seconds) before it closes itself. The program
// registers its window; without one the message is logged.
using ExibidorAlertaBandeja = std::function<void(const std::string& mensagem, int contagem)>;
void DefinirExibidorAlertaBandeja(ExibidorAlertaBandeja exibidor);
void ExibirAlertaBandeja(const std::string& mensagem, int contagem);

}  // namespace monitor
