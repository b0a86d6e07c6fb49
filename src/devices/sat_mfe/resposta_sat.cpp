#include "devices/sat_mfe/resposta_sat.h"

#include <filesystem>
#include <fstream>

#include "devices/sat_mfe/retorno_sat.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/date_format.h"
#include "foundation/util/date_time.h"
#include "platform/program_folder.h"

namespace devices::sat_mfe {

namespace {

const std::vector<std::string> kComuns = {"Número da sessão", "Código de retorno", "Mensagem de retorno",
                                          "Código da mensagem SEFAZ", "Mensagem SEFAZ"};

std::vector<std::string> ComComuns(std::initializer_list<const char*> resto) {
    std::vector<std::string> rotulos = kComuns;
    rotulos.insert(rotulos.end(), resto.begin(), resto.end());
    return rotulos;
}

const std::vector<std::string>& StatusOperacional() {
    static const auto rotulos = ComComuns(
        {"Número de série", "Tipo de Lan", "Endereço IP", "Endereço MAC", "Máscara da rede", "Gateway",
         "DNS primário", "DNS secundário", "Status da rede", "Nível da bateria", "Total de memória",
         "Memória utilizada", "Data e hora atual", "Versão do software básico", "Versão do layout",
         "Último CF-e emitido", "Primeiro CF-e armazenado", "Último CF-e armazenado", "Última transmissão de CF-e",
         "Última comunicação com a SEFAZ", "Emissão do certificado", "Vencimento do certificado",
         "Estado de operação"});
    return rotulos;
}

const std::vector<std::string>& FimAFim() {
    static const auto rotulos = ComComuns(
        {"Cupom fiscal eletrônico", "TimeStamp", "Número do cupom fiscal eletrônico", "Chave de consulta"});
    return rotulos;
}

// Rejections of the sale operation, first row of a code wins. Only the
// messages whose wording is known are here; a code without a row shows
// the error box's first line alone.
struct Rejeicao {
    const char* codigo;
    const char* mensagem;
};
const Rejeicao kRejeicoes[] = {
    {"1002", "Código da UF não confere com a Tabela do IBGE"},
    {"1203", "Rejeição: Emitente não autorizado para uso do SAT."},
    {"1408", "Rejeição: Valor total do CF-e-SAT maior que o somatório dos valores de Meio de Pagamento empregados "
             "em seu pagamento"},
    {"1999", "Rejeição: Erro não identificado"},
    {"1455", "Rejeição: Assinatura do Aplicativo Comercial não é válida"},
};

}  // namespace

std::string TRespostaSAT::MensagemRejeicao(const std::string& codigo) {
    for (const auto& r : kRejeicoes)
        if (codigo == r.codigo) return r.mensagem;
    return "";
}

std::string TRespostaSAT::RotuloCampo(const std::string& nomeFuncao, int indice, bool erroGenerico) {
    const std::vector<std::string>* tabela = nullptr;
    if (erroGenerico || nomeFuncao == "ConsultarSAT") tabela = &kComuns;
    else if (nomeFuncao == "ConsultarStatusOperacional") tabela = &StatusOperacional();
    else if (nomeFuncao == "TesteFimAFim") tabela = &FimAFim();
    if (!tabela || indice < 1 || indice > static_cast<int>(tabela->size())) return "";
    return (*tabela)[indice - 1];
}

void TRespostaSAT::AdicionarLinha(int topo, const std::string& rotulo, const std::string& valor) {
    Linhas.push_back({topo, rotulo, valor});
    if (TextoLog.find(rotulo) != std::string::npos) return;
    if (!TextoLog.empty()) TextoLog += "\r\n";
    TextoLog += rotulo + " : " + valor;
}

bool TRespostaSAT::MontarCampos(const std::string& nomeFuncao, const std::string& resposta) {
    const auto campos = SepararRetornoSAT(resposta);
    if (campos.size() < 2) return false;
    Largura = campos.size() > 10 ? 525 : 507;
    const bool erroGenerico = campos[1].size() >= 2 && campos[1].substr(campos[1].size() - 2) == "99";
    if (nomeFuncao == "EnviarDadosVenda" && campos[1] == "06010") {
        const std::string mensagem = campos.size() > 2 ? MensagemRejeicao(campos[2]) : "";
        foundation::ExibirMensagem("Não foi possível emitir o cupom fiscal eletrônico!\r" + mensagem,
                                   foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
        return false;
    }
    for (size_t i = 0; i < campos.size(); ++i) {
        const int indice = static_cast<int>(i) + 1;
        AdicionarLinha(static_cast<int>(i) * kAlturaLinha, RotuloCampo(nomeFuncao, indice, erroGenerico), campos[i]);
    }
    return true;
}

void TRespostaSAT::SalvarLog() {
    namespace fs = std::filesystem;
    const std::string pasta = platform::ProgramFolderWithSeparator() + "LOGSAT/";
    try {
        const std::string arquivo = "LOGSAT" + foundation::FormatDateTime("ddmmyyyyhhnnss", foundation::Clock::Now()) + ".LOG";
        std::error_code erro;
        fs::create_directories(pasta, erro);
        if (!fs::is_directory(pasta)) {
            foundation::ui::GetUserInterface()->ShowStandardMessage(
                "Diretório de armazenamento de Logs não encontrado: \r\"" + pasta + "\"",
                foundation::ui::TipoMensagem::Alerta);
            return;
        }
        std::ofstream f(pasta + arquivo, std::ios::app | std::ios::binary);
        if (!f) throw std::runtime_error("não foi possível abrir " + pasta + arquivo);
        f << "FUNCAO: " << NomeFuncao << "\r\n" << "RESPOSTA: " << TextoLog << "\r\n";
        f.close();
        foundation::ui::GetUserInterface()->ShowStandardMessage("Log " + pasta + arquivo + " salvo com sucesso!",
                                                                foundation::ui::TipoMensagem::Alerta);
    } catch (const std::exception& e) {
        foundation::ui::GetUserInterface()->ShowStandardMessage(
            std::string("Não foi possível salvar o Log.\rMotivo: ") + e.what(), foundation::ui::TipoMensagem::Alerta);
    }
}

}  // namespace devices::sat_mfe
