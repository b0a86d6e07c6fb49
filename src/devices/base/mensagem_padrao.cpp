/*
 * Turns a numeric status code into the banner's text and colour, and drives the window's labels,
 * state indicator and wait panel. Choosing and showing are separate steps: DefinirMensagemPadrao
 * fills a TMsgPadrao, and ExibirMensagemPadrao later writes it to the banner. Codes 0 and 34 also
 * act on the window as they are chosen, through AtualizarIndicador and MostrarEspera. No state is
 * kept here; the configuration, data module and indicator settings are fetched at each use and may
 * be absent.
 */
#include "devices/base/mensagem_padrao.h"

#include <array>

#include "devices/base/contexto_pdv.h"
#include "foundation/util/texto.h"

namespace devices {
namespace {

// Codes whose text depends on the configuration are filled in MensagemDoCatalogo.
constexpr std::array<const char*, 78> kTextos = {
    "Caixa Livre!",
    "Realizando venda...",
    "Cancelando cupom...",
    "Encerrando cupom...",
    "Impressora com pouco papel!",
    "Impressora sem papel!",
    "Inicializando!",
    "Emitindo leitura X!",
    "Emitindo redução Z!",
    "Posicione o documento!",
    "Importando o orçamento!",
    "Orçamento importado!",
    "",
    "",
    "Config. administrativas do TEF...",
    "Funções do ECF...",
    "Sangria...",
    "Suprimento...",
    "Abertura do dia...",
    "Gaveta aberta!!!",
    "Finalizando a venda...",
    "Importando o pedido!",
    "Pedido importado!",
    ":: Informe o serial do produto ::",
    ":: Emitindo comprovante TEF ::",
    ":: Atualizando dados no servidor ::",
    "",
    "Verificando banco servidor...",
    "Gravando informações no banco...",
    "Finalização do cupom concluída...",
    ":: Emitindo cupom vinculado ::",
    ":: Confirmando transação TEF ::",
    "Imprimindo recibo...",
    "Autenticação",
    ":: Verificando dados da redução Z ::",
    ":: Download da memória fita detalhe ::",
    ":: Pagamentos diversos ::",
    ":: Informe os itens do orçamento ::",
    "::... Itens não informados ...::",
    ":: Cancelando transação TEF ::",
    ":: Verificando farmácia popular ::",
    ":: Verificando autorização do produto ::",
    ":: Produto autorizado ::",
    ":: Solicitando cupom farmácia popular ::",
    ":: Imprimindo cupom farmácia popular ::",
    ":: Gerando código do cliente ::",
    ":: Gerando arquivo sintegra ::",
    ":: Imprimindo identificação PAF-ECF ::",
    ":: Imprimindo acumulado por pagamento ::",
    ":: Imprimindo cupom vinculado ::",
    ":: Gerando arquivo MFD ::",
    ":: Gerando arquivo movimento ECF ::",
    ":: Verificando elegibilidade de portador ::",
    ":: Verificando descontos do produto ::",
    ":: Recuperando pré-autorização ::",
    ":: Efetivando transação ::",
    ":: Imprimindo comprovante TrnCentre ::",
    ":: Gerando arquivo LMF ::",
    "Comandas importadas!",
    "Importando comandas!",
    "Cancelamento TrnCentre!",
    "Imprimindo gerencial!",
    "Gerando arquivo CAT 52!",
    "Verificando grande total!",
    "Gerando arquivo de vendas do período!",
    "Verificando número de série impressora!",
    "Importando dados tributários...",
    "Enviando E-mail da NFC-e... Aguarde!",
    ":: Gerando arquivo MF ::",
    ":: Gerando arquivo Ato Cotepe 17/04 ::",
    ":: Realizando a recuperação de Reduções Z ::",
    ":: Enviando Reduções Z ao Fisco ::",
    ":: Enviando Estoque Mensal ao Fisco ::",
    ":: Gerando informações do Estoque Mensal ::",
    ":: Aguardando Abertura de Caixa ::",
    ":: Validando dados dos cupons ::",
    ":: Recuperando venda ::",
    ":: Gerando arquivo TDM ::",
};

// The default case indexes kTextos with the code unchecked, so the caller must have tested the
// range. A text inserted in the middle of the table would shift the codes after it, including the
// ones named in this function.
TMsgPadrao MensagemDoCatalogo(int codigo) {
    auto config = ConfigPDV();
    bool preVenda = config && config->OpcaoPreVenda;
    TMsgPadrao m;
    switch (codigo) {
        case 12: m.Texto = preVenda ? "Importando pré-venda!" : "Importando doc. aux. de vendas!"; break;
        case 13: m.Texto = preVenda ? "Pré-venda importada!" : "Doc. aux. de vendas importado!"; break;
        // Without a configuration this takes the SiTef text, just as codes 12 and 13 fall back to
        // the doc. aux. wording.
        case 26:
            m.Texto = (config && config->TipoTEF == 1) ? "Verificando gerenciador padrão..." : "Verificando Dlls SiTef...";
            break;
        default: m.Texto = kTextos[static_cast<size_t>(codigo)];
    }
    // m starts out white, so a red left by an earlier message is overwritten as soon as another
    // code is chosen.
    if (codigo == 4 || codigo == 5 || codigo == 19) m.Cor = kCorVermelha;
    return m;
}

}  // namespace

void DefinirMensagemPadrao(TJanelaPDV& janela, int codigo, TMsgPadrao& mensagem) {
    janela.DefinirIndicadorVisivel(false);
    if (codigo < 0 || codigo >= static_cast<int>(kTextos.size())) return;
    mensagem = MensagemDoCatalogo(codigo);
    // Must follow the hiding above: AtualizarIndicador can return without touching the visibility,
    // and the indicator then stays hidden.
    if (codigo == 0) AtualizarIndicador(janela);
    // When waiting is not permitted, this call hides the panel rather than doing nothing.
    if (codigo == 34) MostrarEspera(janela, janela.EsperaPermitida(), mensagem.Texto);
}

void ExibirMensagemPadrao(TJanelaPDV& janela, const TMsgPadrao& mensagem) {
    if (janela.Terminando()) return;
    auto& frente = janela.RotuloFrente();
    auto& sombra = janela.RotuloSombra();
    frente.Texto = mensagem.Texto;
    frente.Cor = mensagem.Cor;
    // The shadow takes the text alone and keeps its own colour, so a red message reddens just the
    // front label.
    sombra.Texto = mensagem.Texto;
    janela.Repintar(frente);
    janela.Repintar(sombra);
}

void AtualizarIndicador(TJanelaPDV& janela) {
    auto indicador = IndicadorPDV();
    if (indicador && indicador->OcultarIndicador) {
        janela.DefinirIndicadorVisivel(false);
        return;
    }
    auto config = ConfigPDV();
    // Leaves the visibility as it was before the call, whereas the other two exits set it.
    if (!config || !config->OpcaoIndicadorEstado) return;
    auto dm = DmPDV();
    janela.DefinirIndicadorVisivel(dm && dm->IndicadorEstadoAtivo());
}

void MostrarEspera(TJanelaPDV& janela, bool mostrar, const std::string& texto) {
    if (!mostrar) {
        janela.DefinirPainelEsperaVisivel(false);
        // Withdraws the permission too, so a later code 34 keeps the panel hidden until it is
        // granted again.
        janela.DefinirEsperaPermitida(false);
        return;
    }
    auto& espera = janela.RotuloEspera();
    // A text made of blanks counts as empty; otherwise the carriage return puts the fixed words on
    // a line below it.
    espera.Texto = foundation::Trim(texto).empty() ? "Favor Aguardar" : texto + "\rFavor Aguardar";
    auto& sobreposto = janela.RotuloSobreposto();
    sobreposto.Texto = espera.Texto;
    // Moves the overlay by 2 and 4 and shrinks it by the same amounts, so the right and bottom
    // edges still coincide: Left 10 and Width 100 become 12 and 98, both ending at 110.
    sobreposto.Left = espera.Left + 2;
    sobreposto.Top = espera.Top + 4;
    sobreposto.Width = espera.Width - 2;
    sobreposto.Height = espera.Height - 4;
    janela.DefinirPainelEsperaVisivel(true);
}

}  // namespace devices
