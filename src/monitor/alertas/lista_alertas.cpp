/*
 * Keeps the pending alerts in one optional list shared by all threads under a mutex. Adding an
 * alert creates the list, and showing it takes the rows out and hands them to the registered
 * callback, or to the log without one.
 */
#include "monitor/alertas/lista_alertas.h"

#include <mutex>
#include <optional>

#include "foundation/logging/logs.h"
#include "foundation/util/texto.h"

namespace monitor {
namespace {

std::mutex g_mutex;
// Without a value there is no list at all, which differs from an empty one: IncluirMensagem then
// drops its row and ExibirAlertas does nothing.
std::optional<std::vector<TAlertaInformacao>> g_lista;
ExibidorAlertas g_exibidor;

void Registrar(const std::vector<TAlertaInformacao>& alertas) {
    for (const auto& a : alertas)
        foundation::GetLog().Alerta("TfrmAlertaInformacao",
                                    "NFC-e " + a.NumeroNFCe + " série " + a.SerieNFCe + ": " + a.Mensagem);
}

}  // namespace

void TfrmAlertaInformacao::AdicionarAlerta(const std::string& numero, const std::string& serie,
                                           const std::string& mensagem, int tipo) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_lista) g_lista.emplace();
    }
    // Called after the lock is released, because IncluirMensagem takes the same non-recursive
    // mutex. If another thread shows the list in between, the row is dropped.
    IncluirMensagem(numero, serie, mensagem, tipo);
}

void TfrmAlertaInformacao::IncluirMensagem(const std::string& numero, const std::string& serie,
                                           const std::string& mensagem, int tipo) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_lista) return;
    g_lista->push_back({numero, serie, foundation::Copy(mensagem, 1, 2000), tipo});
}

void TfrmAlertaInformacao::ExibirAlertas() {
    std::vector<TAlertaInformacao> alertas;
    ExibidorAlertas exibidor;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_lista) return;
        alertas = std::move(*g_lista);
        // Emptied before the callback runs, so an alert raised while the window is open starts a
        // new list, and a callback that throws does not bring the old rows back.
        g_lista.reset();
        exibidor = g_exibidor;
    }
    if (exibidor) exibidor(alertas);
    else Registrar(alertas);
}

bool TfrmAlertaInformacao::Existe() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lista.has_value();
}

std::vector<TAlertaInformacao> TfrmAlertaInformacao::Alertas() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lista ? *g_lista : std::vector<TAlertaInformacao>{};
}

void DefinirExibidorAlertas(ExibidorAlertas exibidor) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_exibidor = std::move(exibidor);
}

}  // namespace monitor
