#include "emission/publish/recepcao_nf_api.h"

#include <curl/curl.h>

#include <mutex>

#include "emission/documents/texto.h"
#include "foundation/json/funcoes_json.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"

namespace emission {

using foundation::Erro;
using foundation::TFuncoesJson;

namespace {

const char* const kClasse = "TRecepcaoNFAPI";

struct Transferencia {
    std::string corpo;
    std::string linhaStatus;  // of the last answer ("HTTP/1.1 204 No Content")
    const std::function<bool()>* cancelado = nullptr;
};

size_t GuardarCorpo(char* dados, size_t tamanho, size_t n, void* usuario) {
    static_cast<Transferencia*>(usuario)->corpo.append(dados, tamanho * n);
    return tamanho * n;
}

size_t GuardarCabecalho(char* dados, size_t tamanho, size_t n, void* usuario) {
    std::string linha(dados, tamanho * n);
    if (linha.rfind("HTTP/", 0) == 0) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
        static_cast<Transferencia*>(usuario)->linhaStatus = linha;
    }
    return tamanho * n;
}

int Progresso(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transferencia*>(usuario);
    return t->cancelado && *t->cancelado && (*t->cancelado)() ? 1 : 0;
}

// The text after the status code in the status line.
std::string TextoStatus(const std::string& linha) {
    size_t codigo = linha.find(' ');
    if (codigo == std::string::npos) return "";
    size_t texto = linha.find(' ', codigo + 1);
    return texto == std::string::npos ? "" : linha.substr(texto + 1);
}

void IniciarCurl() {
    static std::once_flag uma_vez;
    std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

TRecepcaoNFAPI::TRecepcaoNFAPI(std::string enderecoBase) : enderecoBase_(std::move(enderecoBase)) {}

void TRecepcaoNFAPI::SetTemposLimite(std::chrono::milliseconds conexao, std::chrono::milliseconds requisicao) {
    tempoConexao_ = conexao;
    tempoRequisicao_ = requisicao;
}

const char* TRecepcaoNFAPI::NomeMetodo(Metodo metodo) {
    switch (metodo) {
        case Metodo::GET: return "GET";
        case Metodo::POST: return "POST";
        case Metodo::PUT: return "PUT";
        case Metodo::DELETE: return "DELETE";
    }
    return "";
}

std::string TRecepcaoNFAPI::traduzirChavesErro(const std::string& corpo) {
    std::string texto = texto::SubstituirTodos(corpo, "\"type\"", "\"tipo\"");
    return texto::SubstituirTodos(texto, "\"message\"", "\"mensagem\"");
}

std::string TRecepcaoNFAPI::tratarErro(const std::string& corpo) {
    try {
        const auto arvore = TFuncoesJson::Analisar(corpo);
        TErroDetalhavel erro;
        TFuncoesJson::JsonParaObjeto(arvore, TErroDetalhavel::Properties(), &erro);
        if (erro.mensagem.empty() && arvore.is_object()) {
            auto it = arvore.find("message");
            if (it != arvore.end() && it->is_string()) return it->get<std::string>();
        }
        return erro.mensagem;
    } catch (const std::exception& e) {
        foundation::GetLogArquivo().Debug(kClasse, std::string("Trata ERRO: ") + e.what());
        return corpo;
    }
}

bool TRecepcaoNFAPI::executar(const std::string& endereco, Metodo metodo,
                              const foundation::PropertyTable& tabelaResposta, void* resposta,
                              const foundation::PropertyTable* tabelaCorpo, const void* corpo) {
    auto& log = foundation::GetLogArquivo();
    log.Debug(kClasse, std::string("Executando ") + NomeMetodo(metodo) + " em: " + endereco);
    std::string json;
    if (tabelaCorpo && corpo) {
        json = TFuncoesJson::ObjetoParaJson(*tabelaCorpo, corpo, true);
        log.Debug(kClasse, "Executando: [REQUEST]" + json);
    }

    long status = 0;
    Transferencia t;
    t.cancelado = &cancelado_;
    if (metodo != Metodo::DELETE) {
        IniciarCurl();
        CURL* curl = curl_easy_init();
        if (!curl) {
            log.Erro(kClasse, "Exception : Falha ao iniciar o cliente HTTP.");
            throw Erro("Falha ao iniciar o cliente HTTP.");
        }
        char erro[CURL_ERROR_SIZE] = {};
        curl_slist* cabecalhos = nullptr;
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json");
        cabecalhos = curl_slist_append(cabecalhos, "Accept: application/json");
        cabecalhos = curl_slist_append(cabecalhos, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, endereco.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_PROXY, "");  // the service is reached directly
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(tempoConexao_.count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(tempoRequisicao_.count()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, GuardarCorpo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, GuardarCabecalho);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progresso);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
        if (metodo == Metodo::POST || metodo == Metodo::PUT) {
            if (metodo == Metodo::PUT) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
        }
        const CURLcode codigo = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(cabecalhos);
        curl_easy_cleanup(curl);
        if (codigo != CURLE_OK) {
            const std::string motivo = erro[0] ? erro : curl_easy_strerror(codigo);
            log.Erro(kClasse, "Exception : " + motivo);
            throw Erro(motivo);
        }
        if (status < 200 || status >= 300) {
            log.Erro(kClasse, "Código: " + std::to_string(status) + " - " + t.corpo);
            throw Erro("Código: " + std::to_string(status) + " - " + tratarErro(t.corpo));
        }
    }
    if (status != 200 && status != 201)
        throw Erro("Código HTTP: " + std::to_string(status) + " - " + TextoStatus(t.linhaStatus));

    log.Debug(kClasse, "Executando [RESPONSE]: " + t.corpo);
    // A body that is not JSON leaves the answer as created; one nested
    // beyond any record is refused.
    const auto arvore = TFuncoesJson::Analisar(traduzirChavesErro(t.corpo), false);
    if (!arvore.is_discarded()) TFuncoesJson::JsonParaObjeto(arvore, tabelaResposta, resposta);
    return true;
}

bool TRecepcaoNFAPI::enviarNota(const TDadosNF& nota) {
    try {
        auto resposta = executar<TDadosNFResponse>(enderecoBase_ + "/v1/nota", Metodo::POST, &nota);
        if (!resposta) throw Erro("Falha ao enviar NFe - Resposta Falsa do Servidor.");
        return true;
    } catch (const std::exception& e) {
        throw Erro(std::string("Não foi possível cadastrar o cliente:\r") + e.what());
    }
}

}  // namespace emission
