/*
 * Decides whether a stored row names a note and reports the ones that do not. Each rejection is
 * logged, while a set of branch, number and series, kept for the life of the process, limits the
 * alerts list to one row for each.
 */
#include "monitor/alertas/linha_sem_nota.h"

#include <mutex>
#include <set>
#include <tuple>

#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "monitor/alertas/lista_alertas.h"

namespace monitor {
namespace {

std::mutex g_mutex;
// The rows the alerts list was told of since the program started.
std::set<std::tuple<std::string, std::string, std::string>> g_avisadas;

}  // namespace

std::string MotivoLinhaSemNota(const std::string& numero, const std::string& serie) {
    return "NFC-e de número \"" + numero + "\" e série \"" + serie +
           "\" fora da lista e do aviso de prazo: não é um número e uma série de nota.";
}

bool LinhaNomeiaNota(const std::string& filial, const std::string& numero, const std::string& serie) {
    if (foundation::TIdentidadeNota::Valida(filial, numero, serie)) return true;
    const std::string motivo = MotivoLinhaSemNota(numero, serie);
    foundation::GetLogArquivo().Erro("TFTarvimel", motivo);
    bool nova = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The insertion is both test and record: it yields true only for the first of several
        // threads bringing the same row. The alert is added after the lock is released, so this
        // mutex is never held while the list takes its own.
        nova = g_avisadas.emplace(filial, numero, serie).second;
    }
    if (nova) TfrmAlertaInformacao::AdicionarAlerta(numero, serie, motivo, taAlerta);
    return false;
}

}  // namespace monitor
