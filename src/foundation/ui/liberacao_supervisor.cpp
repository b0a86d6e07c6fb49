/*
 * Drives a supervisor approval window with two pages: one takes the release password, the other a
 * manager's user name and password. AoMostrar resets the window, the confirm methods check what
 * was typed, and a refusal sets the focus and leaves the window open. Success records the kind of
 * approval in autorizacao_, when there is one, and sets modalResult_ to kOk.
 */
#include "foundation/ui/liberacao_supervisor.h"

#include <memory>

#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/pdv/servico_dados_pdv.h"
#include "foundation/rest/thread_data_analytics_rest.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace foundation::ui {
namespace {

// The stored password of a user, decoded and trimmed. False when the stored
// text is not a valid code: such a password matches nothing typed.
bool DecodificarSenha(const std::string& armazenada, std::string& senha) {
    // Each character is stored as three digits, so a stored text of 12 characters decodes to 4.
    try {
        senha = Trim(TFuncoesQuorvix::DecodificarTexto(armazenada, Length(armazenada) / 3));
        return true;
    } catch (const Erro&) {
        return false;
    }
}

}  // namespace

void TLiberacaoSupervisor::AoMostrar() {
    TThreadDataAnalyticsRest::RegistrarRotina(kTitulo);
    pagina_ = Pagina::Liberacao;
    senhaLiberacao_ = kPreenchimento;
    foco_ = Campo::SenhaLiberacao;
    modalResult_ = kSemResultado;
}

// A null message refuses silently and just moves the focus.
void TLiberacaoSupervisor::Recusar(const char* mensagem, Campo foco) {
    if (mensagem) ExibirMensagem(mensagem, TipoMensagem::Alerta, BotoesMensagem::Ok);
    foco_ = foco;
}

void TLiberacaoSupervisor::ConfirmarLiberacao() {
    if (pagina_ != Pagina::Liberacao) return;
    auto configuracao = pdv::ConfiguracaoPDV();
    const std::string digitada = AnsiUpperCase(senhaLiberacao_);
    // The untouched filler counts as nothing typed, and without a configuration no password
    // matches. Testing configuracao first also protects the dereference at the end. Both sides are
    // upper-cased, so case does not matter on this page.
    const bool confere = configuracao && senhaLiberacao_ != kPreenchimento &&
                         digitada == AnsiUpperCase(configuracao->SenhaLiberacao());
    if (!confere) {
        Recusar("Senha Incorreta!", Campo::SenhaLiberacao);
        return;
    }
    if (autorizacao_) autorizacao_->TipoLiberacao = "Senha Liberacao";
    modalResult_ = kOk;
}

void TLiberacaoSupervisor::Cancelar() {
    if (pagina_ != Pagina::Liberacao) return;
    senhaLiberacao_ = kPreenchimento;
    modalResult_ = kCancelar;
}

// Both fields are emptied at every entry, so nothing typed on an earlier visit remains.
void TLiberacaoSupervisor::MostrarAlcada() {
    pagina_ = Pagina::Alcada;
    usuario_.clear();
    senhaAlcada_.clear();
    foco_ = Campo::Usuario;
}

void TLiberacaoSupervisor::Voltar() {
    pagina_ = Pagina::Liberacao;
    foco_ = Campo::SenhaLiberacao;
}

void TLiberacaoSupervisor::ConfirmarAlcada() {
    if (pagina_ != Pagina::Alcada) return;
    const std::string usuario = Trim(usuario_);
    const std::string senha = Trim(senhaAlcada_);
    if (usuario.empty()) return Recusar("Informe o usuário!", Campo::Usuario);
    if (senha.empty()) return Recusar("Informe a senha!", Campo::SenhaAlcada);

    auto servico = pdv::ServicoDadosPDV();
    // An absent service and an unknown user both end as a null registro, refused below without a
    // message.
    std::unique_ptr<pdv::TUsuarioPDV> registro = servico ? servico->BuscarUsuario(usuario) : nullptr;
    if (!registro) return Recusar(nullptr, Campo::Usuario);

    std::string armazenada;
    // Unlike the release password, this comparison is case-sensitive; only surrounding blanks are
    // ignored.
    if (!DecodificarSenha(registro->GetUsuarioSenha(), armazenada) || armazenada != senha)
        return Recusar("Senha inválida!", Campo::SenhaAlcada);
    if (!registro->GetUsuarioGerente())
        return Recusar("Este usuário não está cadastrado como gerente!", Campo::Usuario);
    // A discount of zero or less skips the limit. With a maximum of 10, a discount of 10 passes
    // and 12 is refused.
    if (percentualDesconto_ > 0 && percentualDesconto_ > registro->GetUsuarioPercMaxDesconto())
        return Recusar("O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!",
                       Campo::Usuario);

    // Written only after every check has passed, so a refusal leaves the caller's authorization as
    // it was.
    if (autorizacao_) {
        autorizacao_->TipoLiberacao = "Senha Alcada";
        autorizacao_->Usuario = usuario;
        autorizacao_->UsuarioLiberacao = usuario;
    }
    modalResult_ = kOk;
}

// On the second page this goes back one page and sets no result; on the first it cancels the
// window.
void TLiberacaoSupervisor::Esc() {
    if (pagina_ == Pagina::Alcada) Voltar();
    else Cancelar();
}

}  // namespace foundation::ui
