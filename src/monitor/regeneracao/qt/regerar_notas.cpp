#include "monitor/regeneracao/qt/regerar_notas.h"

#include <QPushButton>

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
void RecarregarMantendoMarcas(TPainelNotas& painel, const std::vector<TNotaContingencia>& notas) {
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
    painel.AtualizarBotoesMarcacao();
}

}  // namespace

void DefinirGeradorRegeneracao(GeradorXml gerador) { Gerador() = std::move(gerador); }

void btRegerarClick(TPainelNotas& painel, TFTarvimel& janela) {
    // Another operation is under way (a click that reached the window while
    // it waits): nothing starts over it.
    OperacaoEmCurso operacao(janela.Estado(), OperacaoMonitor::Regeneracao);
    if (!operacao.Iniciada()) return;
    if (!ConfigNFCeCarregada()) {
        foundation::GetLog().Erro("TFTarvimel", MensagemSemParaNFCe(ParamMonitor().Filial));
        foundation::ui::GetUserInterface()->ShowStandardMessage(MensagemSemParaNFCe(ParamMonitor().Filial),
                                                                foundation::ui::TipoMensagem::Alerta);
        return;
    }
    const auto notas = painel.Lista().Instantaneo(true);
    const auto desabilitar = [&painel] {
        for (QPushButton* b : {painel.btRegerar, painel.btTransmissao, painel.BtConfig}) b->setEnabled(false);
    };
    painel.DefinirOcupado(true);
    try {
        switch (RegerarXML(GetConexaoMonitor().Conexao(), ConfigNFCe(), notas, &GravarStatusNota, Gerador(), desabilitar,
                           [&operacao] { operacao.Terminar(); })) {
            case FimRegeneracao::SemCertificado: break;
            case FimRegeneracao::Falhou:
                painel.btTransmissao->setEnabled(true);
                painel.BtConfig->setEnabled(true);
                break;
            case FimRegeneracao::Concluida:
                painel.DefinirOcupado(false);
                RecarregarMantendoMarcas(painel, notas);
                for (QPushButton* b : {painel.btRegerar, painel.btTransmissao, painel.BtConfig}) b->setEnabled(true);
                break;
        }
    } catch (const std::exception& e) {
        // The buttons stay disabled until the next marking or complete run.
        operacao.Terminar();
        foundation::ui::GetUserInterface()->ShowStandardMessage(e.what(), foundation::ui::TipoMensagem::Erro);
    }
    painel.DefinirOcupado(false);
    try {
        janela.AtualizarRotulos();
    } catch (const std::exception& e) {
        foundation::ui::GetUserInterface()->ShowStandardMessage(e.what(), foundation::ui::TipoMensagem::Erro);
    }
}

}  // namespace monitor::qt
