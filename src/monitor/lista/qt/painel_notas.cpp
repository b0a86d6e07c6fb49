/*
 * Builds the window's body and keeps grid, labels and buttons in step with lista_, which holds the
 * rows. Marking and reloading change lista_ first, then tell modelo_ what to redraw, and then run
 * AtualizarAcoes to decide which controls are enabled. Transmission and regeneration are not done
 * here: their buttons only emit signals. CarregarNotas is the path by which rows come in from the
 * database, and it ends by refreshing the labels. The connection callback is called untested, so
 * the context must supply it whenever it supplies a branch.
 */
#include "monitor/lista/qt/painel_notas.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "emission/consultas_para_nfce.h"
#include "emission/xml/relogio_filial.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/date_format.h"
#include "monitor/alertas/alerta_bandeja.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/lista/qt/cores_monitor.h"
#include "monitor/lista/qt/delegate_notas.h"
#include "monitor/lista/qt/imagens_lista.h"
#include "monitor/lista/qt/modelo_notas.h"
#include "monitor/politica_memoria.h"

namespace monitor::qt {
namespace {

constexpr int kAlturaCabecalho = 64;

void ErroPadrao(const std::string& texto) {
    foundation::ui::GetUserInterface()->ShowStandardMessage(texto, foundation::ui::TipoMensagem::Erro);
}

// The parent owns the label, and the object name lets findChild and style sheets reach it.
QLabel* Rotulo(const QString& texto, const char* nome, QWidget* pai) {
    auto* r = new QLabel(texto, pai);
    r->setObjectName(nome);
    return r;
}

QPushButton* Botao(const QString& texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setMinimumWidth(100);
    return b;
}

}  // namespace

// Members are initialised in declaration order, so lista_ is complete when the model's constructor
// receives it.
TPainelNotas::TPainelNotas(ContextoLista contexto, QWidget* parent)
    : CorpoTarvimel(parent), contexto_(std::move(contexto)), modelo_(new TModeloNotas(lista_, this)) {
    Montar();
}

TPainelNotas::~TPainelNotas() = default;

// Runs once, from the constructor, and sets every public widget pointer. They have no value before
// that, so no handler may be called earlier. No rows are loaded here; the grid stays empty until
// CarregarNotas.
void TPainelNotas::Montar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    Cabecalho = Rotulo(QString(), "Cabecalho", this);
    Cabecalho->setPixmap(ImagemCabecalho(881, kAlturaCabecalho));
    Cabecalho->setFixedHeight(kAlturaCabecalho);
    // The picture is drawn 881 pixels wide and stretched to whatever width the label gets.
    Cabecalho->setScaledContents(true);
    layout->addWidget(Cabecalho);

    GridNotas = new QTableView(this);
    GridNotas->setObjectName("GridNotas");
    GridNotas->setModel(modelo_);
    // A view does not take ownership of its delegate, so the grid is also given as its parent to
    // have it deleted.
    GridNotas->setItemDelegate(new TDelegateNotas(ImagensMarcacao(), GridNotas));
    GridNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNotas->setWordWrap(false);
    GridNotas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridNotas->horizontalHeader()->setHighlightSections(false);
    QFont fonteGrade = GridNotas->font();
    fonteGrade.setPixelSize(11);
    GridNotas->setFont(fonteGrade);
    GridNotas->horizontalHeader()->setFont(fonteGrade);
    GridNotas->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GridNotas->verticalHeader()->setDefaultSectionSize(18);
    GridNotas->verticalHeader()->setFixedWidth(12);
    for (int c = 0; c < TModeloNotas::colQuantidade; ++c) GridNotas->setColumnWidth(c, TModeloNotas::Largura(c));
    GridNotas->installEventFilter(this);
    connect(GridNotas, &QTableView::doubleClicked, this, [this] { GridNotasDblClick(); });
    auto* margemGrid = new QHBoxLayout;
    margemGrid->setContentsMargins(8, 0, 8, 0);
    margemGrid->addWidget(GridNotas);
    layout->addLayout(margemGrid, 1);

    // Labels under the grid: the contingency state and the next attempt on
    // one line, the count of waiting notes on the next.
    auto* linhaRotulos = new QHBoxLayout;
    linhaRotulos->setContentsMargins(10, 0, 10, 0);
    LbContingencia = Rotulo(QString(), "LbContingencia", this);
    QFont negrito = LbContingencia->font();
    negrito.setBold(true);
    negrito.setPixelSize(13);
    LbContingencia->setFont(negrito);
    linhaRotulos->addWidget(LbContingencia);
    linhaRotulos->addStretch(1);
    LbProxAtuDesc = Rotulo(QStringLiteral("Próxima tentativa de transmissão:"), "LbProxAtuDesc", this);
    LbProxAtu = Rotulo(QStringLiteral("00:00"), "LbProxAtu", this);
    LbProxAtu->setFont(negrito);
    linhaRotulos->addWidget(LbProxAtuDesc);
    linhaRotulos->addWidget(LbProxAtu);
    layout->addLayout(linhaRotulos);

    auto* linhaQuantidade = new QHBoxLayout;
    linhaQuantidade->setContentsMargins(10, 0, 10, 0);
    Label3 = Rotulo(QStringLiteral("Qtde. de notas em contigência aguardando transmissão:"), "Label3", this);
    LbQtdeNotasConting = Rotulo(QStringLiteral("0"), "LbQtdeNotasConting", this);
    LbQtdeNotasConting->setFont(negrito);
    linhaQuantidade->addWidget(Label3);
    linhaQuantidade->addWidget(LbQtdeNotasConting);
    linhaQuantidade->addStretch(1);
    layout->addLayout(linhaQuantidade);

    auto* linhaBotoes = new QHBoxLayout;
    linhaBotoes->setContentsMargins(10, 0, 10, 8);
    ckMarcarTodas = new QCheckBox(QStringLiteral("Marcar Todas"), this);
    ckMarcarTodas->setObjectName("ckMarcarTodas");
    // Uses clicked, not toggled: setChecked from code does not emit clicked, so the handler runs
    // only for the user's click or when called directly.
    connect(ckMarcarTodas, &QCheckBox::clicked, this, [this] { ckMarcarTodasClick(); });
    linhaBotoes->addWidget(ckMarcarTodas);
    linhaBotoes->addStretch(1);
    BtConfig = Botao(QStringLiteral("&Configurar"), "BtConfig", this);
    btTransmissao = Botao(QStringLiteral("&Transmitir"), "btTransmissao", this);
    btRegerar = Botao(QStringLiteral("&Regerar XML"), "btRegerar", this);
    BtAtualizar = Botao(QStringLiteral("&Atualizar"), "BtAtualizar", this);
    // Nothing is marked yet; AtualizarAcoes turns these two on once the marks allow it.
    btTransmissao->setEnabled(false);
    btRegerar->setEnabled(false);
    for (auto* b : {BtConfig, btTransmissao, btRegerar, BtAtualizar}) linhaBotoes->addWidget(b);
    connect(BtConfig, &QPushButton::clicked, this, [this] { BtConfigClick(); });
    connect(btTransmissao, &QPushButton::clicked, this, &TPainelNotas::transmitirSolicitado);
    connect(btRegerar, &QPushButton::clicked, this, &TPainelNotas::regerarSolicitado);
    connect(BtAtualizar, &QPushButton::clicked, this, [this] { BtAtualizarClick(); });
    layout->addLayout(linhaBotoes);

    pnlMgsUsoDenegado = new QFrame(this);
    pnlMgsUsoDenegado->setObjectName("pnlMgsUsoDenegado");
    pnlMgsUsoDenegado->setFixedHeight(60);
    pnlMgsUsoDenegado->setFrameShape(QFrame::StyledPanel);
    pnlMgsUsoDenegado->setAutoFillBackground(true);
    QPalette fundo = pnlMgsUsoDenegado->palette();
    fundo.setColor(QPalette::Window, QColor(255, 235, 235));
    pnlMgsUsoDenegado->setPalette(fundo);
    auto* layoutPainel = new QVBoxLayout(pnlMgsUsoDenegado);
    layoutPainel->setContentsMargins(8, 2, 8, 2);
    lblUsoDenegado = Rotulo(QString::fromUtf8(kTextoUsoDenegado), "lblUsoDenegado", pnlMgsUsoDenegado);
    lblUsoDenegado->setAlignment(Qt::AlignCenter);
    lblUsoDenegado->setWordWrap(true);
    QFont fonteAviso = lblUsoDenegado->font();
    fonteAviso.setBold(true);
    lblUsoDenegado->setFont(fonteAviso);
    QPalette vermelho = lblUsoDenegado->palette();
    vermelho.setColor(QPalette::WindowText, CorBGR(255));
    lblUsoDenegado->setPalette(vermelho);
    layoutPainel->addWidget(lblUsoDenegado);
    // Stays hidden until AtualizarRotulos finds that transmission is not permitted.
    pnlMgsUsoDenegado->hide();
    layout->addWidget(pnlMgsUsoDenegado);
}

void TPainelNotas::CarregarNotas() {
    if (!contexto_.filial || contexto_.filial().empty()) return;
    // Unchecking from code does not trigger the handler, so it is called by hand to clear the
    // marks and recompute the buttons.
    if (ckMarcarTodas->isChecked()) {
        ckMarcarTodas->setChecked(false);
        ckMarcarTodasClick();
    }
    // Emptied before the query, so a failed load leaves an empty grid and not rows that may be out
    // of date.
    lista_.Substituir({});
    try {
        // The qualified name is needed: plain CarregarNotas would find this member and not the
        // free function that reads the database.
        lista_.Substituir(monitor::CarregarNotas(contexto_.conexao(), contexto_.filial()));
    } catch (const std::exception& e) {
        modelo_->Recarregado();
        AtualizarAcoes(Estado());
        // The model, the buttons and this flag are settled before the message is shown, so
        // whatever runs while it is open finds an empty grid and RecargaFalhou() true.
        recargaFalhou_ = true;
        ErroPadrao(e.what());
        return;
    }
    recargaFalhou_ = false;
    modelo_->Recarregado();
    // The old rows and the reload's temporaries are free now.
    DevolverMemoriaLivre();
    AtualizarAcoes(Estado());
    // An error here concerns only the labels. The rows are already in place, so it is reported but
    // recargaFalhou_ stays false.
    try {
        AtualizarRotulos();
    } catch (const std::exception& e) {
        ErroPadrao(e.what());
    }
}

// Queries the database for the branch's clock and the contingency value, so it can throw. The
// pending count, which comes from lista_, is renewed before that; the labels after the failing
// query keep their old text. Callers other than CarregarNotas have to deal with the exception
// themselves.
void TPainelNotas::AtualizarRotulos() {
    LbQtdeNotasConting->setText(QString::number(ContarNotasPendentes()));
    const std::string filial = contexto_.filial ? contexto_.filial() : std::string();
    // The next run is planned on the machine's clock; shown on the branch's, as the notes' times.
    const foundation::DateTime proxima =
        emission::RelogioFilial::DaFilial(contexto_.conexao(), filial).DaMaquina(ProximaTentativa());
    LbProxAtu->setText(QString::fromStdString(foundation::FormatDateTime("hh:nn", proxima)));
    // Only the exact value "S" counts as contingency; anything else, an empty value included,
    // shows as NÃO.
    const bool emContingencia =
        emission::ValorParaNFCe(contexto_.conexao(), filial, "Contingencia").AsString() == "S";
    LbContingencia->setText(emContingencia ? QStringLiteral("Sistema em contingência: SIM")
                                           : QStringLiteral("Sistema em contingência: NÃO"));
    QPalette cor = LbContingencia->palette();
    cor.setColor(QPalette::WindowText, CorBGR(emContingencia ? 255 : 16711680));
    LbContingencia->setPalette(cor);
    // Without a permission callback the panel stays hidden; with one, it shows while the answer is
    // false.
    pnlMgsUsoDenegado->setVisible(contexto_.transmissaoPermitida && !contexto_.transmissaoPermitida());
}

// campo refers to the context's field when there is one, otherwise to proximaPropria_, so later
// calls work on the same stored time. A missing interval callback counts as 0 minutes.
foundation::DateTime TPainelNotas::ProximaTentativa() {
    foundation::DateTime& campo = contexto_.proximaTentativa ? contexto_.proximaTentativa() : proximaPropria_;
    return monitor::ProximaTentativa(campo, contexto_.intervalo ? contexto_.intervalo() : 0);
}

void TPainelNotas::RecarregarSeLivre() {
    if (!MonitorOcupado()) CarregarNotas();
}

void TPainelNotas::AlternarLinhaAtual() {
    const QModelIndex atual = GridNotas->currentIndex();
    // After a reload the grid has no current row until one is chosen, and the toggle then does
    // nothing.
    if (!atual.isValid() || atual.row() >= lista_.Quantidade()) return;
    lista_.AlternarMarca(atual.row());
    modelo_->LinhaAlterada(atual.row());
    // A mark can allow or forbid "Transmitir" and "Regerar XML", so they are recomputed at each
    // toggle.
    AtualizarAcoes(Estado());
}

void TPainelNotas::GridNotasDblClick() { AlternarLinhaAtual(); }

void TPainelNotas::GridNotasKeyDown(int tecla) {
    if (tecla == Qt::Key_Space) AlternarLinhaAtual();
}

void TPainelNotas::ckMarcarTodasClick() {
    // When MarcarTodas returns false, the grid, the current row and the buttons are left as they
    // are.
    if (!lista_.MarcarTodas(ckMarcarTodas->isChecked())) return;
    modelo_->TodasAlteradas();
    // The current row moves to the first one, whatever row was chosen before.
    GridNotas->setCurrentIndex(modelo_->index(0, 0));
    AtualizarAcoes(Estado());
}

const EstadoMonitor& TPainelNotas::Estado() const {
    // Returned by reference when the context gives no state, so it has to be static; a plain local
    // would be gone by the time the caller reads it.
    static const EstadoMonitor livre;
    return contexto_.estado ? contexto_.estado() : livre;
}

void TPainelNotas::AtualizarAcoes(const EstadoMonitor& estado) {
    const bool livre = !estado.Ocupado();
    // Both conditions must hold: marks that would allow the actions do not count while an
    // operation is under way.
    const bool marcadas = livre && lista_.AcoesMarcadasPermitidas();
    for (QWidget* w : std::initializer_list<QWidget*>{BtAtualizar, ckMarcarTodas, BtConfig}) w->setEnabled(livre);
    btTransmissao->setEnabled(marcadas);
    btRegerar->setEnabled(marcadas);
    // No next attempt is shown while a run works; it comes back at its end.
    const bool proxima = estado.FOperacao != OperacaoMonitor::Transmissao;
    // Only a transmission hides these labels; during a regeneration or while the settings are open
    // they stay, although the buttons are off.
    LbProxAtu->setVisible(proxima);
    LbProxAtuDesc->setVisible(proxima);
}

void TPainelNotas::BtAtualizarClick() {
    // Nothing is reloaded under an operation that waits (a click that
    // reached the window meanwhile).
    if (MonitorOcupado()) return;
    // Stopped so that no heartbeat fires during the reload, for example while its error message is
    // open.
    if (tmrAtividade_) tmrAtividade_->stop();
    CarregarNotas();
    // CarregarNotas reports a std::exception itself instead of passing it on, so this line is
    // still reached after a failed load. The timer begins a full interval again.
    if (tmrAtividade_) tmrAtividade_->start();
}

void TPainelNotas::BtConfigClick() {
    if (MonitorOcupado()) return;
    if (acaoConfigurar_) acaoConfigurar_();
    // Reloads whatever the outcome of the settings action, since the configured branch may have
    // changed.
    CarregarNotas();
}

// Sees the grid's key presses before the grid does. Space toggles the mark and is consumed by
// returning true, so the table does not also act on it; other keys, such as the arrows, pass on as
// usual.
bool TPainelNotas::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == GridNotas && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Space) {
            GridNotasKeyDown(tecla->key());
            return true;
        }
    }
    return CorpoTarvimel::eventFilter(objeto, evento);
}

}  // namespace monitor::qt

namespace monitor::qt {

// Gives one entry per row in grid order, unmarked rows included; the caller has to pick the ones
// it wants.
std::vector<LinhaNota> TPainelNotas::LinhasNotas() {
    std::vector<LinhaNota> linhas;
    for (const auto& nota : lista_.Notas()) linhas.push_back(LinhaDaNota(nota));
    return linhas;
}

// Looks the note up by number and series because a caller working from a copy of the rows has no
// dependable row index. Only the first match is changed, and a note no longer in the list is
// passed over silently.
void TPainelNotas::MarcarTransmitindo(const std::string& numero, const std::string& serie) {
    for (int i = 0; i < lista_.Quantidade(); ++i) {
        const auto& nota = lista_.Nota(i);
        if (nota.Mostra(numero, serie)) {
            lista_.DefinirStatus(i, kStatusTransmitindo);
            modelo_->LinhaAlterada(i);
            return;
        }
    }
}

void TPainelNotas::AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem) {
    TfrmAlertaInformacao::AdicionarAlerta(numero, serie, mensagem, taAlerta);
}

void TPainelNotas::ExibirAlertas() { TfrmAlertaInformacao::ExibirAlertas(); }

void TPainelNotas::ExibirAlertaBandeja(const std::string& texto, int ticks) {
    // The namespace is needed: unqualified, the call would find this member and recurse without
    // end.
    monitor::ExibirAlertaBandeja(texto, ticks);
}

}  // namespace monitor::qt
