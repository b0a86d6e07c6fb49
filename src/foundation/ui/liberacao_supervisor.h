#pragma once
#include <string>

namespace foundation::ui {

// What the release dialog writes for its caller when a supervisor gave the
// authorisation: the user who gave it (twice, as the point of sale keeps
// it) and the kind of authorisation.
struct TAutorizacao {
    std::string Usuario;
    std::string UsuarioLiberacao;
    std::string TipoLiberacao;  // "Senha Liberacao" or "Senha Alcada"
};

// The rules of the supervisor release dialog ("Liberação"), apart from its
// window: the window copies its boxes into this object, calls the action
// of the button or key, and copies the boxes, the page, the focus and the
// modal result back.
//
// Two pages share the window. The release page takes the release password
// of the point-of-sale configuration; the manager page takes the login of
// a user registered as manager whose maximum discount covers the discount
// at hand. Refusals show a warning and keep the dialog open.
//
// Without the point-of-sale configuration there is no release password,
// so the release page refuses every text; without the point-of-sale data
// service no user is ever found, so the manager page refuses every login.
class TLiberacaoSupervisor {
public:
    enum class Pagina { Liberacao, Alcada };
    enum class Campo { SenhaLiberacao, Usuario, SenhaAlcada };

    static constexpr int kSemResultado = 0;
    static constexpr int kOk = 1;
    static constexpr int kCancelar = 2;

    // The caption, also reported as the usage record.
    static constexpr const char* kTitulo = "Liberação";
    // Put in the release box so that the user types over it; never accepted
    // as a password.
    static constexpr const char* kPreenchimento = "LIBERACAO#";

    // Inputs set by the caller before showing; both optional. The record is
    // the caller's and must outlive the dialog.
    void SetAutorizacao(TAutorizacao* autorizacao) { autorizacao_ = autorizacao; }
    // Total discount percentage to be authorised; 0 = no discount check.
    void SetPercentualDesconto(double percentual) { percentualDesconto_ = percentual; }

    // Box contents (the boxes take upper-case input).
    const std::string& SenhaLiberacao() const { return senhaLiberacao_; }
    const std::string& Usuario() const { return usuario_; }
    const std::string& SenhaAlcada() const { return senhaAlcada_; }
    void SetSenhaLiberacao(const std::string& texto) { senhaLiberacao_ = texto; }
    void SetUsuario(const std::string& texto) { usuario_ = texto; }
    void SetSenhaAlcada(const std::string& texto) { senhaAlcada_ = texto; }

    Pagina PaginaAtual() const { return pagina_; }
    Campo Foco() const { return foco_; }
    // kSemResultado while the dialog stays open.
    int ModalResult() const { return modalResult_; }

    // The dialog is shown: reports the usage record, release page with the
    // filler in its box, focused.
    void AoMostrar();
    // "&Ok" of the release page (ignored while the manager page is shown).
    void ConfirmarLiberacao();
    // "C&ancelar" of the release page (ignored while the manager page is shown).
    void Cancelar();
    // "&Senha Alçada": the manager page with both boxes cleared.
    void MostrarAlcada();
    // "&Voltar": back to the release page.
    void Voltar();
    // "&Ok" of the manager page (ignored while the release page is shown).
    void ConfirmarAlcada();
    // Esc: back to the release page from the manager page, else cancel.
    void Esc();

private:
    void Recusar(const char* mensagem, Campo foco);

    TAutorizacao* autorizacao_ = nullptr;
    double percentualDesconto_ = 0;
    std::string senhaLiberacao_;
    std::string usuario_;
    std::string senhaAlcada_;
    Pagina pagina_ = Pagina::Liberacao;
    Campo foco_ = Campo::SenhaLiberacao;
    int modalResult_ = kSemResultado;
};

}  // namespace foundation::ui
