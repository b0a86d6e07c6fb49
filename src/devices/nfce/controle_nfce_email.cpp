/*
 * Sends the e-mails about an NFC-e, to the consumer or to the branch, and writes the stored XML of
 * a note to disk. Both kinds of message read the company, the settings and the note through one
 * query object, build a body and hand the addresses to EnviarParaDestinatarios, which calls
 * EnviarEmailAnexos once per address. Attachments are not an argument: they wait in the member
 * anexosMensagem_, which has to be set up before the sending starts. The sender object sits in a
 * holder shared by the whole process and is released with the last recipient.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "devices/base/contexto_pdv.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/controle_nfce.h"
#include "emission/documents/texto.h"
#include "emission/signer/ini_assinador.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/enviar_email_nfce.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/modulo.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"

namespace devices {
namespace {

constexpr const char* kClasse = "TControleNFCe";

// The e-mail sender of the message being sent, kept from its first
// recipient to its last.
std::unique_ptr<foundation::mail::TEnviarEmailNFCe>& Remetente() {
    // One holder for the whole process, not one per TControleNFCe. It starts empty;
    // EnviarEmailAnexos fills it on demand and empties it again.
    static std::unique_ptr<foundation::mail::TEnviarEmailNFCe> remetente;
    return remetente;
}

// The monitor runs unattended: a box would stop it, so its warnings go to the log.
bool ModuloMonitor() { return foundation::CodigoModulo() == "KDX"; }

void Avisar(const std::string& texto) {
    if (ModuloMonitor()) {
        foundation::GetLog().Erro(kClasse, texto);
        return;
    }
    foundation::ExibirMensagem(texto, foundation::ui::TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
}

// The series of a text for the consumer, in the form a person reads.
std::string SerieDocumento(const std::string& serie) { return foundation::TIdentidadeNota::SerieMostradaDe(serie); }

// Puts the line break between lines and not after the last: {"a", "", "b"} gives "a\r\n\r\nb", and
// an empty list gives an empty text.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (i) texto += "\r\n";
        texto += linhas[i];
    }
    return texto;
}

// The e-mail service sends its body as HTML, where line breaks are mere
// blanks: each line of a plain-text notice becomes a line of its own, its
// texts (the company's name) escaped as the consumer e-mail does.
std::string CorpoHtml(const std::vector<std::string>& linhas) {
    std::string html = "<html><body>";
    for (size_t i = 0; i < linhas.size(); ++i) {
        // The tag goes before each line but the first, so an empty string in the list shows as a
        // blank line: {"a", "", "b"} becomes a, two breaks, b.
        if (i) html += "<br>\r\n";
        html += emission::texto::EscaparXml(linhas[i]);
    }
    return html + "</body></html>";
}

struct DadosEmpresa {
    std::string nome, estado;
};

// Takes over the caller's query: the SQL and the open result it held are replaced, so read
// whatever is still needed from q before calling. A company without a row comes back with both
// texts empty, not as an error.
DadosEmpresa LerEmpresa(foundation::SqlQuery& q, const std::string& codEmpresa) {
    q.SetSQL("Select NomeEmpresa, Estado, Email From Filiais Where CodEmpresa = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").SetString(codEmpresa);
    q.Open();
    if (q.Eof()) return {};
    return {q.FieldByName("NomeEmpresa").AsString(), q.FieldByName("Estado").AsString()};
}

struct DadosParaNFCe {
    std::string diretorioXML, tipoAmbiente, versaoLayout;
};

// Reuses q just as LerEmpresa does. Without a row all three texts are empty, and an empty
// tipoAmbiente then counts as "not 2" when the message bodies are built.
DadosParaNFCe LerParaNFCe(foundation::SqlQuery& q, const std::string& codEmpresa) {
    q.SetSQL("SELECT DIRETORIOXML, TIPOAMBIENTE, VERSAOLAYOUT FROM PARANFCE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    q.Open();
    if (q.Eof()) return {};
    return {q.FieldByName("DIRETORIOXML").AsString(), q.FieldByName("TIPOAMBIENTE").AsString(),
            q.FieldByName("VERSAOLAYOUT").AsString()};
}

// Blank addresses are skipped, the others are returned as stored, with any outer blanks;
// EnviarEmailAnexos trims them when it sends. Repeated rows are not merged.
std::vector<std::string> EmailsFilial(foundation::SqlQuery& q, const std::string& codEmpresa) {
    q.SetSQL("Select Email From FiliaisEmail Where CodEmpresa = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").SetString(codEmpresa);
    q.Open();
    std::vector<std::string> emails;
    for (; !q.Eof(); q.Next()) {
        std::string email = q.FieldByName("Email").AsString();
        if (!foundation::Trim(email).empty()) emails.push_back(email);
    }
    return emails;
}

// Deletes the file when the object ends, whatever way the operation ends.
struct ApagarAoFim {
    std::string caminho;
    ~ApagarAoFim() {
        // An empty path means there is nothing to delete yet. ApagarArquivo takes file-system
        // errors as an error code and logs them, which matters here because an exception leaving a
        // destructor would end the program.
        if (!caminho.empty()) TControleNFCe::ApagarArquivo(caminho);
    }
};

}  // namespace

// Tests just that the settings file exists; its contents are not read here.
bool TControleNFCe::EnvioEmailConfigurado() { return std::filesystem::exists(foundation::mail::ArquivoConfigMail()); }

bool TControleNFCe::EmailValido(const std::string& endereco) {
    const std::string email = foundation::UpperCase(foundation::Trim(endereco));
    const int arroba = foundation::Pos("@", email);
    if (arroba < 2) return false;
    const std::string dominio = foundation::Copy(email, arroba + 1, foundation::Length(email));
    // A second "@" makes the address undeliverable.
    if (dominio.empty() || foundation::Pos("@", dominio) != 0) return false;
    return foundation::Pos(".", dominio) >= 3;
}

// A file that does not exist leaves the error code clear, so nothing is logged. A failed check or
// removal goes to the log and the caller carries on.
void TControleNFCe::ApagarArquivo(const std::string& caminho) {
    std::error_code ec;
    if (std::filesystem::exists(caminho, ec)) std::filesystem::remove(caminho, ec);
    if (ec) foundation::GetLogArquivo().Erro(kClasse, "Não foi possível apagar o arquivo " + caminho + ": " + ec.message());
}

// Sends one message to one address with the attachments now in anexosMensagem_. The sender is
// created on the first call and kept for the next ones, so a series of calls must end with
// ultimoDestinatario true, and a single message passes true at once.
bool TControleNFCe::EnviarEmailAnexos(const std::string& destinatario, const std::string& assunto,
                                      const std::string& corpo, const std::string& /*rotuloAnexo*/,
                                      bool levantarExcecao, bool ultimoDestinatario) {
    // A destructor does the release so that the sender also goes away when EnviarEmail throws. It
    // runs after the failure texts below were copied out of the sender, which would be gone
    // otherwise.
    struct Liberar {
        bool ultimo;
        ~Liberar() {
            if (ultimo) Remetente().reset();
        }
    } liberar{ultimoDestinatario};
    auto& remetente = Remetente();
    if (!remetente) remetente = std::make_unique<foundation::mail::TEnviarEmailNFCe>();
    // SMTP without a server cannot send, so the settings window comes up first. The monitor skips
    // it, as nobody is there to answer.
    if (remetente->config.opcao_envio == foundation::mail::kEnvioSmtp &&
        foundation::Trim(remetente->config.servidor_smtp).empty() && !ModuloMonitor())
        remetente->ExibirConfiguracao();
    remetente->Para = foundation::Trim(destinatario);
    remetente->Assunto = foundation::Trim(assunto);
    remetente->Mensagem = foundation::Trim(corpo);
    // The sender forgets its attachments after each message: every recipient gets them again.
    remetente->Anexos = anexosMensagem_;
    // Cleared before the attempt so that the texts describe this message and not an earlier one.
    // If EnviarEmail throws, both stay empty.
    recusaUltimoEmail_.clear();
    recusaConfiguracao_.clear();
    const bool enviado = remetente->EnviarEmail(levantarExcecao);
    assinaturaRecusa_ = remetente->AssinaturaUltimaFalha();
    // Sorts the outcome, and at most one of the two texts is filled. A success is recorded in
    // dominiosAceitos_, which is then asked whether a later failure is a refusal of the mailbox.
    // That question comes before the one about the configuration and wins when both would apply. A
    // failure of neither kind leaves both texts empty.
    if (enviado) {
        dominiosAceitos_.Registrar(*remetente);
    } else if (dominiosAceitos_.RecusaDaCaixaPostal(*remetente)) {
        recusaUltimoEmail_ = remetente->UltimaFalha();
    } else if (remetente->UltimaFalhaConfiguracao()) {
        recusaConfiguracao_ = remetente->UltimaFalha();
    }
    return enviado;
}

// The recipients are either the branch's addresses (emailsEmpresa) or the consumer's own address
// plus the customer's contacts, never a mix of the two. The name, key and addresses are copied
// into strings after each query, because the next SetSQL on q discards the open result.
bool TControleNFCe::EnviarEmailNFCeConsumidor(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                              const std::string& arquivoXML, bool cancelamento,
                                              bool emailsEmpresa) {
    const std::string& codEmpresa = nota.CodEmpresa();
    const std::string& numeroNota = nota.Numero();
    const std::string serie = nota.SerieMostrada();
    ApagarAoFim pdf;
    // The list is a member, so what an earlier message left there would go out with this one.
    anexosMensagem_.clear();
    foundation::SqlQuery q(conexao);

    // The settings first: the DANFE to delete at the end is known from here on.
    const auto para = LerParaNFCe(q, codEmpresa);
    // From here on each way out deletes this PDF, including the return for lack of recipients and
    // a cancellation, which does not attach it. The file in arquivoXML is left in place.
    pdf.caminho = foundation::JoinPath(para.diretorioXML, danfe::NomeArquivoPdfDanfe(nota));

    const auto empresa = LerEmpresa(q, codEmpresa);
    q.SetSQL("Select CodCliente From NfSaidC Where CodEmpresa = :PCodEmpresa And NumNf = :PNumNF And Serie = :PSerie");
    nota.Vincular(q, "PCodEmpresa", "PNumNF", "PSerie");
    q.Open();
    const std::string codCliente = q.Eof() ? std::string() : q.FieldByName("CodCliente").AsString();

    q.SetSQL("Select ChaveAcesso, Nome, Email From ComplNfCe Where CodEmpresa = :PCodEmpresa And NumNfCe = :PNumNf "
             "And Serie = :PSerie");
    nota.Vincular(q, "PCodEmpresa", "PNumNf", "PSerie");
    q.Open();
    // Without a row these stay empty: the note then has no consumer address of its own, and the
    // body is built with a blank name and key.
    std::string chave, nome, emailConsumidor;
    if (!q.Eof()) {
        chave = q.FieldByName("ChaveAcesso").AsString();
        nome = q.FieldByName("Nome").AsString();
        emailConsumidor = q.FieldByName("Email").AsString();
    }

    std::vector<std::string> destinatarios;
    if (emailsEmpresa) {
        destinatarios = EmailsFilial(q, codEmpresa);
    } else {
        if (!foundation::Trim(emailConsumidor).empty()) destinatarios.push_back(emailConsumidor);
        auto config = ConfigPDV();
        // Sales under the default customer code (ClientePadrao) do not look up contacts. Without a
        // configuration there is no code to compare with, so the lookup is skipped as well.
        if (config && codCliente != config->ClientePadrao) {
            q.SetSQL("Select EMail From ClienteContatos Where CodCliente = :PCodCliente And EnviarEmailNFe = \"S\"");
            q.ParamByName("PCodCliente").SetString(codCliente);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                std::string email = q.FieldByName("EMail").AsString();
                // The consumer's address may already be in the list, and contacts can repeat each
                // other; the search keeps the same text from being mailed twice.
                if (std::find(destinatarios.begin(), destinatarios.end(), email) == destinatarios.end() &&
                    EmailValido(email))
                    destinatarios.push_back(email);
            }
        }
    }
    if (destinatarios.empty()) {
        Avisar(kSemEmailConsumidor);
        return false;
    }

    const std::string url = emission::BuscarURLWebService(q, empresa.estado, "C", para.tipoAmbiente, para.versaoLayout);

    // A cancellation goes out without attachments. Its body is built in the same way as the other
    // one; the subject is what differs.
    if (!cancelamento) {
        // The authorised XML goes whenever it exists, even when the DANFE could not be made.
        if (!foundation::Trim(arquivoXML).empty() && std::filesystem::exists(arquivoXML))
            anexosMensagem_.push_back(arquivoXML);
        if (std::filesystem::exists(pdf.caminho)) anexosMensagem_.push_back(pdf.caminho);
    }

    const std::string corpo =
        Juntar(MontarCorpoEmailNFCe(nome, empresa.nome, numeroNota, serie, para.tipoAmbiente, chave, url));
    const std::string assunto = (cancelamento ? "Cancelamento de Nota Fiscal ao Consumidor Eletrônica - Número: "
                                              : "Nota Fiscal ao Consumidor Eletrônica - Número: ") +
                                numeroNota;

    std::string falhas;
    const bool resultado = EnviarParaDestinatarios(destinatarios, assunto, corpo, arquivoXML, falhas);
    // Emptied only after the last recipient, since EnviarEmailAnexos copies the list anew for each
    // one.
    anexosMensagem_.clear();
    if (!falhas.empty()) Avisar(kFalhaEnvioDestinatarios + falhas.substr(0, falhas.size() - 2));
    return resultado;
}

// Adds to falhas the addresses whose sending threw, each followed by ", ", and leaves the trimming
// to the caller. An empty list sends nothing and returns false.
bool TControleNFCe::EnviarParaDestinatarios(const std::vector<std::string>& destinatarios, const std::string& assunto,
                                            const std::string& corpo, const std::string& rotuloAnexo,
                                            std::string& falhas) {
    bool resultado = false;
    for (size_t i = 0; i < destinatarios.size(); ++i) {
        try {
            // The last argument is true for the final address alone: with three recipients it runs
            // false, false, true. That keeps one sender for the whole list and releases it at the
            // end, even if the final sending throws.
            resultado = EnviarEmailAnexos(destinatarios[i], assunto, corpo, rotuloAnexo, false,
                                          i + 1 == destinatarios.size());
        } catch (const std::exception& e) {
            // One recipient's failure does not keep the message from the others.
            resultado = false;
            foundation::GetLogArquivo().Erro(kClasse, e.what());
            falhas += destinatarios[i] + ", ";
        }
    }
    return resultado;
}

// Tells the branch, not the consumer, that the note was denied. It carries no attachments and
// shows no box: without an address it just returns false, and exceptions while sending end up in
// the log.
bool TControleNFCe::EnviarEmailDenegacao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) {
    const std::string& codEmpresa = nota.CodEmpresa();
    const std::string& numeroNota = nota.Numero();
    const std::string serie = nota.SerieMostrada();
    anexosMensagem_.clear();
    foundation::SqlQuery q(conexao);
    const auto empresa = LerEmpresa(q, codEmpresa);
    q.SetSQL("Select ChaveAcesso From ComplNfCe Where CodEmpresa = :PCodEmpresa And NumNfCe = :PNumNf And Serie = "
             ":PSerie");
    nota.Vincular(q, "PCodEmpresa", "PNumNf", "PSerie");
    q.Open();
    const std::string chave = q.Eof() ? std::string() : q.FieldByName("ChaveAcesso").AsString();
    const auto destinatarios = EmailsFilial(q, codEmpresa);
    const auto para = LerParaNFCe(q, codEmpresa);
    const std::string url = emission::BuscarURLWebService(q, empresa.estado, "C", para.tipoAmbiente, para.versaoLayout);
    if (destinatarios.empty()) return false;

    // This body is plain text and needs CorpoHtml. The consumer body is already HTML and goes
    // through Juntar, because escaping it would turn its tags into visible text.
    const std::string corpo =
        CorpoHtml(MontarCorpoEmailDenegacao(empresa.nome, numeroNota, serie, para.tipoAmbiente, chave, url));
    const std::string assunto = "Nota Fiscal ao Consumidor Eletrônica - Número: " + numeroNota;
    std::string falhas;
    return EnviarParaDestinatarios(destinatarios, assunto, corpo, "", falhas);
}

// Returns the path of the written file, or an empty text when there is none. A missing folder
// setting, row or XML is quiet; an exception also warns the user.
std::string TControleNFCe::GravarXMLProtocolado(foundation::SqlConnection& conexao,
                                                const foundation::TIdentidadeNota& nota) {
    auto config = ConfigPDV();
    if (!config || foundation::Trim(config->DiretorioXML).empty()) return "";
    try {
        foundation::SqlQuery q(conexao,
                               "Select ProtNFEAssinadaXML From ComplNFCE Where CodEmpresa = :PCodEmpresa And "
                               "NumNfCE = :PNumNF And Serie = :PSerie");
        nota.Vincular(q, "PCodEmpresa", "PNumNF", "PSerie");
        q.Open();
        if (q.Eof()) return "";
        const std::string xml = q.FieldByName("ProtNFEAssinadaXML").AsString();
        if (xml.empty()) return "";
        const std::string caminho =
            foundation::JoinPath(config->DiretorioXML, nota.NomeArquivoMostrado("XML_NFCE_", ".XML"));
        // Binary mode writes the "\r\n" as it stands, where text mode on Windows would add a
        // second "\r". An existing file of the same name is replaced.
        std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
        // A failed open, write or final flush leaves the stream in a failed state, so the single
        // test after close() covers all three. The exception goes no further than the catch below.
        if (arquivo) arquivo << xml << "\r\n";
        if (arquivo) arquivo.close();
        if (!arquivo) throw foundation::Erro("Não foi possível gravar o arquivo " + caminho);
        return caminho;
    } catch (const std::exception& e) {
        Avisar(kErroExtrairXML + std::string(e.what()));
        return "";
    }
}

// Returns one element that holds the complete HTML page, as a list so that it can pass through
// Juntar. The consumer's and company's names are escaped because a "<" or "&" in them would break
// the markup.
std::vector<std::string> MontarCorpoEmailNFCe(const std::string& nomeConsumidor, const std::string& nomeEmpresa,
                                              const std::string& numeroNota, const std::string& serie,
                                              const std::string& ambiente, const std::string& chaveAcesso,
                                              const std::string& url) {
    std::string html = "<html>    <body>    \t <p> Prezado(a) Sr(a) " + emission::texto::EscaparXml(nomeConsumidor) + " </p>    ";
    html += "   \t <p> Atendendo a solicitação da Secretaria da Fazenda, "
            "estamos lhe enviando este e-mail referente a nota fiscal ao "
            "consumidor eletrônica (NFC-e) de número: " +
            numeroNota + ", série: " + foundation::Trim(SerieDocumento(serie));
    // Any value but "2", an empty one included, closes the paragraph without the homologation
    // notice.
    html += ambiente != "2" ? "</p>"
                            : " Nota Fiscal ao Consumidor "
                              "Eletrônica em fase de homologação."
                              "</p>";
    // With a blank address the whole paragraph is left out, the access key with it.
    if (!foundation::Trim(url).empty())
        html += "<p> Para consultar a Nota Fiscal "
                "ao Consumidor Eletrônica, copie a chave de acesso " +
                chaveAcesso + " e clique no link ao lado <a href=\"" + url + "\">" + url + "</a></p>";
    html += " <p> Atenciosamente, </p><p>" + emission::texto::EscaparXml(nomeEmpresa) + "</p>       </body>    </html>    ";
    return {html};
}

// Returns plain lines, with no tags and nothing escaped, because CorpoHtml does both later; markup
// added here would show as text. The empty strings are the blank lines of the letter.
std::vector<std::string> MontarCorpoEmailDenegacao(const std::string& nomeEmpresa, const std::string& numeroNota,
                                                   const std::string& serie, const std::string& ambiente,
                                                   const std::string& chaveAcesso, const std::string& url) {
    std::vector<std::string> linhas;
    linhas.push_back("Prezado(a) Sr(a) " + nomeEmpresa);
    linhas.push_back("");
    linhas.push_back("");
    linhas.push_back("NFC-e de número: " + numeroNota + ", Série: " + SerieDocumento(serie) +
                     " denegada, favor entrar em contato com o contador para verificar a situação fiscal da sua "
                     "empresa junto à SEFAZ antes da emissão da próxima NFC-e.");
    linhas.push_back("");
    if (ambiente == "2") linhas.push_back("Nota Fiscal ao Consumidor Eletrônica em fase de homologação.");
    linhas.push_back("");
    if (!url.empty())
        linhas.push_back("Para consultar a Nota Fiscal ao Consumidor Eletrônica, copie a chave de acesso " +
                         chaveAcesso + ", e clique no link ao lado " + url);
    linhas.push_back("");
    linhas.push_back("");
    linhas.push_back("Atenciosamente, ");
    linhas.push_back("");
    linhas.push_back(nomeEmpresa);
    return linhas;
}

}  // namespace devices
