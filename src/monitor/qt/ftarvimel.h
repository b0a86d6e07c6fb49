#pragma once
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "monitor/estado_monitor.h"
#include "monitor/inicio/inicio_monitor.h"
#include "monitor/transmissao/transmissao_notas.h"

class QAction;
class QMenu;
class QVBoxLayout;

namespace monitor {

namespace qt {
class CorpoTarvimel;
}

// The main window: caption with the version, fixed client area, the tray
// icon with its menu, the four timers and the body (the note list). Closing
// it hides it in the tray (minimises it when there is no tray); the tray
// menu's "Sair", SIGTERM and SIGINT end the program.
class TFTarvimel : public QWidget, public JanelaInicio, public JanelaTransmissao {
    Q_OBJECT
public:
    explicit TFTarvimel(QWidget* pai = nullptr);
    ~TFTarvimel() override;

    // The start-up sequence (FormCreate).
    ResultadoInicio FormCreate(SondasInicio sondas = {});

    EstadoMonitor& Estado() { return estado_; }
    qt::CorpoTarvimel* Corpo() const { return corpo_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    QAction* Restaurar() const { return restaurar_; }
    QAction* Sair() const { return sair_; }

    QTimer& tmrTransmissao() { return tmrTransmissao_; }
    QTimer& tmrEnviaEmail() { return tmrEnviaEmail_; }
    QTimer& tmrAtividade() { return tmrAtividade_; }
    QTimer& tmrBuscaNotas() { return tmrBuscaNotas_; }

    // JanelaInicio
    void DefinirTitulo(const std::string& titulo) override;
    bool AbrirConfiguracoes() override;
    // The list read anew; a failure is told once until a reload succeeds.
    void CarregarNotas() override;
    void AtualizarRotulos() override;
    void IniciarTimerTransmissao(int intervaloMs) override;
    void Ocultar() override;

    // Runs once the session is set at start-up (registrations of the program).
    static void DefinirRegistroServicos(std::function<void()> registro);
    void RegistrarServicos() override;

    // JanelaTransmissao (the body answers).
    std::vector<LinhaNota> LinhasNotas() override;
    void MarcarTransmitindo(const std::string& numero, const std::string& serie) override;
    // The body's actions and next-attempt labels follow `estado`, whatever the window keeps.
    void AtualizarAcoes(const EstadoMonitor& estado) override;
    void AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem) override;
    void ExibirAlertas() override;
    void ExibirAlertaBandeja(const std::string& texto, int ticks) override;
    void ProcessarMensagens() override;

    // The Transmit button: a manual run of the marked notes.
    void btTransmissaoClick();
    // The transmission timer's tick: an automatic run of every note.
    void tmrTransmissaoTimer();

    // Tray and window handlers.
    void TrayIconDblClick();
    void RestaurarClick();
    void SairClick();

    // The program ends in order ("Sair", SIGTERM, SIGINT): no new run
    // starts, a run under way stops after the note in hand, and the message
    // loop ends. `motivo` goes to the log.
    void Encerrar(const std::string& motivo);
    // After the message loop: the database closed, the single-instance
    // lock released and its file removed.
    void Finalizar();

    // Timer handlers.
    void tmrEnviaEmailTimer();
    void tmrAtividadeTimer();
    void tmrBuscaNotasTimer();

    // The interval of the transmission timer (minutes) as the settings
    // dialog changes it: off, new interval, on (never with 0 or less).
    void AjustarTimerTransmissao(int minutos);

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    static void ArmarTimer(QTimer& timer, int intervaloMs);
    // A reload nobody asked for: its failure waits on no dialog.
    void RecarregarDesatendida();

    EstadoMonitor estado_;
    QVBoxLayout* layout_ = nullptr;
    qt::CorpoTarvimel* corpo_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* popTrayIcon_ = nullptr;
    QAction* restaurar_ = nullptr;
    QAction* sair_ = nullptr;
    QTimer tmrTransmissao_;
    QTimer tmrEnviaEmail_;
    QTimer tmrAtividade_;
    QTimer tmrBuscaNotas_;
    bool emailAlertaAdiado_ = false;  // a deadline alert waits for the operation under way
};

}  // namespace monitor
