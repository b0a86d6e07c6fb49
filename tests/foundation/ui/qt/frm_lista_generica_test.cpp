// ctest-label: erp
#include "foundation/ui/qt/frm_lista_generica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <QHeaderView>
#include <QKeyEvent>

#include "foundation/ui/recording_user_interface.h"

using namespace foundation;
using foundation::ui::qt::TfrmListaGenerica;

namespace {

// Checks the list window against the shared message list it displays. AdicionarMensagemLista fills
// the list, PrepararExibicao turns the mode asked for into an optional display description, and
// TfrmListaGenerica is built from both. The list is a single instance, so the fixture clears it
// around each test. Questions and warnings go to a recording interface, which answers in place of
// a user.
int argc = 1;
char nome[] = "frm_lista_generica_test";
// QApplication keeps referring to argc and argv for as long as it lives, so they are globals and
// not locals of SetUp. The null ends the array as in main.
char* argv[] = {nome, nullptr};

// Only the press is sent: Esc is handled on the press.
void Tecla(QWidget* alvo, int tecla) {
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(alvo, &press);
}

class FrmListaGenerica : public ::testing::Test {
protected:
    void SetUp() override {
        // No widget can be created before the application. As a member it goes away with the
        // fixture, after the windows local to the test body.
        app_ = std::make_unique<QApplication>(argc, argv);
        LimparListaMensagens();
        // The flag belongs to the single list too, and clearing the messages is not relied on to
        // reset it.
        lista().SetNaoExibirInformacoes(false);
    }
    void TearDown() override { LimparListaMensagens(); }
    static TListaMensagens& lista() { return TListaMensagens::getInstancia(); }
    std::unique_ptr<QApplication> app_;
};

TEST_F(FrmListaGenerica, ShowsTheColumnsOfTheModeAndColoursByKind) {
    AdicionarMensagemLista("0000000000123", "ARROZ", "Alerta", "detalhe", tmlAlerta, "");
    AdicionarMensagemLista("000002", "FEIJAO", "Erro", "", tmlErro, "");
    auto e = lista().PrepararExibicao(false, "", true, false);
    // Stops the test here if there is nothing to display, as *e on an empty optional is undefined.
    ASSERT_TRUE(e.has_value());
    TfrmListaGenerica janela(lista(), *e);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Lista de Inconsistências"));
    EXPECT_EQ(janela.Grid->rowCount(), 2);
    EXPECT_EQ(janela.Grid->item(0, TfrmListaGenerica::colCodigo)->text(), QStringLiteral("0000000000123"));
    EXPECT_TRUE(janela.Grid->isColumnHidden(TfrmListaGenerica::colGrade));
    EXPECT_FALSE(janela.Grid->isColumnHidden(TfrmListaGenerica::colMensagem));
    EXPECT_FALSE(janela.Grid->isColumnHidden(TfrmListaGenerica::colDetalhes));
    EXPECT_TRUE(janela.Grid->isColumnHidden(TfrmListaGenerica::colPicklist));
    EXPECT_FALSE(janela.PainelInferior->isHidden());
    // Rows follow the order of insertion: the alert is row 0, the error row 1.
    EXPECT_EQ(janela.Grid->item(0, 0)->background().color(), QColor(Qt::yellow));
    EXPECT_EQ(janela.Grid->item(1, 0)->background().color(), QColor(255, 159, 159));
    EXPECT_TRUE(janela.BtnNao->isHidden());

    // The box of the window is the list's.
    janela.ChkNaoExibir->setChecked(true);
    EXPECT_TRUE(lista().NaoExibirInformacoes());
    // Put back by hand, because the flag outlives the window.
    lista().SetNaoExibirInformacoes(false);

    // Clicking a title sorts the list by that column.
    janela.Grid->horizontalHeader()->sectionClicked(TfrmListaGenerica::colCodigo);
    // Matches ascending text order: the sixth character decides, '0' before '2'. By number, 2
    // would come before 123.
    EXPECT_EQ(janela.Grid->item(0, TfrmListaGenerica::colCodigo)->text(), QStringLiteral("0000000000123"));
    janela.Grid->horizontalHeader()->sectionClicked(TfrmListaGenerica::colDescricao);
    EXPECT_EQ(janela.Grid->item(0, TfrmListaGenerica::colDescricao)->text(), QStringLiteral("ARROZ"));
}

TEST_F(FrmListaGenerica, ListModeAndEscapeAsksFirst) {
    AdicionarMensagemLista("000001", "ARROZ", "m", "", tmlInformacao, "");
    // The first argument is the one that differs from the other tests; with true the window is a
    // plain list, without the lower panel and the message column.
    auto e = lista().PrepararExibicao(true, "", true, false);
    TfrmListaGenerica janela(lista(), *e);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Lista"));
    EXPECT_TRUE(janela.PainelInferior->isHidden());
    EXPECT_TRUE(janela.Grid->isColumnHidden(TfrmListaGenerica::colMensagem));

    ui::ScopedRecordingUserInterface gravacao;
    // The answer has to be set before the key, since the question is asked and answered inside
    // Tecla.
    gravacao->ResponderConfirmacao(false);
    janela.show();
    Tecla(&janela, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    gravacao->ResponderConfirmacao(true);
    Tecla(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), 2);
    const auto perguntas = gravacao->Textos(ui::RecordingUserInterface::Tipo::Confirmacao);
    // Two questions for two presses: a refused close does not stop the next Esc from asking again.
    ASSERT_EQ(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[0], "Deseja fechar esta tela?");
}

TEST_F(FrmListaGenerica, ExportOfAnEmptyListWarns) {
    AdicionarMensagemLista("000001", "ARROZ", "m", "", tmlAlerta, "");
    auto e = lista().PrepararExibicao(false, "", true, false);
    TfrmListaGenerica janela(lista(), *e);
    // Emptied only after the window was built with one entry, so the warning depends on the list
    // at the moment of the click.
    LimparListaMensagens();
    ui::ScopedRecordingUserInterface gravacao;
    janela.BtnExportar->click();
    const auto chamadas = gravacao->Chamadas();
    // Exactly one call: the warning, with no further prompt after it.
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].texto, "Não há dados para exportar.");
    EXPECT_EQ(chamadas[0].tipoMensagem, ui::TipoMensagem::Alerta);
}

}  // namespace
