#include "monitor/qt/ftarvimel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "foundation/rest/thread_data_analytics_rest.h"
#include "monitor/alertas/alertas_monitor.h"
#include "monitor/conexao/conexao_monitor.h"
#include "emission/control/consumo_indevido_bo.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/logging_user_interface.h"
#include "foundation/ui/pending_events.h"
#include "foundation/ui/user_interface.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/operacao_em_curso.h"
#include "monitor/qt/corpo_tarvimel.h"
#include "monitor/temporizadores/atividade.h"
#include "monitor/transmissao/execucao_desatendida.h"

namespace monitor {

namespace {

constexpr int kIntervaloEnviaEmail = 10800000;  // 3 hours
constexpr int kIntervaloAtividade = 60000;      // 1 minute
constexpr int kIntervaloBuscaNotas = 600000;    // 10 minutes
// A deadline alert that finds the monitor busy looks again this often and
// goes once the operation under way has ended.
constexpr int kEsperaOcupadoMs = 1000;

// Tests of the whole program shorten its timers: NFCE_MONITOR_MINUTO_MS
// gives the length, in milliseconds, of each timer minute.
int64_t DuracaoMinutoMs() {
    static const int64_t minuto = [] {
        const char* valor = std::getenv("NFCE_MONITOR_MINUTO_MS");
        const long long lido = valor != nullptr ? std::atoll(valor) : 0;
        return lido > 0 ? static_cast<int64_t>(lido) : int64_t{60000};
    }();
    return minuto;
}

std::function<void()>& RegistroServicos() {
    static std::function<void()> registro;
    return registro;
}

// The tray picture, drawn here: the program carries no image files.
QIcon IconeMonitor() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 102, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 12, 12);
    p.setPen(Qt::white);
    QFont fonte("Liberation Sans", 17, QFont::Bold);
    p.setFont(fonte);
    p.drawText(pixmap.rect(), Qt::AlignCenter, "NFC");
    return QIcon(pixmap);
}

}  // namespace

// Only the buttons named (CustomizeWindowHint: Qt adds none of its
// defaults) and one size: a window manager offers minimise and close, and
// no maximise box.
TFTarvimel::TFTarvimel(QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FTarvimel");
    setWindowTitle(QString::fromUtf8(kCaptionJanela));
    setFixedSize(881, 604);
    setWindowIcon(IconeMonitor());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    corpo_ = qt::CriarCorpoTarvimel(*this);
    layout_->addWidget(corpo_);

    popTrayIcon_ = new QMenu(this);
    restaurar_ = popTrayIcon_->addAction(QString::fromUtf8("Restaurar"));
    restaurar_->setObjectName("Restaurar");
    popTrayIcon_->addSeparator();
    sair_ = popTrayIcon_->addAction(QString::fromUtf8("Sair"));
    sair_->setObjectName("Sair");
    connect(restaurar_, &QAction::triggered, this, [this] { RestaurarClick(); });
    connect(sair_, &QAction::triggered, this, [this] { SairClick(); });

    trayIcon_ = new QSystemTrayIcon(IconeMonitor(), this);
    trayIcon_->setToolTip(QString::fromUtf8("Monitor de Contingência NFC-e"));
    trayIcon_->setContextMenu(popTrayIcon_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
        if (motivo == QSystemTrayIcon::DoubleClick) TrayIconDblClick();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) trayIcon_->show();

    // The heartbeat, alert and reload timers run from creation; the
    // transmission timer from the end of the start-up.
    connect(&tmrTransmissao_, &QTimer::timeout, this, [this] { tmrTransmissaoTimer(); });
    connect(&tmrEnviaEmail_, &QTimer::timeout, this, [this] { tmrEnviaEmailTimer(); });
    connect(&tmrAtividade_, &QTimer::timeout, this, [this] { tmrAtividadeTimer(); });
    connect(&tmrBuscaNotas_, &QTimer::timeout, this, [this] { tmrBuscaNotasTimer(); });
    ArmarTimer(tmrEnviaEmail_, kIntervaloEnviaEmail);
    ArmarTimer(tmrAtividade_, kIntervaloAtividade);
    ArmarTimer(tmrBuscaNotas_, kIntervaloBuscaNotas);
}

TFTarvimel::~TFTarvimel() = default;

void TFTarvimel::ArmarTimer(QTimer& timer, int intervaloMs) {
    // A Qt timer of 0 fires on every pass of the event loop: such a timer
    // stays off.
    timer.stop();
    if (intervaloMs <= 0) return;
    const int64_t escalado = static_cast<int64_t>(intervaloMs) * DuracaoMinutoMs() / 60000;
    timer.setInterval(static_cast<int>(escalado > 0 ? escalado : 1));
    timer.start();
}

ResultadoInicio TFTarvimel::FormCreate(SondasInicio sondas) {
    const ResultadoInicio resultado = InicioMonitor(*this, estado_, std::move(sondas)).Executar();
    // Without a tray the window is the only way back to the program.
    if ((resultado == ResultadoInicio::Pronto || resultado == ResultadoInicio::Falhou) &&
        !QSystemTrayIcon::isSystemTrayAvailable())
        RestaurarClick();
    return resultado;
}

void TFTarvimel::DefinirTitulo(const std::string& titulo) {
    QApplication::setApplicationName(QString::fromUtf8(kTituloAplicacao));
    setWindowTitle(QString::fromStdString(titulo));
}

bool TFTarvimel::AbrirConfiguracoes() {
    // The dialog waits on the user, the signer's settings program and the
    // test e-mail: nothing else starts meanwhile, and it opens over nothing.
    // The window's own buttons say so too while the dialog is up.
    OperacaoEmCurso operacao(estado_, OperacaoMonitor::Configuracao, this);
    if (!operacao.Iniciada()) return false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    const bool salvo = qt::AbrirConfiguracoes(this);
    operacao.Terminar();
    estado_.FDiretorioXML = BuscarDiretorioXML(ParamMonitor().Filial);
    // The timer was restarted with the new interval: show its time.
    if (salvo) {
        try {
            AtualizarRotulos();
        } catch (const std::exception&) {
        }
    }
    return salvo;
}

void TFTarvimel::CarregarNotas() {
    // A failure already told is not told again while the list stays unread:
    // only the log keeps it until a reload succeeds.
    std::optional<foundation::ui::ScopedThreadUserInterface> soLog;
    if (corpo_->RecargaFalhou()) soLog.emplace(std::make_shared<foundation::ui::LoggingUserInterface>());
    corpo_->CarregarNotas();
}
void TFTarvimel::AtualizarRotulos() {
    if (estado_.FProximaTentativa.IsNull())
        estado_.FProximaTentativa = foundation::Clock::Now().AddMinutes(ParamMonitor().Intervalo);
    corpo_->AtualizarRotulos();
}

void TFTarvimel::IniciarTimerTransmissao(int intervaloMs) { ArmarTimer(tmrTransmissao_, intervaloMs); }

void TFTarvimel::AjustarTimerTransmissao(int minutos) {
    ArmarTimer(tmrTransmissao_, minutos * 60000);
    estado_.FProximaTentativa = foundation::Clock::Now().AddMinutes(minutos);
}

void TFTarvimel::Ocultar() { hide(); }

void TFTarvimel::DefinirRegistroServicos(std::function<void()> registro) { RegistroServicos() = std::move(registro); }

void TFTarvimel::RegistrarServicos() {
    if (RegistroServicos()) RegistroServicos()();
}

std::vector<LinhaNota> TFTarvimel::LinhasNotas() { return corpo_->LinhasNotas(); }
void TFTarvimel::MarcarTransmitindo(const std::string& numero, const std::string& serie) {
    corpo_->MarcarTransmitindo(numero, serie);
}
void TFTarvimel::AtualizarAcoes(const EstadoMonitor& estado) { corpo_->AtualizarAcoes(estado); }
void TFTarvimel::AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem) {
    corpo_->AdicionarAlerta(numero, serie, mensagem);
}
void TFTarvimel::ExibirAlertas() { corpo_->ExibirAlertas(); }
void TFTarvimel::ExibirAlertaBandeja(const std::string& texto, int ticks) {
    corpo_->ExibirAlertaBandeja(texto, ticks);
}
void TFTarvimel::ProcessarMensagens() { foundation::ui::ProcessPendingEvents(); }

void TFTarvimel::btTransmissaoClick() {
    // Another operation is under way (a click that reached the window while
    // it waits): nothing starts over it.
    if (estado_.Ocupado()) return;
    try {
        if (GetConexaoMonitor().BancoDisponivel()) TransmissaoNotas(*this, estado_).TransmitirNotas(true, true);
    } catch (const std::exception& e) {
        foundation::ui::GetUserInterface()->ShowStandardMessage(e.what(), foundation::ui::TipoMensagem::Erro);
    }
    AtualizarRotulos();
}

void TFTarvimel::tmrTransmissaoTimer() {
    tmrTransmissao_.stop();
    // A tick's failure is reported as its run's are, and nothing here waits
    // for a dialog: the timer is armed again below.
    ExecucaoDesatendida desatendida(*this);
    std::string falha;
    try {
        if (ParamMonitor().Filial.empty()) InicioMonitor::LerIniMonitor(estado_);
        // A tick while another operation waits (a manual run, a
        // regeneration, the settings, an alert e-mail) skips its run; the
        // next attempt still moves on. While SEFAZ blocks the shop the tick
        // still sends the e-mails of notes already authorised.
        if (!estado_.Ocupado() && GetConexaoMonitor().BancoDisponivel()) {
            TransmissaoNotas run(*this, estado_);
            if (!emission::TConsumoIndevidoBO::getInstancia(&GetConexaoMonitor().Conexao())->emissaoBloqueadaSefaz())
                run.TransmitirNotas(false, false, &desatendida);
            else
                run.EnviarEmailsDevidos(&desatendida);
        }
    } catch (const std::exception& e) {
        falha = e.what();
    }
    estado_.FProximaTentativa = foundation::Clock::Now().AddMinutes(ParamMonitor().Intervalo);
    try {
        AtualizarRotulos();
    } catch (const std::exception&) {
    }
    ArmarTimer(tmrTransmissao_, ParamMonitor().Intervalo * 60000);
    if (!falha.empty()) {
        foundation::GetLog().Erro("TFTarvimel", falha);
        foundation::ui::GetUserInterface()->ShowStandardMessage(falha, foundation::ui::TipoMensagem::Erro);
    }
}

void TFTarvimel::TrayIconDblClick() { RestaurarClick(); }

void TFTarvimel::RestaurarClick() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFTarvimel::SairClick() { Encerrar("Sair"); }

void TFTarvimel::Encerrar(const std::string& motivo) {
    if (!estado_.FEncerrando) {
        try {
            foundation::GetLogArquivo().Info("TFTarvimel", "Encerrando o monitor: " + motivo + ".");
        } catch (const std::exception&) {
        }
    }
    estado_.FEncerrando = true;
    foundation::ui::RequestEnd();
    for (QTimer* t : {&tmrTransmissao_, &tmrEnviaEmail_, &tmrAtividade_, &tmrBuscaNotas_}) t->stop();
    // exit, not quit: quit asks the windows first, and this one refuses to
    // close. It also ends a modal dialog that is open; a run under way
    // returns to the message loop after the note in hand, which then ends.
    QApplication::exit(0);
}

void TFTarvimel::Finalizar() {
    try {
        if (GetConexaoMonitor().Conectada()) GetConexaoMonitor().Conexao().Close();
    } catch (const std::exception&) {
    }
    InicioMonitor::LiberarInstancia();
}

void TFTarvimel::tmrEnviaEmailTimer() {
    if (estado_.FEncerrando) return;
    // Another operation waits: the alert goes once it has ended, never
    // inside it.
    if (estado_.Ocupado()) {
        if (!emailAlertaAdiado_) {
            emailAlertaAdiado_ = true;
            QTimer::singleShot(kEsperaOcupadoMs, this, [this] {
                emailAlertaAdiado_ = false;
                tmrEnviaEmailTimer();
            });
        }
        return;
    }
    OperacaoEmCurso operacao(estado_, OperacaoMonitor::EmailAlerta, this);
    // No transmission failed: the log and the alerts list only.
    ExecucaoDesatendida desatendida(*this, "");
    VerificarPrazoEnvioMonitor();
}

void TFTarvimel::tmrAtividadeTimer() {
    if (GetConexaoMonitor().BancoDisponivel()) GravarAtividade(GetConexaoMonitor().Conexao(), ParamMonitor().Filial);
}

void TFTarvimel::tmrBuscaNotasTimer() {
    if (estado_.Ocupado()) return;
    RecarregarDesatendida();
}

void TFTarvimel::closeEvent(QCloseEvent* evento) {
    // Closing only sends the window back to the tray. Without a tray icon a
    // hidden window could never be shown again: it is minimised instead.
    evento->ignore();
    if (QSystemTrayIcon::isSystemTrayAvailable() && trayIcon_->isVisible())
        hide();
    else
        showMinimized();
}

void TFTarvimel::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    foundation::TThreadDataAnalyticsRest::RegistrarRotina(windowTitle().toStdString());
}

bool TFTarvimel::event(QEvent* evento) {
    // A run or a regeneration works on its rows: closing a dialog meanwhile
    // must not rebuild the list under it.
    if (evento->type() == QEvent::WindowActivate && !estado_.Ocupado()) RecarregarDesatendida();
    return QWidget::event(evento);
}

void TFTarvimel::RecarregarDesatendida() {
    // Nobody asked for this reload (the ten-minute timer, a dialog closed
    // activates the window again) and nobody may be at the screen: a failure
    // (the database down, a column gone) goes to the log, the alerts list and
    // a tray notice, never to a dialog, and once only (CarregarNotas).
    try {
        ExecucaoDesatendida desatendida(*this, kFalhaRecargaBandeja);
        CarregarNotas();
    } catch (const std::exception&) {
    }
}

}  // namespace monitor
