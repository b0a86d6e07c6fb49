#pragma once
// The SAT answer window: a device answer field by field, each with its
// label, and a button that saves it to the LOGSAT folder.
#include <QDialog>
#include <string>

#include "devices/sat_mfe/resposta_sat.h"

class QFrame;
class QPushButton;
class QScrollArea;

namespace devices::sat_mfe {

class TFRespostaSAT : public QDialog {
    Q_OBJECT
public:
    explicit TFRespostaSAT(QWidget* pai = nullptr);

    // Shows the answer of the operation modally when it has rows to show;
    // always true.
    static bool ExibirResposta(const std::string& nomeFuncao, const std::string& resposta);
    // Builds the rows (see TRespostaSAT::MontarCampos).
    bool MontarCampos(const std::string& nomeFuncao, const std::string& resposta);

    const TRespostaSAT& Resposta() const { return resposta_; }
    QScrollArea* ScrollCampos() const { return scrollCampos_; }
    QPushButton* BtOk() const { return btOk_; }
    QPushButton* BtSalvarLog() const { return btSalvarLog_; }

    // The window that ExibirResposta is showing (tests look at it); null otherwise.
    static TFRespostaSAT* Atual();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    TRespostaSAT resposta_;
    QScrollArea* scrollCampos_;
    QWidget* campos_;
    QPushButton* btOk_;
    QPushButton* btSalvarLog_;
};

// Lets the MFE device show its answers in this window.
void RegistrarTelaRespostaSAT();

}  // namespace devices::sat_mfe
