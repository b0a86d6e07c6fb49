/*
 * Places the tray notification by arithmetic on plain rectangles and holds the single callback
 * that shows it. A message goes to the registered callback, or to the log while none is set.
 */
#include "monitor/alertas/alerta_bandeja.h"

#include <mutex>

#include "foundation/logging/logs.h"

namespace monitor {
namespace {

std::mutex g_mutex;
ExibidorAlertaBandeja g_exibidor;

}  // namespace

Posicao PosicaoAlertaBandeja(const Retangulo& tela, const Retangulo& barraTarefas, int larguraCliente,
                             int alturaJanela) {
    const int alturaBarra = barraTarefas.topo == -2 ? 30 : barraTarefas.Altura();
    Posicao p;
    p.esquerda = tela.esquerda + tela.Largura() - larguraCliente - 15;
    // With a screen 1080 high, a 40-pixel bar and a 100-pixel window, the top is 1080 - 105 - 60 =
    // 915.
    p.topo = tela.topo + tela.Altura() - (alturaJanela + 5) - (alturaBarra + 20);
    return p;
}

Retangulo BarraTarefas(const Retangulo& tela, const Retangulo& disponivel) {
    if (disponivel.base < tela.base) return {tela.esquerda, disponivel.base, tela.direita, tela.base};
    return {tela.esquerda, tela.base, tela.direita, tela.base};
}

void DefinirExibidorAlertaBandeja(ExibidorAlertaBandeja exibidor) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_exibidor = std::move(exibidor);
}

void ExibirAlertaBandeja(const std::string& mensagem, int contagem) {
    ExibidorAlertaBandeja exibidor;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied under the lock and called after it, so a callback that registers another one
        // cannot deadlock.
        exibidor = g_exibidor;
    }
    if (exibidor) exibidor(mensagem, contagem);
    else foundation::GetLog().Alerta("TFrmAlerta", mensagem);
}

}  // namespace monitor
