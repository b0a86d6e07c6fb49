#pragma once
// A process-wide list of messages about items (code, description, kind,
// short message, detail, grade) that code collects while it works and then
// shows in one window: the window "Lista de Inconsistências", or a plain
// "Lista". This is the list and the rules of showing and exporting it; the
// window itself is a Qt class that the program registers.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

enum TTipoMensagemLista { tmlInformacao = 0, tmlAlerta = 1, tmlErro = 2 };

struct TMensagemLista {
    std::string Codigo;  // kept whole, whatever its length
    std::string Descricao;
    std::string CodDesc;  // Codigo + " - " + Descricao
    int TipoMensagem = tmlInformacao;
    std::string Mensagem;  // its first 100 characters
    std::string MensagemDetalhe;
    std::string Grade;
    std::string Picklist;  // the action the user picked for the item
};

// The grid's columns, in grid order.
enum class ColunaLista { Codigo, Descricao, Grade, Mensagem, Detalhes, Picklist };

// How the window shows the list.
struct TExibicaoLista {
    std::string Titulo;
    bool ModoLista = false;
    bool Modal = false;
    bool PainelInferiorVisivel = false;  // legend and "Não exibir" box
    bool NaoExibirVisivel = false;       // the box alone
    bool GradeVisivel = false;
    bool MensagemVisivel = false;
    bool DetalhesVisivel = false;
    bool PicklistVisivel = false;

    bool Visivel(ColunaLista coluna) const;
};

struct TResultadoExportacao {
    bool sucesso = false;
    std::string mensagem;  // what to tell the user
};

class TListaMensagens {
public:
    static constexpr int kTamanhoMensagem = 100;
    static const char* const kTextoNaoExibir;  // "Não exibir a(s) informação(ões) novamente"

    static TListaMensagens& getInstancia();

    // Adds a message unless one with the same code and the same message (on
    // its first 100 characters) is listed, or it is an information and the
    // "Não exibir" box is ticked.
    void Adicionar(const std::string& codigo, const std::string& descricao, const std::string& mensagem,
                   const std::string& detalhe, int tipo, const std::string& grade);
    void Limpar();
    int Quantidade() const;
    std::vector<TMensagemLista> Mensagens() const;
    void DefinirPicklist(int linha, const std::string& acao);

    bool NaoExibirInformacoes() const;
    void SetNaoExibirInformacoes(bool marcado);

    // How a show request presents the list; nothing when there is nothing
    // to show (an empty list, or only information with the box ticked).
    std::optional<TExibicaoLista> PrepararExibicao(bool modoLista, const std::string& titulo, bool modal,
                                                   bool ocultarNaoExibir) const;

    // Sorts the rows by a column's field (a column title was clicked).
    void Ordenar(ColunaLista coluna);

    // The export text: the title, an empty line, a header and one line per
    // row, over the visible columns that have a field, in grid order.
    std::vector<std::string> LinhasExportacao(const TExibicaoLista& exibicao) const;
    // Writes the export to the file; the message says where, or why not.
    TResultadoExportacao Exportar(const std::string& arquivo, const TExibicaoLista& exibicao) const;

    // Keeps one pair (action, item code) per row, in row order (the user
    // confirmed the actions); the pairs outlive the list's emptying.
    void ColetarAcoesSelecionadas();
    std::vector<std::pair<std::string, std::string>> AcoesSelecionadas() const;

private:
    TListaMensagens() = default;
    mutable std::mutex mutex_;
    std::vector<TMensagemLista> itens_;
    std::vector<std::pair<std::string, std::string>> acoes_;
    bool naoExibir_ = false;
};

// The window that shows the list, registered by the program. Returns the
// modal result (1 OK, 2 No or Leave).
class JanelaListaMensagens {
public:
    virtual ~JanelaListaMensagens() = default;
    virtual int Exibir(TListaMensagens& lista, const TExibicaoLista& exibicao) = 0;
};
// Replaces the window (nullptr: none; the list is then written to the log
// and emptied, as an unattended run has nobody to show it to).
void RegistrarJanelaListaMensagens(std::shared_ptr<JanelaListaMensagens> janela);

// The list's operations as the rest of the program calls them.
void CriarListaMensagens();
void AdicionarMensagemLista(const std::string& codigo, const std::string& descricao, const std::string& mensagem,
                            const std::string& mensagemDetalhe, int tipoMensagem, const std::string& grade);
// Shows the list and empties it when the window closes; returns the modal
// result, or 0 when nothing was shown.
int ExibirListaMensagens(bool modoLista, const std::string& titulo, bool modal, bool ocultarNaoExibir);
void LimparListaMensagens();
int QuantidadeMensagensLista();
std::vector<std::pair<std::string, std::string>> GetAcoesSelecionadas();

}  // namespace foundation
