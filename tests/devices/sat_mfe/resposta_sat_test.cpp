// ctest-label: sat-mfe
#include "devices/sat_mfe/resposta_sat.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/sat_mfe/mfe.h"
#include "devices/sat_mfe/qt/tela_resposta_sat.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/date_time.h"
#include "support/temp_dir.h"

using namespace devices::sat_mfe;
using foundation::ui::RecordingUserInterface;

namespace {

std::vector<std::string> Rotulos(const TRespostaSAT& r) {
    std::vector<std::string> v;
    for (const auto& l : r.Linhas) v.push_back(l.rotulo);
    return v;
}

TEST(RespostaSAT, RowsLabelsAndWidth) {
    const struct {
        const char* funcao;
        std::string resposta;
        std::vector<std::string> rotulos;
        int largura;
    } casos[] = {
        // an operation without a label table: empty labels
        {"EnviarDadosVenda", "1|06000|0000|ok", {"", "", "", ""}, 507},
        // a code ending in 99: the common labels; the empty last field is lost
        {"EnviarDadosVenda", "1|06099|Erro|", {"Número da sessão", "Código de retorno", "Mensagem de retorno"}, 507},
        {"ConsultarSAT", "1|08000|Em operação", {"Número da sessão", "Código de retorno", "Mensagem de retorno"}, 507},
        {"TesteFimAFim", "1|09000|a|b|c|d|e|f|g",
         {"Número da sessão", "Código de retorno", "Mensagem de retorno", "Código da mensagem SEFAZ",
          "Mensagem SEFAZ", "Cupom fiscal eletrônico", "TimeStamp", "Número do cupom fiscal eletrônico",
          "Chave de consulta"},
         507},
        // 11 fields widen the window
        {"Outra", "1|2|3|4|5|6|7|8|9|10|11", std::vector<std::string>(11, ""), 525},
    };
    for (const auto& c : casos) {
        TRespostaSAT r;
        ASSERT_TRUE(r.MontarCampos(c.funcao, c.resposta)) << c.resposta;
        EXPECT_EQ(Rotulos(r), c.rotulos) << c.resposta;
        EXPECT_EQ(r.Largura, c.largura) << c.resposta;
        EXPECT_EQ(r.Linhas.back().topo, static_cast<int>(r.Linhas.size() - 1) * 26);
    }
    // 30 fields of the operational status: rows 29 and 30 unlabelled
    std::string status = "1|10000";
    for (int i = 3; i <= 30; ++i) status += "|v" + std::to_string(i);
    TRespostaSAT r;
    ASSERT_TRUE(r.MontarCampos("ConsultarStatusOperacional", status));
    ASSERT_EQ(r.Linhas.size(), 30u);
    EXPECT_EQ(r.Linhas[27].rotulo, "Estado de operação");
    EXPECT_EQ(r.Linhas[28].rotulo, "");
    EXPECT_EQ(r.Linhas[29].rotulo, "");
    EXPECT_FALSE(TRespostaSAT().MontarCampos("ConsultarSAT", "sozinho"));
}

TEST(RespostaSAT, ARejectedSaleShowsItsRejectionInstead) {
    auto ui = std::make_shared<RecordingUserInterface>();
    foundation::ui::SetUserInterface(ui);
    TRespostaSAT r;
    EXPECT_FALSE(r.MontarCampos("EnviarDadosVenda", "1|06010|1203|Rejeitado"));
    EXPECT_FALSE(r.MontarCampos("EnviarDadosVenda", "1|06010|1300|Rejeitado"));  // not a sale rejection
    EXPECT_EQ(ui->Textos(RecordingUserInterface::Tipo::Mensagem),
              (std::vector<std::string>{
                  "Não foi possível emitir o cupom fiscal eletrônico!\rRejeição: Emitente não autorizado para uso do SAT.",
                  "Não foi possível emitir o cupom fiscal eletrônico!\r"}));
    EXPECT_TRUE(r.Linhas.empty());
    foundation::ui::SetUserInterface(nullptr);
}

TEST(RespostaSAT, LogLinesAndTwoSavesInOneSecondShareTheFile) {
    testsupport::ProgramFolderGuard pasta;
    auto ui = std::make_shared<RecordingUserInterface>();
    foundation::ui::SetUserInterface(ui);
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2026, 12, 12, 15, 30, 10));
    TRespostaSAT r;
    r.NomeFuncao = "ConsultarSAT";
    ASSERT_TRUE(r.MontarCampos("ConsultarSAT", "1|08000|Em operação"));
    EXPECT_EQ(r.TextoLog, "Número da sessão : 1\r\nCódigo de retorno : 08000\r\nMensagem de retorno : Em operação");
    r.SalvarLog();
    r.SalvarLog();
    const auto arquivo = pasta.path() / "LOGSAT" / "LOGSAT12122026153010.LOG";
    const std::string linhas = "FUNCAO: ConsultarSAT\r\nRESPOSTA: " + r.TextoLog + "\r\n";
    EXPECT_EQ(testsupport::ReadFile(arquivo), linhas + linhas);
    const auto avisos = ui->Textos(RecordingUserInterface::Tipo::MensagemPadrao);
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0], "Log " + pasta.path().string() + "/LOGSAT/LOGSAT12122026153010.LOG salvo com sucesso!");
    foundation::ui::SetUserInterface(nullptr);
}

// A log that could not be written says so, never "salvo com sucesso!": a
// device that takes no more bytes, a folder in the file's place, a file in
// the folder's place.
TEST(RespostaSAT, ALogThatCannotBeWrittenIsReportedAsNotSaved) {
    namespace fs = std::filesystem;
    foundation::ScopedClock relogio(foundation::DateTime::FromParts(2026, 12, 12, 15, 30, 10));
    const struct {
        const char* caso;
        std::function<void(const fs::path& pasta)> preparar;
        std::string aviso;  // the beginning of the message
    } casos[] = {
        {"a full device",
         [](const fs::path& pasta) {
             fs::create_directories(pasta / "LOGSAT");
             fs::create_symlink("/dev/full", pasta / "LOGSAT" / "LOGSAT12122026153010.LOG");
         },
         "Não foi possível salvar o Log.\rMotivo: "},
        {"a folder in the file's place",
         [](const fs::path& pasta) { fs::create_directories(pasta / "LOGSAT" / "LOGSAT12122026153010.LOG"); },
         "Não foi possível salvar o Log.\rMotivo: "},
        {"a file in the folder's place", [](const fs::path& pasta) { testsupport::WriteFile(pasta / "LOGSAT", "x"); },
         "Diretório de armazenamento de Logs não encontrado: \r\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::ProgramFolderGuard pasta;
        c.preparar(pasta.path());
        auto ui = std::make_shared<RecordingUserInterface>();
        foundation::ui::SetUserInterface(ui);
        TRespostaSAT r;
        r.NomeFuncao = "ConsultarSAT";
        ASSERT_TRUE(r.MontarCampos("ConsultarSAT", "1|08000|Em operação"));
        r.SalvarLog();
        const auto avisos = ui->Textos(RecordingUserInterface::Tipo::MensagemPadrao);
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].rfind(c.aviso, 0), 0u) << avisos[0];
        EXPECT_EQ(avisos[0].find("salvo com sucesso"), std::string::npos) << avisos[0];
        foundation::ui::SetUserInterface(nullptr);
    }
}

// A sale or cancellation answer has no label table: every field is still
// logged, by its value, and a labelled answer keeps its labels.
TEST(RespostaSAT, TheLogOfAnUnlabelledAnswerHoldsEveryField) {
    struct Caso {
        std::string funcao, resposta, log;
    } casos[] = {
        {"EnviarDadosVenda", "123|06000|0000|Emitido com sucesso", "123\r\n06000\r\n0000\r\nEmitido com sucesso"},
        {"CancelarUltimaVenda", "9|07001||Falha", "9\r\n07001\r\n\r\nFalha"},
        {"EnviarDadosVenda", "5|06099|Erro", "Número da sessão : 5\r\nCódigo de retorno : 06099\r\nMensagem de retorno : Erro"},
    };
    for (const Caso& c : casos) {
        TRespostaSAT r;
        ASSERT_TRUE(r.MontarCampos(c.funcao, c.resposta)) << c.resposta;
        EXPECT_EQ(r.TextoLog, c.log) << c.resposta;
    }
}

TEST(TelaRespostaSAT, ShowsOneRowPerField) {
    int argc = 1;
    char nome[] = "teste";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);
    TFRespostaSAT janela;
    janela.setWindowTitle("Resposta S@T - ConsultarStatusOperacional");
    std::string status = "123456|10000|Resposta com Sucesso|0000|";
    for (int i = 5; i <= 12; ++i) status += "|campo " + std::to_string(i);
    ASSERT_TRUE(janela.MontarCampos("ConsultarStatusOperacional", status));
    EXPECT_EQ(janela.width(), 525);
    const auto rotulos = janela.ScrollCampos()->widget()->findChildren<QLabel*>();
    EXPECT_EQ(rotulos.size(), 2 * static_cast<int>(janela.Resposta().Linhas.size()));
    EXPECT_EQ(janela.BtOk()->text(), "F4 - Ok");
    EXPECT_EQ(janela.BtSalvarLog()->text(), "F3 - Salvar Log");
    janela.show();
    app.processEvents();
    if (const char* png = std::getenv("NFCE_SCREENSHOT")) janela.grab().save(png);

    // shown modally by the MFE's hook, closed with its F4 key
    RegistrarTelaRespostaSAT();
    bool vista = false;
    QTimer::singleShot(0, [&] {
        if (TFRespostaSAT* atual = TFRespostaSAT::Atual()) {
            vista = atual->windowTitle() == "Resposta S@T - CancelarUltimaVenda";
            atual->BtOk()->click();
        }
    });
    TMFE::ExibirResposta("CancelarUltimaVenda", "1|07001|Falha");
    EXPECT_TRUE(vista);
    TMFE::ExibirResposta = nullptr;
}

}  // namespace
