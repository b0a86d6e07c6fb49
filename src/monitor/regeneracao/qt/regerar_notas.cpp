#include "monitor/regeneracao/qt/regerar_notas.h"

#include <optional>
#include <string>

#include "foundation/logging/logs.h"
#include "foundation/ui/user_interface.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/lista/qt/painel_notas.h"
#include "monitor/operacao_em_curso.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/regeneracao/regerar_xml.h"

namespace monitor::qt {

namespace {

GeradorXml& Gerador() {
    static GeradorXml gerador;
    return gerador;
}

// The list read anew after a regeneration: the regenerated notes now wait
// for transmission, and they stay marked for the "Transmitir" the success
// message asks for.
void RecarregarMantendoMarcas(TPainelNotas& painel, TFTarvimel& janela, const std::vector<TNotaContingencia>& notas) {
    painel.CarregarNotas();
    auto& lista = painel.Lista();
    for (int i = 0; i < lista.Quantidade(); ++i) {
        const auto& linha = lista.Nota(i);
        if (linha.Marcada()) continue;
        for (const auto& nota : notas)
            if (nota.Marcada() && linha.Mostra(nota.NumeroNF(), nota.Serie())) {
                lista.AlternarMarca(i);
                break;
            }
    }
    painel.Modelo().TodasAlteradas();
    janela.AtualizarAcoes(janela.Estado());
}

}  // namespace

void DefinirGeradorRegeneracao(GeradorXml gerador) { Gerador() = std::move(gerador); }

void btRegerarClick(TPainelNotas& painel, TFTarvimel& janela) {
    // Another operation is under way (a click that reached the window while
    // it waits): nothing starts over it.
    if (janela.Estado().Ocupado()) return;
    // The warnings about what is missing come before the regeneration is
    // taken: one left open holds up no automatic run.
    if (!ConfigNFCeCarregada()) {
        foundation::GetLog().Erro("TFTarvimel", MensagemSemParaNFCe(ParamMonitor().Filial));
        foundation::ui::GetUserInterface()->ShowStandardMessage(MensagemSemParaNFCe(ParamMonitor().Filial),
                                                                foundation::ui::TipoMensagem::Alerta);
        return;
    }
    const auto notas = painel.Lista().Instantaneo(true);
    // Taken once the certificate was found. A monitor that got busy since
    // refuses it: then the regeneration stops and nothing here is touched.
    std::optional<OperacaoEmCurso> operacao;
    // The regeneration wholly ends (the monitor free, the list read anew
    // with the regenerated rows still marked, the buttons and labels right)
    // before its closing message; the first failure is shown last.
    std::string erro;
    bool terminada = false;
    const auto terminar = [&](FimRegeneracao fim) {
        terminada = true;
        operacao.reset();
        try {
            if (fim == FimRegeneracao::Concluida) RecarregarMantendoMarcas(painel, janela, notas);
            janela.AtualizarRotulos();
        } catch (const std::exception& e) {
            if (erro.empty()) erro = e.what();
        }
    };
    bool recusada = false;
    try {
        RegerarXML(
            GetConexaoMonitor().Conexao(), ConfigNFCe(), notas, &GravarStatusNota, Gerador(),
            [&] {
                operacao.emplace(janela.Estado(), OperacaoMonitor::Regeneracao, &janela);
                recusada = !operacao->Iniciada();
                return !recusada;
            },
            terminar);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    if (recusada) return;
    if (!terminada) terminar(FimRegeneracao::Falhou);
    if (!erro.empty())
        foundation::ui::GetUserInterface()->ShowStandardMessage(erro, foundation::ui::TipoMensagem::Erro);
}

}  // namespace monitor::qt
