#pragma once
#include <functional>
#include <string>
#include <vector>

namespace monitor {

// Kinds of a row of the alerts list; the monitor adds warnings only.
enum TipoAlerta { taAlerta = 0, taErro = 1, taInformacao = 2 };

// One problem of a run: the note it concerns and what happened.
struct TAlertaInformacao {
    std::string NumeroNFCe;
    std::string SerieNFCe;
    std::string Mensagem;  // at most 2000 characters
    int MsgDlgType = taAlerta;
};

// The alerts list ("Alertas e Informações"): created by the first alert of
// any run, it collects rows over automatic runs until the end of the next
// manual run shows it and lets it go.
class TfrmAlertaInformacao {
public:
    // Creates the list when none exists, then appends the row.
    static void AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem,
                                int tipo);
    // Shows the list when it exists, then lets it go (also when showing failed).
    static void ExibirAlertas();

    static bool Existe();
    static std::vector<TAlertaInformacao> Alertas();

    // Appends a row to the existing list.
    static void IncluirMensagem(const std::string& numero, const std::string& serie, const std::string& mensagem,
                                int tipo);
};

// Shows the rows modally; the program registers its window, tests a
// recorder. Without one the rows are written to the log.
using ExibidorAlertas = std::function<void(const std::vector<TAlertaInformacao>&)>;
void DefinirExibidorAlertas(ExibidorAlertas exibidor);

}  // namespace monitor
