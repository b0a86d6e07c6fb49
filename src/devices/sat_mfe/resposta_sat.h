#pragma once
// What the SAT answer window shows: one row per field of a device answer,
// each with the label of its position for the operation, and the text the
// window saves to the "LOGSAT" folder. The Qt window (qt/tela_resposta_sat.h)
// draws these rows.
#include <string>
#include <vector>

namespace devices::sat_mfe {

struct LinhaRespostaSAT {
    int topo = 0;  // pixels from the top of the scroll box
    std::string rotulo;
    std::string valor;
};

class TRespostaSAT {
public:
    static constexpr int kAlturaLinha = 26;

    std::string NomeFuncao;
    std::string TextoLog;
    int Largura = 0;  // the window's width for these rows
    std::vector<LinhaRespostaSAT> Linhas;

    // Builds the rows of the answer; false when there are none to show (an
    // answer of fewer than two fields, or a rejected sale, which shows its
    // rejection in an error box instead).
    bool MontarCampos(const std::string& nomeFuncao, const std::string& resposta);
    // The label of field `indice` (from 1): the common labels when the
    // answer is a generic error, else the operation's table; empty past it.
    static std::string RotuloCampo(const std::string& nomeFuncao, int indice, bool erroGenerico);
    void AdicionarLinha(int topo, const std::string& rotulo, const std::string& valor);
    // The message of a sale rejection code; empty when the table lacks it.
    static std::string MensagemRejeicao(const std::string& codigo);
    // Appends the answer to LOGSAT/LOGSAT<ddmmyyyyhhnnss>.LOG in the
    // program folder and tells the user how that went.
    void SalvarLog();
};

}  // namespace devices::sat_mfe
