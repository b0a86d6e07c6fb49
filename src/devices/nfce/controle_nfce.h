#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devices/base/zyn_imp.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/mail/enviar_email_nfce.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation
namespace emission {
struct TConfigECF;
}

namespace devices {

// A payment form of a cash receipt as the point of sale hands it over: its
// code, the option and form texts printed on the non-fiscal coupon.
struct TRegFormaPagtoLiq {
    std::string Codigo;
    std::string Opcao;       // printed as the coupon's option line
    std::string Tipo;
    std::string FormaPagto;  // printed as the coupon's payment line
};

inline constexpr const char* kNumeroNotaInvalido = "Número da nota inválido!\rFavor incrementar número da nota.";
inline constexpr const char* kSemEmailConsumidor =
    "O e-mail da NFC-e não pode ser enviado pois não foi informado um e-mail válido no cadastro do cliente.";
inline constexpr const char* kFalhaEnvioDestinatarios =
    "Não foi possível enviar o e-mail da NFC-e para o(s) seguinte(s) destinatário(s): ";
inline constexpr const char* kErroExtrairXML = "Ocorreu o seguinte erro ao extrair o XML para envio do e-mail: ";
inline constexpr const char* kDispositivoSemConexao = "O dispositivo NFC-e não recebeu sua conexão com o banco de dados.";

// The NFC-e fiscal output device: a sale is finished through it as an
// NFC-e, with its DANFE, receipts and e-mails. The monitor makes one per
// transmission run, hands it its connection and NFC-e settings and uses
// its DANFE-to-PDF and e-mail operations; the point of sale keeps one as
// its current device.
//
// Value texts use the decimal comma, whatever the process locale.
class TControleNFCe : public TZynImp {
public:
    TControleNFCe();

    // Stores the connection and the settings (neither owned). Must come
    // before every operation that reads the database.
    void ConfigurarConexao(foundation::SqlConnection* conexao, const emission::TConfigECF* config) override;
    // Frees the process-wide DANFE data module when it exists; true.
    bool LiberarDanfe() override;

    // ---- numbering ----
    int NumeroNota() override { return numeroNota_; }
    // The counter zero-padded to 6 digits.
    std::string NumeroCupom() override;
    // The counter zero-padded to 8 digits.
    std::string NumeroNotaFormatado() const;
    std::string SerieNota() const;
    void DefinirSerieNota(const std::string& serie) { serie_ = serie; }
    // The device's current note as a note of the branch: the 8-digit number
    // and the series in its canonical form ("1" for "001" or "01", "920"
    // for "B0"), as the sale is transmitted; raises when the number or
    // series names no note. Its CodigoPedido() is the sale's order code.
    foundation::TIdentidadeNota NotaAtual(const std::string& codEmpresa) const;
    // counter + 1, stored by the point-of-sale data module; 0 without it.
    int IncrementarNumeroNota() override;
    // False, after a warning, when the counter passed 999999 or lies in a
    // voided range of the series.
    bool ValidarNumeroNota() override;
    // True, after a warning with the date and reason, when the number lies
    // in a voided range (INUTILIZACAONFCE) of the series.
    bool NumeroInutilizado(int numero, const std::string& serie);

    const std::string& ChaveAcesso() const { return chaveAcesso_; }
    void DefinirChaveAcesso(const std::string& chave) { chaveAcesso_ = chave; }

    // ---- dates and settings ----
    std::string DataECF() override;  // today as "dd/mm/yy"
    std::string HoraAtual();         // now as "hh:mm"
    // ArquivoLogomarca of the company's ParaNFCe row; "" without a row or on failure.
    std::string CaminhoLogomarca(const std::string& codEmpresa);
    // A new query on the object's connection.
    std::unique_ptr<foundation::SqlQuery> CriarConsulta();
    static void LiberarConsulta(std::unique_ptr<foundation::SqlQuery>& consulta);
    // Writes the note's signed XML to "DANF<number>_<series>.xml" in the
    // company's XML folder and returns the path. Raises foundation::Erro
    // when the company has no XML folder or the file cannot be written, so
    // that no older file of that name is taken for the note.
    std::string GravarXMLAssinado(const foundation::TIdentidadeNota& nota);

    // ---- value conversions ----
    std::string ArredondarValor(int casas, double valor) const;
    std::string TruncarValor(int casas, double valor) const;
    std::string AjustarDecimais(double valor) const;
    std::string FormatarValor(int casas, double valor) const;
    // An XML number text ("." separator) cut after the settings' value
    // (quantity) decimals, then rounded or truncated as the settings say.
    // An empty text reads as 0; a text that is no number raises the
    // conversion error.
    std::string ConverterValorXML(const std::string& textoXML) const;
    std::string ConverterQuantidadeXML(const std::string& textoXML) const;
    // An item's quantity or unit price as the DANFE prints it: the settings'
    // decimals at least, and every further decimal the note's value holds,
    // so the printed line reads as the note (10 x 5,899 = 58,99), up to
    // four: a value with more is rounded to four.
    std::string QuantidadeItemXML(const std::string& textoXML) const;
    std::string ValorUnitarioItemXML(const std::string& textoXML) const;

    // ---- DANFE ----
    // True when every copy the note needs (two of a contingency note at a
    // point of sale that prints both) was printed or shown; only then is
    // the note marked printed (IMPDANFE "S").
    bool ImprimirDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                       const std::string& codPedido, bool contingencia, bool visualizar, bool imprimir,
                       bool fonteReduzida, bool reimpressao) override;
    // The last note ImprimirDanfe was called for.
    const foundation::TIdentidadeNota& NotaImpressa() const { return notaImpressa_; }
    void DefinirNotaImpressa(const foundation::TIdentidadeNota& nota) { notaImpressa_ = nota; }
    // What the last ImprimirDanfe produced, for a caller that needs more
    // than its result (which is false whenever nothing was printed): the
    // path of the PDF it wrote ("" when it wrote none), and why it stopped
    // ("" when it did not fail).
    const std::string& ArquivoPdfDanfe() const { return pdfDanfe_; }
    const std::string& FalhaDanfe() const { return falhaDanfe_; }
    // The documents the point of sale's current sale refers to, one a line,
    // for the DANFE's message ("" outside a sale or without documents).
    static void MontarReferenciasNFCe(std::string& texto);
    // Drops leading blanks and every blank that follows another (line ends stay).
    static void RemoverEspacosDuplos(const std::string& texto, std::string& saida);

    // ---- point-of-sale emission (emitir_nfce.cpp) ----
    bool EmitirNFCe(bool& contingenciaSolicitada, bool& denegada) override;

    // ---- e-mail ----
    // ConfigMail.ini exists in the program folder.
    static bool EnvioEmailConfigurado();
    // A first "@" at position 2 or later, one "@" only, and a domain part
    // with at least two characters before its first ".", after trimming.
    static bool EmailValido(const std::string& endereco);
    // Sends the authorised note's XML (when the file exists) and its DANFE
    // PDF (when it exists) to the consumer, or with `emailsEmpresa` to the
    // branch's addresses. The PDF is deleted afterwards, also after a
    // failure. The result is that of the last send (false when nothing was
    // sent). The series may be given in either form.
    bool EnviarEmailNFCeConsumidor(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                   const std::string& arquivoXML, bool cancelamento, bool emailsEmpresa);
    // Sends one message through the process-wide e-mail sender, with the
    // attachments of the message being sent; the sender is released after
    // the last recipient.
    bool EnviarEmailAnexos(const std::string& destinatario, const std::string& assunto, const std::string& corpo,
                           const std::string& rotuloAnexo, bool levantarExcecao, bool ultimoDestinatario);
    // After a message that did not go: the failure's text when the SMTP
    // server refused it for good (a mailbox refused: by the reply's code,
    // or by a bare 550, 551 or 553 to a recipient of a domain the same
    // server took another message for, see foundation::mail::DominiosAceitos),
    // "" when the failure may pass (no server, a silent one) or the message went.
    const std::string& RecusaUltimoEmail() const { return recusaUltimoEmail_; }
    // After a message that did not go: the failure's text when the SMTP
    // server refused the e-mail settings themselves (the sender, the login,
    // its policy, a relay, the message as a whole), "" otherwise.
    const std::string& RecusaConfiguracaoUltimoEmail() const { return recusaConfiguracao_; }
    // After a refusal: the refusal as the server meant it, the same for
    // the same refusal whatever its text (ResultadoSmtp::assinatura_recusa).
    const std::string& AssinaturaRecusaUltimoEmail() const { return assinaturaRecusa_; }
    // Deletes the file when it exists; never raises.
    static void ApagarArquivo(const std::string& caminho);
    // Sends the denial notice to every address of the branch; false when it has none.
    bool EnviarEmailDenegacao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota);
    // Point of sale: writes the authorised XML to "XML_NFCE_<number>_<series>.XML"
    // in the configuration's XML folder; "" when there is nothing to write.
    std::string GravarXMLProtocolado(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota);

    // ---- receipts, exchange documents, cash slips and the drawer ----
    // Point-of-sale operations: each answers false (and logs) when the
    // point-of-sale objects it reads are not set.
    bool ImprimirCupomNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor);
    bool Sangria(const std::string& motivo, double valor) override;
    // With an empty shift the data module's current shift is printed.
    bool Suprimento(const std::string& motivo, const std::string& turno, double valor) override;
    bool SuprimentoTurno(const std::string& turno, double valor) override;
    // The lines padded and cut to 50 columns, after the configured blank lines.
    bool ImprimirComprovanteTEF(const std::vector<std::string>& linhas, bool segundoTipo);
    bool ImprimirTextoComprovanteTEF(const std::string& texto, bool segundoTipo);
    // With `linhas` the given lines; otherwise the exchange coupon of the document.
    bool ImprimirComprovanteTroca(const std::string& documento, const std::string& serie,
                                  const std::vector<std::string>* linhas);
    bool ImprimirCupomTroca(const std::string& documento, const std::string& serie, bool visualizar);
    bool ImprimirDocumentoTroca(const std::vector<std::string>& linhas);
    // Now plus the configured exchange days; the zero date on any failure.
    foundation::DateTime DataLimiteTroca();
    void AbrirGaveta() override;

    foundation::SqlConnection* Conexao() const { return conexao_; }
    const emission::TConfigECF* Configuracao() const { return config_; }

protected:
    // The point of sale sets the counter only through IncrementarNumeroNota.
    void DefinirNumeroNota(int numero) { numeroNota_ = numero; }
    foundation::SqlConnection& ConexaoObrigatoria() const;

private:
    // Each recipient in turn; the addresses whose send raised are added to
    // `falhas` followed by ", ". The result is that of the last send.
    bool EnviarParaDestinatarios(const std::vector<std::string>& destinatarios, const std::string& assunto,
                                 const std::string& corpo, const std::string& rotuloAnexo, std::string& falhas);
    std::string ConverterNumeroXML(const std::string& textoXML, int casas) const;
    std::string NumeroItemXML(const std::string& textoXML, int casas) const;
    int DecimaisValor() const;
    int DecimaisQuantidade() const;
    bool Truncar() const;

    foundation::SqlConnection* conexao_ = nullptr;
    const emission::TConfigECF* config_ = nullptr;
    int numeroNota_ = 0;
    std::string serie_;
    std::string chaveAcesso_;
    foundation::TIdentidadeNota notaImpressa_;
    std::string pdfDanfe_, falhaDanfe_;
    std::vector<std::string> anexosMensagem_;  // attachments of the message being sent
    std::string recusaUltimoEmail_;
    std::string recusaConfiguracao_;
    std::string assinaturaRecusa_;
    foundation::mail::DominiosAceitos dominiosAceitos_;  // the recipients' domains the servers took
};

// The HTML body of the consumer e-mail (one line).
std::vector<std::string> MontarCorpoEmailNFCe(const std::string& nomeConsumidor, const std::string& nomeEmpresa,
                                              const std::string& numeroNota, const std::string& serie,
                                              const std::string& ambiente, const std::string& chaveAcesso,
                                              const std::string& url);
// The thirteen text lines of the denial notice.
std::vector<std::string> MontarCorpoEmailDenegacao(const std::string& nomeEmpresa, const std::string& numeroNota,
                                                   const std::string& serie, const std::string& ambiente,
                                                   const std::string& chaveAcesso, const std::string& url);

}  // namespace devices
