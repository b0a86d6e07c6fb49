/*
 * Keeps two window pointers for the rest of the program, null until set and never deleted here, so
 * a caller checks for null before use.
 */
#include "emission/sefaz/mensagem_espera.h"

#include "emission/sefaz/processar_mensagens.h"

namespace emission {

namespace {

JanelaMensagemEspera* g_mensagemEspera = nullptr;
JanelaEnvioNFCe* g_enviarNFCe = nullptr;

}  // namespace

JanelaMensagemEspera* FMensagemEspera() { return g_mensagemEspera; }

void DefinirFMensagemEspera(JanelaMensagemEspera* janela) { g_mensagemEspera = janela; }

void MostrarMensagemEspera(JanelaMensagemEspera& janela, const std::string& texto, bool flag) {
    janela.DefinirFlag(flag);
    janela.Mostrar();
    janela.DefinirPosicaoProgresso(0);
    janela.DefinirMensagem(texto);
    // Pending events are handled after the text is set, giving the window a chance to show it.
    ProcessarMensagensPendentes();
    ProcessarMensagensPendentes();
}

JanelaEnvioNFCe* FEnviarNFCE() { return g_enviarNFCe; }

void DefinirFEnviarNFCE(JanelaEnvioNFCe* janela) { g_enviarNFCe = janela; }

}  // namespace emission
