#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/emitir_nfce.h"

#include <cstdio>
#include <filesystem>

#include "devices/base/contexto_pdv.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/nfce/enviar_nfce.h"
#include "emission/config_ecf.h"
#include "emission/consultas_para_nfce.h"
#include "emission/flows/internet_conectada.h"
#include "foundation/database/sql_connection.h"
#include "foundation/erp/email_devido_nota.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/para_div.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/pdv/registro_pdv.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/ui/lista_mensagens.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_pdv.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices {

std::shared_ptr<TJanelaPDV> JanelaPDV() { return foundation::pdv::Registro<TJanelaPDV>::Obter(); }
void SetJanelaPDV(std::shared_ptr<TJanelaPDV> janela) {
    foundation::pdv::Registro<TJanelaPDV>::Definir(std::move(janela));
}

namespace {

constexpr int kMensagemEnviandoEmail = 67;

// The whole text as a whole number (surrounding blanks allowed).
bool Inteiro(const std::string& texto, int& valor) {
    const std::string t = foundation::Trim(texto);
    if (t.empty()) return false;
    size_t usado = 0;
    try {
        valor = std::stoi(t, &usado);
    } catch (const std::exception&) {
        return false;
    }
    return usado == t.size();
}

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

void ApagarSeExiste(const std::string& caminho) {
    std::error_code ec;
    if (!caminho.empty()) std::filesystem::remove(caminho, ec);
}

}  // namespace

bool TControleNFCe::EmitirNFCe(bool& contingenciaSolicitada, bool& denegada) {
    contingenciaSolicitada = false;
    denegada = false;
    bool imprimir = true;
    bool resultado = false;

    // The note is the point of sale's current device's; this object when
    // the point of sale has none.
    auto dispositivoPDV = std::dynamic_pointer_cast<TControleNFCe>(DispositivoPDV());
    TControleNFCe& nota = dispositivoPDV ? *dispositivoPDV : *this;
    const auto pdv = ConfigPDV();

    // Whatever happens: the files written for the e-mail go, and the window
    // is freed.
    std::string arquivoXML;
    struct Fim {
        const std::string& arquivoXML;
        std::string arquivoPDF;
        ~Fim() {
            ApagarSeExiste(arquivoXML);
            ApagarSeExiste(arquivoPDF);
            FEnviarNFCE().reset();
        }
    } fim{arquivoXML, {}};

    // The sale's note, one identity from here on: the point of sale's
    // branch, the device's number and series, whichever form the device
    // holds its series in. The transmission takes the series as a number.
    std::string codEmpresa;
    CodigoEmpresaPDV(codEmpresa);
    const foundation::TIdentidadeNota notaPDV = nota.NotaAtual(codEmpresa);
    const std::string& numero = notaPDV.Numero();
    const std::string& serie = notaPDV.Serie();
    if (pdv && !foundation::Trim(pdv->DiretorioXML).empty())
        fim.arquivoPDF = foundation::JoinPath(pdv->DiretorioXML, danfe::NomeArquivoPdfDanfe(notaPDV));

    if (pdv && pdv->ImpressoraDireta) AbrirGaveta();
    auto dm = DmPDV();
    foundation::SqlConnection* conexaoPDV = dm ? dm->Conexao() : nullptr;
    if (!conexaoPDV || !Configuracao()) throw foundation::Erro(kDispositivoSemConexao);
    emission::TConfigECF config = *Configuracao();
    if (!FEnviarNFCE()) FEnviarNFCE() = std::make_unique<TFEnviarNFCE>(false);
    const auto ajusteSinief = [&] {
        return foundation::TParametrosBO::getInstancia(conexaoPDV)->getParaDiv("AJUSTESINIEF")->CampoInteger;
    };

    std::string retorno;
    FEnviarNFCE()->ProcessarEmissao(config, *conexaoPDV, numero, serie, retorno);

    if (retorno == kContingencia) {
        if (ajusteSinief() == 1) {
            contingenciaSolicitada = true;
            return false;
        }
        if (config.UtilizaContingOffLine) FEnviarNFCE()->ProcessarEmissao(config, *conexaoPDV, numero, serie, retorno);
        else retorno = kSemContingenciaOffline;
    }

    if (!retorno.empty()) {
        if (Contem(retorno, "Status: 931")) {
            const auto itens = dm->ItensSemCodigoBeneficio(numero, serie);
            foundation::LimparListaMensagens();
            for (const auto& item : itens)
                foundation::AdicionarMensagemLista(item.Codigo, item.Descricao,
                                                   "CST: " + item.CST + " - " + "Código de benefício: " +
                                                       item.CodigoBeneficio,
                                                   "Não há detalhes para exibir.", foundation::tmlAlerta, "");
            foundation::DesbloquearTeclado();
            if (foundation::QuantidadeMensagensLista() > 0)
                foundation::ExibirListaMensagens(false, "Itens com Código de Benefício", true, false);
        }
        // As the window told the cashier: denied only when the note is recorded so.
        denegada = retorno == kTextoNFCeDenegada;
        return false;
    }

    foundation::SqlConnection& conexao = ConexaoObrigatoria();
    const bool contingencia = emission::ValorParaNFCe(conexao, codEmpresa, "Contingencia").AsString() == "S";
    int serieNumero = 0;
    if (contingencia && ajusteSinief() == 1 && (Inteiro(serie, serieNumero) ? serieNumero : 0) < 901) {
        contingenciaSolicitada = true;
        return false;
    }
    if (pdv && !pdv->ImprimirSemPerguntar && !contingencia)
        imprimir = foundation::ExibirMensagem("Deseja imprimir o DANFE da NFC-e?", foundation::ui::TipoMensagem::Confirmacao,
                                              foundation::ui::BotoesMensagem::SimNao) == foundation::ui::mrSim;

    ImprimirDanfe(conexao, notaPDV, notaPDV.CodigoPedido(), contingencia, false, imprimir, false, false);
    resultado = true;
    arquivoXML = GravarXMLProtocolado(conexao, notaPDV);
    foundation::DesbloquearTeclado();
    // The e-mail the transmission window marked owed is settled here when
    // the note is authorised and the consumer has it, or is due none; a
    // note issued in contingency, or an e-mail that did not go, keeps the
    // mark and the monitor sends it once the note is authorised.
    bool emailResolvido = !contingencia;
    if (EnvioEmailConfigurado() && EmailValido(nota.EmailClienteVenda)) {
        emailResolvido = false;
        if (emission::InternetConectada()) {
            try {
                if (auto janela = JanelaPDV()) {
                    TMsgPadrao mensagem;
                    DefinirMensagemPadrao(*janela, kMensagemEnviandoEmail, mensagem);
                    ExibirMensagemPadrao(*janela, mensagem);
                }
                emailResolvido = EnviarEmailNFCeConsumidor(conexao, notaPDV, arquivoXML, false, false) && !contingencia;
            } catch (...) {
                // The sale is done; a consumer e-mail that fails changes nothing here.
            }
        }
    }
    if (emailResolvido) {
        try {
            foundation::TEmailDevidoNota::Desmarcar(conexao, notaPDV);
        } catch (const std::exception& e) {
            // Left marked, the monitor sends the e-mail once more.
            foundation::GetLogECF().Erro("TControleNFCe", std::string("E-mail do consumidor não baixado: ") + e.what());
        }
    }
    return resultado;
}

}  // namespace devices
