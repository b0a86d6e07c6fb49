/*
 * Sends one e-mail message by SMTP or through the desktop mail program and keeps the settings that
 * choose the route. EnviarEmail resets the outcome fields, picks the route and clears the
 * attachments at the end; both routes report through Falhar, which throws, logs or shows the text.
 * The outcome fields stay readable until the next send. DominiosAceitos reads them, with the
 * server and recipients still held by the sender, to decide whether a refusal concerns the mailbox
 * or the settings, so it must be asked before either changes.
 */
#include "foundation/mail/enviar_email_nfce.h"

#include <algorithm>
#include <filesystem>

#include "foundation/logging/logs.h"
#include "foundation/mail/interacao_email.h"
#include "foundation/mail/tmail.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/errors.h"
#include "foundation/util/modulo.h"
#include "foundation/util/texto.h"

namespace foundation::mail {
namespace {

constexpr const char* kRemetenteLog = "TfEnviarEmailNFCe";

bool TemQuebra(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ModuloMonitor() { return CodigoModulo() == "KDX"; }

void Aviso(const std::string& texto) { ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Alerta); }

void Informacao(const std::string& texto) {
    ui::GetUserInterface()->ShowStandardMessage(texto, ui::TipoMensagem::Informacao);
}

// The server and domain of each recipient of the sender's message, as
// DominiosAceitos keeps them.
std::vector<std::string> ServidorEDominios(const TEnviarEmailNFCe& remetente) {
    const std::string servidor = LowerCase(Trim(remetente.config.servidor_smtp)) + ":" + Trim(remetente.config.porta);
    std::vector<std::string> chaves;
    for (const auto& destinatario : SepararDestinatarios(remetente.Para)) {
        const size_t arroba = destinatario.rfind('@');
        // One address without "@" empties the whole list, so nothing is registered for the message
        // and an ambiguous refusal is not put down to the mailbox.
        if (arroba == std::string::npos) return {};
        chaves.push_back(servidor + " " + LowerCase(destinatario.substr(arroba + 1)));
    }
    return chaves;
}

}  // namespace

void DominiosAceitos::Registrar(const TEnviarEmailNFCe& remetente) {
    for (auto& chave : ServidorEDominios(remetente)) aceitos_.insert(std::move(chave));
}

bool DominiosAceitos::RecusaDaCaixaPostal(const TEnviarEmailNFCe& remetente) const {
    // A definite refusal needs no history; only an ambiguous one is weighed against the domains
    // already taken.
    if (remetente.UltimaFalhaDefinitiva()) return true;
    if (!remetente.UltimaFalhaAmbigua()) return false;
    const auto chaves = ServidorEDominios(remetente);
    // all_of is true for an empty list, hence the separate test. With recipients in two domains,
    // both must have been taken by this server: one known and one unknown gives false.
    return !chaves.empty() && std::all_of(chaves.begin(), chaves.end(), [&](const std::string& c) {
        return aceitos_.count(c) > 0;
    });
}

TEnviarEmailNFCe::TEnviarEmailNFCe() { CarregarConfiguracao(); }

void TEnviarEmailNFCe::CarregarConfiguracao() {
    // If the load throws, config and arquivo_existe_ keep their earlier values, as both are
    // assigned only after it returns.
    if (auto lido = CarregarConfigEmail()) {
        config = *lido;
        arquivo_existe_ = true;
    } else {
        config = ConfigEmail{};
        arquivo_existe_ = false;
    }
}

TEnviarEmailNFCe::Salvamento TEnviarEmailNFCe::SalvarConfiguracao() {
    if (ConfigEmailEmBranco(config)) {
        std::error_code ec;
        std::filesystem::remove(ArquivoConfigMail(), ec);
        // No reload follows the deletion, so the flag is changed by hand; config keeps what it
        // held.
        arquivo_existe_ = false;
        Informacao(kSalvasComSucesso);
        return {true, std::nullopt};
    }
    if (auto falha = ValidarConfiguracao()) {
        Aviso(falha->texto);
        return {false, falha};
    }
    try {
        GravarConfiguracao();
        // Reading the file back puts the stored form of the settings in config and sets
        // arquivo_existe_.
        CarregarConfiguracao();
    } catch (const std::exception& e) {
        Aviso(std::string(kErroAoSalvar) + e.what());
        // No failure object here: ok false with an empty falha means that no particular field is
        // to blame.
        return {false, std::nullopt};
    }
    Informacao(kSalvasComSucesso);
    return {true, std::nullopt};
}

void TEnviarEmailNFCe::ExibirConfiguracao() {
    if (auto exibir = GetExibidorConfiguracaoEmail()) exibir(*this);
}

void TEnviarEmailNFCe::AdicionarLinha(std::string_view linha) {
    Mensagem.append(linha);
    Mensagem += "\r\n";
}

void TEnviarEmailNFCe::Avisar(const std::string& texto) {
    if (AoAvisar) AoAvisar(texto);
}

bool TEnviarEmailNFCe::Falhar(const std::string& texto, bool levantarExcecao) {
    // Stored before the throw, so a caller that catches Erro can still read UltimaFalha. The
    // result is always false, which lets callers return this call directly.
    ultima_falha_ = texto;
    if (levantarExcecao) throw Erro(texto);
    if (ModuloMonitor()) {
        GetLog().Erro(kRemetenteLog, texto);
    } else {
        Aviso(texto);
    }
    return false;
}

bool TEnviarEmailNFCe::CampoEmBranco(const std::string& texto, bool levantarExcecao) {
    ultima_falha_ = texto;
    // Unlike Falhar, this never throws: here levantarExcecao only chooses between showing the text
    // and logging it.
    if (levantarExcecao && !ModuloMonitor()) {
        Aviso(texto);
    } else {
        GetLog().Erro(kRemetenteLog, texto);
    }
    return false;
}

bool TEnviarEmailNFCe::EnviarEmail(bool levantarExcecao) {
    // Whatever happens, the attachments and the busy flag do not outlive this message.
    struct Fim {
        TEnviarEmailNFCe& self;
        ~Fim() {
            self.Anexos.clear();
            self.Anexo.clear();
            self.ocupado_ = false;
        }
    } fim{*this};
    ultima_falha_.clear();
    etapa_falha_.reset();
    falha_definitiva_ = false;
    falha_configuracao_ = false;
    falha_ambigua_ = false;
    assinatura_falha_.clear();
    interrompido_ = false;
    if (config.opcao_envio == kEnvioProgramaEmail) return EnviarViaProgramaEmail(levantarExcecao);
    return EnviarViaSmtp(levantarExcecao);
}

MensagemSmtp TEnviarEmailNFCe::PrepararMensagem(int porta) const {
    MensagemSmtp m;
    m.servidor = Trim(config.servidor_smtp);
    m.porta = porta;
    m.ssl = config.ssl;
    m.autenticado = config.autenticado;
    if (config.autenticado) {
        m.usuario = Trim(config.usuario);
        m.senha = Trim(config.senha);
    }
    m.nome_remetente = Trim(config.nome_empresa);
    m.email_remetente = Trim(config.de);
    m.destinatarios = SepararDestinatarios(Para);
    m.assunto = Assunto;
    // A blank body becomes two spaces; any other body goes out untrimmed.
    m.corpo_html = Trim(Mensagem).empty() ? "  " : Mensagem;
    if (!Anexos.empty()) {
        for (const auto& a : Anexos) m.anexos.push_back({Trim(a), ""});
    } else if (!Trim(Anexo).empty()) {
        m.anexos.push_back({Trim(Anexo), "application/octet-stream"});
    }
    return m;
}

bool TEnviarEmailNFCe::EnviarViaSmtp(bool levantarExcecao) {
    // Converted first, so a bad port raises before the blank checks, the busy flag and the
    // progress text.
    const int porta = TextoParaInteiro(Trim(config.porta));
    if (Trim(Para).empty()) return CampoEmBranco(kParaEmBranco, levantarExcecao);
    if (Trim(Assunto).empty()) return CampoEmBranco(kAssuntoEmBranco, levantarExcecao);

    ocupado_ = true;
    Avisar(kAguardeEnviando);
    if (TemQuebra(Para)) {
        Avisar("");
        // The stage is set by hand since no server was contacted. A bad recipient counts as Envio
        // and a bad sender address, below, as Conexao, which takes the dialog to the settings
        // page.
        etapa_falha_ = EtapaSmtp::Envio;
        return Falhar(std::string(kFalhaEnvio) + kQuebraNoDestino, levantarExcecao);
    }
    if (TemQuebra(config.de)) {  // the display name is encoded, the address is not
        Avisar("");
        etapa_falha_ = EtapaSmtp::Conexao;
        return Falhar(std::string(kFalhaConexao) + kQuebraNoRemetente, levantarExcecao);
    }
    const ResultadoSmtp r = EnviarSmtp(PrepararMensagem(porta), Interromper);
    if (r.ok) {
        Avisar(kEnviadoComSucesso);
        return true;
    }
    Avisar("");
    // Copied before Falhar, which may throw, so the details of the refusal survive the exception.
    etapa_falha_ = r.etapa;
    falha_definitiva_ = r.recusada;
    falha_configuracao_ = r.configuracao_recusada;
    falha_ambigua_ = r.recusa_ambigua;
    assinatura_falha_ = r.assinatura_recusa;
    const char* prefixo = r.etapa == EtapaSmtp::Conexao ? kFalhaConexao : kFalhaEnvio;
    // Skips Falhar so that an interruption is neither raised nor shown, though its text stays in
    // UltimaFalha.
    if (r.interrompida) {
        interrompido_ = true;
        ultima_falha_ = prefixo + r.motivo;
        GetLog().Info(kRemetenteLog, ultima_falha_);
        return false;
    }
    return Falhar(prefixo + r.motivo, levantarExcecao);
}

bool TEnviarEmailNFCe::EnviarViaProgramaEmail(bool levantarExcecao) {
    TMail mail;
    mail.NomeRemetente = config.nome_empresa;
    mail.EmailRemetente = config.de;
    mail.Destinatarios = Para;
    mail.Assunto = Assunto;
    mail.Mensagem = Mensagem;
    mail.Anexos = Anexos;
    if (mail.Anexos.empty() && !Trim(Anexo).empty()) mail.Anexos.push_back(Trim(Anexo));
    // The specific cause goes to the debug log on this route; the caller gets the same general
    // text for each failure, and no stage is set.
    if (TemQuebra(Para)) {
        GetLog().Debug(kRemetenteLog, kQuebraNoDestino);
        return Falhar(kFalhaProgramaEmail, levantarExcecao);
    }

    ocupado_ = true;
    try {
        mail.Enviar();
    } catch (const std::exception& e) {
        GetLog().Debug(kRemetenteLog, e.what());
        // An Erro thrown here leaves the function: a handler does not catch what its own body
        // throws.
        return Falhar(kFalhaProgramaEmail, levantarExcecao);
    }
    if (!mail.Enviado()) {
        GetLog().Debug(kRemetenteLog, "xdg-email terminou com o código " + std::to_string(mail.Resultado) + ".");
        return Falhar(kFalhaProgramaEmail, levantarExcecao);
    }
    return true;
}

}  // namespace foundation::mail
