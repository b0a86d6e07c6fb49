#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {
class SqlConnection;
}

namespace monitor {

// The settings the dialog edits (branch, interval, alerts, certificate).
struct TDadosConfiguracao {
    std::string Filial;
    int Intervalo = 0;
    bool GerarAlertas = true;
    int TempoAposEmissao = 0;
    std::string EmailAlerta;
    std::string Certificado;
};

inline constexpr const char* kFilialNaoInformada = "Filial não informada!";
inline constexpr const char* kFilialNaoConfigurada = "Filial não configurada!";
inline constexpr const char* kIntervaloNaoInformado = "O intervalo de tempo de transmissão não foi informado!";
inline constexpr const char* kIntervaloForaDaFaixa = "O intervalo de tempo de transmissão deve estar entre 30 e 99 minutos!";
inline constexpr const char* kTempoNaoInformado = "Tempo de horas após contingência não informado!";
inline constexpr const char* kTempoForaDaFaixa = "Intervalo deve ser entre 1 e 23!";
inline constexpr const char* kEmailNaoInformado = "E-mail não informado!";
inline constexpr const char* kCertificadoNaoInformado = "Certificado digital não foi informado.";
inline constexpr const char* kConfigMailAusente = "Configuração de envio e-mail não informada.";
inline constexpr const char* kAssinadorAusente = "Aplicativo de assinatura Zyn_Assinatura_NFC-e.exe não encontrado";
inline constexpr const char* kFalhaIniAssinador = "Não foi possível abrir o arquivo .ini\r";
inline constexpr const char* kPerguntaCancelar =
    "O Monitor de Contingência não pode iniciar sem sua configuração e será fechado. Deseja realmente continuar?";
inline constexpr const char* kAssuntoEmailTeste = "E-mail de testes de configuração - Monitor de Contingência NFC-e";
inline constexpr const char* kCorpoEmailTeste =
    "E-mail enviado automáticamente para fins de teste de envio.<br><br>Favor não responder este e-mail<br><br>Zyn "
    "Informática";

// Where a refused field is: the page comes forward and the control takes the focus.
enum class CampoConfiguracao { Filial, MostraFilial, Intervalo, TempoAposEmissao, Email, ObterCertificado };

struct RecusaConfiguracao {
    std::string mensagem;
    CampoConfiguracao campo;
    bool paginaCertificado = false;
};

// Each check reads the field's text and may rewrite it (padding); a refusal
// says what to show and where.
//
// The branch: empty fails only when OK has the focus ("00" otherwise); one
// character is padded with "0"; a longer code is kept as typed and, when
// `existe` is given, must name a branch.
std::optional<RecusaConfiguracao> ValidarFilial(std::string& texto, bool okComFoco,
                                                const std::function<bool(const std::string&)>& existe = {});
// The interval: 30 to 99 minutes; text longer than two characters or not a
// number gives the range message.
std::optional<RecusaConfiguracao> ValidarIntervalo(std::string& texto);
// The alert delay: 1 to 23 hours while alerts are on (the same rules).
std::optional<RecusaConfiguracao> ValidarTempoAposEmissao(std::string& texto, bool alertas);
std::optional<RecusaConfiguracao> ValidarEmail(const std::string& texto, bool alertas);
std::optional<RecusaConfiguracao> ValidarFilialConfigurada(bool selecionada);
std::optional<RecusaConfiguracao> ValidarCertificado(const std::string& texto);

// Branches of FILIAIS (code, name) ordered by code.
std::vector<std::pair<std::string, std::string>> ListarFiliais(foundation::SqlConnection& conexao);

// The test e-mail to `para`: false after the warning when ConfigMail.ini is
// missing; a sending failure raises with the e-mail service's text.
// `cancelado`, asked while the mail server is waited on, gives the send up
// (false, nothing shown); so does the program's end.
bool EnviarEmailTeste(const std::string& para, const std::function<bool()>& cancelado = {});

// Runs the program with its arguments and waits for its end without limit,
// keeping the program's events handled meanwhile. False when it cannot
// start, or when this program is asked to end while it waits; once asked,
// it starts nothing (false).
bool ExecutarAguardar(const std::string& programa, const std::vector<std::string>& argumentos);

// "Zyn_NFe.ini" of the current folder: the lines after "[Nfe]" as the new
// certificate text (the file is deleted afterwards). Nothing when there is
// no file; a file without "[Nfe]" (or unreadable) shows the error and
// leaves the certificate as it was.
std::optional<std::string> LerCertificadoAssinador();

// "Obter certificado digital": runs the signer's "config" verb from the
// program folder and reads what it wrote. Nothing when the signer is
// missing (after the warning) or gave no certificate.
std::optional<std::string> ObterCertificado();

}  // namespace monitor
