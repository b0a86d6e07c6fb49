/*
 * Puts an interface that answers by itself in place of the dialogs while an unattended task runs.
 * Each dialog text passes through Relatar, which logs it and, unless it is informational, adds an
 * alert under the note last given to NotaEmMaos and sets relatou_. The destructor reads that flag
 * to decide on the tray notice, so the window must outlive this object.
 */
#include "monitor/transmissao/execucao_desatendida.h"

#include "foundation/logging/logs.h"
#include "foundation/ui/logging_user_interface.h"

namespace monitor {

using foundation::ui::TipoMensagem;

class ExecucaoDesatendida::Interface : public foundation::ui::UserInterface {
public:
    explicit Interface(JanelaTransmissao& janela)
        : janela_(janela), tela_(foundation::ui::ScopedThreadUserInterface::Processo()) {}

    int ShowMessage(const std::string& texto, TipoMensagem tipo, foundation::ui::BotoesMensagem botoes) override {
        Relatar(texto, tipo);
        return respostas_.ShowMessage(texto, tipo, botoes);
    }
    void ShowStandardMessage(const std::string& texto, TipoMensagem tipo) override {
        Relatar(texto, tipo);
        respostas_.ShowStandardMessage(texto, tipo);
    }
    bool Confirm(const std::string& texto) override {
        Relatar(texto, TipoMensagem::Confirmacao);
        return respostas_.Confirm(texto);
    }
    void ShowWaitText(const std::string& texto) override { tela_->ShowWaitText(texto); }
    void UpdateWaitText(const std::string& texto) override { tela_->UpdateWaitText(texto); }
    void HideWaitText() override { tela_->HideWaitText(); }
    void Notify(const std::string& titulo, const std::string& texto) override { tela_->Notify(titulo, texto); }

    // Set through NotaEmMaos; while both are empty an alert names no note.
    std::string numero_, serie_;
    bool relatou_ = false;
    JanelaTransmissao& janela_;

private:
    // The general log is always written; a note of success needs nobody's
    // attention, so only the log keeps it.
    void Relatar(const std::string& texto, TipoMensagem tipo) {
        const std::string linha = std::string(foundation::ui::TituloMensagem(tipo)) + ": " + texto;
        foundation::GetLogArquivo().Erro("TFTarvimel", linha);
        // Returning here also leaves relatou_ as it was, so a task with only success messages ends
        // without a tray notice.
        if (tipo == TipoMensagem::Informacao) return;
        janela_.AdicionarAlerta(numero_, serie_, texto);
        relatou_ = true;
    }

    std::shared_ptr<foundation::ui::UserInterface> tela_;
    foundation::ui::LoggingUserInterface respostas_;
};

// interface_ is declared before escopo_, so it exists when the scope receives it and is released
// after the scope ends.
ExecucaoDesatendida::ExecucaoDesatendida(JanelaTransmissao& janela, std::string bandeja)
    : interface_(std::make_shared<Interface>(janela)), bandeja_(std::move(bandeja)), escopo_(interface_) {}

ExecucaoDesatendida::~ExecucaoDesatendida() {
    if (!interface_->relatou_ || bandeja_.empty()) return;
    // An exception leaving a destructor would end the program, so a notice that cannot be shown is
    // dropped.
    try {
        interface_->janela_.ExibirAlertaBandeja(bandeja_, 1200);
    } catch (const std::exception&) {
    }
}

void ExecucaoDesatendida::NotaEmMaos(const std::string& numero, const std::string& serie) {
    interface_->numero_ = numero;
    interface_->serie_ = serie;
}

bool ExecucaoDesatendida::Relatou() const { return interface_->relatou_; }

}  // namespace monitor
