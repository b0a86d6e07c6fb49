#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "emission/publish/modelos_json.h"
#include "foundation/database/property_table.h"

namespace emission {

// Client of the note-reception service: one HTTP request per call (JSON
// body and answer), over a connection made for that request. Requests
// and answers go to the general file log. The connection and the whole
// request have time limits, so a silent service fails instead of hanging,
// and a cancellation check stops a request in progress.
class TRecepcaoNFAPI {
public:
    enum class Metodo { GET, POST, PUT, DELETE };

    explicit TRecepcaoNFAPI(std::string enderecoBase);

    static constexpr std::chrono::milliseconds kTempoConexao{10000};
    static constexpr std::chrono::milliseconds kTempoRequisicao{30000};
    void SetTemposLimite(std::chrono::milliseconds conexao, std::chrono::milliseconds requisicao);
    // Asked while a request runs; true stops it (it then fails).
    void SetCancelamento(std::function<bool()> cancelado) { cancelado_ = std::move(cancelado); }

    // Posts the note to base + "/v1/nota". True, or foundation::Erro
    // "Não foi possível cadastrar o cliente:\r" + the reason.
    bool enviarNota(const TDadosNF& nota);

    // One request. Returns the answer body mapped onto `resposta`
    // (true), after the failures: an HTTP error status ("Código: " +
    // status + " - " + the service's message), a transport failure (its
    // message), a status other than 200 and 201 ("Código HTTP: " + status
    // + " - " + the status text). DELETE sends nothing.
    bool executar(const std::string& endereco, Metodo metodo, const foundation::PropertyTable& tabelaResposta,
                  void* resposta, const foundation::PropertyTable* tabelaCorpo, const void* corpo);
    template <class Resposta, class Corpo>
    std::unique_ptr<Resposta> executar(const std::string& endereco, Metodo metodo, const Corpo* corpo) {
        auto resposta = std::make_unique<Resposta>();
        if (!executar(endereco, metodo, Resposta::Properties(), resposta.get(), corpo ? &Corpo::Properties() : nullptr,
                      corpo))
            return nullptr;
        return resposta;
    }

    // The message of an error body: its "mensagem", or else its "message";
    // the whole body when it is not JSON.
    std::string tratarErro(const std::string& corpo);
    // Answer bodies name two keys in English: "type" becomes "tipo" and
    // "message" becomes "mensagem".
    static std::string traduzirChavesErro(const std::string& corpo);

    static const char* NomeMetodo(Metodo metodo);

private:
    std::string enderecoBase_;
    std::chrono::milliseconds tempoConexao_ = kTempoConexao;
    std::chrono::milliseconds tempoRequisicao_ = kTempoRequisicao;
    std::function<bool()> cancelado_;
};

}  // namespace emission
