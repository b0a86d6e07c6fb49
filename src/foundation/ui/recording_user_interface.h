#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ui/user_interface.h"

namespace foundation::ui {

// For tests: records every call and answers from a script.
//
// A message box takes the next queued answer (Responder), else asks the
// responder function when one is set, else answers OK (or Yes for a
// Yes/No question). A confirmation takes the next queued answer
// (ResponderConfirmacao), else answers Yes.
class RecordingUserInterface : public UserInterface {
public:
    enum class Tipo { Mensagem, MensagemPadrao, Confirmacao, MostrarEspera, AtualizarEspera, OcultarEspera, Notificacao };
    struct Chamada {
        Tipo tipo;
        std::string texto;
        std::string titulo;  // notifications only
        TipoMensagem tipoMensagem = TipoMensagem::Informacao;
        BotoesMensagem botoes = BotoesMensagem::Ok;
    };

    int ShowMessage(const std::string& texto, TipoMensagem tipo, BotoesMensagem botoes) override;
    void ShowStandardMessage(const std::string& texto, TipoMensagem tipo) override;
    bool Confirm(const std::string& texto) override;
    void ShowWaitText(const std::string& texto) override;
    void UpdateWaitText(const std::string& texto) override;
    void HideWaitText() override;
    void Notify(const std::string& titulo, const std::string& texto) override;

    void Responder(int resultado);
    void ResponderConfirmacao(bool sim);
    // Called for a message box when no answer is queued (runs outside the lock).
    void DefinirRespondente(std::function<int(const Chamada&)> respondente);

    std::vector<Chamada> Chamadas() const;
    std::vector<std::string> Textos(Tipo tipo) const;  // texts of the calls of one kind, in order
    void Limpar();

private:
    void Registrar(Chamada c);

    mutable std::mutex mutex_;
    std::vector<Chamada> chamadas_;
    std::deque<int> respostas_;
    std::deque<bool> confirmacoes_;
    std::function<int(const Chamada&)> respondente_;
};

// Registers a fresh recording implementation for the life of the object
// and restores the default afterwards.
class ScopedRecordingUserInterface {
public:
    ScopedRecordingUserInterface() : ui_(std::make_shared<RecordingUserInterface>()) { SetUserInterface(ui_); }
    ~ScopedRecordingUserInterface() { SetUserInterface(nullptr); }
    RecordingUserInterface& operator*() const { return *ui_; }
    RecordingUserInterface* operator->() const { return ui_.get(); }

private:
    std::shared_ptr<RecordingUserInterface> ui_;
};

}  // namespace foundation::ui
