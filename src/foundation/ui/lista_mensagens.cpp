/*
 * Keeps the collected messages in one mutex-guarded list, decides whether and with which columns
 * they are shown, and passes them to the registered window or to the log. The free functions at
 * the end work on the single instance: ExibirListaMensagens asks PrepararExibicao for the layout,
 * shows the list and then empties it. Sorting reorders the stored rows themselves, so the grid,
 * the export and the collected actions share one order. The collected actions live apart from the
 * rows, so a caller reads them after ExibirListaMensagens has returned.
 */
#include "foundation/ui/lista_mensagens.h"

#include <algorithm>
#include <fstream>

#include "foundation/logging/logs.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

// Guards only the window pointer and is separate from the list's own mutex, so registering a
// window does not wait for work on the list.
std::mutex g_janelaMutex;
std::shared_ptr<JanelaListaMensagens> g_janela;

struct ColunaExportada {
    ColunaLista coluna;
    const char* titulo;
    int largura;  // field size; 50 for the description
};

// The details column has no text of its own here and yields an empty string, like a value outside
// the enumeration.
std::string Campo(const TMensagemLista& m, ColunaLista coluna) {
    switch (coluna) {
        case ColunaLista::Codigo: return m.Codigo;
        case ColunaLista::Descricao: return m.Descricao;
        case ColunaLista::Grade: return m.Grade;
        case ColunaLista::Mensagem: return m.Mensagem;
        case ColunaLista::Picklist: return m.Picklist;
        case ColunaLista::Detalhes: break;
    }
    return "";
}

// The kind is stored as a plain int, so a number outside the three constants is possible and gets
// the neutral "Mensagem".
const char* NomeTipo(int tipo) {
    switch (tipo) {
        case tmlInformacao: return "Informação";
        case tmlAlerta: return "Alerta";
        case tmlErro: return "Erro";
        default: return "Mensagem";
    }
}

}  // namespace

const char* const TListaMensagens::kTextoNaoExibir = "Não exibir a(s) informação(ões) novamente";

bool TExibicaoLista::Visivel(ColunaLista coluna) const {
    switch (coluna) {
        case ColunaLista::Codigo:
        case ColunaLista::Descricao: return true;
        case ColunaLista::Grade: return GradeVisivel;
        case ColunaLista::Mensagem: return MensagemVisivel;
        case ColunaLista::Detalhes: return DetalhesVisivel;
        case ColunaLista::Picklist: return PicklistVisivel;
    }
    return false;
}

// The local static is built on the first call, and the language makes that construction safe when
// several threads arrive together.
TListaMensagens& TListaMensagens::getInstancia() {
    static TListaMensagens lista;
    return lista;
}

void TListaMensagens::Adicionar(const std::string& codigo, const std::string& descricao, const std::string& mensagem,
                                const std::string& detalhe, int tipo, const std::string& grade) {
    // Cut before the comparison, because the stored text is the cut one: a 120-character message
    // compared whole would not match its own 100-character copy and would be added again.
    const std::string curta = Copy(mensagem, 1, kTamanhoMensagem);
    std::lock_guard<std::mutex> lock(mutex_);
    // The search and the insertion share one lock, so two threads cannot both add the same
    // message. The first entry wins: a repeat that arrives as an error leaves an earlier alert as
    // it was, with its detail and grade.
    for (const auto& m : itens_) {
        if (m.Codigo == codigo && m.Mensagem == curta) return;
    }
    // The box acts on new informations only; those already listed stay, and alerts and errors
    // pass.
    if (naoExibir_ && tipo == tmlInformacao) return;
    TMensagemLista m;
    m.Codigo = codigo;
    m.Descricao = descricao;
    m.CodDesc = codigo + " - " + descricao;
    m.TipoMensagem = tipo;
    m.Mensagem = curta;
    m.MensagemDetalhe = detalhe;
    m.Grade = grade;
    itens_.push_back(std::move(m));
}

void TListaMensagens::Limpar() {
    std::lock_guard<std::mutex> lock(mutex_);
    itens_.clear();
}

int TListaMensagens::Quantidade() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(itens_.size());
}

// Returns a copy, so the caller can walk it without holding the lock. Its indexes match the list
// only until the next sort or emptying.
std::vector<TMensagemLista> TListaMensagens::Mensagens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return itens_;
}

void TListaMensagens::DefinirPicklist(int linha, const std::string& acao) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The row is a zero-based position in the current order; a row outside the list is ignored.
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (linha >= 0 && linha < static_cast<int>(itens_.size())) itens_[static_cast<size_t>(linha)].Picklist = acao;
}

bool TListaMensagens::NaoExibirInformacoes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return naoExibir_;
}

void TListaMensagens::SetNaoExibirInformacoes(bool marcado) {
    std::lock_guard<std::mutex> lock(mutex_);
    naoExibir_ = marcado;
}

std::optional<TExibicaoLista> TListaMensagens::PrepararExibicao(bool modoLista, const std::string& titulo, bool modal,
                                                               bool ocultarNaoExibir) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (itens_.empty()) return std::nullopt;
    bool algumaNaoInformacao = false;
    bool algumaGrade = false;
    for (const auto& m : itens_) {
        if (m.TipoMensagem != tmlInformacao) algumaNaoInformacao = true;
        if (!m.Grade.empty()) algumaGrade = true;
    }
    // One alert or error is enough to show everything, including informations listed before the
    // box was ticked.
    if (!algumaNaoInformacao && naoExibir_) return std::nullopt;

    TExibicaoLista e;
    e.ModoLista = modoLista;
    e.GradeVisivel = algumaGrade;
    // List mode keeps the message, details and lower panel flags at their false defaults, which
    // leaves code, description and perhaps grade.
    if (modoLista) {
        e.Titulo = "Lista";
    } else {
        e.Titulo = "Lista de Inconsistências";
        e.PainelInferiorVisivel = true;
        e.NaoExibirVisivel = true;
        e.MensagemVisivel = true;
        e.DetalhesVisivel = true;
    }
    if (!titulo.empty()) e.Titulo = titulo;
    // Hides the box alone; the panel flag is untouched, so the legend stays.
    if (ocultarNaoExibir) e.NaoExibirVisivel = false;
    e.Modal = modal;
    return e;
}

void TListaMensagens::Ordenar(ColunaLista coluna) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (coluna == ColunaLista::Detalhes) return;
    // Stable, so rows with equal keys keep their order: sorting by code and then by grade leaves
    // the codes ordered within each grade. The comparison is textual, so "10" comes before "9".
    std::stable_sort(itens_.begin(), itens_.end(), [coluna](const TMensagemLista& a, const TMensagemLista& b) {
        return Campo(a, coluna) < Campo(b, coluna);
    });
}

std::vector<std::string> TListaMensagens::LinhasExportacao(const TExibicaoLista& exibicao) const {
    // Takes its copy through Mensagens(), which locks by itself; holding mutex_ here as well would
    // deadlock, since std::mutex is not recursive.
    const std::vector<TMensagemLista> itens = Mensagens();
    // The code column is as wide as the longest code, so no code is cut.
    int larguraCodigo = 8;
    for (const auto& m : itens) larguraCodigo = std::max(larguraCodigo, Length(m.Codigo));
    const ColunaExportada todas[] = {
        {ColunaLista::Codigo, "Código", larguraCodigo},
        {ColunaLista::Descricao, "Descrição", 50},
        {ColunaLista::Grade, "Grade", 60},
        {ColunaLista::Mensagem, "Informação/Alerta/Erro", kTamanhoMensagem},
        {ColunaLista::Picklist, "Ação", 20},
    };
    std::vector<ColunaExportada> colunas;
    for (const auto& c : todas) {
        if (exibicao.Visivel(c.coluna)) colunas.push_back(c);
    }

    std::vector<std::string> linhas{exibicao.Titulo, ""};
    std::string cabecalho;
    for (const auto& c : colunas) cabecalho += TFuncoes::AlinharEsquerda(c.titulo, c.largura) + " ";
    linhas.push_back(cabecalho);
    for (const auto& m : itens) {
        std::string linha;
        for (const auto& c : colunas) {
            const std::string valor = Campo(m, c.coluna);
            // The message goes out unpadded, already cut when it was added; the other fields are
            // fitted to their column width.
            linha += (c.coluna == ColunaLista::Mensagem ? valor : TFuncoes::AlinharEsquerda(valor, c.largura)) + " ";
        }
        linhas.push_back(linha);
    }
    return linhas;
}

TResultadoExportacao TListaMensagens::Exportar(const std::string& arquivo, const TExibicaoLista& exibicao) const {
    if (Quantidade() == 0) return {false, "Não há dados para exportar."};
    // Binary mode keeps the "\r\n" written below as it is; text mode on Windows would turn it into
    // "\r\r\n". An existing file is replaced.
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (saida) {
        for (const auto& linha : LinhasExportacao(exibicao)) saida << linha << "\r\n";
        // Closing flushes the buffer and marks the stream on failure, so the single test below
        // covers opening, writing and a disk that fills up at the end.
        saida.close();
    }
    if (!saida) {
        return {false, "Não foi possível exportar os dados. Motivo: Não foi possível gravar o arquivo " + arquivo + "."};
    }
    return {true, "Dados exportados com sucesso. Arquivo disponível em: " + arquivo};
}

void TListaMensagens::ColetarAcoesSelecionadas() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each confirmation replaces the previous one. A row without a chosen action still gives a
    // pair, with an empty first part.
    acoes_.clear();
    for (const auto& m : itens_) acoes_.emplace_back(m.Picklist, m.Codigo);
}

std::vector<std::pair<std::string, std::string>> TListaMensagens::AcoesSelecionadas() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return acoes_;
}

void RegistrarJanelaListaMensagens(std::shared_ptr<JanelaListaMensagens> janela) {
    std::lock_guard<std::mutex> lock(g_janelaMutex);
    g_janela = std::move(janela);
}

void CriarListaMensagens() { TListaMensagens::getInstancia(); }

void AdicionarMensagemLista(const std::string& codigo, const std::string& descricao, const std::string& mensagem,
                            const std::string& mensagemDetalhe, int tipoMensagem, const std::string& grade) {
    CriarListaMensagens();
    TListaMensagens::getInstancia().Adicionar(codigo, descricao, mensagem, mensagemDetalhe, tipoMensagem, grade);
}

int ExibirListaMensagens(bool modoLista, const std::string& titulo, bool modal, bool ocultarNaoExibir) {
    CriarListaMensagens();
    TListaMensagens& lista = TListaMensagens::getInstancia();
    const auto exibicao = lista.PrepararExibicao(modoLista, titulo, modal, ocultarNaoExibir);
    // Returns before the emptying below, so informations held back by the box stay listed and
    // appear with a later alert or error.
    if (!exibicao) return 0;
    std::shared_ptr<JanelaListaMensagens> janela;
    {
        std::lock_guard<std::mutex> lock(g_janelaMutex);
        // The copied pointer keeps the window alive if another one is registered meanwhile, and
        // lets the lock go before the window opens.
        janela = g_janela;
    }
    int resultado = 0;
    if (janela) {
        // Called with no lock held, because the window calls back into the list, whose methods
        // take its mutex.
        resultado = janela->Exibir(lista, *exibicao);
    } else {
        for (const auto& m : lista.Mensagens()) {
            GetLogArquivo().Info("TfrmListaGenerica", exibicao->Titulo + ": " + NomeTipo(m.TipoMensagem) + " " +
                                                          m.CodDesc + (m.Grade.empty() ? "" : " [" + m.Grade + "]") +
                                                          ": " + m.Mensagem);
        }
    }
    lista.Limpar();  // closing the window empties the list
    return resultado;
}

void LimparListaMensagens() { TListaMensagens::getInstancia().Limpar(); }

int QuantidadeMensagensLista() { return TListaMensagens::getInstancia().Quantidade(); }

std::vector<std::pair<std::string, std::string>> GetAcoesSelecionadas() {
    return TListaMensagens::getInstancia().AcoesSelecionadas();
}

}  // namespace foundation
