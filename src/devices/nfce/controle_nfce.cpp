/*
 * Keeps the running number and series of the NFC-e note, looks up its company settings and stored
 * XML, and turns numbers into decimal-comma text. ConfigurarConexao comes first: the queries here
 * go through ConexaoObrigatoria, and the decimal settings are read from the same call's
 * configuration. Numbering works on numeroNota_ and serie_, which NotaAtual joins with a branch
 * code into a note identity. The XML conversions meet in ConverterNumeroXML, which cuts the text
 * and then hands it to TruncarValor or ArredondarValor.
 */
#include "devices/nfce/controle_nfce.h"

#include <algorithm>

#include "devices/base/contexto_pdv.h"
#include "emission/config_ecf.h"
#include "emission/xml/nfce/gravar_nfce_assinada.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices {
namespace {

constexpr const char* kClasse = "TControleNFCe";

void Avisar(const std::string& texto) {
    foundation::ExibirMensagem(texto, foundation::ui::TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
}

// Two decimals give "########0.00". A negative count is taken as zero, since its conversion to
// size_t would ask for an enormous string.
std::string Mascara(int casas) { return "########0." + std::string(static_cast<size_t>(casas > 0 ? casas : 0), '0'); }

}  // namespace

TControleNFCe::TControleNFCe() = default;

// Both pointers are read again at each use, so the objects must outlive the device's work. Either
// may be null: without a connection ConexaoObrigatoria raises, and without settings the
// conversions round to zero decimals.
void TControleNFCe::ConfigurarConexao(foundation::SqlConnection* conexao, const emission::TConfigECF* config) {
    conexao_ = conexao;
    config_ = config;
}

// Turns a null connection into a readable exception before any query is built on it.
// NumeroInutilizado and CaminhoLogomarca call it inside their try blocks, so there the exception
// ends in the log.
foundation::SqlConnection& TControleNFCe::ConexaoObrigatoria() const {
    if (!conexao_) throw foundation::Erro(kDispositivoSemConexao);
    return *conexao_;
}

// ---- numbering ----

std::string TControleNFCe::NumeroCupom() { return foundation::TFuncoesQuorvix::ZerosEsquerdaInteiro(numeroNota_, 6); }

std::string TControleNFCe::NumeroNotaFormatado() const {
    return foundation::TFuncoesQuorvix::ZerosEsquerdaInteiro(numeroNota_, 8);
}

// Blanks are trimmed only in this result; serie_ itself goes untrimmed to the data module and to
// the voided-range query.
std::string TControleNFCe::SerieNota() const { return foundation::Trim(serie_); }

// The identity is built twice: the first one works out the canonical series from the stored form,
// and the second carries that form as its own series, so "001" leaves here as "1".
foundation::TIdentidadeNota TControleNFCe::NotaAtual(const std::string& codEmpresa) const {
    const foundation::TIdentidadeNota comoGuardada(codEmpresa, NumeroNotaFormatado(), serie_);
    return foundation::TIdentidadeNota(codEmpresa, comoGuardada.Numero(), comoGuardada.SerieCanonica());
}

int TControleNFCe::IncrementarNumeroNota() {
    auto dm = DmPDV();
    if (!dm) {
        foundation::GetLogArquivo().Erro(kClasse, "Número da nota não incrementado: o PDV não está presente.");
        return 0;
    }
    // The counter moves before it is stored, and stays moved if storing raises. Special series
    // have their own storing method; a missing data module returned earlier with the counter
    // untouched.
    ++numeroNota_;
    return foundation::TFuncoes::SerieEspecial(serie_) ? dm->GravarNumeroNotaSerieEspecial(serie_, numeroNota_)
                                                        : dm->GravarNumeroNota(serie_, numeroNota_);
}

// 999999 itself still passes. The voided-range check runs even after the first one failed, so one
// number can bring two warnings.
bool TControleNFCe::ValidarNumeroNota() {
    bool valido = true;
    if (numeroNota_ > 999999) {
        Avisar(kNumeroNotaInvalido);
        valido = false;
    }
    if (NumeroInutilizado(numeroNota_, serie_)) valido = false;
    return valido;
}

// Both limits belong to the range: a row from 10 to 20 blocks 10 and 20 as well. When several rows
// match, the warning takes its date and reason from the first. A failed lookup is logged and
// answers false, the same result as no matching row.
bool TControleNFCe::NumeroInutilizado(int numero, const std::string& serie) {
    try {
        foundation::SqlQuery q(ConexaoObrigatoria(),
                               "SELECT * FROM inutilizacaonfce WHERE inutilizacaonfce.serie = :PSERIE AND "
                               "inutilizacaonfce.limiteinicial <= :PNumeroNF AND inutilizacaonfce.limitefinal >= "
                               ":PNumeroNF");
        q.ParamByName("PSERIE").SetString(serie);
        q.ParamByName("PNumeroNF").SetInteger(numero);
        q.Open();
        if (q.Eof()) return false;
        std::string texto = "Número de nota " + std::to_string(numero) + "/Série " + foundation::Trim(serie) +
                            " inválido!" + "\r" + "O mesmo já foi inutilizado em " +
                            foundation::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA").AsDateTime()) + "." +
                            "\r" + "Motivo: " + q.FieldByName("MOTIVO").AsString() + "." + "\r" +
                            "Favor incrementar número da nota.";
        Avisar(texto);
        return true;
    } catch (const std::exception& e) {
        foundation::GetLogArquivo().Erro(kClasse, e.what());
        return false;
    }
}

// ---- dates and settings ----

std::string TControleNFCe::DataECF() { return foundation::FormatDateTime("dd/mm/yy", foundation::Clock::Now()); }

// Here "mm" gives minutes because it follows "hh"; in DataECF's mask the same letters give the
// month.
std::string TControleNFCe::HoraAtual() { return foundation::FormatDateTime("hh:mm", foundation::Clock::Now()); }

// A lookup failure is logged and becomes an empty path, so a missing logo setting does not by
// itself stop ImprimirDanfe with an exception.
std::string TControleNFCe::CaminhoLogomarca(const std::string& codEmpresa) {
    try {
        foundation::SqlQuery q(ConexaoObrigatoria(),
                               "Select ArquivoLogomarca From ParaNFCe Where CodEmpresa = :PCodEmpresa");
        q.ParamByName("PCodEmpresa").SetString(codEmpresa);
        q.Open();
        return q.Eof() ? std::string() : q.FieldByName("ArquivoLogomarca").AsString();
    } catch (const std::exception& e) {
        foundation::GetLogArquivo().Erro(kClasse, e.what());
        return "";
    }
}

std::unique_ptr<foundation::SqlQuery> TControleNFCe::CriarConsulta() {
    return std::make_unique<foundation::SqlQuery>(ConexaoObrigatoria());
}

// Resets the caller's pointer, so a second call with the same variable does nothing.
void TControleNFCe::LiberarConsulta(std::unique_ptr<foundation::SqlQuery>& consulta) {
    if (!consulta) return;
    consulta->Close();
    consulta.reset();
}

// Unlike the lookups above, database errors are not caught here: they reach the caller, and
// ImprimirDanfe keeps their text as its failure reason before passing them on.
std::string TControleNFCe::GravarXMLAssinado(const foundation::TIdentidadeNota& nota) {
    const std::string& codEmpresa = nota.CodEmpresa();
    auto q = CriarConsulta();
    q->SetSQL("Select DiretorioXML From ParaNFCE Where CodEmpresa = :PCodEmpresa");
    q->ParamByName("PCodEmpresa").SetString(codEmpresa);
    q->Open();
    // The folder is copied out now because the same query object takes the next statement, after
    // which this row is gone.
    std::string pasta = q->Eof() ? std::string() : q->FieldByName("DiretorioXML").AsString();

    q->SetSQL("Select NfceAssinadaXML From ComplNFCE Where CodEmpresa = :PCodEmpresa And NumNFCE = :PNumNf And "
              "Serie = :PSerie");
    nota.Vincular(*q, "PCodEmpresa", "PNumNf", "PSerie");
    q->Open();
    std::string xml = q->Eof() ? std::string() : q->FieldByName("NfceAssinadaXML").AsString();
    LiberarConsulta(q);

    // Without a folder the file would land in whatever folder the program runs in.
    if (foundation::Trim(pasta).empty()) throw foundation::Erro(emission::kErroDiretorioXMLVazio);
    std::string caminho = foundation::JoinPath(foundation::Trim(pasta), nota.NomeArquivo("DANF", ".xml"));
    // Written as a new file, as the generation writes its files.
    if (!emission::GravarArquivoNFCe(caminho, xml + "\r\n").empty()) {
        // A non-empty answer from GravarArquivoNFCe means that the write failed.
        std::string texto = "Erro ao salvar o arquivo de DANFE: \r" + caminho;
        foundation::GetLogArquivo().Info(kClasse, texto);
        throw foundation::Erro(texto);
    }
    foundation::GetLogArquivo().Info(kClasse, "Salvando arquivo de DANFE: \r" + caminho);
    return caminho;
}

// ---- value conversions ----

std::string TControleNFCe::ArredondarValor(int casas, double valor) const {
    // Pads with zeros as well as rounding: 1234.5 with two decimals gives "1234,50".
    return foundation::FormatFloat(Mascara(casas), valor, foundation::kFormatoBrasil);
}

// Cuts the decimal text instead of scaling the number, because binary arithmetic can fall just
// short: 0.29 * 100 is slightly below 29. Nothing is padded, so with two decimals 2.999 gives
// "2,99" but 2.5 gives "2,5".
std::string TControleNFCe::TruncarValor(int casas, double valor) const {
    std::string texto = foundation::FloatToStr(valor, foundation::kFormatoBrasil);
    auto virgula = texto.find(',');
    if (virgula == std::string::npos) return texto;
    // No decimals asked: the separator goes too, so the text still reads as a number.
    if (casas <= 0) return texto.substr(0, virgula);
    return texto.substr(0, virgula + 1 + static_cast<size_t>(casas));
}

std::string TControleNFCe::AjustarDecimais(double valor) const {
    return Truncar() ? TruncarValor(DecimaisValor(), valor) : ArredondarValor(DecimaisValor(), valor);
}

// Rounds even when the settings ask for truncation; NumeroItemXML relies on this for its last
// step.
std::string TControleNFCe::FormatarValor(int casas, double valor) const { return ArredondarValor(casas, valor); }

std::string TControleNFCe::ConverterValorXML(const std::string& textoXML) const {
    return ConverterNumeroXML(textoXML, DecimaisValor());
}

std::string TControleNFCe::ConverterQuantidadeXML(const std::string& textoXML) const {
    return ConverterNumeroXML(textoXML, DecimaisQuantidade());
}

// The text is cut before it is parsed, so rounding never sees the dropped digits: "5.899" with two
// decimals gives "5,89" in both modes. The modes still differ in padding, as "5.5" becomes "5,50"
// rounded and "5,5" truncated.
std::string TControleNFCe::ConverterNumeroXML(const std::string& textoXML, int casas) const {
    std::string inteira = textoXML;
    std::string fracao;
    auto ponto = textoXML.find('.');
    if (ponto != std::string::npos) {
        inteira = textoXML.substr(0, ponto);
        fracao = foundation::Copy(textoXML.substr(ponto + 1), 1, casas);
    }
    // Covers an empty text and one that starts with the point: ".5" is read as "0.5".
    if (inteira.empty()) inteira = "0";
    double numero = foundation::StrToFloat(fracao.empty() ? inteira : inteira + "." + fracao);
    return Truncar() ? TruncarValor(casas, numero) : ArredondarValor(casas, numero);
}

std::string TControleNFCe::QuantidadeItemXML(const std::string& textoXML) const {
    return NumeroItemXML(textoXML, DecimaisQuantidade());
}

std::string TControleNFCe::ValorUnitarioItemXML(const std::string& textoXML) const {
    return NumeroItemXML(textoXML, DecimaisValor());
}

std::string TControleNFCe::NumeroItemXML(const std::string& textoXML, int casas) const {
    // The decimals the note's text gives, its trailing zeros aside: with
    // them all nothing is cut or rounded away, up to the four decimals the
    // DANFE's columns hold; a unit price with more is rounded to four.
    constexpr int kDecimaisImpressos = 4;
    int daNota = 0;
    if (const auto ponto = textoXML.find('.'); ponto != std::string::npos) {
        // For "5.8990" the point is at 1 and the last non-zero digit at 4, which gives 3 decimals.
        // For "10.000" the search stops at the point itself, so the count stays 0.
        const auto ultimo = textoXML.find_last_not_of('0');
        if (ultimo != std::string::npos && ultimo > ponto) daNota = static_cast<int>(ultimo - ponto);
    }
    const int decimais = std::min(std::max(casas, daNota), kDecimaisImpressos);
    // Converts with all the note's decimals so that the final rounding can see them. "1.23456"
    // with two configured decimals has decimais 4 and daNota 5: it passes as "1,23456" and prints
    // as "1,2346", where a conversion at four would have cut it to "1,2345".
    const std::string exato = ConverterNumeroXML(textoXML, std::max(decimais, daNota));
    // The intermediate text already has a decimal comma, so it must be parsed with the Brazilian
    // format and not with the default used for XML text.
    return FormatarValor(decimais, foundation::StrToFloat(exato, foundation::kFormatoBrasil));
}

int TControleNFCe::DecimaisValor() const { return config_ ? config_->NDecimaisValor : 0; }
int TControleNFCe::DecimaisQuantidade() const { return config_ ? config_->NDecimaisQuant : 0; }
// Only the exact text "T" selects truncation; other values, or no settings, mean rounding.
bool TControleNFCe::Truncar() const { return config_ && config_->TruncArred == "T"; }


}  // namespace devices
