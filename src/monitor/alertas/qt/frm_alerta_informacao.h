#pragma once
#include <QDialog>
#include <vector>

#include "monitor/alertas/lista_alertas.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace monitor::qt {

// "Alertas e Informações": the grid of a run's problems, coloured by kind,
// and a details page of the current row.
class TfrmAlertaInformacao : public QDialog {
    Q_OBJECT
public:
    enum Coluna { colNumeroNFCe = 0, colSerieNFCe, colMensagem, colQuantidade };

    explicit TfrmAlertaInformacao(std::vector<TAlertaInformacao> alertas, QWidget* parent = nullptr);

    QStackedWidget* pgcMensagens;
    QWidget* tabMensagens;
    QWidget* tabInfoAvancada;
    QTableWidget* dbgMensagens;
    QLineEdit* edtNumero;
    QLineEdit* edtSerie;
    QPlainTextEdit* mmMensagem;
    QPushButton* btnOk;
    QPushButton* btnVoltar;

    // Background of a row of that kind; invalid for an unknown kind.
    static QColor CorDoTipo(int tipo);

    // The details page of a row, and back to the grid.
    void MostrarDetalhes(int linha);
    void MostrarGrade();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<TAlertaInformacao> alertas_;
};

// Registers the window as the one the alerts list is shown in, centred on
// `principal`.
void RegistrarJanelaAlertasQt(QWidget* principal);

}  // namespace monitor::qt
