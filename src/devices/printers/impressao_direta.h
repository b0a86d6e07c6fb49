#pragma once
#include <string>
#include <vector>

#include "devices/printers/dados_impressao_direta.h"

namespace devices {

inline constexpr const char* kSeparadorDireto = "-----------------------------------------------";

// Text operations of the 48-column receipt printers.
struct TTextoDireto {
    // The trimmed text centred in 48 columns; "" stays ""; a longer text is kept.
    static std::string Centralizar(const std::string& texto);
    // A non-empty text shorter than the width gets leading blanks; nothing is cut.
    static std::string AlinharDireita(const std::string& texto, int largura);
    static std::string Espacos(int n);
    // The lines of the list's text, split again at its line ends.
    static std::vector<std::string> SepararLinhas(const std::vector<std::string>& linhas);
    // The copy notice of a copy index ("" for any other index).
    static std::string AvisoVia(int via);
    // The quantity as "###,##0.00" with the decimal comma.
    static std::string Quantidade(double valor);
    // The text cut into consecutive pieces of at most `tamanho` bytes.
    static std::vector<std::string> Pedacos(const std::string& texto, size_t tamanho);

    // Texts from the note, the database or the TEF go into a printer's text
    // only through these, so that none of their bytes acts as a command: the
    // control characters (below 0x20, DEL, the C1 range) are dropped, and a
    // line break or tab becomes one blank between words; a text of several
    // lines keeps its line breaks (LF or CR LF; a lone CR becomes LF).
    // Letters outside ASCII stay as they are.
    static std::string SemControles(const std::string& texto, bool variasLinhas = false);
    // For the Daruma library, which reads "<tag>" anywhere in its text as a
    // command: a '<' that opens a tag gets a blank after it, so the tag is
    // printed, not obeyed.
    static std::string SemMarcacaoDaruma(const std::string& texto);
    // Every field of the rows passed through SemControles (the TEF receipt
    // and the message of interest keep their lines), and on Daruma through
    // SemMarcacaoDaruma as well.
    static TTabelaDados DadosSeguros(const TTabelaDados& tabela, bool daruma);
};

// The DANFE, the TEF receipt and the exchange document printed as text
// lines through the printer maker's library, on the printer family that
// the point-of-sale configuration's model names ("MP", "CIS", "DARUMA").
// Texts go to the printer in its 8-bit code page (Windows-1252).
class TImpressaoDireta {
public:
    // Keeps a copy of the data with every text made safe for the printer.
    explicit TImpressaoDireta(const TDadosImpressaoDireta& dados);

    // True once the printer accepted the DANFE's text; false when the port
    // did not open, the printer refused a text, or the model is of no family.
    bool ImprimirDanfeDireto(bool homologacao, bool contingencia, int via);
    bool ImprimirComprovanteDireto();
    // With `linhas`, its lines are printed instead of the built document.
    void ImprimirDocumentoTrocaDireto(const std::string& dataVenda, const std::string& documento,
                                      const std::vector<std::string>* linhas, const std::string& mensagem,
                                      const std::string& serie);

    bool ImprimirDanfeBematech(bool homologacao, bool contingencia, int via);
    bool ImprimirComprovanteBematech();
    void ImprimirDocumentoTrocaBematech(const std::string& dataVenda, const std::string& documento,
                                        const std::vector<std::string>* linhas, const std::string& mensagem,
                                        const std::string& serie);
    bool ImprimirDanfeCIS(bool homologacao, bool contingencia, int via);
    bool ImprimirComprovanteCIS();
    void ImprimirDocumentoTrocaCIS(const std::string& dataVenda, const std::string& documento,
                                   const std::vector<std::string>* linhas, const std::string& mensagem,
                                   const std::string& serie);
    bool ImprimirDanfeDaruma(bool homologacao, bool contingencia, int via);
    bool ImprimirComprovanteDaruma();
    void ImprimirDocumentoTrocaDaruma(const std::string& dataVenda, const std::string& documento,
                                      const std::vector<std::string>* linhas, const std::string& mensagem,
                                      const std::string& serie);

private:
    enum class Familia { Nenhuma, Bematech, CIS, Daruma };
    static Familia FamiliaConfigurada();

    const TDadosImpressaoDireta dados_;
};

}  // namespace devices
