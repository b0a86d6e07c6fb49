#pragma once
#include <functional>
#include <string>

#include "foundation/util/date_time.h"
#include "monitor/lista/lista_notas.h"
#include "monitor/lista/proxima_tentativa.h"
#include "monitor/qt/corpo_tarvimel.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace foundation {
class SqlConnection;
}

namespace monitor::qt {

class TModeloNotas;

// What the list needs of the monitor around it.
struct ContextoLista {
    std::function<foundation::SqlConnection&()> conexao;  // the monitor's own connection
    std::function<std::string()> filial;                  // the configured branch
    std::function<int()> intervalo;                        // minutes between automatic runs
    std::function<bool()> transmissaoPermitida;            // false after a denial forbids runs
    // Where the time of the next automatic run is kept (null until first shown).
    std::function<foundation::DateTime&()> proximaTentativa;
    // The monitor's state: while an operation (a run, a regeneration, the
    // settings, an alert e-mail) is under way no button starts another,
    // whatever the marks (none: always free).
    std::function<const EstadoMonitor&()> estado;
};

// The body of the main window: the header picture, the grid of contingency
// notes, the buttons, the "Marcar Todas" box, the labels under the grid and
// the denial panel.
class TPainelNotas : public CorpoTarvimel {
    Q_OBJECT
public:
    static constexpr const char* kTextoUsoDenegado =
        "Atenção, houve NFC-e denegada, favor entrar em contato com o contador para verificar a situação fiscal da "
        "sua empresa junto à SEFAZ antes da emissão da próxima NFC-e. \r\nTentativas de emissão paralisadas. Após "
        "adequação basta transmitir a próxima nota via \"Quorvix NFC-e\".";

    explicit TPainelNotas(ContextoLista contexto, QWidget* parent = nullptr);
    ~TPainelNotas() override;

    QLabel* Cabecalho;
    QTableView* GridNotas;
    QPushButton* BtConfig;
    QPushButton* btTransmissao;
    QPushButton* btRegerar;
    QPushButton* BtAtualizar;
    QCheckBox* ckMarcarTodas;
    QLabel* LbContingencia;
    QLabel* Label3;
    QLabel* LbQtdeNotasConting;
    QLabel* LbProxAtuDesc;
    QLabel* LbProxAtu;
    QFrame* pnlMgsUsoDenegado;
    QLabel* lblUsoDenegado;

    TListaNotas& Lista() { return lista_; }
    TModeloNotas& Modelo() { return *modelo_; }

    // Rebuilds the list from the database (nothing while no branch is
    // configured): every mark cleared, "Marcar Todas" unchecked, the
    // buttons and labels recomputed. A failure goes to the error dialog.
    void CarregarNotas() override;
    // Pending count, next attempt, contingency state and the denial panel
    // (whether the next attempt shows is AtualizarAcoes's).
    void AtualizarRotulos() override;
    int ContarNotasPendentes() const { return lista_.ContarNotasPendentes(); }
    // The next automatic run: now + interval on first request.
    foundation::DateTime ProximaTentativa();

    bool RecargaFalhou() const override { return recargaFalhou_; }
    // A reload unless the monitor is busy (an operation works on a copy of the rows).
    void RecarregarSeLivre();

    // The heartbeat timer that "Atualizar" holds off around its reload.
    void DefinirTimerAtividade(QTimer* timer) { tmrAtividade_ = timer; }
    // What "Configurar" opens before the list is reloaded.
    void DefinirAcaoConfigurar(std::function<void()> acao) { acaoConfigurar_ = std::move(acao); }

    // The handlers of the grid, the box and the buttons.
    void GridNotasDblClick();
    void GridNotasKeyDown(int tecla);
    void ckMarcarTodasClick();
    void BtAtualizarClick();
    void BtConfigClick();
    // The one rule of the buttons and the box, from `estado` alone: all off
    // while the monitor is busy; otherwise "Atualizar", "Marcar Todas" and
    // "Configurar" on, and "Transmitir" and "Regerar XML" on when some row
    // is marked and no marked row is denied. The next-attempt labels are
    // hidden while a run works. Called at every marking and reload (with the
    // context's state) and at an operation's start and end.
    void AtualizarAcoes(const EstadoMonitor& estado) override;

    // What a transmission run uses of the list: a copy of its rows, the
    // "Transmitindo" text, the alerts list and the tray notification.
    std::vector<LinhaNota> LinhasNotas() override;
    void MarcarTransmitindo(const std::string& numero, const std::string& serie) override;
    void AdicionarAlerta(const std::string& numero, const std::string& serie, const std::string& mensagem) override;
    void ExibirAlertas() override;
    void ExibirAlertaBandeja(const std::string& texto, int ticks) override;

signals:
    void transmitirSolicitado();
    void regerarSolicitado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Montar();
    void AlternarLinhaAtual();
    const EstadoMonitor& Estado() const;
    bool MonitorOcupado() const { return Estado().Ocupado(); }

    ContextoLista contexto_;
    TListaNotas lista_;
    TModeloNotas* modelo_;
    foundation::DateTime proximaPropria_;  // when the context keeps none
    bool recargaFalhou_ = false;
    QTimer* tmrAtividade_ = nullptr;
    std::function<void()> acaoConfigurar_;
};

}  // namespace monitor::qt
