/*
 * Builds and sends two HTML alert e-mails, one for notes nearing the end of their transmission
 * deadline and one for the certificate. For the deadline, the branch's notes are read once, the
 * first one past the delay triggers the mail, and the same notes and the same instant then fill
 * its table. The certificate mail needs no database, only the message text. Both bodies are
 * vectors of lines that one helper hands to the mailer, and text from outside is escaped on its
 * way into them.
 */
#include "monitor/alertas/email_alerta.h"

#include "emission/documents/texto.h"
#include "emission/xml/relogio_filial.h"
#include "foundation/database/sql_query.h"
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/util/date_format.h"
#include "foundation/util/texto.h"
#include "monitor/alertas/linha_sem_nota.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/lista/nota_contingencia.h"
#include "monitor/lista/tempo_emissao.h"

namespace monitor {
namespace {

// The inner join leaves out a ComplNFCe row without its NFSaidC counterpart, since the emission
// date and time are needed to judge the delay. The branch is the only parameter.
const char* const kSqlPrazoEnvio =
    "Select NumNFCe, Serie, dt_emissao, HoraSaida, Status, ChaveAcesso, UltimaTransmissao, CodEmpresa From ComplNFCe "
    "Inner Join NFSaidC On (NFSaidC.CodEmpresa = ComplNFCe.CodEmpresa) And (NFSaidC.NumNF = ComplNFCe.NumNFCE) And "
    "(NFSaidC.Serie = ComplNFCe.Serie) Where ComplNFCe.CodEmpresa = :PCodEmpresa And ((Status = \"T\") Or (Status = "
    "\"R\")) Order By dt_emissao Desc, HoraSaida Desc";

// Ends inside an open table row: the titles and the closing "</tr>" are added by
// MontarCorpoEmailAlerta, and the footer closes the table and both divs. A tag changed here needs
// its partner changed there.
const char* const kCabecalhoHtml[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
    "<html>",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
    "<style type=\"text/css\">",
    "table { border: 1px solid #000000; padding: 5px; width: 70%; text-align: left; }",
    "table caption { font-size: 1.8em; text-align: center; text-indent: 50px; background: #FFFFFF; color: #000000; "
    "border: 1px solid #000000; }",
    "table td { font-family: Arial, Helvetica, sans-serif; font-size: 12px; }",
    "table th { background: #999999; color: #000000; font: bold 1.0em Arial; height: 21px; padding: 0 7px; "
    "margin-top: 20px; text-align: left; }",
    ".Zyn { font-family: sans-serif; background: #8E0000; color: #FFFFFF; height: 55px; width: 70%; "
    "border-radius: 10px; padding-top: 20px; }",
    ".todo { height: auto; width: 1200px; box-shadow: 10px 10px 5px #888; border-radius: 10px; "
    "background: #ffffff; background: -webkit-linear-gradient(top, #ffffff, #e0e0e0); "
    "background: -moz-linear-gradient(top, #ffffff, #e0e0e0); background: -o-linear-gradient(top, #ffffff, #e0e0e0); "
    "background: linear-gradient(to bottom, #ffffff, #e0e0e0); }",
    ".degrade_padrao { background: #8E0000; width: 68%; border-radius: 10px; font: bold 0.8em Arial; "
    "text-align: justify; color: #FFFFFF; padding: 10px; margin-bottom: 10px; }",
    "</style>",
    "</head>",
    "<body>",
    "<center>",
    "<div class=\"todo\">",
    "<div>",
    "<h2>AVISO DE EXPIRAÇÃO DO PRAZO DE ENVIO</h2><h2>DE NFC-E EM CONTINGÊNCIA</h2>",
    "<table>",
    "<tr>",
};

const char* const kTitulosTabela[] = {"Filial", "Numero NFC-e", "Série", "Emissão", "Previsão de Expiração",
                                      "Última tentativa de Envio"};

const char* const kRodapeHtml[] = {
    "</table>",
    "<br><br>",
    "<div class=\"Zyn\"><center>ESTE E-MAIL É GERADO AUTOMATICAMENTE!</br> FAVOR NÃO RESPONDER.</center></div>",
    "<p align=\"right\"><font color=\"#000000\">Quorvix NFC-e - Monitor de contingência</font></p>",
    "</div>",
    "</div>",
    "</center>",
    "</body>",
};

// Texts come from the database: escaped as the consumer e-mail escapes its own.
std::string Celula(const std::string& texto) {
    return "<th scope=\"col\">" + emission::texto::EscaparXml(texto) + "</th>";
}

// Shared last step of both alerts. The result is the mailer's own, so false means that no message
// was handed over.
bool Enviar(const ConfiguracaoAlertas& config, const std::string& assunto, const std::vector<std::string>& linhas) {
    foundation::mail::TEnviarEmailNFCe email;
    email.Para = config.EmailAlerta;
    email.Assunto = assunto;
    for (const auto& linha : linhas) email.AdicionarLinha(linha);
    return email.EnviarEmail(false);
}

}  // namespace

std::string NotaPrazoEnvio::EmissaoTexto() const {
    if (DtEmissao.IsNull()) return "";
    // Trim removes the joining blank when HoraSaida is empty, leaving the day alone for the date
    // parser.
    return foundation::Trim(foundation::DateToStr(DtEmissao) + " " + HoraSaida);
}

// Reads the whole result into memory in query order. Rows rejected by LinhaNomeiaNota are skipped
// before their dates are converted, so they can neither trigger the mail nor appear in it.
std::vector<NotaPrazoEnvio> NotasPrazoEnvio(foundation::SqlConnection& conexao, const std::string& filial,
                                            const emission::RelogioFilial& relogio) {
    foundation::SqlQuery query(conexao, kSqlPrazoEnvio);
    query.ParamByName("PCodEmpresa").SetString(filial);
    query.Open();
    std::vector<NotaPrazoEnvio> notas;
    for (; !query.Eof(); query.Next()) {
        NotaPrazoEnvio n;
        n.CodEmpresa = query.FieldByName("CodEmpresa").AsString();
        n.NumNFCe = query.FieldByName("NumNFCe").AsString();
        n.Serie = query.FieldByName("Serie").AsString();
        // As the list: a row that names no note is left out, and told of.
        if (!LinhaNomeiaNota(filial, n.NumNFCe, n.Serie)) continue;
        // Only the day is kept, because the time of emission comes from HoraSaida; a time left in
        // this field would be counted as well.
        n.DtEmissao = foundation::DataDoBanco(query.FieldByName("dt_emissao").AsDateTime()).DateOnly();
        n.HoraSaida = foundation::Trim(query.FieldByName("HoraSaida").AsString());
        n.Status = query.FieldByName("Status").AsString();
        n.ChaveAcesso = query.FieldByName("ChaveAcesso").AsString();
        // Converted to the branch's clock here, so the table can print it without knowing the time
        // zone.
        n.UltimaTransmissao = UltimaTentativaNaFilial(
            relogio, foundation::DataDoBanco(query.FieldByName("UltimaTransmissao").AsDateTime()));
        notas.push_back(std::move(n));
    }
    return notas;
}

bool PrazoAlertaAtingido(const std::string& dataHora, int tempoAposEmissao, const foundation::DateTime& agora) {
    // The elapsed time comes in days and the delay in hours, hence the factor 24. With a delay of
    // 12, half a day gives 0.5 * 24 = 12 and counts as reached, while 11 h 59 min gives about
    // 11.98 and does not. The small tolerance absorbs the rounding of the division into days.
    const auto dias = TempoDesdeEmissao(dataHora, agora);
    if (!dias) return false;
    // Whole milliseconds, so that exactly the delay counts as reached.
    return *dias * 24.0 >= static_cast<double>(tempoAposEmissao) - 1e-9;
}

std::string MontarDataExpiracao(const NotaPrazoEnvio& nota) {
    const foundation::DateTime emissao = MomentoEmissao(nota.DtEmissao, nota.HoraSaida);
    if (emissao.IsNull()) return "";
    // A day is added to the full moment, so the time of day stays: a note of the 30th at 23:50 in
    // a 31-day month expires on the 31st at 23:50. In this format "nn" is minutes, as "mm" means
    // the month.
    return foundation::FormatDateTime("d/m/yyyy hh:nn", emissao.AddDays(1));
}

std::vector<std::string> MontarCorpoEmailAlerta(const std::vector<NotaPrazoEnvio>& notas, int tempoAposEmissao,
                                                const foundation::DateTime& agora) {
    // The header leaves the title row open, so the titles must follow it at once and be closed
    // before the first note's row.
    std::vector<std::string> linhas(std::begin(kCabecalhoHtml), std::end(kCabecalhoHtml));
    for (const char* titulo : kTitulosTabela)
        linhas.push_back(std::string("<th align=\"center\" valign=\"middle\">") + titulo + "</th>");
    linhas.push_back("</tr>");
    for (const auto& n : notas) {
        // Passing the day without its time makes the count start at midnight. A note issued at
        // 20:00 has waited 13 hours at 09:00 the next day, but counts 33 here, so with a delay of
        // 20 it gets a row although it would not trigger the mail by itself. Counting from
        // midnight never gives less than counting from the time of emission, so the triggering
        // note is in the table too.
        if (n.DtEmissao.IsNull() || !PrazoAlertaAtingido(foundation::DateToStr(n.DtEmissao), tempoAposEmissao, agora))
            continue;
        linhas.push_back("<tr>");
        linhas.push_back(Celula(n.CodEmpresa));
        linhas.push_back(Celula(n.NumNFCe));
        linhas.push_back(Celula(n.Serie));
        linhas.push_back(Celula(foundation::DateToStr(n.DtEmissao) + " " + n.HoraSaida));
        linhas.push_back(Celula(MontarDataExpiracao(n)));
        linhas.push_back(Celula(n.UltimaTransmissao.IsNull()
                                    ? std::string(kNaoTransmitida)
                                    : foundation::FormatDateTime("dd/mm/yyyy hh:nn", n.UltimaTransmissao)));
        linhas.push_back("</tr>");
    }
    linhas.insert(linhas.end(), std::begin(kRodapeHtml), std::end(kRodapeHtml));
    return linhas;
}

bool VerificarPrazoEnvio(foundation::SqlConnection& conexao, const ConfiguracaoAlertas& config) {
    if (!config.GerarAlertas) return false;
    const emission::RelogioFilial relogio = emission::RelogioFilial::DaFilial(conexao, config.Filial);
    const auto notas = NotasPrazoEnvio(conexao, config.Filial, relogio);
    // Taken once, so that the trigger and the table judge the notes at the same instant.
    const foundation::DateTime agora = relogio.Agora();
    bool atingido = false;
    for (const auto& n : notas) {
        // Here the time of emission counts, unlike in the table. One note is enough, as the body
        // goes through the full list again.
        if (PrazoAlertaAtingido(n.EmissaoTexto(), config.TempoAposEmissao, agora)) {
            atingido = true;
            break;
        }
    }
    if (!atingido) return false;
    return Enviar(config, kAssuntoPrazoEnvio, MontarCorpoEmailAlerta(notas, config.TempoAposEmissao, agora));
}

std::vector<std::string> MontarCorpoEmailCertificado(const std::string& mensagem) {
    std::vector<std::string> linhas = {"<h3><ins>Sistema Monitor NFC-e Zyn</ins></h3>", "<hr>"};
    size_t inicio = 0;
    // Each piece runs up to and including the next dot, and the last takes whatever remains:
    // "Certificado vencido. Renove" gives "Certificado vencido." and " Renove". An empty message
    // adds no piece, and fim is always beyond inicio, so the loop ends.
    while (inicio < mensagem.size()) {
        const size_t ponto = mensagem.find('.', inicio);
        const size_t fim = ponto == std::string::npos ? mensagem.size() : ponto + 1;
        // Escaped after the cut, so the dots are searched in the original text and no entity is
        // split.
        linhas.push_back("<h4>" + emission::texto::EscaparXml(mensagem.substr(inicio, fim - inicio)) + "</h4>");
        inicio = fim;
    }
    linhas.push_back("<hr>");
    linhas.push_back("<p><h6>Esta é uma mensagem automática. Por favor não responda.</h6>");
    return linhas;
}

bool EnviarEmailCertificado(const ConfiguracaoAlertas& config, const std::string& mensagem) {
    if (!config.GerarAlertas) return false;
    return Enviar(config, kAssuntoCertificado, MontarCorpoEmailCertificado(mensagem));
}

}  // namespace monitor
