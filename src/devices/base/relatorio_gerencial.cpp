/*
 * Sends the lines to the current device, then copies that device's last-document data into a
 * record saved by the data module; an optional transaction opens before printing and is confirmed
 * after the save.
 */
#include "devices/base/relatorio_gerencial.h"

#include "devices/base/contexto_pdv.h"
#include "devices/base/zyn_imp.h"
#include "foundation/logging/logs.h"

namespace devices {

bool ImprimirRelatorioGerencial(const std::vector<std::string>& linhas, bool transacao, const std::string& texto,
                                bool flag1, bool flag2) {
    auto dispositivo = DispositivoPDV();
    auto dm = DmPDV();
    if (!dispositivo || !dm) {
        foundation::GetLogArquivo().Erro("TZynImp", "Relatório gerencial sem o contexto do PDV.");
        return false;
    }
    // True just while a started transaction awaits its end, so the handler does not cancel one
    // that failed to start.
    bool emTransacao = false;
    try {
        if (transacao) {
            dm->IniciarTransacao();
            emTransacao = true;
        }
        // The caller's flag1 and flag2 arrive as the device's fourth and fifth flags; its first
        // three are fixed to false.
        if (!dispositivo->RelatorioGerencial(linhas, texto, false, false, false, flag1, flag2)) {
            if (emTransacao) {
                // Cleared before the call so that, if cancelling raises, the handler below does
                // not cancel a second time.
                emTransacao = false;
                dm->CancelarTransacao();
            }
            return false;
        }
        TDemaisDocumentos documento;
        documento.ContadorOperacao = dispositivo->ContadorOperacaoUltimoDocumento();
        documento.ContadorGeral = dispositivo->ContadorGeralUltimoDocumento();
        documento.ContadorRelatorio = dispositivo->ContadorRelatorioUltimoDocumento();
        documento.Valor32 = 0;
        documento.Denominacao = "RG";
        documento.Valor = dispositivo->ValorUltimoDocumento();
        documento.Texto = dispositivo->TextoUltimoDocumento();
        auto estado = EstadoPDV();
        if (estado) documento.CodigoOperador = estado->CodigoOperador;
        dm->GravarDemaisDocumentos(documento);
        if (emTransacao) dm->ConfirmarTransacao();
        return true;
    } catch (...) {
        if (emTransacao) {
            // A failing rollback is swallowed so that the caller gets false and no exception.
            try {
                dm->CancelarTransacao();
            } catch (...) {
            }
        }
        return false;
    }
}

}  // namespace devices
