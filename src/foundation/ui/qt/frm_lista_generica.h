#pragma once
#include <QDialog>

#include "foundation/ui/lista_mensagens.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace foundation::ui::qt {

// The window of the message list: code, description, grade, message and a
// details column, coloured by kind; a lower panel with the legend and the
// "Não exibir" box in inconsistency mode; Ok, Não, Sair and Exportar.
class TfrmListaGenerica : public QDialog {
    Q_OBJECT
public:
    TfrmListaGenerica(TListaMensagens& lista, const TExibicaoLista& exibicao, QWidget* parent = nullptr);

    // Grid columns, in grid order.
    enum Coluna { colCodigo = 0, colDescricao, colGrade, colMensagem, colDetalhes, colPicklist, colQuantidade };

    QTableWidget* Grid;
    QWidget* PainelInferior;
    QCheckBox* ChkNaoExibir;
    QPushButton* BtnOk;
    QPushButton* BtnNao;
    QPushButton* BtnSair;
    QPushButton* BtnExportar;

    // Fills the grid from the list (after a change or a sort).
    void Preencher();
    // Export: asks for the file, writes it, tells the outcome.
    void ExportarListaMensagens();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Ok();
    void MostrarDetalhe(int linha, int coluna);

    TListaMensagens& lista_;
    TExibicaoLista exibicao_;
};

// The window as the list's registered window: shows it modally.
class JanelaListaMensagensQt : public JanelaListaMensagens {
public:
    int Exibir(TListaMensagens& lista, const TExibicaoLista& exibicao) override;
};

}  // namespace foundation::ui::qt
