#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/erp/identidade_nota.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
}
namespace emission {
struct TConfigECF;
}

namespace devices {

namespace sat_mfe {
class TMFE;
}

// The warning of the operations that only a traditional fiscal printer offers.
inline constexpr const char* kFuncaoNaoSuportada = "Função não suportada pelo modelo de ECF utilizado.";
inline constexpr const char* kCupomJaExiste =
    "Cupom já existe no banco de dados!\rFavor incrementar o número do PDV no sistema de configurações.";
// The point of sale's ini file beside the executable.
inline constexpr const char* kIniECF = "QuorvixECF.Ini";

// One payment totalizer of the ini file: "code-description".
struct TTotalizador {
    std::string Codigo;
    std::string Descricao;
};

// One entry of the managerial list of coupons.
struct TCupomRelacao {
    int Repeticoes = 1;
    std::string Totalizador;  // totalizer code
    double Valor = 0.0;
    std::vector<std::string> Texto;
};

// A document the current sale refers to (a note taken back in an exchange).
struct TDocumentoReferenciado {
    std::vector<std::string> Linhas;  // its text, as the point of sale lists it
    std::string Chave;                // its series (2 characters) and number (6); empty when none
};

// The sale the point of sale is finishing; it fills it before the note.
struct TVendaAtual {
    std::string CodigoVendedor, NomeVendedor;
    std::vector<TDocumentoReferenciado> Documentos;
};

// The common base of the point of sale's fiscal output devices: a sale is
// opened, totalled, paid, closed and printed through it whatever the
// device behind it. Every operation has a neutral default, so a device
// overrides only what it supports. The base also keeps the coupon number
// and the payment totalizers of the point of sale's ini file.
class TZynImp {
public:
    // The ini keys of the fifteen totalizers, in the order they are kept.
    static constexpr std::array<const char*, 15> kChavesTotalizadores = {
        "DINHEIRO",   "CHEQUE",     "CARTAO",      "RECEBER",         "CONVENIO",
        "CONVENIOCREDITO", "PREDATADO", "TICKET",   "CREDITO",         "FINANCEIRA",
        "RECEBIMENTO", "FARMACIAPOPULAR", "CARTAFRETE", "CARTAOCREDITO", "CARTAODEBITO"};

    TZynImp();
    virtual ~TZynImp() = default;
    TZynImp(const TZynImp&) = delete;
    TZynImp& operator=(const TZynImp&) = delete;

    // ---- identification and dates ----
    virtual std::string IdentificacaoECF() { return ""; }
    // The coupon number: from the ini counter on first use, stored afterwards.
    virtual std::string NumeroCupom();
    // Yesterday as "dd/mm/yyyy".
    virtual std::string DataMovimento();
    // Today as "dd/mm/yy".
    virtual std::string DataECF();
    virtual foundation::DateTime DataHoraECF();
    // State of the printer, asked before a coupon is opened.
    virtual bool ImpressoraLigada() { return true; }
    virtual bool ImpressoraComPapel() { return true; }
    virtual bool ImpressoraPronta() { return true; }
    // The text followed by one CR LF per blank line of the configuration.
    virtual std::string LinhasEmBranco(const std::string& texto);

    // ---- coupon ----
    virtual void CarregarTotalizadores();
    virtual bool AbrirCupom();
    virtual bool EmModoDemo();
    // Sets the coupon number back to the ini counter's number minus one.
    virtual int RetornarNumeroCupom();

    // ---- cash slips ----
    // Withdrawal and supply slips; devices that print them override these.
    virtual bool Sangria(const std::string& motivo, double valor);
    virtual bool Suprimento(const std::string& motivo, const std::string& turno, double valor);
    virtual bool SuprimentoTurno(const std::string& turno, double valor);

    // ---- reports ----
    // The receipt of a payment (a document and its interest) taken by a seller.
    virtual bool ImprimirRecebimento(const std::string& vendedor, const std::string& texto, double valorDocumento,
                                     double valorJuros);
    // Prints a managerial report; the base has no printer and answers true.
    virtual bool RelatorioGerencial(const std::vector<std::string>& linhas, const std::string& texto, bool flag1,
                                    bool flag2, bool flag3, bool flag4, bool flag5);
    // Prints a TEF receipt given as lines; devices that print TEF override it.
    virtual bool ImprimirTEF(const std::vector<std::string>& linhas);
    virtual bool ImprimirRelacaoCupons(const std::vector<TCupomRelacao>& cupons);
    // The counters, value and text of the last document printed.
    virtual int ContadorOperacaoUltimoDocumento() { return 0; }
    virtual int ContadorGeralUltimoDocumento() { return 0; }
    virtual int ContadorRelatorioUltimoDocumento() { return 0; }
    virtual double ValorUltimoDocumento() { return 0.0; }
    virtual std::string TextoUltimoDocumento() { return ""; }

    // ---- NFC-e ----
    virtual int NumeroNota() { return 0; }
    virtual bool LiberarDanfe() { return false; }
    virtual int IncrementarNumeroNota() { return 0; }
    virtual bool ValidarNumeroNota() { return false; }
    virtual bool ImprimirDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                               const std::string& codPedido, bool contingencia, bool visualizar, bool imprimir,
                               bool fonteReduzida, bool reimpressao);
    virtual void ConfigurarConexao(foundation::SqlConnection* conexao, const emission::TConfigECF* config);
    virtual void AbrirGaveta() {}
    // Finishes the current sale as an NFC-e; false by default.
    virtual bool EmitirNFCe(bool& contingenciaSolicitada, bool& denegada);

    // The e-mail address of the current sale's customer (the point of sale sets it).
    std::string EmailClienteVenda;
    // The sale being finished; none outside a sale.
    std::shared_ptr<TVendaAtual> VendaAtual;
    // The MFE device of a point of sale in Ceará (the point of sale sets
    // it): its notes and cancellations go through the MFE Integrador.
    std::shared_ptr<sat_mfe::TMFE> MFE;

    // ---- non-virtual ----
    void LerTotalizadores();
    // The message box when the device's messages are on; 0 otherwise.
    int ExibirMensagemECF(const std::string& texto, foundation::ui::TipoMensagem tipo,
                          foundation::ui::BotoesMensagem botoes, int padrao = 0);
    // The description of the totalizer of that code ("" when none has it).
    void DescricaoTotalizador(const std::string& codigo, std::string& descricao) const;
    const std::array<TTotalizador, 15>& Totalizadores() const { return totalizadores_; }
    // Shows the not-supported warning; 0.
    int FuncaoNaoSuportada();

protected:
    std::string identificacao_;   // the first text: the device's identification
    std::string numeroCupom_;     // the coupon number text
    std::array<TTotalizador, 15> totalizadores_{};
    std::array<const char*, 6> tiposTributo_ = {"F", "N", "I", "SF", "SN", "SI"};
    bool exibirMensagens_ = true;
};

}  // namespace devices
