/*
 * Prints the consumer note (DANFE), the card receipt and the exchange document as 48-column text
 * on Bematech, CIS or Daruma printers, choosing the family from the configured model at each
 * print. The constructor copies the data rows through SemControles, and the layouts read that
 * copy. A Bematech or CIS print opens the port, wraps the maker's utility in a SaidaLinhas, writes
 * the text through it, and closes the port by a scope guard. SaidaLinhas remembers a refused text,
 * which decides the result of the DANFE and the receipt. Daruma prints are handed to a class of
 * their own.
 */
#include "devices/printers/impressao_direta.h"

#include <filesystem>
#include <memory>

#include "devices/base/contexto_pdv.h"
#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "devices/printers/imp_direta_danfe_daruma.h"
#include "foundation/util/charset.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/texto.h"

namespace devices {

// ---- text operations ----

std::string TTextoDireto::Centralizar(const std::string& texto) {
    if (texto.empty()) return texto;
    // The limit is tested before trimming, so a text that passes 48 because of its outer blanks
    // comes back with them.
    if (foundation::Length(texto) > 48) return texto;
    const std::string aparado = foundation::Trim(texto);
    // Half the trimmed length is taken off column 24: 10 characters get 24 - 5 = 19 blanks, 15 get
    // 24 - 7 = 17, and 48 get none. Nothing is added on the right.
    return Espacos(24 - foundation::Length(aparado) / 2) + aparado;
}

std::string TTextoDireto::AlinharDireita(const std::string& texto, int largura) {
    const int tamanho = foundation::Length(texto);
    // An overlong value pushes the rest of the line to the right instead of losing digits. An
    // empty value adds no blanks either, so the columns after it move left by its width.
    if (texto.empty() || tamanho >= largura) return texto;
    return Espacos(largura - tamanho) + texto;
}

std::string TTextoDireto::Espacos(int n) { return foundation::StringOfChar(' ', n); }

// An entry without line ends gives one line, and an empty entry gives one empty line. "A\r\nB\n"
// gives "A" and "B".
std::vector<std::string> TTextoDireto::SepararLinhas(const std::vector<std::string>& linhas) {
    std::vector<std::string> resultado;
    for (const auto& linha : linhas) {
        size_t inicio = 0;
        while (true) {
            size_t fim = linha.find_first_of("\r\n", inicio);
            resultado.push_back(linha.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
            if (fim == std::string::npos) break;
            // CR LF counts as one line end; stepping by 1 there would read the LF as a second
            // break and add an empty line.
            inicio = fim + ((linha[fim] == '\r' && fim + 1 < linha.size() && linha[fim + 1] == '\n') ? 2 : 1);
            // A line end that closes the entry does not open another, empty line.
            if (inicio >= linha.size()) break;
        }
    }
    return resultado;
}

std::string TTextoDireto::AvisoVia(int via) {
    if (via == 0) return "Via Consumidor";
    if (via == 1) return "Via Estabelecimento";
    // Centralizar leaves "" as it is, so in the footer such an index prints an empty line.
    return "";
}

std::string TTextoDireto::Quantidade(double valor) {
    // Two decimals at least, up to the note's four where the value has them (0,345 kg).
    return foundation::FormatFloat("###,##0.00##", valor, foundation::kFormatoBrasil);
}

// The cut counts bytes, so the callers convert to Windows-1252 first: there a character is one
// byte, while in UTF-8 a cut could split a letter. 600 bytes cut by 255 give 255, 255 and 90. The
// size must be above zero, as the index advances by it.
std::vector<std::string> TTextoDireto::Pedacos(const std::string& texto, size_t tamanho) {
    std::vector<std::string> pedacos;
    for (size_t i = 0; i < texto.size(); i += tamanho) pedacos.push_back(texto.substr(i, tamanho));
    // An empty text still gives one empty piece, so a caller that adds the line end to the last
    // piece always has one to add it to.
    if (pedacos.empty()) pedacos.emplace_back();
    return pedacos;
}

std::string TTextoDireto::SemControles(const std::string& texto, bool variasLinhas) {
    std::string saida;
    saida.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // Past the end this is 0, which matches neither the C1 range nor LF, so the last byte
        // needs no test of its own.
        const auto seguinte = i + 1 < texto.size() ? static_cast<unsigned char>(texto[i + 1]) : 0u;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && seguinte >= 0x80 && seguinte <= 0x9F) {
            // Both bytes of the C1 character go: this skips the second, and the loop's own step
            // passes the first.
            ++i;
            continue;
        }
        // Bytes from 0x80 up pass here too, which keeps the UTF-8 sequences of accented letters
        // whole.
        if (c >= 0x20 && c != 0x7F) {
            saida += texto[i];
            continue;
        }
        const bool quebra = c == '\r' || c == '\n';
        if (variasLinhas && quebra) {
            const bool crlf = c == '\r' && seguinte == '\n';
            saida += crlf ? "\r\n" : "\n";
            // The LF of a CR LF pair was written together with the CR, so it is passed over here
            // and not taken for a second break.
            i += crlf ? 1 : 0;
            continue;
        }
        const bool espaco = quebra || c == '\t' || c == '\v' || c == '\f';
        // The look back at the output merges a run of breaks: in "A\r\nB" the CR writes a blank,
        // the LF finds it there, and the result is "A B". At the start of the text nothing is
        // written. Other control characters match no case and are dropped.
        if (espaco && !saida.empty() && saida.back() != ' ') saida += ' ';
    }
    return saida;
}

std::string TTextoDireto::SemMarcacaoDaruma(const std::string& texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        saida += texto[i];
        if (texto[i] != '<') continue;
        // A '<' at the end too: the layout's own text follows it.
        if (i + 1 == texto.size()) {
            saida += ' ';
            continue;
        }
        const char seguinte = texto[i + 1];
        // Setting bit 0x20 turns 'A' to 'Z' into 'a' to 'z', so one range test covers both cases.
        // "<b>" and "<B>" get the blank, while "<5" stays as it is.
        const char minuscula = static_cast<char>(seguinte | 0x20);
        if (seguinte == '/' || (minuscula >= 'a' && minuscula <= 'z')) saida += ' ';
    }
    return saida;
}

TTabelaDados TTextoDireto::DadosSeguros(const TTabelaDados& tabela, bool daruma) {
    // Folded once, on the first call. The comparison below is exact, so it relies on Campos()
    // giving names folded the same way.
    static const std::string kComprovante = foundation::FoldCase("COMPROVANTE");
    static const std::string kMensagem = foundation::FoldCase("MsgInteresseContribuinte");
    TTabelaDados seguras;
    seguras.reserve(tabela.size());
    for (const auto& linha : tabela) {
        TLinhaDados segura;
        for (const auto& [nome, valor] : linha.Campos()) {
            const std::string texto = SemControles(valor, nome == kComprovante || nome == kMensagem);
            // The control characters must go first. With a control byte between '<' and 'b', the
            // tag check would see no letter after the '<', and dropping the byte afterwards would
            // leave a working "<b>".
            segura.Definir(nome, daruma ? SemMarcacaoDaruma(texto) : texto);
        }
        seguras.push_back(std::move(segura));
    }
    return seguras;
}

namespace {

using T = TTextoDireto;

// Without a configuration the full layout is used.
bool LayoutEconomico() {
    auto config = ConfigPDV();
    return config && config->LayoutEconomico;
}

// An empty result covers a missing configuration, an empty path and a file that is not on disk;
// the heading then leaves the logo out.
std::string LogoConfigurado() {
    auto config = ConfigPDV();
    if (!config || config->ArquivoLogomarca.empty() || !std::filesystem::exists(config->ArquivoLogomarca)) return "";
    return config->ArquivoLogomarca;
}

// Read from the configuration at each call, so a changed model takes effect at the next print. An
// empty model belongs to no family.
std::string Modelo() {
    auto config = ConfigPDV();
    return config ? config->ModeloImpressora : std::string();
}

// A Bematech or CIS printer seen as a line printer: each text with its letter
// type (1 condensed, 2 normal) and styles, in the printer's code page. It
// remembers whether the printer refused any text (out of paper, offline):
// a DANFE with a refused text was not printed.
class SaidaLinhas {
public:
    virtual ~SaidaLinhas() = default;
    virtual void Logo(const std::string& arquivo) = 0;
    virtual void CodigoQR(const std::string& qr) = 0;

    // Linha and Parte both pass through here, as do the callers that send ready bytes, so a
    // refusal is recorded whichever way the text came. The logo and the QR code do not pass
    // through here and leave the flag alone.
    bool Enviar(const std::string& bytes, int tipo, bool negrito, bool expandido) {
        const bool aceito = EnviarTexto(bytes, tipo, negrito, expandido);
        if (!aceito) recusouTexto_ = true;
        return aceito;
    }
    bool RecusouTexto() const { return recusouTexto_; }

    // Takes UTF-8 and ends the line. The conversion comes first, so the widths counted by the
    // layout match one byte per character at the printer.
    bool Linha(const std::string& texto, int tipo = 2, bool negrito = false, bool expandido = false) {
        return Enviar(foundation::Utf8ToWin1252(texto) + "\r\n", tipo, negrito, expandido);
    }
    // Leaves the line open, so that the next Parte or Linha continues it; the column layouts are
    // built this way.
    bool Parte(const std::string& texto, int tipo = 2, bool negrito = false, bool expandido = false) {
        return Enviar(foundation::Utf8ToWin1252(texto), tipo, negrito, expandido);
    }

protected:
    // Receives bytes already in the printer's code page and returns whether the printer took them.
    virtual bool EnviarTexto(const std::string& bytes, int tipo, bool negrito, bool expandido) = 0;

private:
    // Nothing sets this back to false, so each print creates its own output object.
    bool recusouTexto_ = false;
};

// Holds a reference to the driver inside the utility, which must outlive this object. The driver
// answers 1 for an accepted text, and any other value counts as refused.
class SaidaBematech : public SaidaLinhas {
public:
    explicit SaidaBematech(TBematechNaoFiscalUtil& util) : d_(util.Driver()) {}
    bool EnviarTexto(const std::string& bytes, int tipo, bool negrito, bool expandido) override {
        // The driver takes expanded before bold, the reverse of this method's own parameters.
        return d_.FormataTX(bytes.c_str(), tipo, 0, 0, expandido ? 1 : 0, negrito ? 1 : 0) == 1;
    }
    // The driver's answer is not looked at, so a logo that fails does not make the DANFE fail.
    void Logo(const std::string& arquivo) override { d_.ImprimeBmpEspecial(arquivo.c_str(), -1, -1, 0); }
    void CodigoQR(const std::string& qr) override {
        d_.ConfiguraCodigoBarras(100, 2, 2, 0, 150);
        if (!qr.empty()) d_.ImprimeCodigoQRCODE(1, 5, 0, 10, 1, qr.c_str());
    }

private:
    TBematechNaoFiscal& d_;
};

// The CIS counterpart of SaidaBematech: here the utility itself does the printing, and its answer
// is used directly as accepted or refused.
class SaidaCIS : public SaidaLinhas {
public:
    explicit SaidaCIS(TCISNaoFiscalUtil& util) : u_(util) {}
    bool EnviarTexto(const std::string& bytes, int tipo, bool negrito, bool expandido) override {
        return u_.imprimirTextoFormatado(bytes, tipo, 0, 0, expandido ? 1 : 0, negrito ? 1 : 0);
    }
    void Logo(const std::string& arquivo) override { u_.imprimirBitmap(arquivo); }
    void CodigoQR(const std::string& qr) override {
        u_.configurarCodigoBarras(100, 2, 0, 0, 100);
        // The sixth-sense of size differs by model: 8 for the "CIS PR1800" and 5 for the others.
        if (!qr.empty()) u_.imprimirQRCode(1, Modelo() == "CIS PR1800" ? 8 : 5, 0, 10, 1, qr);
    }

private:
    TCISNaoFiscalUtil& u_;
};

// What the Bematech and CIS DANFEs do differently.
struct EstiloDanfe {
    // Printed without Centralizar, so its leading blanks are what place it on the line.
    const char* titulo;
    // With the limits in use, a surcharge of 5,00 gets its line on Bematech (limit 0) and none on
    // CIS (limit 10). A value equal to the limit gets no line.
    double limiteAcrescimo;     // the surcharge line is printed above this value
    int tipoMensagemInteresse;  // letter type of the message of interest
};

// Writes one DANFE to a SaidaLinhas. It keeps references to the data and the output, so both must
// outlive it. Sections send their text without looking at the answer; the caller asks the output
// afterwards whether any was refused.
class DanfeLinhas {
public:
    DanfeLinhas(const TDadosImpressaoDireta& dados, SaidaLinhas& saida, EstiloDanfe estilo)
        : d_(dados), s_(saida), estilo_(estilo), economico_(LayoutEconomico()) {}

    // The calls follow the order on paper. A section whose table has no row prints nothing, and
    // the others still print.
    void Imprimir(bool homologacao, bool contingencia, int via) {
        Cabecalho(homologacao, contingencia);
        Itens();
        Totais();
        Pagamentos();
        Rodape(contingencia, via);
    }

private:
    void Separador(bool negrito = false) { s_.Linha(kSeparadorDireto, 2, negrito); }

    void Cabecalho(bool homologacao, bool contingencia) {
        // Without a branch row the whole heading is left out, including the contingency and
        // homologation notices.
        if (d_.Filial.empty()) return;
        const auto& f = d_.Filial.front();
        if (!economico_) {
            if (auto logo = LogoConfigurado(); !logo.empty()) s_.Logo(logo);
            s_.Linha(estilo_.titulo, 2, true, true);
            s_.Linha(f.Texto("RAZAOSOCIAL"));
            s_.Linha("CNPJ: " + f.Texto("CNPJ"));
            s_.Linha("Inscricao Estadual: " + f.Texto("INSCEST"));
        } else {
            s_.Linha(T::Centralizar(f.Texto("RAZAOSOCIAL")));
            // The I.E. flush right on the CNPJ's line of 48 columns; a pair
            // too long for one line takes two, so nothing wraps mid-number.
            const std::string cnpj = "CNPJ: " + f.Texto("CNPJ");
            const std::string ie = "I.E.: " + f.Texto("INSCEST");
            const int resto = 48 - foundation::Length(cnpj);
            // With a 24-column CNPJ text, 24 columns remain: an I.E. text of 18 is padded to 24
            // and ends at column 48. The test is strict so that at least one blank parts the two;
            // an I.E. text of exactly 24 goes to its own line.
            if (foundation::Length(ie) < resto) {
                s_.Parte(cnpj);
                s_.Linha(T::AlinharDireita(ie, resto));
            } else {
                s_.Linha(cnpj);
                s_.Linha(T::AlinharDireita(ie, 48));
            }
        }
        s_.Linha(f.Texto("ENDERECO"));
        s_.Linha(f.Texto("CIDADE"));
        Separador(true);
        if (economico_) {
            s_.Linha("Docto. Auxiliar da N.Fiscal de Consumidor Elet.");
        } else {
            s_.Linha("DANFE NFC-e - Documento Auxiliar da Nota Fiscal");
            s_.Linha(T::Centralizar("Eletronica para Consumidor Final"));
            s_.Linha(T::Centralizar("Nao permite aproveitamento de credito ICMS"), 2, true);
        }
        if (contingencia) {
            s_.Linha(T::Centralizar("EMITIDA EM MODO DE CONTINGENCIA"), 2, true);
            s_.Linha(T::Centralizar(" Deve ser autorizado em ate 24 horas"), 2, true);
        }
        // The 51 letters do not fit 48 normal columns, hence the condensed type. Centralizar would
        // return so long a text unchanged, so the blanks are written into it.
        if (homologacao) s_.Linha("        EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL", 1, true);
        Separador(true);
        s_.Linha("Item Cod. Descricao Qtde Un. Vl. Unit. Vl. Total");
    }

    void Itens() {
        if (d_.ItensVenda.empty()) return;
        if (!economico_) Separador(true);
        // An item takes two lines: number and description in condensed type, then four
        // right-aligned columns of 24, 4, 10 and 10, which add up to 48. The quantity is formatted
        // from its number, while the prices are printed as the text the row holds.
        for (const auto& item : d_.ItensVenda) {
            s_.Parte(item.Texto("Item") + " - ", 1);
            s_.Linha(item.Texto("Descricao"), 1);
            s_.Parte(T::AlinharDireita(T::Quantidade(item.Numero("QUANTIDADE")), 24));
            s_.Parte(T::AlinharDireita(item.Texto("UNIDADE"), 4));
            s_.Parte(T::AlinharDireita(item.Texto("VLRUNITARIO"), 10));
            s_.Linha(T::AlinharDireita(item.Texto("VLRTOTAL"), 10));
        }
        if (!economico_) Separador(true);
    }

    void Totais() {
        if (d_.InfoNota.empty()) return;
        const auto& n = d_.InfoNota.front();
        // In this section the caption and the value's width add up to 48, here 14 + 34. A changed
        // caption needs its width changed by as much, or the values no longer line up.
        s_.Parte("VALOR TOTAL R$");
        s_.Linha(T::AlinharDireita(n.Texto("VALORTOTALNOTA"), 34));
        // The number decides whether the line appears; what is printed is the field's text.
        if (n.Numero("DESCONTO") > 0) {
            s_.Parte("VALOR DESCONTO R$");
            s_.Linha(T::AlinharDireita(n.Texto("DESCONTO"), 31));
        }
        if (n.Numero("ACRESCIMO") > estilo_.limiteAcrescimo) {
            s_.Parte("VALOR ACRESCIMO R$");
            s_.Linha(T::AlinharDireita(n.Texto("ACRESCIMO"), 30));
        }
        s_.Parte("VALOR A PAGAR R$");
        s_.Linha(T::AlinharDireita(n.Texto("VALORPAGAR"), 32));
    }

    void Pagamentos() {
        if (d_.FormasPagto.empty()) return;
        s_.Parte("FORMA DE PAGAMENTO");
        s_.Linha(T::AlinharDireita("VALOR PAGO (R$)", 30));
        for (const auto& p : d_.FormasPagto) {
            // The economic layout leaves out payment forms with nothing paid; the full layout
            // prints each row, zeros included.
            if (economico_ && p.Numero("VALORPAGO") <= 0) continue;
            const std::string forma = p.Texto("FORMAPAGAMENTO");
            s_.Parte(forma);
            // The value takes what the name leaves: after "Dinheiro", 8 characters, it is aligned
            // in 40. A name of 48 or more leaves no width, and the value follows it directly.
            s_.Linha(T::AlinharDireita(p.Texto("VALORPAGO"), 48 - foundation::Length(forma)));
        }
        if (!economico_) Separador(true);
    }

    void Rodape(bool contingencia, int via) {
        if (d_.InfoNota.empty()) return;
        const auto& n = d_.InfoNota.front();
        s_.Linha(T::Centralizar("Consulte pela chave de acesso em:"));
        // Condensed type gives a long link more room; beyond 48 characters Centralizar leaves it
        // at the left margin.
        s_.Linha(T::Centralizar(n.Texto("LINKCONSULTACHAVEACESSO")), 1);
        s_.Linha(T::Centralizar("CHAVE DE ACESSO"));
        if (economico_) {
            s_.Linha("       " + n.Texto("CHAVEACESSO"), 1);
            s_.Linha("Numero:" + n.Texto("NUMNOTA") + " " + T::AlinharDireita("Serie:" + n.Texto("SERIE"), 10) + " " +
                         T::AlinharDireita("Emiss:" + n.Texto("DATAHORAEMISSAO"), 16),
                     1);
            s_.Linha("Protoc. Autoriz: " + n.Texto("PROTOCOLOAUTORIZACAO") + " " + n.Texto("DataHoraProtocolo"), 1);
            s_.Linha(foundation::Copy(n.Texto("CPFCNPJCONSUMIDOR"), 1, 60), 1);
            // Here the copy notice appears in contingency only; the full layout prints it either
            // way.
            if (contingencia) s_.Linha(T::Centralizar(T::AvisoVia(via)), 2, true);
        } else {
            s_.Linha(T::Centralizar(n.Texto("CHAVEACESSO")), 1);
            s_.Linha(T::Centralizar("CONSUMIDOR"));
            s_.Linha(T::Centralizar(n.Texto("CPFCNPJCONSUMIDOR")), 1);
            Separador(true);
            s_.Parte("No: " + n.Texto("NUMNOTA"));
            s_.Parte(T::AlinharDireita("Serie: " + n.Texto("SERIE"), 10));
            s_.Linha(T::AlinharDireita("Emissao: " + n.Texto("DATAHORAEMISSAO"), 26));
            Separador();
            s_.Linha(T::Centralizar(T::AvisoVia(via)));
            Separador();
            s_.Linha(T::Centralizar("Protocolo de Autorizacao: " + n.Texto("PROTOCOLOAUTORIZACAO")));
            s_.Linha(T::Centralizar(n.Texto("DataHoraProtocolo")));
        }
        if (!n.Texto("ENDERECOENTREGA").empty()) s_.Linha(T::Centralizar(n.Texto("ENDERECOENTREGA")));
        if (!economico_) {
            Separador();
            s_.Linha(T::Centralizar("Consulta via leitor de QR Code"));
        }
        s_.CodigoQR(n.Texto("QRCODE"));
        if (!economico_) Separador();
        s_.Linha(n.Texto("VALORAPROXIMPOSTOS"), 1);
        // Converted before cutting, so that the 255 counts printer bytes. A message of 600 bytes
        // goes as 255, 255 and 90, and the line end is added to the last piece alone, so the
        // pieces join into one text on paper.
        const auto pedacos = T::Pedacos(foundation::Utf8ToWin1252(n.Texto("MsgInteresseContribuinte")), 255);
        for (size_t i = 0; i < pedacos.size(); ++i)
            s_.Enviar(i + 1 == pedacos.size() ? pedacos[i] + "\r\n" : pedacos[i], estilo_.tipoMensagemInteresse, false,
                      false);
        if (contingencia) {
            s_.Linha(T::Centralizar("EMITIDA EM MODO DE CONTINGENCIA"), 2, true);
            s_.Linha(T::Centralizar("Deve ser autorizado em ate 24 horas"), 2, true);
            s_.Linha(T::Centralizar("Pendente de autorizacao"), 2, true);
        }
    }

    const TDadosImpressaoDireta& d_;
    SaidaLinhas& s_;
    EstiloDanfe estilo_;
    // Read once at construction, so a configuration change during a print cannot mix the two
    // layouts.
    bool economico_;
};

// The exchange document as lines (Bematech and CIS).
void DocumentoTroca(const TDadosImpressaoDireta& d, SaidaLinhas& s, const std::string& dataVenda,
                    const std::string& documento, const std::vector<std::string>* linhas, const std::string& mensagem,
                    const std::string& serie) {
    // Given lines replace the whole document. The data tables are not read on this path, so the
    // branch table may be empty.
    if (linhas) {
        // The split must come before SemControles, which in its one-line form would turn the line
        // ends into blanks and join the lines.
        for (const auto& linha : T::SepararLinhas(*linhas)) s.Linha(T::Centralizar(T::SemControles(linha)));
        return;
    }
    // These texts come straight from the caller and did not pass through the constructor's copy,
    // so they are cleaned here.
    const std::string data = T::SemControles(dataVenda), numero = T::SemControles(documento),
                      aviso = T::SemControles(mensagem), numeroSerie = T::SemControles(serie);
    // front() needs a row; the callers return beforehand when there are no given lines and the
    // branch or item table is empty.
    const auto& f = d.Filial.front();
    s.Linha(f.Texto("RAZAOSOCIAL"));
    s.Linha("CNPJ: " + f.Texto("CNPJ"));
    s.Linha("Inscricao Estadual: " + f.Texto("INSCEST"));
    s.Linha(f.Texto("ENDERECO"));
    s.Linha(f.Texto("CIDADE"));
    s.Linha(kSeparadorDireto, 2, true);
    s.Linha(T::Centralizar("DOCUMENTO DE TROCA"));
    s.Linha(kSeparadorDireto);
    s.Linha("DATA DA VENDA: " + data, 2, true);
    s.Parte("DOCUMENTO FISCAL: " + numero, 2, true);
    s.Linha(T::AlinharDireita("SERIE: " + numeroSerie, 20), 2, true);
    s.Linha(kSeparadorDireto);
    s.Linha("Item Descricao                      Un    Qtde ");
    s.Linha(kSeparadorDireto);
    // The exchange document lists description, unit and quantity, without prices.
    for (const auto& item : d.ItensVenda) {
        s.Parte(item.Texto("Item") + " - ", 1);
        s.Linha(item.Texto("Descricao"), 1);
        s.Parte(T::AlinharDireita(item.Texto("UNIDADE"), 39));
        s.Parte(T::AlinharDireita(T::Quantidade(item.Numero("QUANTIDADE")), 9));
    }
    s.Linha(kSeparadorDireto);
    s.Linha(T::Centralizar(aviso));
    s.Linha(kSeparadorDireto);
}

int LinhasCorteCIS() { return Modelo() == "CIS PR1800" ? 10 : 40; }

}  // namespace

// The rows are copied with the Daruma step off, so a '<' stays as it is; on Bematech and CIS the
// added blank would show on paper.
TImpressaoDireta::TImpressaoDireta(const TDadosImpressaoDireta& dados)
    : dados_{T::DadosSeguros(dados.Filial, false), T::DadosSeguros(dados.ItensVenda, false),
             T::DadosSeguros(dados.FormasPagto, false), T::DadosSeguros(dados.InfoNota, false),
             T::DadosSeguros(dados.TEF, false)} {}

// Tests how the model starts, with case counting: "CIS PR1800" is CIS, while "Daruma" in mixed
// case matches nothing and gives Nenhuma, as an empty model does.
TImpressaoDireta::Familia TImpressaoDireta::FamiliaConfigurada() {
    const std::string modelo = Modelo();
    if (modelo.rfind("MP", 0) == 0) return Familia::Bematech;
    if (modelo.rfind("CIS", 0) == 0) return Familia::CIS;
    if (modelo.rfind("DARUMA", 0) == 0) return Familia::Daruma;
    return Familia::Nenhuma;
}

// Nothing here installs the makers' libraries: a shop gets them from the
// printer's maker and puts them in the program's folder (looked for first)
// or on the loader's path; without them a direct print fails with
// "Não foi possível carregar a biblioteca ...".

bool TImpressaoDireta::ImprimirDanfeDireto(bool homologacao, bool contingencia, int via) {
    switch (FamiliaConfigurada()) {
        case Familia::Bematech: return ImprimirDanfeBematech(homologacao, contingencia, via);
        case Familia::CIS: return ImprimirDanfeCIS(homologacao, contingencia, via);
        case Familia::Daruma: return ImprimirDanfeDaruma(homologacao, contingencia, via);
        case Familia::Nenhuma: break;
    }
    return false;
}

bool TImpressaoDireta::ImprimirComprovanteDireto() {
    switch (FamiliaConfigurada()) {
        case Familia::Bematech: return ImprimirComprovanteBematech();
        case Familia::CIS: return ImprimirComprovanteCIS();
        case Familia::Daruma: return ImprimirComprovanteDaruma();
        case Familia::Nenhuma: break;
    }
    return false;
}

void TImpressaoDireta::ImprimirDocumentoTrocaDireto(const std::string& dataVenda, const std::string& documento,
                                                    const std::vector<std::string>* linhas,
                                                    const std::string& mensagem, const std::string& serie) {
    // There is no result, so neither a port that did not open nor a refused text reaches the
    // caller.
    switch (FamiliaConfigurada()) {
        case Familia::Bematech: ImprimirDocumentoTrocaBematech(dataVenda, documento, linhas, mensagem, serie); break;
        case Familia::CIS: ImprimirDocumentoTrocaCIS(dataVenda, documento, linhas, mensagem, serie); break;
        case Familia::Daruma: ImprimirDocumentoTrocaDaruma(dataVenda, documento, linhas, mensagem, serie); break;
        case Familia::Nenhuma: break;
    }
}

namespace {

// Closes the port of a Bematech or CIS printer however the print ends.
template <class Util>
struct FecharPorta {
    // Created after abrirPorta succeeds, so a port that did not open is not closed. The destructor
    // runs on each return and also when an exception leaves the print.
    Util& util;
    ~FecharPorta() { util.fecharPorta(); }
};

}  // namespace

bool TImpressaoDireta::ImprimirDanfeBematech(bool homologacao, bool contingencia, int via) {
    auto& util = TBematechNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return false;
    FecharPorta<TBematechNaoFiscalUtil> fechar{util};
    SaidaBematech saida(util);
    DanfeLinhas(dados_, saida, {"          NFC-E", 0.0, 2}).Imprimir(homologacao, contingencia, via);
    // The paper is cut even after a refused text, while the port is still open; the refusal shows
    // in the result alone.
    util.Driver().AcionaGuilhotina(0);
    return !saida.RecusouTexto();
}

bool TImpressaoDireta::ImprimirDanfeCIS(bool homologacao, bool contingencia, int via) {
    auto& util = TCISNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return false;
    FecharPorta<TCISNaoFiscalUtil> fechar{util};
    SaidaCIS saida(util);
    DanfeLinhas(dados_, saida, {"     NFC-E", 10.0, 1}).Imprimir(homologacao, contingencia, via);
    util.acionarGuilhotina(0, LinhasCorteCIS());
    return !saida.RecusouTexto();
}

bool TImpressaoDireta::ImprimirDanfeDaruma(bool homologacao, bool contingencia, int via) {
    // The port is not opened here: the Daruma class receives the four tables and does the whole
    // print.
    TImpDiretaDanfeDaruma daruma(dados_.Filial, dados_.ItensVenda, dados_.FormasPagto, dados_.InfoNota);
    return daruma.ImprimirDanfe(homologacao, contingencia, via);
}

bool TImpressaoDireta::ImprimirComprovanteBematech() {
    // Checked before the port is opened, since front() below needs a row. The first row's receipt
    // is the one printed.
    if (dados_.TEF.empty()) return false;
    auto& util = TBematechNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return false;
    FecharPorta<TBematechNaoFiscalUtil> fechar{util};
    SaidaBematech saida(util);
    // The receipt carries its own line ends, so the pieces are sent with nothing added and run
    // together as one text.
    for (const auto& pedaco : T::Pedacos(foundation::Utf8ToWin1252(dados_.TEF.front().Texto("COMPROVANTE")), 255))
        saida.Enviar(pedaco, 2, false, false);
    // A receipt with any piece refused was not printed.
    if (saida.RecusouTexto()) return false;
    // Reached only when all pieces were accepted: the driver is told to wait for the print before
    // the cut. The cut's own answer does not change the result.
    util.Driver().EsperaImpressao();
    util.Driver().AcionaGuilhotina(0);
    return true;
}

bool TImpressaoDireta::ImprimirComprovanteCIS() {
    if (dados_.TEF.empty()) return false;
    auto& util = TCISNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return false;
    FecharPorta<TCISNaoFiscalUtil> fechar{util};
    SaidaCIS saida(util);
    for (const auto& pedaco : T::Pedacos(foundation::Utf8ToWin1252(dados_.TEF.front().Texto("COMPROVANTE")), 255))
        saida.Enviar(pedaco, 2, false, false);
    // The feed happens even after a refusal, but the && below then skips the cut. Unlike on
    // Bematech, a failed cut makes the receipt fail.
    util.avancarLinhas(10);
    // A receipt with any piece refused was not printed.
    return !saida.RecusouTexto() && util.acionarGuilhotina(0, LinhasCorteCIS());
}

bool TImpressaoDireta::ImprimirComprovanteDaruma() {
    TImpDiretaDanfeDaruma daruma(dados_.Filial, dados_.ItensVenda, dados_.FormasPagto, dados_.InfoNota);
    return daruma.ImprimirComprovante(dados_.TEF);
}

void TImpressaoDireta::ImprimirDocumentoTrocaBematech(const std::string& dataVenda, const std::string& documento,
                                                      const std::vector<std::string>* linhas,
                                                      const std::string& mensagem, const std::string& serie) {
    // With given lines no table is needed; without them DocumentoTroca reads the branch's first
    // row and the items.
    if (!linhas && (dados_.Filial.empty() || dados_.ItensVenda.empty())) return;
    auto& util = TBematechNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return;
    FecharPorta<TBematechNaoFiscalUtil> fechar{util};
    SaidaBematech saida(util);
    DocumentoTroca(dados_, saida, dataVenda, documento, linhas, mensagem, serie);
    util.Driver().AcionaGuilhotina(0);
}

void TImpressaoDireta::ImprimirDocumentoTrocaCIS(const std::string& dataVenda, const std::string& documento,
                                                 const std::vector<std::string>* linhas, const std::string& mensagem,
                                                 const std::string& serie) {
    if (!linhas && (dados_.Filial.empty() || dados_.ItensVenda.empty())) return;
    auto& util = TCISNaoFiscalUtil::getInstancia();
    if (!util.abrirPorta()) return;
    FecharPorta<TCISNaoFiscalUtil> fechar{util};
    SaidaCIS saida(util);
    DocumentoTroca(dados_, saida, dataVenda, documento, linhas, mensagem, serie);
    // Feeds the paper before the cut, as the CIS receipt does; the CIS DANFE goes straight to the
    // cut.
    util.avancarLinhas(10);
    util.acionarGuilhotina(0, LinhasCorteCIS());
}

void TImpressaoDireta::ImprimirDocumentoTrocaDaruma(const std::string& dataVenda, const std::string& documento,
                                                    const std::vector<std::string>* linhas,
                                                    const std::string& mensagem, const std::string& serie) {
    TImpDiretaDanfeDaruma daruma(dados_.Filial, dados_.ItensVenda, dados_.FormasPagto, dados_.InfoNota);
    daruma.ImprimirDocumentoTroca(dataVenda, documento, linhas, mensagem, serie);
}

}  // namespace devices
