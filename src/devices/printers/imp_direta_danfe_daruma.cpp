/*
 * Lays out the DANFE, the TEF receipt and the exchange document as marked-up text and sends them
 * to the shared Daruma printer. The header, items, totals and payments are returned as strings
 * that ImprimirDanfe joins and sends, while the footer sends itself because a QR code has to come
 * out in its middle. The constructor cleans the data sets once, so the section methods use their
 * fields directly. Lines are laid out for 48 columns, and the configuration chooses between a full
 * and an economical layout.
 */
#include "devices/printers/imp_direta_danfe_daruma.h"

#include <filesystem>

#include "devices/base/contexto_pdv.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "devices/printers/impressao_direta.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices {
namespace {

using T = TTextoDireto;

std::string L(const std::string& texto) { return texto + "\r\n"; }
std::string Separador() { return L(kSeparadorDireto); }

// With no configuration the full layout is used.
bool Economico() {
    auto config = ConfigPDV();
    return config && config->LayoutEconomico;
}

// Sends the text in the printer's code page, in pieces the library accepts;
// false when the printer refused any piece.
bool ImprimirEmPedacos(TDarumaNaoFiscalUtil& util, const std::string& texto) {
    bool aceito = true;
    // Conversion comes before the split, so the limit of 2000 applies to the text as it is sent.
    for (const auto& pedaco : T::Pedacos(foundation::Utf8ToWin1252(texto), 2000))
        aceito = util.imprimirTexto(pedaco) && aceito;
    return aceito;
}

// A text from outside the layout (the exchange document's arguments) made safe for the library.
std::string Seguro(const std::string& texto) { return T::SemMarcacaoDaruma(T::SemControles(texto)); }

}  // namespace

// Later methods read these copies and not the caller's tables, so changes made to the tables
// afterwards do not reach the print.
TImpDiretaDanfeDaruma::TImpDiretaDanfeDaruma(const TTabelaDados& filial, const TTabelaDados& itens,
                                             const TTabelaDados& pagamentos, const TTabelaDados& infoNota)
    : filial_(T::DadosSeguros(filial, true)),
      itens_(T::DadosSeguros(itens, true)),
      pagamentos_(T::DadosSeguros(pagamentos, true)),
      infoNota_(T::DadosSeguros(infoNota, true)) {}

std::string TImpDiretaDanfeDaruma::AlinharDireita(const std::string& texto, int largura) {
    return T::AlinharDireita(texto, largura);
}

std::string TImpDiretaDanfeDaruma::Espacos(int n) { return T::Espacos(n); }

void TImpDiretaDanfeDaruma::GarantirPorta() {
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    // getInstancia has already tried a closed port, so this is a second attempt; when the port is
    // open it just returns true.
    if (util.abrirPorta()) return;
    auto config = ConfigPDV();
    // Without a configuration the model and the port are left blank in the message.
    throw foundation::Erro(std::string(kFalhaComunicacaoImpressora) + (config ? config->ModeloImpressora : "") +
                           " na porta " + (config ? config->PortaImpressora : "") + "." + "\r\n" +
                           "Verifique se a impressora está ligada e devidamente configurada.");
}

// Only a port that stays closed is reported as false before printing; a library that cannot be
// loaded raises from getInstancia.
bool TImpDiretaDanfeDaruma::ImprimirDanfe(bool homologacao, bool contingencia, int via) {
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    // Nothing printed: the note must not count as printed.
    if (!util.abrirPorta()) return false;
    // A text the printer refused (out of paper, offline): not printed.
    const bool corpo = ImprimirEmPedacos(util, ImprimirCabecalho(homologacao, contingencia) + ImprimirItens() +
                                                   ImprimirTotais() + ImprimirPagamentos());
    // Kept in its own variable so that the footer is printed even when part of the body was
    // refused; calling it inside the final && would skip it.
    const bool rodape = ImprimirRodape(via, contingencia);
    util.acionarGuilhotina();
    return corpo && rodape;
}

std::string TImpDiretaDanfeDaruma::ImprimirCabecalho(bool homologacao, bool contingencia) {
    // An empty data set makes the section an empty string, so the DANFE goes on without it.
    if (filial_.empty()) return "";
    const auto& f = filial_.front();
    std::string t;
    if (Economico()) {
        t += L("<ce>" + f.Texto("RAZAOSOCIAL") + "</ce>");
        t += L("CNPJ: " + f.Texto("CNPJ") + "<sp>8</sp>I.E.: " + f.Texto("INSCEST"));
    } else {
        auto config = ConfigPDV();
        // The logo is printed at once, while the rest of the header is only being collected. It
        // therefore comes out above all the text, and calling this method has an effect on paper
        // as well as returning a string. A missing image file is passed over.
        if (config && !config->ArquivoLogomarca.empty() && std::filesystem::exists(config->ArquivoLogomarca))
            TDarumaNaoFiscalUtil::getInstancia().imprimirBitmap(config->ArquivoLogomarca);
        t += L("<ce>" + f.Texto("RAZAOSOCIAL") + "</ce>");
        t += L("CNPJ: " + f.Texto("CNPJ"));
        t += L("Inscricao Estadual: " + f.Texto("INSCEST"));
    }
    t += L(f.Texto("ENDERECO"));
    t += L(f.Texto("CIDADE"));
    t += Separador();
    if (Economico()) {
        t += L("<ce>Docto. Auxiliar da N.Fiscal de Consumidor Elet.</ce>");
    } else {
        t += L("<ce>DANFE NFC-e - Documento Auxiliar da Nota Fiscal</ce>");
        t += L("<ce>Eletronica para Consumidor Final</ce>");
        t += L("<ce><c>Nao permite aproveitamento de credito ICMS</c></ce>");
    }
    if (contingencia) {
        t += L("<ce><e>EMITIDA EM MODO DE CONTINGENCIA</e></ce>");
        t += L("<ce><e>Deve ser autorizado em ate 24 horas</e></ce>");
    }
    if (homologacao) t += L("<ce><b><c>EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL</c></b></ce>");
    t += Separador();
    return t;
}

std::string TImpDiretaDanfeDaruma::ImprimirItens() {
    if (itens_.empty()) return "";
    std::string t = L("Item Cod. Descricao Qtde Un. Vl. Unit. Vl. Total");
    if (!Economico()) t += Separador();
    for (const auto& item : itens_) {
        t += L(item.Texto("Item") + " - " + "<c>" + item.Texto("Descricao") + "</c>");
        // The column widths add up to the line: 24 + 4 + 10 + 10 = 48. Only the quantity is read
        // as a number and formatted again; the prices are printed as the data set holds them.
        t += L(AlinharDireita(T::Quantidade(item.Numero("QUANTIDADE")), 24) + AlinharDireita(item.Texto("UNIDADE"), 4) +
               AlinharDireita(item.Texto("VLRUNITARIO"), 10) + AlinharDireita(item.Texto("VLRTOTAL"), 10));
    }
    if (!Economico()) t += Separador();
    return t;
}

std::string TImpDiretaDanfeDaruma::ImprimirTotais() {
    if (infoNota_.empty()) return "";
    const auto& n = infoNota_.front();
    // Label and width together make 48 columns: 14 + 34 here, 17 + 31 for the discount, 16 + 32
    // for the amount to pay. Changing a label means changing its width too.
    std::string t = L("VALOR TOTAL R$" + AlinharDireita(n.Texto("VALORTOTALNOTA"), 34));
    // An absent or unreadable discount reads as 0, which leaves the line out, as "0,00" does.
    if (n.Numero("DESCONTO") > 0) t += L("VALOR DESCONTO R$" + AlinharDireita(n.Texto("DESCONTO"), 31));
    if (n.Numero("ACRESCIMO") > 10) t += L("VALOR ACRESCIMO R$" + AlinharDireita(n.Texto("ACRESCIMO"), 30));
    t += L("VALOR A PAGAR R$" + AlinharDireita(n.Texto("VALORPAGAR"), 32));
    return t;
}

std::string TImpDiretaDanfeDaruma::ImprimirPagamentos() {
    if (pagamentos_.empty()) return "";
    std::string t = L("FORMA DE PAGAMENTO" + AlinharDireita("VALOR PAGO (R$)", 30));
    for (const auto& p : pagamentos_) {
        // Numero gives 0 for a text that is no number, so such a payment is dropped here along
        // with "0,00"; the full layout lists them all.
        if (Economico() && p.Numero("VALORPAGO") <= 0) continue;
        const std::string forma = p.Texto("FORMAPAGAMENTO");
        // The value takes what the name leaves of the 48 columns: "Dinheiro" has 8 letters, so the
        // value is aligned in 40.
        t += L(forma + AlinharDireita(p.Texto("VALORPAGO"), 48 - foundation::Length(forma)));
    }
    if (!Economico()) t += Separador();
    return t;
}

// Sends the text in two parts with the QR code between them, since that goes out by a call of its
// own. An empty data set returns true: nothing was printed, but nothing was refused either, so the
// DANFE's result is not spoiled.
bool TImpDiretaDanfeDaruma::ImprimirRodape(int via, bool contingencia) {
    if (infoNota_.empty()) return true;
    const auto& n = infoNota_.front();
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    std::string t = L("<ce>Consulte pela chave de acesso em:</ce>");
    t += L("<ce><c>" + n.Texto("LINKCONSULTACHAVEACESSO") + "</c></ce>");
    t += L("<ce>CHAVE DE ACESSO</ce>");
    t += L("<ce><c>" + n.Texto("CHAVEACESSO") + "</c></ce>");
    if (Economico()) {
        t += L("Numero:" + n.Texto("NUMNOTA") + " " + AlinharDireita("Serie:" + n.Texto("SERIE"), 10) + " " +
               AlinharDireita("Emiss:" + n.Texto("DATAHORAEMISSAO"), 16));
        t += L("Protoc. Autoriz: " + n.Texto("PROTOCOLOAUTORIZACAO") + " " + n.Texto("DataHoraProtocolo"));
        // Keeps the first 60 characters; Copy counts from 1.
        t += L("<ce><c>" + foundation::Copy(n.Texto("CPFCNPJCONSUMIDOR"), 1, 60) + "</c></ce>");
        // In the economical layout the copy notice appears only in contingency, while the full
        // layout prints it on every copy.
        if (contingencia) t += L("<ce>" + T::AvisoVia(via) + "</ce>");
    } else {
        t += L("<ce>CONSUMIDOR</ce>");
        t += L("<ce><c>" + n.Texto("CPFCNPJCONSUMIDOR") + "</c></ce>");
        t += Separador();
        t += L("No: " + n.Texto("NUMNOTA") + AlinharDireita("Serie: " + n.Texto("SERIE"), 10) +
               AlinharDireita("Emissao: " + n.Texto("DATAHORAEMISSAO"), 26));
        t += Separador();
        t += L("<ce>" + T::AvisoVia(via) + "</ce>");
        t += Separador();
        t += L("<ce>Protocolo de Autorizacao: " + n.Texto("PROTOCOLOAUTORIZACAO") + "</ce>");
        t += L("<ce>" + n.Texto("DataHoraProtocolo") + "</ce>");
    }
    if (!n.Texto("ENDERECOENTREGA").empty()) t += L("<ce>" + n.Texto("ENDERECOENTREGA") + "</ce>");
    if (!Economico()) t += Separador() + "<ce>Consulta via leitor de QR Code</ce>";
    // The result is held until the end so that a refusal here does not stop the QR code and the
    // closing text.
    const bool inicio = ImprimirEmPedacos(util, t);
    // Converted here because imprimirQRCode sends its text as it receives it, without passing
    // through ImprimirEmPedacos. A note without QR text skips the code.
    if (!n.Texto("QRCODE").empty()) util.imprimirQRCode(3, foundation::Utf8ToWin1252(n.Texto("QRCODE")));

    std::string fim;
    if (!Economico()) fim += Separador();
    fim += L("<c>" + n.Texto("VALORAPROXIMPOSTOS") + "</c>");
    fim += L(n.Texto("MsgInteresseContribuinte"));
    if (contingencia) {
        fim += L("<ce><e>EMITIDA EM MODO DE CONTINGENCIA</e></ce>");
        fim += L("<ce><e>Deve ser autorizado em ate 24 horas</e></ce>");
        fim += L("<ce><e>Pendente de autorizacao</e></ce>");
    }
    fim += "<sl>3</sl>";
    // The sending comes first in the && so that the closing text goes out even when the first part
    // was refused.
    return ImprimirEmPedacos(util, fim) && inicio;
}

// Prints only the first row of the data set.
bool TImpDiretaDanfeDaruma::ImprimirComprovante(const TTabelaDados& tef) {
    if (tef.empty()) return false;
    GarantirPorta();
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    // This table comes with the call and was not cleaned by the constructor, so it is cleaned
    // here.
    const std::string comprovante = T::DadosSeguros(tef, true).front().Texto("COMPROVANTE");
    // A refused receipt returns before the cut.
    if (!util.imprimirTexto(foundation::Utf8ToWin1252(comprovante + "<sl>2</sl>"))) return false;
    util.acionarGuilhotina();
    return true;
}

void TImpDiretaDanfeDaruma::ImprimirDocumentoTroca(const std::string& dataVenda, const std::string& documento,
                                                   const std::vector<std::string>* linhas,
                                                   const std::string& mensagem, const std::string& serie) {
    // Returns silently, before the port is tried, and applies even when the caller supplies its
    // own lines.
    if (filial_.empty() || itens_.empty()) return;
    GarantirPorta();
    std::string t;
    // Given lines replace the whole built-in layout: the date, document, message and series
    // arguments are then not used. A null pointer selects the built-in layout.
    if (linhas) {
        for (const auto& linha : T::SepararLinhas(*linhas)) t += L(Seguro(linha));
    } else {
        const auto& f = filial_.front();
        t += L(f.Texto("RAZAOSOCIAL"));
        t += L("CNPJ: " + f.Texto("CNPJ"));
        t += L("Inscricao Estadual: " + f.Texto("INSCEST"));
        t += L(f.Texto("ENDERECO"));
        t += L(f.Texto("CIDADE"));
        t += L("<tc>-</tc><ce>DOCUMENTO DE TROCA</ce>");
        // Arguments go through Seguro because they come from the caller; the fields of filial_ and
        // itens_ were cleaned in the constructor.
        t += L("<tc>-</tc>DATA DA VENDA: " + Seguro(dataVenda));
        t += L("DOCUMENTO FISCAL: " + Seguro(documento) + AlinharDireita("SERIE: " + Seguro(serie), 20));
        t += L("<tc>-</tc>Item Descricao                      Un    Qtde ");
        // Only the first item carries this prefix, since the loop clears it after one pass.
        std::string prefixo = "<tc>-</tc>";
        for (const auto& item : itens_) {
            t += L(prefixo + item.Texto("Item") + " - " + "<c>" + item.Texto("Descricao") + "</c>");
            // Unit and quantity fill the line together: 39 + 9 = 48 columns.
            t += L(AlinharDireita(item.Texto("UNIDADE"), 39) + AlinharDireita(T::Quantidade(item.Numero("QUANTIDADE")), 9));
            prefixo.clear();
        }
        t += L("<tc>-</tc><ce>" + Seguro(mensagem) + "</ce>");
    }
    t += "<tc>-</tc><sl>2</sl>";
    auto& util = TDarumaNaoFiscalUtil::getInstancia();
    ImprimirEmPedacos(util, t);
    util.acionarGuilhotina();
}

}  // namespace devices
