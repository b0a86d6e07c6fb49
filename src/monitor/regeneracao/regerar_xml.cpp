#include "monitor/regeneracao/regerar_xml.h"

#include "emission/config_ecf.h"
#include "emission/signer/executar_assinador.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/texto.h"

namespace monitor {

FimRegeneracao RegerarXML(foundation::SqlConnection& conexao, emission::TConfigECF& config,
                          const std::vector<TNotaContingencia>& notas, const GravadorStatus& gravarStatus,
                          GeradorXml gerar, const std::function<bool()>& aoIniciar,
                          const std::function<void(FimRegeneracao)>& aoTerminar) {
    if (foundation::Trim(config.Certificado).empty()) {
        foundation::TMessageUtil::Alerta(kCertificadoNaoConfigurado);
        return FimRegeneracao::SemCertificado;
    }
    if (!gerar) gerar = &emission::TClassGerarXmlNFCe::GerarXMLNFe;
    if (aoIniciar && !aoIniciar()) return FimRegeneracao::NaoIniciada;
    std::string falha;
    bool encerrando = false;
    try {
        // One unit of work for the whole regeneration: the generation's
        // statements are prepared once, not again for every note, and let
        // go at its end, before its closing message waits for the user.
        foundation::SqlUnitOfWork unidade(conexao);
        std::vector<std::string> numeros, series, chaves;
        for (const auto& nota : notas) {
            if (!nota.Marcada()) continue;
            const bool rejeitada704 = foundation::Pos("Status: 704", nota.UltimoRetorno()) > 0;
            std::string erro;
            const foundation::TIdentidadeNota identidade = nota.Nota();
            gerar(conexao, identidade.Numero(), identidade.Serie(), config, numeros, series, chaves, true, rejeitada704,
                  erro);
            if (!erro.empty()) {
                falha = "Erro ao gerar XML da Nota: " + nota.NumeroNF() + ", Série: " + nota.Serie() +
                        ". Avaliar a mensagem abaixo." + "\r" + "\n" + erro;
                break;
            }
            gravarStatus(conexao, "T", identidade);
        }
    } catch (const emission::EAssinadorEncerramento&) {
        // The program is ending: neither the note in hand nor the rest is
        // put back to waiting, and nothing is shown.
        encerrando = true;
    }
    const FimRegeneracao fim = encerrando     ? FimRegeneracao::Interrompida
                               : falha.empty() ? FimRegeneracao::Concluida
                                               : FimRegeneracao::Falhou;
    if (aoTerminar) aoTerminar(fim);
    if (fim == FimRegeneracao::Falhou)
        foundation::TMessageUtil::Erro(falha);
    else if (fim == FimRegeneracao::Concluida)
        foundation::TMessageUtil::Informacao(kXmlsGeradosComSucesso);
    return fim;
}

}  // namespace monitor
