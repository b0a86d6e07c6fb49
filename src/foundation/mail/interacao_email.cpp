#include "foundation/mail/interacao_email.h"

#include <mutex>

#include "foundation/logging/logs.h"

namespace foundation::mail {
namespace {

// Unattended: what would have been shown goes to the engine log.
class InteracaoNoLog : public InteracaoEmail {
public:
    void Aviso(const std::string& texto) override { GetLog().Alerta("TfEnviarEmailNFCe", texto); }
    void Informacao(const std::string& texto) override { GetLog().Info("TfEnviarEmailNFCe", texto); }
    void ExibirConfiguracao(TEnviarEmailNFCe&) override {}
};

std::mutex g_mutex;
std::shared_ptr<InteracaoEmail> g_interacao;

}  // namespace

void DefinirInteracaoEmail(std::shared_ptr<InteracaoEmail> interacao) {
    std::lock_guard lock(g_mutex);
    g_interacao = std::move(interacao);
}

std::shared_ptr<InteracaoEmail> GetInteracaoEmail() {
    std::lock_guard lock(g_mutex);
    if (!g_interacao) return std::make_shared<InteracaoNoLog>();
    return g_interacao;
}

}  // namespace foundation::mail
