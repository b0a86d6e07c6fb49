#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "monitor/estado_monitor.h"
#include "monitor/inicio/plataforma_inicio.h"

namespace monitor {

// What the start-up asks of the main window.
class JanelaInicio {
public:
    virtual ~JanelaInicio() = default;
    virtual void DefinirTitulo(const std::string& titulo) = 0;
    // Shows the window in its normal state and opens the settings dialog
    // modally; true when the settings were saved.
    virtual bool AbrirConfiguracoes() = 0;
    virtual void CarregarNotas() = 0;
    virtual void AtualizarRotulos() = 0;
    // Arms the transmission timer (never with an interval of 0 or less).
    virtual void IniciarTimerTransmissao(int intervaloMs) = 0;
    virtual void Ocultar() = 0;
    // Extra registrations of the program (done once the session is set).
    virtual void RegistrarServicos() {}
};

// Where the start-up looks at the world; tests replace them.
struct SondasInicio {
    std::function<bool()> servidorAtivo = [] { return ServidorBancoAtivo(); };
    // The wait between two looks for the server (empty: the thread sleeps);
    // the program's own also reads the signals that end it.
    std::function<void(std::chrono::milliseconds)> dormir;
    std::chrono::milliseconds esperaServidor{5000};
    std::function<std::filesystem::path()> arquivoInstancia = [] { return ArquivoInstanciaUnica(); };
};

enum class ResultadoInicio {
    Pronto,          // the program lives in the tray
    OutraInstancia,  // a monitor already runs: exit
    SemBanco,        // no location of the database works: exit
    Falhou,          // a step failed: reported, the program stays without its timer
    Encerrado,       // asked to end during the start-up (a signal, "Cancelar"): exit
};

// Exit status of the program for each result.
int CodigoSaida(ResultadoInicio resultado);

inline constexpr const char* kTituloAplicacao = "Tarvimel";
inline constexpr const char* kCaptionJanela = "Monitor de contingência NFC-e - ";
inline constexpr const char* kAguardandoServidor = "Aguardando o servidor de banco de dados desta máquina.";
inline constexpr const char* kMensagemOutraInstancia =
    "O Monitor de Contingência já foi iniciado.\rSomente uma sessão é permitida.";
inline constexpr const char* kMensagemSemBanco =
    "O Monitor de Contingência não pode iniciar pelo seguinte motivo:\r\rNão foi possível conectar ao banco de "
    "dados no diretório informado no BDE ou arquivo Caminho.dir.\rEntre em contato imediatamente com o suporte da "
    "Zyn Informática!";

// The start-up sequence of the main window (FormCreate), in the order the
// program needs: wait for the local database server (not when the database
// is opened by the embedded engine), refuse a second instance, create the
// monitor connection, register the automatic start unless PARADIV forbids
// it, connect, read the settings (the settings dialog first when
// "tarvimel.ini" is missing), fill the session, load the settings, the
// NFC-e record and the list, start the log, set the labels and the
// transmission timer, and hide in the tray.
class InicioMonitor {
public:
    InicioMonitor(JanelaInicio& janela, EstadoMonitor& estado, SondasInicio sondas = {});
    ResultadoInicio Executar();

    // Reads "tarvimel.ini" into ParamMonitor and refreshes the XML folder
    // (LerIniMonitor of the window): true when the file exists.
    static bool LerIniMonitor(EstadoMonitor& estado);

private:
    void EsperarServidor();
    void Relatar(const std::exception& e);

    JanelaInicio& janela_;
    EstadoMonitor& estado_;
    SondasInicio sondas_;
    // Held for the process's life once taken.
    static std::unique_ptr<InstanciaUnica>& Instancia();

public:
    // Releases the single-instance lock and removes its file: the program
    // ends in order (tests release it between tests).
    static void LiberarInstancia();
};

}  // namespace monitor
