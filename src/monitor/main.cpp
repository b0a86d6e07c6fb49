// The program entry (ProgramaPrincipal): module code and version first,
// then the application, the main window with its start-up, and the
// message loop.
#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "foundation/ui/qt/qt_user_interface.h"
#include "foundation/util/modulo.h"
#include "monitor/globais.h"
#include "monitor/qt/ftarvimel.h"

namespace {

int ProgramaPrincipal(int argc, char** argv) {
    foundation::DefinirCodigoModulo(monitor::kCodigoModulo);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        std::fprintf(stderr,
                     "DavavorUVId: não há tela gráfica (DISPLAY vazio).\n"
                     "Para rodar sem tela: xvfb-run -a %s\n",
                     argv[0]);
        return 4;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    foundation::ui::qt::InstalarInterfaceQt();
    monitor::TFTarvimel janela;
    const monitor::ResultadoInicio resultado = janela.FormCreate();
    if (resultado == monitor::ResultadoInicio::OutraInstancia || resultado == monitor::ResultadoInicio::SemBanco)
        return monitor::CodigoSaida(resultado);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) { return ProgramaPrincipal(argc, argv); }
