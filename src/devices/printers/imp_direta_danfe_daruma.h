#pragma once
#include <string>
#include <vector>

#include "devices/printers/dados_impressao_direta.h"

namespace devices {

inline constexpr const char* kFalhaComunicacaoImpressora = "Não foi possível comunicar com a impressora ";

// The DANFE, TEF receipt and exchange document of a Daruma printer, built
// as text with the library's markup tags. Made for one print.
class TImpDiretaDanfeDaruma {
public:
    // Keeps copies of the data sets with every text made safe for the library.
    TImpDiretaDanfeDaruma(const TTabelaDados& filial, const TTabelaDados& itens, const TTabelaDados& pagamentos,
                          const TTabelaDados& infoNota);

    // False, with nothing printed, when the port does not open; false too
    // when the printer refused any of the DANFE's text.
    bool ImprimirDanfe(bool homologacao, bool contingencia, int via);
    std::string ImprimirCabecalho(bool homologacao, bool contingencia);
    std::string ImprimirItens();
    std::string ImprimirTotais();
    std::string ImprimirPagamentos();
    // Prints itself; false when the printer refused any of its text.
    bool ImprimirRodape(int via, bool contingencia);
    // False for an empty TEF data set or a receipt the printer refused;
    // raises when the port does not open.
    bool ImprimirComprovante(const TTabelaDados& tef);
    // Raises when the port does not open.
    void ImprimirDocumentoTroca(const std::string& dataVenda, const std::string& documento,
                                const std::vector<std::string>* linhas, const std::string& mensagem,
                                const std::string& serie);

    static std::string AlinharDireita(const std::string& texto, int largura);
    static std::string Espacos(int n);

private:
    void GarantirPorta();

    const TTabelaDados filial_;
    const TTabelaDados itens_;
    const TTabelaDados pagamentos_;
    const TTabelaDados infoNota_;
};

}  // namespace devices
