/*
 * Supplies the default behaviour of an output device, with the coupon number and payment
 * totalizers taken from the ini file. The number is cached in numeroCupom_ on first request;
 * AbrirCupom obtains it and asks the data module about a clash while holding the wait event, and
 * RetornarNumeroCupom moves the cached value back. LerTotalizadores must run before
 * DescricaoTotalizador can find anything. ImprimirRelacaoCupons combines number and descriptions
 * into lines for ImprimirRelatorioGerencial, which prints on whatever device DispositivoPDV
 * returns.
 */
#include "devices/base/zyn_imp.h"

#include <cstdint>

#include "devices/base/contexto_pdv.h"
#include "devices/base/relatorio_gerencial.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_pdv.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/program_folder.h"

namespace devices {
namespace {

foundation::TIniFile IniECF() {
    return foundation::TIniFile(foundation::ResolveFileNoCase(platform::ProgramFolder(), kIniECF));
}

std::string SeisDigitos(int64_t numero) { return foundation::TFuncoesQuorvix::ZerosEsquerdaInteiro(numero, 6); }

// Holds the device wait event for as long as it lives, so that a failing
// look-up cannot leave it taken (the next wait would never end).
class PosseEvento {
public:
    PosseEvento() : evento_(foundation::EventoEspera()) {
        if (evento_) foundation::AguardarEvento(*evento_);
    }
    ~PosseEvento() { Liberar(); }
    void Liberar() {
        if (evento_) foundation::SinalizarEvento(*evento_);
        // Clearing the pointer makes the release happen once: after an explicit Liberar, the
        // destructor must not signal the event again.
        evento_ = nullptr;
    }
    // A copy would hold the same event and signal it a second time when destroyed.
    PosseEvento(const PosseEvento&) = delete;
    PosseEvento& operator=(const PosseEvento&) = delete;

private:
    foundation::TEvento* evento_;
};

}  // namespace

TZynImp::TZynImp() = default;

std::string TZynImp::NumeroCupom() {
    // The cached text keeps later calls from advancing the ini counter again.
    if (numeroCupom_.empty()) {
        auto ini = IniECF();
        int64_t contador = ini.ReadInteger("DEMO", "NUMEROCUPOM", 1);
        // With 41 in the ini, demo mode yields 000041 and leaves the file alone; otherwise the
        // number is 000042 and 42 is written back. A missing key counts as 1.
        if (ModoDemo()) {
            numeroCupom_ = SeisDigitos(contador);
        } else {
            ++contador;
            numeroCupom_ = SeisDigitos(contador);
            ini.WriteString("DEMO", "NUMEROCUPOM", std::to_string(contador));
        }
    }
    return foundation::Trim(numeroCupom_);
}

std::string TZynImp::DataMovimento() { return foundation::DateToStr(foundation::Clock::Today().AddDays(-1)); }

std::string TZynImp::DataECF() { return foundation::FormatDateTime("dd/mm/yy", foundation::Clock::Now()); }

foundation::DateTime TZynImp::DataHoraECF() { return foundation::Clock::Now(); }

std::string TZynImp::LinhasEmBranco(const std::string& texto) {
    std::string resultado = texto;
    auto config = ConfigPDV();
    // Without a configuration, or with a count of zero or less, the text comes back unchanged.
    for (int i = 0; config && i < config->LinhasEmBranco; ++i) resultado += "\r\n";
    return resultado;
}

void TZynImp::CarregarTotalizadores() {
    LerTotalizadores();
    // IdentificacaoECF is virtual, so the text stored here is that of the derived device.
    if (!OpcaoPDVAtiva()) identificacao_ = IdentificacaoECF();
}

bool TZynImp::AbrirCupom() {
    if (ModoDemo()) return true;
    if (!ImpressoraLigada() || !ImpressoraComPapel()) return false;
    // Besides testing for a number, this call makes the base NumeroCupom fill numeroCupom_, which
    // the look-up below reads directly.
    if (NumeroCupom().empty()) return false;

    bool existe = true;
    {
        // The block ends before the message box below, so the event is not held while the user
        // reads it; the early return inside releases it as well.
        PosseEvento posse;
        auto proximo = foundation::TextoParaInteiroOpcional(foundation::Trim(numeroCupom_));
        auto dm = DmPDV();
        if (!dm || !proximo) return false;
        // Asks about the number after the cached one: 000042 leads to a look-up of 000043.
        existe = dm->CupomExiste(SeisDigitos(static_cast<int64_t>(*proximo) + 1));
    }
    if (existe) {
        ExibirMensagemECF(kCupomJaExiste, foundation::ui::TipoMensagem::Informacao, foundation::ui::BotoesMensagem::Ok);
        return false;
    }
    auto dispositivo = DispositivoPDV();
    foundation::TFuncoesQuorvix::GravarLog("Abriu o Cupom: " + (dispositivo ? dispositivo->NumeroCupom() : NumeroCupom()));
    return true;
}

bool TZynImp::EmModoDemo() { return ModoDemo(); }

int TZynImp::RetornarNumeroCupom() {
    auto numero = foundation::TextoParaInteiroOpcional(NumeroCupom());
    // Changes the cached text and not the ini counter: 000042 becomes 000041, or stays 000042 in
    // demo mode. A text that is not a number is left as it is.
    if (numero) numeroCupom_ = SeisDigitos(ModoDemo() ? *numero : static_cast<int64_t>(*numero) - 1);
    return 1;
}

bool TZynImp::RelatorioGerencial(const std::vector<std::string>&, const std::string&, bool, bool, bool, bool, bool) {
    return true;
}

bool TZynImp::Sangria(const std::string&, double) { return true; }

bool TZynImp::Suprimento(const std::string&, const std::string&, double) { return true; }

bool TZynImp::SuprimentoTurno(const std::string&, double) { return true; }

bool TZynImp::ImprimirRecebimento(const std::string&, const std::string&, double, double) { return false; }

// Raises instead of returning a neutral answer, so a device must override this before TEF receipts
// are sent to it.
bool TZynImp::ImprimirTEF(const std::vector<std::string>&) { throw foundation::Erro("Abstract Error"); }

bool TZynImp::ImprimirRelacaoCupons(const std::vector<TCupomRelacao>& cupons) {
    std::vector<std::string> linhas;
    for (const auto& cupom : cupons) {
        // An entry with two text lines makes six lines per repetition, counting the blank
        // separator; zero repetitions add none.
        for (int i = 0; i < cupom.Repeticoes; ++i) {
            linhas.push_back("Cupom: " + NumeroCupom());
            std::string descricao;
            DescricaoTotalizador(cupom.Totalizador, descricao);
            // An unknown code still adds an empty line here, so the value stays in the same
            // position of each block.
            linhas.push_back(descricao);
            linhas.push_back(foundation::FormatFloat("0.00", cupom.Valor, foundation::kFormatoBrasil));
            linhas.insert(linhas.end(), cupom.Texto.begin(), cupom.Texto.end());
            linhas.push_back(" ");
        }
    }
    return ImprimirRelatorioGerencial(linhas, true, "", true, true);
}

bool TZynImp::ImprimirDanfe(foundation::SqlConnection&, const foundation::TIdentidadeNota&, const std::string&, bool,
                            bool, bool, bool, bool) {
    return false;
}

void TZynImp::ConfigurarConexao(foundation::SqlConnection*, const emission::TConfigECF*) {}

void TZynImp::LerTotalizadores() {
    auto ini = IniECF();
    for (size_t i = 0; i < kChavesTotalizadores.size(); ++i) {
        std::string chave = kChavesTotalizadores[i];
        std::string valor = ini.ReadString("TOTALIZADORES", chave);
        auto& t = totalizadores_[i];
        // The code normally ends at the dash: in "01-Dinheiro" the dash is character 3, so two
        // characters are taken. RECEBIMENTO takes the first two wherever the dash is.
        t.Codigo = chave == "RECEBIMENTO" ? foundation::Copy(valor, 1, 2)
                                          : foundation::Copy(valor, 1, foundation::Pos("-", valor) - 1);
        // Starting at character 4 assumes a two-character code and a dash; a longer code would
        // leak into the description.
        t.Descricao = foundation::Copy(valor, 4, 100);
    }
}

int TZynImp::ExibirMensagemECF(const std::string& texto, foundation::ui::TipoMensagem tipo,
                               foundation::ui::BotoesMensagem botoes, int /*padrao*/) {
    if (!exibirMensagens_) return 0;
    return foundation::ExibirMensagem(texto, tipo, botoes);
}

void TZynImp::DescricaoTotalizador(const std::string& codigo, std::string& descricao) const {
    descricao.clear();
    // Every pair counts, the last match wins; a pair without a code names nothing.
    for (const auto& t : totalizadores_)
        if (!t.Codigo.empty() && t.Codigo == codigo) descricao = t.Descricao;
}

int TZynImp::FuncaoNaoSuportada() {
    // Calls the message box directly and not through ExibirMensagemECF, so the warning appears
    // even when exibirMensagens_ is off.
    foundation::ExibirMensagem(kFuncaoNaoSuportada, foundation::ui::TipoMensagem::Alerta,
                               foundation::ui::BotoesMensagem::Ok);
    return 0;
}

bool TZynImp::EmitirNFCe(bool& contingenciaSolicitada, bool& denegada) {
    // Both outputs are reset so that a caller reusing its variables does not read the answer of an
    // earlier sale.
    contingenciaSolicitada = false;
    denegada = false;
    return false;
}

}  // namespace devices
