#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/danfe/report/data_set.h"

// A band report: a roll of paper of a given width, bands printed from top to
// bottom (once, or once per row of a data set), each band holding texts,
// rules and pictures placed in millimetres. Layouts build one in code; the
// printing code shows, hides and changes its named parts; the renderer lays
// it out on one endless page.
namespace devices::relatorio {

// Font families as the layouts name them; the renderer maps each to a
// Liberation face that has the same metrics.
enum class Familia { Arial, ArialNarrow, ArialBlack, TimesNewRoman };

struct Fonte {
    Familia familia = Familia::Arial;
    double pontos = 6.75;  // 9 pixels at 96 dpi
    bool negrito = false;
    unsigned cor = 0x000000;  // RGB

    // Size given as character height in pixels at 96 dpi.
    static Fonte Pixels(double px, bool negrito = false, Familia familia = Familia::Arial) {
        Fonte f;
        f.familia = familia;
        f.pontos = px * 0.75;
        f.negrito = negrito;
        return f;
    }
};

enum class AlinhamentoH { Esquerda, Centro, Direita };
enum class AlinhamentoV { Topo, Centro, Base };

// What the printing code reaches by name: bands and objects.
class TComponente {
public:
    explicit TComponente(std::string nome = {}) : Nome(std::move(nome)) {}
    virtual ~TComponente() = default;
    std::string Nome;
    bool Visivel = true;
};

enum class TipoObjeto {
    Memo,        // text with [Field] substitution
    Linha,       // horizontal rule
    Figura,      // picture from the bytes of an image file
    QRCode,      // QR code of a text, drawn as squares
    MarcaDagua,  // rotated text drawn over what follows, taking no room
    CodigoBarras,  // Code 128 C bar code of the digits of Texto ([Field] substituted)
};

class TObjeto : public TComponente {
public:
    using TComponente::TComponente;
    TipoObjeto Tipo = TipoObjeto::Memo;
    // Position and size within the band, millimetres from the left margin
    // and from the band's top.
    double X = 0, Y = 0, Largura = 0, Altura = 0;

    // Memo, watermark and bar code.
    std::string Texto;
    Fonte fonte;
    AlinhamentoH alinhamentoH = AlinhamentoH::Esquerda;
    AlinhamentoV alinhamentoV = AlinhamentoV::Topo;
    bool QuebraPalavras = true;   // wrap at words (a word too long breaks anywhere); off: at any character
    bool Cresce = false;          // grows downwards to show all of its text
    bool DuasCasas = false;       // the value shown as a number with two decimals
    // A FormatFloat picture (Brazilian separators) for every [Field] of the
    // text whose value reads as a number, as a display format does.
    std::string Formato;
    double Angulo = 0;            // degrees, counter-clockwise (watermark)

    // Rule: thickness in millimetres.
    double Espessura = 0.2;

    // Picture: the image file's bytes (an unreadable image shows nothing).
    std::string Imagem;
    // QR code: the text to encode (an empty text shows nothing).
    std::string TextoQR;
};

class TRelatorio;
class TBanda : public TComponente {
public:
    using TComponente::TComponente;
    // Empty: printed once. Otherwise once per row of the data set of that
    // report name (not at all when it has no rows).
    std::string DataSet;
    double Altura = 0;  // millimetres; texts that grow make it taller
    std::vector<TObjeto> Objetos;
    // Bands printed after each row of this band (or after it, when it has
    // no data set), each only when its condition holds for that row.
    std::vector<TBanda> Filhas;
    std::function<bool(const TRelatorio&, size_t linha)> Condicao;

    TObjeto& Adicionar(TObjeto objeto) {
        Objetos.push_back(std::move(objeto));
        return Objetos.back();
    }
};

struct Margens {
    double esquerda = 0, direita = 0, superior = 0, inferior = 0;
};

class TRelatorio {
public:
    using FonteDados = std::function<const TDataSet*(const std::string& nomeRelatorio)>;

    explicit TRelatorio(std::string nome) : Nome(std::move(nome)) {}

    std::string Nome;
    double LarguraPagina = 75;  // millimetres
    double AlturaPagina = 0;    // a fixed page length in millimetres; 0: the page grows with its content
    Margens margens;
    // The printable width the layout placed its objects against. Printed
    // with other margins or on other paper, every object is laid out again
    // against the printable width left (columns keep their proportions, a
    // right-aligned value stays at the right margin). 0: the width the
    // report had when first prepared, before its start script ran.
    double LarguraUtilProjetada = 0;
    std::vector<TBanda> Bandas;
    std::string Impressora;  // printer name; empty: the default printer
    // Run once when the report is prepared, before the first band.
    std::function<void(TRelatorio&)> ScriptInicial;

    TBanda& Adicionar(TBanda banda) {
        Bandas.push_back(std::move(banda));
        return Bandas.back();
    }

    // The paper's width less the side margins, millimetres.
    double LarguraUtil() const { return LarguraPagina - margens.esquerda - margens.direita; }

    // Named parts; null when the report has none of that name.
    TComponente* Componente(const std::string& nome);
    TObjeto* Objeto(const std::string& nome);
    const TObjeto* Objeto(const std::string& nome) const { return const_cast<TRelatorio*>(this)->Objeto(nome); }
    TBanda* Banda(const std::string& nome);
    // Every memo of the report, bands' children included.
    std::vector<TObjeto*> Memos();

    // The data sets the report reads, by their report names.
    void DefinirFonteDados(FonteDados fonte) { fonte_ = std::move(fonte); }
    const TDataSet* DataSet(const std::string& nome) const { return fonte_ ? fonte_(nome) : nullptr; }

    // Variables. A declared variable holds an expression: a quoted text
    // ('5') or a plain value (75); Variavel() gives its value.
    void LimparVariaveis() { variaveis_.clear(); }
    bool TemVariavel(const std::string& nome) const;
    // Declares the variable with its value unless it is declared already.
    void AdicionarVariavel(const std::string& nome, const std::string& expressao);
    // Sets (declaring when needed) the variable's expression.
    void DefinirVariavel(const std::string& nome, const std::string& expressao);
    std::string Variavel(const std::string& nome) const;
    std::string ExpressaoVariavel(const std::string& nome) const;

    // A memo's text with every [Field] or [DataSet.Field] replaced by the
    // value of the given row (`dataSet` is the band's data set); a name
    // that is no field is left as written.
    std::string Substituir(const std::string& texto, const std::string& dataSet, size_t linha) const;

private:
    FonteDados fonte_;
    std::map<std::string, std::string> variaveis_;  // upper-case names
};

// The side margins a start script sets from MARGEM_ESQ and MARGEM_DIR when
// either is not empty (an empty or unreadable one counts as 0); the top
// margin stays as laid out.
void AplicarMargensLaterais(TRelatorio& relatorio);

// The margins a start script sets from MARGEM_ESQ, MARGEM_DIR and
// MARGEM_SUP: when any of them is not empty the three become the left,
// right and top margins (an empty or unreadable one counts as 0).
void AplicarMargensVariaveis(TRelatorio& relatorio);

}  // namespace devices::relatorio
