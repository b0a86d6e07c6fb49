// The program entry (ProgramaPrincipal): module code and version first,
// then the application, the main window with its start-up, and the
// message loop.
#include <QApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "bindings/soap/registrar_tipos_soap.h"
#include "foundation/mail/qt/fenviar_email_nfce.h"
#include "foundation/ui/qt/qt_user_interface.h"
#include "foundation/util/modulo.h"
#include "monitor/globais.h"
#include "monitor/politica_memoria.h"
#include "monitor/qt/ftarvimel.h"
#include "monitor/qt/sinais_encerramento.h"

namespace {

int ProgramaPrincipal(int argc, char** argv) {
    monitor::AplicarPoliticaMemoria();
    foundation::DefinirCodigoModulo(monitor::kCodigoModulo);
    bindings::soap::RegistrarTiposSoap();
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
    // "Configurar envio e-mail" of the settings dialog shows this dialog.
    foundation::mail::RegistrarInteracaoEmailQt();
    monitor::TFTarvimel janela;
    // A signal taken at any stage asks the window to end: the start-up's
    // waits and dialogs stop at it, and the event loop ends.
    monitor::qt::TSinaisEncerramento sinais(
        [&janela](int sinal) { janela.Encerrar(sinal == SIGTERM ? "SIGTERM" : "SIGINT"); });
    monitor::SondasInicio sondas;
    sondas.dormir = [&sinais](std::chrono::milliseconds tempo) { sinais.Esperar(tempo); };
    const monitor::ResultadoInicio resultado = janela.FormCreate(std::move(sondas));
    if (janela.Estado().FEncerrando) {
        janela.Finalizar();
        return 0;
    }
    if (resultado == monitor::ResultadoInicio::OutraInstancia || resultado == monitor::ResultadoInicio::SemBanco)
        return monitor::CodigoSaida(resultado);
    const int codigo = app.exec();
    janela.Finalizar();
    return codigo;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread or library starts: every thread inherits the mask,
    // so SIGTERM and SIGINT reach no handler and wait to be read (above).
    monitor::qt::BloquearSinaisEncerramento();
    return ProgramaPrincipal(argc, argv);
}
