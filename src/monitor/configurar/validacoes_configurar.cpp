/*
 * Holds the rules of the settings dialog and its work outside the window, without touching a
 * widget. The Validar functions return nullopt when a value passes, or a refusal carrying message,
 * field and page; those that take a non-const text also normalise it for the caller to write back.
 * The remaining functions list the branches, send the test e-mail and obtain a certificate by
 * running the signer and reading the file found in the current folder afterwards. The mail and
 * certificate steps show their own warnings.
 */
#include "monitor/configurar/validacoes_configurar.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/database/sql_query.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/pending_events.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/atributos_processo_filho.h"
#include "platform/program_folder.h"

// POSIX leaves this declaration to the program; it is passed on so the child gets the same
// environment.
extern char** environ;

namespace monitor {
namespace {

namespace fs = std::filesystem;

const char* const kArquivoAssinador = "Zyn_Assinatura_NFC-e";
const char* const kIniAssinador = "Zyn_NFe.ini";

// The false means the general page; ValidarCertificado builds its refusal itself because it needs
// true.
RecusaConfiguracao Recusa(const char* mensagem, CampoConfiguracao campo) { return {mensagem, campo, false}; }

// A number field of at most two digits within [minimo, maximo]; the text
// is left padded to two characters.
bool FaixaValida(std::string& texto, int minimo, int maximo) {
    const std::string aparado = foundation::Trim(texto);
    if (foundation::Length(aparado) > 2) return false;
    int valor = 0;
    // The digit test also refuses signed texts such as "-5", which fit in two characters and are
    // valid integers.
    if (!foundation::TentarTextoParaInteiro(aparado, valor) || aparado.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Written before the range is tested, so the caller's text changes even when the result is
    // false.
    texto = foundation::ZerosEsquerda(aparado, 2);
    return valor >= minimo && valor <= maximo;
}

}  // namespace

// The caller's text is left alone when an empty code is refused, but is already normalised when an
// unknown one is.
std::optional<RecusaConfiguracao> ValidarFilial(std::string& texto, bool okComFoco,
                                                const std::function<bool(const std::string&)>& existe) {
    const std::string aparado = foundation::Trim(texto);
    if (aparado.empty() && okComFoco) return Recusa(kFilialNaoInformada, CampoConfiguracao::Filial);
    // "1" becomes "01", while "01" and longer codes are only trimmed. The existence test below
    // uses this form.
    texto = foundation::Length(aparado) < 2 ? foundation::ZerosEsquerda(aparado, 2) : aparado;
    if (existe && !existe(texto)) return Recusa(kFilialNaoConfigurada, CampoConfiguracao::Filial);
    return std::nullopt;
}

// Accepts 30 to 99: "45" passes, "29" is out of range and "100" fails on its length.
std::optional<RecusaConfiguracao> ValidarIntervalo(std::string& texto) {
    if (foundation::Trim(texto).empty()) return Recusa(kIntervaloNaoInformado, CampoConfiguracao::Intervalo);
    if (!FaixaValida(texto, 30, 99)) return Recusa(kIntervaloForaDaFaixa, CampoConfiguracao::Intervalo);
    return std::nullopt;
}

std::optional<RecusaConfiguracao> ValidarTempoAposEmissao(std::string& texto, bool alertas) {
    if (foundation::Trim(texto).empty()) {
        if (alertas) return Recusa(kTempoNaoInformado, CampoConfiguracao::TempoAposEmissao);
        return std::nullopt;
    }
    // FaixaValida stands first in the condition so that the text is padded even with alerts off,
    // when its result is ignored.
    if (!FaixaValida(texto, 1, 23) && alertas) return Recusa(kTempoForaDaFaixa, CampoConfiguracao::TempoAposEmissao);
    return std::nullopt;
}

std::optional<RecusaConfiguracao> ValidarEmail(const std::string& texto, bool alertas) {
    if (alertas && foundation::Trim(texto).empty()) return Recusa(kEmailNaoInformado, CampoConfiguracao::Email);
    return std::nullopt;
}

std::optional<RecusaConfiguracao> ValidarFilialConfigurada(bool selecionada) {
    if (!selecionada) return Recusa(kFilialNaoConfigurada, CampoConfiguracao::MostraFilial);
    return std::nullopt;
}

std::optional<RecusaConfiguracao> ValidarCertificado(const std::string& texto) {
    if (foundation::Trim(texto).empty())
        return RecusaConfiguracao{kCertificadoNaoInformado, CampoConfiguracao::ObterCertificado, true};
    return std::nullopt;
}

// A database exception is not caught here; the caller has to handle it.
std::vector<std::pair<std::string, std::string>> ListarFiliais(foundation::SqlConnection& conexao) {
    foundation::SqlQuery query(conexao, "SELECT CODEMPRESA, NOMEEMPRESA FROM FILIAIS ORDER BY CODEMPRESA");
    query.Open();
    std::vector<std::pair<std::string, std::string>> filiais;
    for (; !query.Eof(); query.Next())
        filiais.emplace_back(query.FieldByName("CODEMPRESA").AsString(), query.FieldByName("NOMEEMPRESA").AsString());
    return filiais;
}

// Without ConfigMail.ini the user is warned and false is returned, which keeps OK from saving.
bool EnviarEmailTeste(const std::string& para, const std::function<bool()>& cancelado) {
    if (!foundation::FileExistsNoCase(platform::ProgramFolder(), "ConfigMail.ini")) {
        foundation::TMessageUtil::Alerta(kConfigMailAusente);
        return false;
    }
    foundation::mail::TEnviarEmailNFCe email;
    email.Para = para;
    email.Assunto = kAssuntoEmailTeste;
    email.AdicionarLinha(kCorpoEmailTeste);
    // Hands over the caller's stop test, through which "Cancelar" reaches the send.
    email.Interromper = cancelado;
    return email.EnviarEmail(true);
}

// True means the program has ended, whatever its exit status; false means it was not started or
// this program is ending. Results must be judged by what the other program left behind.
bool ExecutarAguardar(const std::string& programa, const std::vector<std::string>& argumentos) {
    // Its window would stay open after this program has ended.
    if (foundation::ui::EndRequested()) return false;
    std::vector<char*> argv;
    // The array holds pointers into the caller's strings, which must outlive the spawn call. By
    // convention the first entry is the program itself, and a null pointer closes the list.
    argv.push_back(const_cast<char*>(programa.c_str()));
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    platform::AtributosProcessoFilho atributos;
    if (posix_spawnp(&pid, programa.c_str(), nullptr, atributos.get(), argv.data(), environ) != 0) return false;
    for (;;) {
        int estado = 0;
        // WNOHANG returns 0 at once while the child runs, so the loop can keep the windows
        // responsive between short sleeps.
        const pid_t fim = waitpid(pid, &estado, WNOHANG);
        // An error other than an interrupted call means there is no child left to wait for, so it
        // counts as ended.
        if (fim == pid || (fim < 0 && errno != EINTR)) return true;
        foundation::ui::ProcessPendingEvents();
        // The program ends: the other program is left open as it is (the
        // user may be in it) and is no longer waited for.
        if (foundation::ui::EndRequested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// A missing file gives nullopt without a message, since the signer may be closed without choosing
// a certificate.
std::optional<std::string> LerCertificadoAssinador() {
    const fs::path arquivo = fs::current_path() / kIniAssinador;
    if (!fs::exists(arquivo)) return std::nullopt;
    try {
        // Binary mode keeps the line ends as they were written.
        std::ifstream entrada(arquivo, std::ios::binary);
        if (!entrada) throw std::runtime_error("O arquivo " + arquivo.string() + " não pode ser lido.");
        std::stringstream conteudo;
        conteudo << entrada.rdbuf();
        const std::string texto = conteudo.str();
        const size_t marca = texto.find("[Nfe]");
        if (marca == std::string::npos)
            throw std::runtime_error("O arquivo " + arquivo.string() + " não tem a seção [Nfe].");
        // Skips the five characters of "[Nfe]" and one line end, then takes everything to the end
        // of the file. With "[Nfe]\r\nA=1" the text starts at offset 7, giving "A=1".
        size_t inicio = marca + 5;
        if (inicio < texto.size() && texto[inicio] == '\r') ++inicio;
        if (inicio < texto.size() && texto[inicio] == '\n') ++inicio;
        std::string certificado = foundation::Trim(texto.substr(inicio));
        std::error_code erro;
        // The error_code form does not throw, so a failed removal does not lose the certificate
        // already read.
        fs::remove(arquivo, erro);
        return certificado;
    } catch (const std::exception& e) {
        foundation::TMessageUtil::Erro(std::string(kFalhaIniAssinador) + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> ObterCertificado() {
    const fs::path assinador = platform::ProgramFolder() / kArquivoAssinador;
    if (!fs::exists(assinador)) {
        foundation::TMessageUtil::Alerta(kAssinadorAusente);
        return std::nullopt;
    }
    std::error_code erro;
    // Removes a file left by an earlier run; otherwise closing the signer without a choice would
    // return the old certificate as new.
    fs::remove(fs::current_path() / kIniAssinador, erro);
    if (!ExecutarAguardar(assinador.string(), {"config"})) return std::nullopt;
    return LerCertificadoAssinador();
}

}  // namespace monitor
