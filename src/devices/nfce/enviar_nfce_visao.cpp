#include "devices/nfce/enviar_nfce_visao.h"

#include <mutex>

#include "foundation/ui/pending_events.h"

namespace devices {

namespace {

// The window of an unattended run: nothing is drawn; the modal showing
// runs its handler at once.
class VisaoSemJanela : public VisaoEnviarNFCE {
public:
    bool Visivel() const override { return visivel_; }
    // The whole run happens inside this call. Fechar merely clears the flag, so the handler
    // continues to its own end before this returns.
    void ExibirModal(std::function<void()> aoExibir) override {
        visivel_ = true;
        aoExibir();
        visivel_ = false;
    }
    void Fechar() override { visivel_ = false; }
    void DefinirMensagem(const std::string& texto) override { mensagem_ = texto; }
    std::string Mensagem() const override { return mensagem_; }
    void ProcessarEventos() override { foundation::ui::ProcessPendingEvents(); }

private:
    bool visivel_ = false;
    std::string mensagem_ = "Gerando Danfe";
};

std::mutex g_mutex;
std::function<std::unique_ptr<VisaoEnviarNFCE>()> g_fabrica;

}  // namespace

void RegistrarVisaoEnviarNFCE(std::function<std::unique_ptr<VisaoEnviarNFCE>()> fabrica) {
    std::lock_guard lock(g_mutex);
    g_fabrica = std::move(fabrica);
}

std::unique_ptr<VisaoEnviarNFCE> CriarVisaoEnviarNFCE() {
    std::function<std::unique_ptr<VisaoEnviarNFCE>()> fabrica;
    {
        // Copied under the lock but called outside it, so a slow factory, or one that registers
        // another, does not block on the mutex.
        std::lock_guard lock(g_mutex);
        fabrica = g_fabrica;
    }
    if (fabrica)
        if (auto visao = fabrica()) return visao;
    return std::make_unique<VisaoSemJanela>();
}

}  // namespace devices
