#pragma once
// The MFE device of a point of sale in Ceará: its NFC-e go to SEFAZ through
// the MFE Integrador's file exchange (TGerarXMLMFE), and every answer of
// the MFE is evaluated, logged and recorded in the SAT call log.
#include <functional>
#include <string>
#include <vector>

#include "devices/base/zyn_imp.h"

namespace foundation {
class SqlConnection;
}

namespace devices::sat_mfe {

class TMFE : public TZynImp {
public:
    // The PDV number and the connection of the thread that uses the device
    // (not owned): the exchange, the note's records and the call log all
    // run on it.
    TMFE(std::string pdv, foundation::SqlConnection* conexao) : PDV(std::move(pdv)), Conexao(conexao) {}

    std::string PDV;
    foundation::SqlConnection* Conexao;

    // The statement that draws the PDV's next session number from its
    // generator. The PDV number must be digits (it becomes part of the
    // generator's name): anything else raises before any SQL is built.
    std::string MontarSqlNumeroSessao() const;
    // The next value of the PDV's session generator; 0 when anything fails.
    int BuscarNumeroSessao();
    // The generator's value when above 0, else a random number below 999999.
    int NovoNumeroSessao();

    // Sends one note: an empty result on success, else the failure text.
    void EnviarNFCeMFE(const std::string& arquivoLote, const std::string& numero, const std::string& serie, int cUF,
                       std::string& resultado);

    // Cancels one note by SEFAZ's event through the Integrador: an empty
    // result on success, else the failure text.
    void CancelarNFCeMFE(const std::string& justificativa, const std::string& numero, const std::string& serie,
                         int cUF, std::string& resultado);

    // Whether the MFE answer carries its operation's success code. Records
    // the answer in the call log, hands SEFAZ's answer of a sale to
    // ProcessarRetornoSefaz when the point of sale asks for it (a sale the
    // MFE emitted without SEFAZ's answer raises: it is not authorised), logs
    // an invalid answer and shows the answer window when the rules say so.
    bool ProcessarRetornoMFE(const std::string& resposta, bool exibirJanela, const std::string& numero);

    static std::vector<std::string> SepararRetornoMFE(const std::string& resposta);
    void GravarLogFuncaoSAT(const std::string& nomeFuncao, const std::string& resposta);

    // The answer window (the Qt program sets it; nothing is shown without it).
    static std::function<void(const std::string& nomeFuncao, const std::string& resposta)> ExibirResposta;

private:
    // One exchange of a note (send or cancel) on a new session, its MFE
    // answer evaluated into the result.
    void TrocarComIntegrador(const std::function<std::string(int sessao)>& troca, const std::string& numero,
                             std::string& resultado);
};

// A random session number from 0 to 999998.
int NumeroSessaoAleatorio();

}  // namespace devices::sat_mfe
