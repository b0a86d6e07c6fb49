#include "devices/sat_mfe/gerar_xml_mfe.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "bindings/integrador/integrador_resposta.h"
#include "emission/signer/executar_assinador.h"
#include "foundation/util/errors.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices::sat_mfe {

namespace fs = std::filesystem;
using bindings::TXMLNode;
namespace comando = bindings::integrador::comando;

std::string TGerarXMLMFE::PastaEntrada;
std::string TGerarXMLMFE::PastaSaida;
int TGerarXMLMFE::Ambiente = 0;
int TGerarXMLMFE::TipoResposta = 0;
int TGerarXMLMFE::NumeroSessao = 0;
TRecDados TGerarXMLMFE::DadosResposta;
int TGerarXMLMFE::RodadasEspera = 10;
int TGerarXMLMFE::IntervaloEsperaMs = 1300;

const char* const TGerarXMLMFE::kAmbienteNaoInformado =
    "O ambiente do integrador fiscal (produção ou homologação) não foi informado. Nada foi enviado.";
const char* const TGerarXMLMFE::kDocumentoVazio = "O XML a enviar ao integrador fiscal está vazio. Nada foi enviado.";
const char* const TGerarXMLMFE::kComandoNaoGravado =
    "Não foi possível gravar o comando na pasta de entrada do integrador fiscal. Nada foi enviado.";
const char* const TGerarXMLMFE::kInterrompido =
    "A espera pelo integrador fiscal foi interrompida antes do envio do comando. Nada foi enviado.";
const char* const TGerarXMLMFE::kSemRetorno =
    "Não foi encontrado retorno.\r\rVerifique se o integrador fiscal está em execução e/ou o equipamento está "
    "conectado ao computador.";

namespace {

const char* const kNamespaceSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* const kNamespaceAutorizacao = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao";

std::string Base64(const std::string& dados) {
    std::vector<unsigned char> saida(4 * ((dados.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(saida.data(), reinterpret_cast<const unsigned char*>(dados.data()),
                                  static_cast<int>(dados.size()));
    return std::string(reinterpret_cast<char*>(saida.data()), n);
}

// "10.50" and "10,50" alike: the text with every "." made "," and read with
// "," as the decimal separator.
double ValorDecimal(const std::string& texto) {
    std::string numero = foundation::StringReplace(foundation::Trim(texto), ".", ",");
    if (std::count(numero.begin(), numero.end(), ',') > 1) throw foundation::Erro("'" + texto + "' is not a valid floating point value");
    numero = foundation::StringReplace(numero, ",", ".");
    size_t usado = 0;
    double valor = 0;
    try {
        valor = std::stod(numero, &usado);
    } catch (const std::exception&) {
        usado = 0;
    }
    if (numero.empty() || usado != numero.size())
        throw foundation::Erro("'" + texto + "' is not a valid floating point value");
    return valor;
}

// The session an answer document carries (its Identificador/Valor).
int32_t Sessao(const TXMLNode& raiz) {
    return raiz.Filho<bindings::integrador::TXMLIdentificadorRespostaType>("Identificador").Valor();
}

}  // namespace

std::string TGerarXMLMFE::CaminhoComando() { return PastaEntrada + "/ComandoMFe.xml"; }

std::string TGerarXMLMFE::MontarEnvelopeSoap(const std::string& xmlDocumento) {
    std::string texto = xmlDocumento;
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const size_t pos = texto.find(declaracao);
    if (pos != std::string::npos) texto.erase(pos, declaracao.size());
    const std::string mensagem = "<nfe:nfeDadosMsg>" + texto + "</nfe:nfeDadosMsg>";
    std::string envelope = std::string("<?xml version=\"1.0\"?>") + "<soap:Envelope xmlns:nfe=\"" +
                           kNamespaceAutorizacao + "\" xmlns:soap=\"" + kNamespaceSoap12 + "\">" +
                           "<soap:Header><nfe:nfeCabecMsg><nfe:versaoDados>3.10</nfe:versaoDados><nfe:cUF>23</nfe:cUF>"
                           "</nfe:nfeCabecMsg></soap:Header>" +
                           "<soap:Body>" + mensagem + "</soap:Body></soap:Envelope>";
    return envelope;
}

std::string TGerarXMLMFE::CarregarEnvelopeBase64(const std::string& arquivo) {
    const std::string texto = bindings::DocumentoXML::CarregarArquivo(arquivo)->Texto();
    if (foundation::Trim(texto).empty()) return "";
    return Base64(MontarEnvelopeSoap(texto));
}

void TGerarXMLMFE::AdicionarParametroIntegrador(const comando::TXMLIntegradorType& c, const std::string& nome,
                                                const std::string& valor) {
    comando::TXMLParametroType p = c.Componente().Metodo().Parametros().Add();
    p.SetNome(nome);
    p.SetValor(valor);
}

bool TGerarXMLMFE::GravarComandoIntegrador(const comando::TXMLIntegradorType& c) {
    try {
        std::string texto = foundation::StringReplace(c.TextoDocumento(), "&lt;", "<");
        texto = foundation::StringReplace(texto, "&gt;", ">");
        auto documento = bindings::DocumentoXML::CarregarTexto(texto);
        return documento->dom().save_file(CaminhoComando().c_str(), "", pugi::format_raw);
    } catch (const std::exception&) {
        return false;
    }
}

void TGerarXMLMFE::ApagarComandoIntegrador() {
    std::error_code erro;
    fs::remove(CaminhoComando(), erro);
}

std::optional<TXMLNode> TGerarXMLMFE::AguardarRespostaIntegrador(const std::string& sessao, bool apagarResposta) {
    const int numero = foundation::TextoParaInteiro(foundation::Trim(sessao));
    for (int rodada = 0; rodada < RodadasEspera; ++rodada) {
        // In slices, so that a wait whose work was stopped (the transmission
        // window's worker, or the program ending) takes one last look and
        // gives up, as the signer's waits do.
        bool encerrado = false;
        for (int esperado = 0; esperado < IntervaloEsperaMs && !encerrado; esperado += 100) {
            encerrado = emission::TrabalhoComAssinadorEncerrado();
            if (!encerrado)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, IntervaloEsperaMs - esperado)));
        }
        std::vector<fs::path> arquivos;
        std::error_code erro;
        for (const auto& e : fs::directory_iterator(PastaSaida, erro))
            if (e.is_regular_file()) arquivos.push_back(e.path());
        std::sort(arquivos.begin(), arquivos.end());
        for (const auto& arquivo : arquivos) {
            std::optional<TXMLNode> raiz;
            try {
                raiz = bindings::CarregarRaiz(arquivo.string(), bindings::integrador::LayoutResposta(TipoResposta));
                if (Sessao(*raiz) != numero) continue;
            } catch (const std::exception&) {
                continue;  // not (yet) an answer: looked at again next round
            }
            if (apagarResposta) fs::remove(arquivo, erro);
            return raiz;
        }
        if (encerrado) break;
    }
    return std::nullopt;
}

std::string TGerarXMLMFE::EnviarComandoIntegrador(const comando::TXMLIntegradorType& c, bool apagarResposta) {
    namespace ri = bindings::integrador;
    DadosResposta = TRecDados();
    std::string resposta;
    bool obtida = false;
    try {
        const std::string sessao = c.Identificador().Valor();
        // A worker whose wait was stopped sends nothing new: a command
        // written now would still reach SEFAZ after the till moved on.
        if (emission::TrabalhoComAssinadorEncerrado()) return kInterrompido;
        if (!GravarComandoIntegrador(c)) return kComandoNaoGravado;
        std::optional<TXMLNode> raiz = AguardarRespostaIntegrador(sessao, apagarResposta);
        if (!raiz) return kSemRetorno;
        obtida = true;
        if (Sessao(*raiz) == 0) return resposta;
        switch (TipoResposta) {
            case 0: resposta = raiz->Como<ri::retorno_fiscal::TXMLIntegradorType>().Resposta().retorno(); break;
            case 1: {
                auto r = raiz->Como<ri::retorno_pagamento::TXMLIntegradorType>().Resposta();
                resposta = r.Mensagem();
                DadosResposta.IdRetorno = r.IdPagamento();
                DadosResposta.Mensagem = r.Mensagem();
                break;
            }
            case 2: {
                auto doc = raiz->Como<ri::retorno_validador::TXMLIntegradorType>();
                resposta = doc.IntegradorResposta().Codigo() + " - " + doc.IntegradorResposta().Valor();
                auto r = doc.Resposta();
                DadosResposta.IdRetorno = r.IdFila();
                DadosResposta.Tipo = r.Tipo();
                DadosResposta.InstituicaoFinanceira = r.InstituicaoFinanceira();
                DadosResposta.CodigoAutorizacao = r.CodigoAutorizacao();
                DadosResposta.CodigoPagamento = r.CodigoPagamento();
                DadosResposta.ValorPagamento = ValorDecimal(r.ValorPagamento());
                break;
            }
            case 3: {
                auto doc = raiz->Como<ri::resposta_fiscal::TXMLIntegradorType>();
                resposta = doc.IntegradorResposta().Codigo() + " - " + doc.IntegradorResposta().Valor();
                DadosResposta.IdRetorno = doc.Resposta().retorno();
                break;
            }
            default: break;
        }
    } catch (const std::exception&) {
        ApagarComandoIntegrador();
        if (!obtida) resposta = kSemRetorno;
    }
    return resposta;
}

}  // namespace devices::sat_mfe
