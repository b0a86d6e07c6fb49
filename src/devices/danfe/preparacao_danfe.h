#pragma once
#include <optional>
#include <string>

#include "foundation/erp/identidade_nota.h"

#include "devices/danfe/report/relatorio.h"

// The preparation of a DANFE report before it is printed or exported: the
// choice of layout, the smaller fonts and the variables its start script
// reads.
namespace devices::danfe {

// What the point-of-sale configuration says about printing; absent in the
// monitor.
struct ConfiguracaoImpressaoDanfe {
    bool centralizada = false;      // printing on a central printer
    bool layoutEconomico = false;   // the reduced layouts
    bool fonteReduzida = false;     // the configuration's smaller-font flag
    std::string impressora;         // printer name
    std::string margemEsquerda, margemDireita, margemSuperior;
    std::string impressoraLaser = "N";
    int larguraDanfe = 0;           // millimetres; wider than 75 widens the page
};

// DANFE without a configuration; else DanfeRedCen, DANFECENT, DanfeReduzido
// or DANFE by the central-printing and economic-layout flags.
std::string NomeRelatorioDanfe(const std::optional<ConfiguracaoImpressaoDanfe>& config);

// Whether the memos get smaller: without a configuration when asked; with
// one, when its three margins are empty and it or the caller asks.
bool ReduzirFonteDanfe(const std::optional<ConfiguracaoImpressaoDanfe>& config, bool fonteReduzida);

// Every memo one point smaller, and the captions and protocol memos one
// point more.
void AjustarLayoutDanfe(relatorio::TRelatorio& rel);

// Declares MARGEM_ESQ, MARGEM_DIR and MARGEM_SUP (empty); with a
// configuration, its printer and its margins in quotes ('0' for an empty one).
void DefinirMargensRelatorio(relatorio::TRelatorio& rel, const std::optional<ConfiguracaoImpressaoDanfe>& config);

// LARGURA_PAG, the margins and ImpressaoLaser as the printing code sets them.
void DefinirVariaveisImpressao(relatorio::TRelatorio& rel, const std::optional<ConfiguracaoImpressaoDanfe>& config);

// "DANFE_NFCE" + number + "_" + series in its shown form + ".pdf".
std::string NomeArquivoPdfDanfe(const foundation::TIdentidadeNota& nota);

}  // namespace devices::danfe
