// The DANFE of the NFC-e device object: from the note's stored signed XML
// and the ERP database to the printer, the preview or a PDF file.
#include <filesystem>

#include "devices/base/contexto_pdv.h"
#include "devices/danfe/dm_danfe.h"
#include "devices/danfe/nota_danfe.h"
#include "devices/danfe/preenchimento_danfe.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/danfe/report/impressao_relatorio.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/relatorios/impressao_direta_dm.h"
#include "emission/config_ecf.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices {

namespace {

constexpr const char* kRemetente = "TControleNFCe";

std::optional<danfe::ConfiguracaoImpressaoDanfe> ConfiguracaoImpressao(const std::shared_ptr<TConfigPDV>& pdv) {
    if (!pdv) return std::nullopt;
    danfe::ConfiguracaoImpressaoDanfe c;
    c.centralizada = pdv->ImpressaoCentralizadaPDV();
    c.layoutEconomico = pdv->LayoutEconomico;
    c.fonteReduzida = pdv->FonteReduzidaDanfe();
    c.impressora = pdv->NomeImpressora;
    c.margemEsquerda = pdv->MargemEsquerda;
    c.margemDireita = pdv->MargemDireita;
    c.margemSuperior = pdv->MargemSuperior;
    c.impressoraLaser = pdv->ImpressoraLaser;
    c.larguraDanfe = pdv->LarguraDanfe;
    return c;
}

// What always happens at the end: the point of sale removes the DANF file it
// wrote, and the data module goes.
struct FimImpressao {
    std::shared_ptr<TConfigPDV> pdv;
    const foundation::TIdentidadeNota& nota;
    ~FimImpressao() {
        if (pdv && !nota.Vazia()) {
            const std::string caminho = foundation::JoinPath(pdv->DiretorioXML, nota.NomeArquivo("DANF", ".xml"));
            std::error_code ec;
            std::filesystem::remove(caminho, ec);
            if (ec)
                foundation::GetLogArquivo().Info(kRemetente, "Erro ao deletar arquivo de DANFE: \r" + caminho);
            else
                foundation::GetLogArquivo().Info(kRemetente, "Deletando arquivo de DANFE: \r" + caminho);
        }
        danfe::LiberarDmDANFE();
    }
};

}  // namespace

void TControleNFCe::MontarReferenciasNFCe(std::string& texto) {
    texto.clear();
    const auto dispositivo = DispositivoPDV();
    if (!dispositivo || !dispositivo->VendaAtual) return;
    const auto pdv = ConfigPDV();
    const int opcao = pdv ? pdv->OpcaoListaReferencias : 0;
    for (const TDocumentoReferenciado& documento : dispositivo->VendaAtual->Documentos) {
        texto += "\r\n";
        for (const std::string& linha : documento.Linhas) texto += linha + " ";
        if (opcao == 0 && !documento.Chave.empty() && !foundation::Trim(texto).empty())
            texto += "        NFCE: " + foundation::Copy(documento.Chave, 3, 6) + "  Série: " +
                     foundation::TIdentidadeNota::SerieMostradaDe(foundation::Copy(documento.Chave, 1, 2));
    }
    RemoverEspacosDuplos(foundation::Trim(texto), texto);
}

void TControleNFCe::RemoverEspacosDuplos(const std::string& texto, std::string& saida) {
    std::string resultado;
    for (char c : texto)
        if (c != ' ' || (!resultado.empty() && resultado.back() != ' ')) resultado += c;
    saida = std::move(resultado);
}

bool TControleNFCe::LiberarDanfe() {
    danfe::LiberarDmDANFE();
    return true;
}

bool TControleNFCe::ImprimirDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& notaDanfe,
                                  const std::string& codPedido, bool contingencia, bool visualizar, bool imprimir,
                                  bool fonteReduzida, bool reimpressao) {
    const std::string& codEmpresa = notaDanfe.CodEmpresa();
    pdfDanfe_.clear();
    falhaDanfe_.clear();
    const std::shared_ptr<TConfigPDV> pdv = ConfigPDV();
    const auto configImpressao = ConfiguracaoImpressao(pdv);
    FimImpressao fim{pdv, notaDanfe};
    // One unit of work for the note's rows: statements prepared once and the
    // reads in one transaction instead of one per query (a query per item).
    foundation::SqlUnitOfWork unidade(ConexaoObrigatoria());

    // The layout version of the branch's NFC-e parameters chooses the reader.
    const int copias = contingencia && pdv && !pdv->UmaVia ? 2 : 1;
    const auto para = foundation::TParametrosBO::getInstancia(&ConexaoObrigatoria()).getParanfce(codEmpresa);
    const bool layout400 = para && para->Versaolayout == "4.00";
    DefinirNotaImpressa(notaDanfe);
    std::unique_ptr<danfe::TNotaDanfe> nota;
    try {
        nota = danfe::CarregarNotaDanfe(GravarXMLAssinado(notaDanfe), layout400);
    } catch (const std::exception& e) {
        falhaDanfe_ = e.what();
        throw;
    }

    // The note counts as printed only when every copy it needs printed (or
    // was shown): a refused consumer's copy must be offered again even when
    // the shop's copy went out.
    bool todasImpressas = imprimir;
    for (int via = 0; via < copias; ++via) {
        try {
            foundation::GetLogArquivo().Debug(kRemetente, "Imprimindo " + std::to_string(via + 1) + "ª/" +
                                                              std::to_string(copias) + " via [1211]");
            // Each copy starts from the layout as designed: the smaller fonts
            // and the taller delivery band of one copy must not add up in the next.
            if (via > 0) danfe::LiberarDmDANFE();
            danfe::TdmDANFE& dm = danfe::CriarDmDANFE();
            relatorio::TRelatorio& rel = *dm.Relatorio(danfe::NomeRelatorioDanfe(configImpressao));
            rel.LimparVariaveis();
            if (danfe::ReduzirFonteDanfe(configImpressao, fonteReduzida)) danfe::AjustarLayoutDanfe(rel);

            danfe::TPreenchimentoDanfe preencher(*this, dm);
            auto falhou = [&] {
                falhaDanfe_ = preencher.UltimaFalha();
                return false;
            };
            const std::string logomarca = CaminhoLogomarca(codEmpresa);
            if (!preencher.PreencherEmitenteDanfe(*nota, logomarca, rel)) return falhou();
            if (!preencher.PreencherItensDanfe(*nota)) return falhou();
            if (layout400) {
                preencher.PreencherPagamentosDanfe4(*nota);
            } else {
                const auto filial = FilialPDV();
                if (filial && filial->Estado == "RJ")
                    preencher.PreencherPagamentosDanfeRJ(*nota);
                else
                    preencher.PreencherPagamentosDanfe(
                        *nota, danfe::TPreenchimentoDanfe::BuscarValorTroco(conexao, codEmpresa, "56", codPedido));
            }
            if (!preencher.PreencherDadosDanfe(conexao, notaDanfe, contingencia, via, *nota, rel))
                return falhou();

            danfe::DefinirVariaveisImpressao(rel, configImpressao);
            if (relatorio::TComponente* c = rel.Componente("Reimpressao")) c->Visivel = reimpressao;

            if (imprimir) {
                if (pdv && !pdv->NomeImpressora.empty()) rel.Impressora = pdv->NomeImpressora;
                const auto impressao = relatorio::ImpressaoRelatorio();
                bool impressa = false;
                if (visualizar) {
                    if (impressao) impressao->Visualizar(rel, rel.Impressora);
                    impressa = true;
                } else if (pdv && pdv->ImpressoraDireta) {
                    impressa = relatorios::ImprimirDanfeDireto(dm, nota->AmbienteHomologacao(), contingencia, via);
                } else {
                    impressa = impressao && impressao->Imprimir(rel, rel.Impressora);
                }
                todasImpressas = todasImpressas && impressa;
                // Only a DANFE that printed (or was shown) is marked printed:
                // a failed print must stay to be printed again.
                if (via == copias - 1 && todasImpressas) {
                    foundation::TComplnfceDao dao(ConexaoObrigatoria());
                    if (auto registro = dao.buscaPorChave(NotaImpressa())) {
                        registro->Impdanfe = "S";
                        dao.atualiza(*registro);
                    }
                }
            }

            if (EnvioEmailConfigurado()) {
                dm.frxExportadorPDF.FileName = danfe::NomeArquivoPdfDanfe(notaDanfe);
                dm.frxExportadorPDF.DefaultPath = Configuracao()->DiretorioXMLComBarra();
                dm.frxExportadorPDF.ShowDialog = false;
                dm.frxExportadorPDF.ShowProgress = false;
                dm.frxExportadorPDF.OverwritePrompt = false;
                dm.frxExportadorPDF.Exportar(rel);
                pdfDanfe_ = dm.frxExportadorPDF.Caminho();
            }
        } catch (const std::exception& e) {
            foundation::GetLogArquivo().Erro(kRemetente, std::string("Exception ao imprimir DANFE: ") + e.what());
            falhaDanfe_ = e.what();
            pdfDanfe_.clear();
            throw foundation::Erro(e.what());
        }
    }
    return todasImpressas;
}

}  // namespace devices
