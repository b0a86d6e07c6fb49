/*
 * Runs an MFE exchange from its session number to the evaluated answer. Sending and cancelling
 * differ just in the call they hand to TrocarComIntegrador, which draws a session, runs that call,
 * strips leading quoting and passes the text to ProcessarRetornoMFE. That method may return false
 * or raise, and TrocarComIntegrador turns both into text in the caller's result. Session draw,
 * exchange and call log share Conexao, so the object must stay on the thread that owns that
 * connection.
 */
#include "devices/sat_mfe/mfe.h"

#include <openssl/evp.h>

#include <random>

#include "devices/base/contexto_pdv.h"
#include "devices/sat_mfe/funcoes_mfe.h"
#include "devices/sat_mfe/gerar_xml_mfe.h"
#include "devices/sat_mfe/log_sat.h"
#include "devices/sat_mfe/retorno_sat.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace devices::sat_mfe {

std::function<void(const std::string&, const std::string&)> TMFE::ExibirResposta;

namespace {

// An invalid text decodes to empty.
std::string DeBase64(const std::string& texto) {
    // Base64 comes in groups of four characters; this check also guarantees that the two
    // last-character reads below stay inside the text.
    if (texto.empty() || texto.size() % 4 != 0) return "";
    std::vector<unsigned char> saida(texto.size());
    const int n = EVP_DecodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                  static_cast<int>(texto.size()));
    if (n < 0) return "";
    // EVP_DecodeBlock counts padding as decoded zero bytes. "TQ==" gives n = 3, and the two '='
    // bring it down to the 1 real byte; without this the text would end in NULs.
    size_t tamanho = static_cast<size_t>(n);
    if (texto[texto.size() - 1] == '=') --tamanho;
    if (texto[texto.size() - 2] == '=') --tamanho;
    return std::string(reinterpret_cast<char*>(saida.data()), tamanho);
}

}  // namespace

int NumeroSessaoAleatorio() {
    static std::mt19937 gerador(std::random_device{}());
    return std::uniform_int_distribution<int>(0, 999998)(gerador);
}

std::string TMFE::MontarSqlNumeroSessao() const {
    const std::string pdv = foundation::Trim(PDV);
    // A generator name cannot be a bound parameter, so the digits test guards the concatenation
    // below. Empty needs its own test, because find_first_not_of also gives npos for an empty
    // text.
    if (pdv.empty() || pdv.find_first_not_of("0123456789") != std::string::npos)
        throw foundation::Erro("Número do PDV inválido: \"" + PDV + "\"");
    return "SELECT GEN_ID(G_SAT_COD_SESSAO_PDV" + foundation::TFuncoesQuorvix::ZerosEsquerda(pdv, 4) +
           ",1) AS NUMSESSAOSAT FROM RDB$DATABASE";
}

int TMFE::BuscarNumeroSessao() {
    try {
        // The 0 returned here and in the catch makes NovoNumeroSessao fall back to a random
        // number, so a database problem does not stop the exchange.
        if (!Conexao) return 0;
        foundation::SqlQuery query(*Conexao, MontarSqlNumeroSessao());
        query.Open();
        return query.FieldByName("NUMSESSAOSAT").AsInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

int TMFE::NovoNumeroSessao() {
    const int numero = BuscarNumeroSessao();
    return numero > 0 ? numero : NumeroSessaoAleatorio();
}

std::vector<std::string> TMFE::SepararRetornoMFE(const std::string& resposta) { return SepararRetornoSAT(resposta); }

void TMFE::GravarLogFuncaoSAT(const std::string& nomeFuncao, const std::string& resposta) {
    // The qualification is needed: the member of the same name hides the free function.
    sat_mfe::GravarLogFuncaoSAT(nomeFuncao, resposta, Conexao);
}

void TMFE::TrocarComIntegrador(const std::function<std::string(int sessao)>& troca, const std::string& numero,
                               std::string& resultado) {
    // Stays as the result when the answer is empty, so silence from the device is not taken for
    // success.
    resultado = "Erro";
    const int sessao = NovoNumeroSessao();
    try {
        // a file that cannot be read fails this note, not the caller's thread
        std::string texto = troca(sessao);
        // The order matters: an answer starting with \"123| loses the backslash, then the quote,
        // and its first field becomes a clean 123.
        if (!texto.empty() && texto[0] == '\\') texto.erase(0, 1);
        if (!texto.empty() && texto[0] == '"') texto.erase(0, 1);
        if (ProcessarRetornoMFE(texto, false, numero)) resultado.clear();
        else if (!texto.empty()) resultado = texto;  // an empty answer stays a failure
    } catch (const std::exception& e) {
        resultado = e.what();
    }
}

void TMFE::EnviarNFCeMFE(const std::string& arquivoLote, const std::string& numero, const std::string& serie, int cUF,
                         std::string& resultado) {
    TrocarComIntegrador(
        [&](int sessao) { return TGerarXMLMFE::EnviarNFCeIntegrador(arquivoLote, numero, serie, sessao, cUF, Conexao); },
        numero, resultado);
}

void TMFE::CancelarNFCeMFE(const std::string& justificativa, const std::string& numero, const std::string& serie,
                           int cUF, std::string& resultado) {
    TrocarComIntegrador(
        [&](int sessao) {
            return TGerarXMLMFE::CancelarNFCeIntegrador(justificativa, numero, serie, sessao, cUF, Conexao);
        },
        numero, resultado);
}

bool TMFE::ProcessarRetornoMFE(const std::string& resposta, bool exibirJanela, const std::string& numero) {
    if (resposta.empty()) return false;
    const auto campos = ExtrairCampos(resposta, '|');
    if (campos.size() < 2) return false;
    const std::string& codigo = campos[1];
    std::string nome;
    int numeroCodigo = 0;
    foundation::TentarTextoParaInteiro(codigo, numeroCodigo);
    IndiceFuncaoMFE(numeroCodigo, nome);
    const bool ok = FuncaoMFEIgual(nome, codigo);

    // Logged before the SEFAZ checks, which may raise, so the call log keeps the answer of a
    // failed sale too.
    GravarLogFuncaoSAT(nome, resposta);

    const auto config = ConfigPDV();
    if (config && config->OpcaoRespostaMFE && nome == "EnviarDadosVenda") {
        const std::string respostaSefaz = campos.size() >= 5 ? DeBase64(campos[4]) : std::string();
        // A sale the MFE calls emitted is authorised only by SEFAZ's answer:
        // without it the note waits, as for any answer without its protocol.
        if (ok && respostaSefaz.empty())
            throw foundation::Erro("A resposta do MFE (" + codigo + ") não trouxe a resposta da SEFAZ para a nota " +
                                   numero + ": a nota não foi autorizada e aguarda a transmissão.");
        if (campos.size() >= 5) {
            const std::string mensagem =
                TGerarXMLMFE::ProcessarRetornoSefaz(respostaSefaz, numero, config->SeriePDV, Conexao);
            // A message from ProcessarRetornoSefaz fails the note even when the MFE code means
            // success; TrocarComIntegrador hands it on as the result.
            if (!mensagem.empty()) throw foundation::Erro(mensagem);
        }
    }
    if (!ok) {
        std::string texto;
        for (const auto& linha : SepararRetornoMFE(resposta)) texto += (texto.empty() ? "" : " - ") + linha;
        foundation::GetLogECF().Debug("TMFE", "TMFE - Retorno inválido do MFE \"" + nome + "\": " + texto);
    }
    // A sale shows the window when asked for and failed, a cancellation whenever it failed, other
    // operations whenever asked for. TrocarComIntegrador passes false, so its sales stay silent
    // while a failed cancellation still opens the window.
    bool mostrar = exibirJanela;
    if (nome == "EnviarDadosVenda") mostrar = exibirJanela && !ok;
    else if (nome == "CancelarUltimaVenda") mostrar = !ok;
    if (mostrar && ExibirResposta) ExibirResposta(nome, resposta);
    return ok;
}

}  // namespace devices::sat_mfe
