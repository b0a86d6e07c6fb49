#include "foundation/mail/smtp.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "foundation/ui/pending_events.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"

namespace foundation::mail {
namespace {

std::mutex g_opcoes_mutex;
OpcoesSmtp g_opcoes;
std::function<bool()> g_interromper;

// How long a wait on the server lasts before the events and the
// interruption are looked at again.
constexpr int kPassoEsperaMs = 50;

std::string Base64(std::string_view dados, size_t largura_linha = 0) {
    static const char* kTabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(dados.size() * 4 / 3 + 4 + (largura_linha ? dados.size() / largura_linha * 2 : 0));
    size_t na_linha = 0;
    auto por = [&](char c) {
        if (largura_linha && na_linha == largura_linha) {
            out += "\r\n";
            na_linha = 0;
        }
        out += c;
        ++na_linha;
    };
    size_t i = 0;
    for (; i + 2 < dados.size(); i += 3) {
        uint32_t v = (uint32_t(uint8_t(dados[i])) << 16) | (uint32_t(uint8_t(dados[i + 1])) << 8) | uint8_t(dados[i + 2]);
        por(kTabela[v >> 18]), por(kTabela[(v >> 12) & 63]), por(kTabela[(v >> 6) & 63]), por(kTabela[v & 63]);
    }
    if (i + 1 == dados.size()) {
        uint32_t v = uint32_t(uint8_t(dados[i])) << 16;
        por(kTabela[v >> 18]), por(kTabela[(v >> 12) & 63]), por('='), por('=');
    } else if (i + 2 == dados.size()) {
        uint32_t v = (uint32_t(uint8_t(dados[i])) << 16) | (uint32_t(uint8_t(dados[i + 1])) << 8);
        por(kTabela[v >> 18]), por(kTabela[(v >> 12) & 63]), por(kTabela[(v >> 6) & 63]), por('=');
    }
    return out;
}

bool AsciiSimples(std::string_view s) {
    for (char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// A header text: as it is when plain printable ASCII, otherwise RFC 2047
// words (UTF-8, base64) folded over several lines. Line breaks inside the
// text end up encoded, never as header lines of their own.
std::string TextoCabecalho(std::string_view texto) {
    if (AsciiSimples(texto) && texto.size() <= 900 && texto.find("=?") == std::string_view::npos) {
        return std::string(texto);
    }
    std::string utf8 = IsValidUtf8(texto) ? std::string(texto) : Win1252ToUtf8(texto);
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t fim = std::min(utf8.size(), i + 45);
        while (fim < utf8.size() && (static_cast<unsigned char>(utf8[fim]) & 0xC0) == 0x80) --fim;  // whole characters
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(std::string_view(utf8).substr(i, fim - i)) + "?=";
        i = fim;
    }
    return out;
}

std::string Endereco(const std::string& nome, const std::string& email) {
    if (nome.empty()) return email;
    if (AsciiSimples(nome) && nome.find_first_of("\"\\") == std::string::npos) {
        return "\"" + nome + "\" <" + email + ">";
    }
    return TextoCabecalho(nome) + " <" + email + ">";
}

std::string DataRfc5322() {
    static const char* kDias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    long offset = tm.tm_gmtoff / 60;
    char sinal = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDias[tm.tm_wday], tm.tm_mday,
                  kMeses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sinal, offset / 60,
                  offset % 60);
    return buf;
}

std::string Aleatorio() {
    static std::mutex m;
    static std::mt19937_64 gerador(std::random_device{}());
    std::lock_guard lock(m);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%08llx", static_cast<unsigned long long>(gerador()),
                  static_cast<unsigned long long>(gerador() & 0xFFFFFFFF));
    return buf;
}

std::string TipoPorExtensao(const std::filesystem::path& arquivo) {
    std::string ext = AsciiLower(arquivo.extension().string());
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".xml") return "application/xml";
    if (ext == ".txt") return "text/plain";
    if (ext == ".html" || ext == ".htm") return "text/html";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".zip") return "application/zip";
    return "application/octet-stream";
}

// name="..." / filename="..." parameters, RFC 2231 when not plain ASCII.
std::string ParametroNome(const char* parametro, const std::string& nome) {
    if (AsciiSimples(nome) && nome.find_first_of("\"\\") == std::string::npos) {
        return std::string(parametro) + "=\"" + nome + "\"";
    }
    std::string utf8 = IsValidUtf8(nome) ? nome : Win1252ToUtf8(nome);
    std::string out = std::string(parametro) + "*=UTF-8''";
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream dados;
    if (in) dados << in.rdbuf();
    if (!in || in.bad()) throw Erro("Não foi possível ler o anexo \"" + caminho + "\".");
    return dados.str();
}

struct Leitura {
    const std::string* dados;
    size_t pos = 0;
};

size_t LerCorpo(char* buffer, size_t tamanho, size_t n, void* usuario) {
    auto* l = static_cast<Leitura*>(usuario);
    size_t quanto = std::min(tamanho * n, l->dados->size() - l->pos);
    std::memcpy(buffer, l->dados->data() + l->pos, quanto);
    l->pos += quanto;
    return quanto;
}

struct Rastreio {
    bool enviando = false;       // MAIL FROM went out: past connecting and logging in
    std::string comando;         // the verb of the last command sent ("MAIL", "RCPT", "DATA", ...)
    std::string resposta_falha;  // the 4xx or 5xx reply line to the last command, when it got one
    std::string comando_falha;   // the command that reply answered
};

int Depurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario) {
    auto* r = static_cast<Rastreio*>(usuario);
    std::string_view s(dados, tamanho);
    if (tipo == CURLINFO_HEADER_OUT) {
        r->comando = AsciiUpper(s.substr(0, std::min<size_t>(4, s.find_first_of(" \r\n"))));
        if (r->comando == "MAIL") r->enviando = true;
        // A refusal the client got past (EHLO refused, HELO taken) is not
        // the cause of what fails later: only the failed command's reply is.
        if (r->comando != "QUIT") {
            r->resposta_falha.clear();
            r->comando_falha.clear();
        }
    } else if (tipo == CURLINFO_HEADER_IN) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
        // The reply to QUIT comes after a failure: the failure's own reply is kept.
        if (!s.empty() && (s[0] == '4' || s[0] == '5') && r->comando != "QUIT") {
            r->resposta_falha = std::string(s);
            r->comando_falha = r->comando;
        }
    }
    return 0;
}

// The length of the enhanced status code at the start of `texto` (RFC 3463:
// class.subject.detail, 1 to 3 digits each), 0 when there is none.
size_t TamanhoCodigoAprimorado(std::string_view texto) {
    size_t pos = 0;
    for (int parte = 0; parte < 3; ++parte) {
        if (parte > 0) {
            if (pos >= texto.size() || texto[pos] != '.') return 0;
            ++pos;
        }
        const size_t inicio = pos;
        while (pos < texto.size() && std::isdigit(static_cast<unsigned char>(texto[pos]))) ++pos;
        if (pos == inicio || pos - inicio > 3) return 0;
    }
    return pos;
}

// The enhanced status code of a reply ("5.1.1" of "550 5.1.1 ..."), "" when
// the reply has none. qmail writes it last, in parentheses: "553 sorry,
// that domain isn't in my list of allowed rcpthosts (#5.7.1)".
std::string CodigoAprimorado(std::string_view resposta) {
    if (resposta.size() < 4) return {};
    resposta.remove_prefix(4);
    const size_t n = TamanhoCodigoAprimorado(resposta);
    if (n > 0 && (n == resposta.size() || resposta[n] == ' ')) return std::string(resposta.substr(0, n));
    while (!resposta.empty() && resposta.back() == ' ') resposta.remove_suffix(1);
    const size_t abre = resposta.rfind("(#");
    if (abre == std::string_view::npos || resposta.back() != ')') return {};
    const std::string_view dentro = resposta.substr(abre + 2, resposta.size() - abre - 3);
    if (dentro.empty() || TamanhoCodigoAprimorado(dentro) != dentro.size()) return {};
    return std::string(dentro);
}

// Only a refusal that names the recipient's mailbox or domain (550, 551 or
// 553 to RCPT TO with 5.1.1, 5.1.2, 5.1.3, 5.1.6 or 5.1.10) is this
// message's own: another message to another mailbox would go. Servers
// that check the sender at RCPT TO refuse it there too (5.1.0, 5.1.7,
// 5.1.8), and a relay refused often comes as a bare 550: those, a refused
// login or policy (5.7), or a message refused as a whole, are the same for
// every message.
void Classificar(const Rastreio& r, ResultadoSmtp& resultado) {
    const std::string& resposta = r.resposta_falha;
    if (resposta.empty()) return;
    const std::string codigo = resposta.substr(0, 3);
    const std::string aprimorado = CodigoAprimorado(resposta);
    resultado.assinatura_recusa = r.comando_falha + " " + codigo + (aprimorado.empty() ? "" : " " + aprimorado);
    if (resposta[0] != '5') return;
    if (r.comando_falha == "RCPT" && (codigo == "550" || codigo == "551" || codigo == "553")) {
        if (aprimorado == "5.1.1" || aprimorado == "5.1.2" || aprimorado == "5.1.3" || aprimorado == "5.1.6" ||
            aprimorado == "5.1.10") {
            resultado.recusada = true;
            return;
        }
        resultado.recusa_ambigua = aprimorado.empty();
    }
    resultado.configuracao_recusada = true;
}

void IniciarCurl() {
    static std::once_flag uma_vez;
    std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The connection's socket, kept so that an interrupted send can shut it.
curl_socket_t AbrirSocket(void* usuario, curlsocktype, curl_sockaddr* endereco) {
    const curl_socket_t s = ::socket(endereco->family, endereco->socktype | SOCK_CLOEXEC, endereco->protocol);
    *static_cast<curl_socket_t*>(usuario) = s;
    return s;
}

int FecharSocket(void* usuario, curl_socket_t s) {
    auto* aberto = static_cast<curl_socket_t*>(usuario);
    if (*aberto == s) *aberto = CURL_SOCKET_BAD;
    return ::close(s);
}

std::function<bool()> Interrupcao() {
    std::lock_guard lock(g_opcoes_mutex);
    return g_interromper;
}

// Runs the transfer in steps, handling the main thread's events between
// them: a blocking perform would freeze the window and its timers for as
// long as the server keeps silent.
CURLcode Executar(CURL* curl, const std::function<bool()>& desta_vez, bool& interrompido) {
    interrompido = false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, AbrirSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &socket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, FecharSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &socket);
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    const auto global = Interrupcao();
    const auto interromper = [&] {
        return ui::EndRequested() || (global && global()) || (desta_vez && desta_vez());
    };
    CURLcode codigo = CURLE_OK;
    for (;;) {
        int ativas = 0;
        if (curl_multi_perform(multi, &ativas) != CURLM_OK) {
            codigo = CURLE_SEND_ERROR;
            break;
        }
        if (ativas == 0) {
            int restantes = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &restantes)) {
                if (msg->msg == CURLMSG_DONE) codigo = msg->data.result;
            }
            break;
        }
        if (!interrompido && interromper()) {
            interrompido = true;
            // Taken away in mid-transfer, the handle would still end the
            // message and wait for the server's word on it. With its
            // connection shut, the transfer fails at once on its own.
            if (socket == CURL_SOCKET_BAD) {
                codigo = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            ::shutdown(socket, SHUT_RDWR);
            continue;
        }
        curl_multi_poll(multi, nullptr, 0, kPassoEsperaMs, nullptr);
        ui::ProcessPendingEvents();
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return codigo;
}

}  // namespace

void DefinirOpcoesSmtp(const OpcoesSmtp& opcoes) {
    std::lock_guard lock(g_opcoes_mutex);
    g_opcoes = opcoes;
}

OpcoesSmtp GetOpcoesSmtp() {
    std::lock_guard lock(g_opcoes_mutex);
    return g_opcoes;
}

void DefinirInterrupcaoSmtp(std::function<bool()> interromper) {
    std::lock_guard lock(g_opcoes_mutex);
    g_interromper = std::move(interromper);
}

std::string MontarMensagemMime(const MensagemSmtp& m) {
    std::string para;
    for (const auto& d : m.destinatarios) para += (para.empty() ? "" : ", ") + d;

    std::string msg;
    msg += "From: " + Endereco(m.nome_remetente, m.email_remetente) + "\r\n";
    msg += "To: " + para + "\r\n";
    msg += "Subject: " + TextoCabecalho(m.assunto) + "\r\n";
    msg += "Date: " + DataRfc5322() + "\r\n";
    msg += "Message-ID: <" + Aleatorio() + "@nfce-monitor>\r\n";
    msg += "MIME-Version: 1.0\r\n";

    // The body is labelled UTF-8: a text that is not (one the ERP stored in
    // Windows-1252) is read as Windows-1252, as the headers are.
    const std::string corpo =
        Base64(IsValidUtf8(m.corpo_html) ? m.corpo_html : Win1252ToUtf8(m.corpo_html), 76) + "\r\n";
    const char* tipo_corpo = "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n";
    if (m.anexos.empty()) {
        msg += tipo_corpo;
        msg += "\r\n" + corpo;
        return msg;
    }
    const std::string fronteira = "=_nfce_" + Aleatorio();
    msg += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    msg += "This is a multi-part message in MIME format.\r\n";
    msg += "--" + fronteira + "\r\n" + tipo_corpo + "\r\n" + corpo;
    for (const auto& anexo : m.anexos) {
        const std::filesystem::path caminho(anexo.caminho);
        const std::string nome = caminho.filename().string();
        const std::string tipo = anexo.tipo.empty() ? TipoPorExtensao(caminho) : anexo.tipo;
        msg += "--" + fronteira + "\r\n";
        msg += "Content-Type: " + tipo + "; " + ParametroNome("name", nome) + "\r\n";
        msg += "Content-Transfer-Encoding: base64\r\n";
        msg += "Content-Disposition: attachment; " + ParametroNome("filename", nome) + "\r\n\r\n";
        msg += Base64(LerArquivo(anexo.caminho), 76) + "\r\n";
    }
    msg += "--" + fronteira + "--\r\n";
    return msg;
}

ResultadoSmtp EnviarSmtp(const MensagemSmtp& m, const std::function<bool()>& interromper) {
    ResultadoSmtp resultado;
    std::string dados;
    try {
        dados = MontarMensagemMime(m);
    } catch (const std::exception& e) {
        resultado.etapa = EtapaSmtp::Envio;
        resultado.motivo = e.what();
        return resultado;
    }
    IniciarCurl();
    const OpcoesSmtp opcoes = GetOpcoesSmtp();
    CURL* curl = curl_easy_init();
    if (!curl) {
        resultado.motivo = "libcurl não pôde ser iniciada.";
        return resultado;
    }
    std::string host = m.servidor;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    const std::string url = "smtp://" + host + ":" + std::to_string(m.porta);
    const std::string de = "<" + m.email_remetente + ">";
    curl_slist* rcpt = nullptr;
    for (const auto& d : m.destinatarios) rcpt = curl_slist_append(rcpt, ("<" + d + ">").c_str());
    const long segundos = std::max<long>(1, (opcoes.tempo_limite_ms + 999) / 1000);
    char erro[CURL_ERROR_SIZE] = {0};
    Leitura leitura{&dados};
    Rastreio rastreio;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, opcoes.tempo_limite_ms);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundos);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, segundos);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(opcoes.tempo_limite_total_ms, opcoes.tempo_limite_ms));
    if (m.ssl) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, opcoes.verificar_certificado ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, opcoes.verificar_certificado ? 2L : 0L);
        if (!opcoes.arquivo_ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, opcoes.arquivo_ca.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    if (m.autenticado) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m.usuario.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m.senha.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, LerCorpo);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(dados.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Depurar);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &rastreio);

    bool interrompido = false;
    const CURLcode codigo = Executar(curl, interromper, interrompido);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (codigo == CURLE_OK) {
        resultado.ok = true;
        return resultado;
    }
    // The sender is part of the shop's settings, as its login is.
    resultado.etapa = rastreio.enviando && rastreio.comando_falha != "MAIL" ? EtapaSmtp::Envio : EtapaSmtp::Conexao;
    resultado.interrompida = interrompido;
    resultado.motivo = interrompido ? "envio interrompido." : erro[0] ? erro : curl_easy_strerror(codigo);
    const std::string& r = rastreio.resposta_falha;
    if (!r.empty() && resultado.motivo.find(r) == std::string::npos) resultado.motivo += " (" + r + ")";
    if (!interrompido) Classificar(rastreio, resultado);
    return resultado;
}

}  // namespace foundation::mail
