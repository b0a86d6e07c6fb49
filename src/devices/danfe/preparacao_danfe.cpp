#include "devices/danfe/preparacao_danfe.h"

#include "foundation/erp/identidade_nota.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace devices::danfe {

std::string NomeRelatorioDanfe(const std::optional<ConfiguracaoImpressaoDanfe>& config) {
    if (!config) return "DANFE";
    if (config->centralizada) return config->layoutEconomico ? "DanfeRedCen" : "DANFECENT";
    return config->layoutEconomico ? "DanfeReduzido" : "DANFE";
}

bool ReduzirFonteDanfe(const std::optional<ConfiguracaoImpressaoDanfe>& config, bool fonteReduzida) {
    if (!config) return fonteReduzida;
    const bool semMargens =
        config->margemEsquerda.empty() && config->margemDireita.empty() && config->margemSuperior.empty();
    return semMargens && (config->fonteReduzida || fonteReduzida);
}

void AjustarLayoutDanfe(relatorio::TRelatorio& rel) {
    for (relatorio::TObjeto* memo : rel.Memos()) memo->fonte.pontos -= 1;
    for (const char* nome : {"lblCodProd", "lblDescProd", "lblQtdeProd", "lblUndProd", "lblVlrUnitProd",
                             "lblVlrTotalProd", "lblItemProd", "lblItem", "lblProtocoloAutorizacao",
                             "lblDataAutorizacao", "InfoNotaProtocoloAutorizacao", "InfoNotaDataHoraProtocolo"})
        if (relatorio::TObjeto* memo = rel.Objeto(nome); memo && memo->Tipo == relatorio::TipoObjeto::Memo)
            memo->fonte.pontos -= 1;
}

namespace {

std::string Margem(const std::string& texto) {
    const std::string t = foundation::Trim(texto);
    return t.empty() ? "'0'" : "'" + foundation::StringReplace(t, "'", "''") + "'";
}

void MargensDaConfiguracao(relatorio::TRelatorio& rel, const ConfiguracaoImpressaoDanfe& c) {
    rel.DefinirVariavel("MARGEM_ESQ", Margem(c.margemEsquerda));
    rel.DefinirVariavel("MARGEM_DIR", Margem(c.margemDireita));
    rel.DefinirVariavel("MARGEM_SUP", Margem(c.margemSuperior));
}

}  // namespace

void DefinirMargensRelatorio(relatorio::TRelatorio& rel, const std::optional<ConfiguracaoImpressaoDanfe>& config) {
    for (const char* nome : {"MARGEM_ESQ", "MARGEM_DIR", "MARGEM_SUP"}) rel.AdicionarVariavel(nome, "");
    if (!config) return;
    if (!config->impressora.empty()) rel.Impressora = config->impressora;
    MargensDaConfiguracao(rel, *config);
}

void DefinirVariaveisImpressao(relatorio::TRelatorio& rel, const std::optional<ConfiguracaoImpressaoDanfe>& config) {
    rel.AdicionarVariavel("LARGURA_PAG", "75");
    DefinirMargensRelatorio(rel, config);
    if (!config) {
        rel.AdicionarVariavel("ImpressaoLaser", "N");
        return;
    }
    rel.AdicionarVariavel("ImpressaoLaser", config->impressoraLaser);
    rel.DefinirVariavel("LARGURA_PAG", "75");
    if (config->impressoraLaser == "S") MargensDaConfiguracao(rel, *config);
    if (config->larguraDanfe > 75) rel.DefinirVariavel("LARGURA_PAG", std::to_string(config->larguraDanfe));
}

std::string NomeArquivoPdfDanfe(const foundation::TIdentidadeNota& nota) {
    return nota.NomeArquivoMostrado("DANFE_NFCE", ".pdf");
}

}  // namespace devices::danfe
