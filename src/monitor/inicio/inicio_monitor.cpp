#include "monitor/inicio/inicio_monitor.h"

#include <thread>

#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/parameters/para_div.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/date_time.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"

using foundation::ui::GetUserInterface;
using foundation::ui::TipoMensagem;

namespace monitor {

int CodigoSaida(ResultadoInicio resultado) {
    switch (resultado) {
        case ResultadoInicio::Pronto:
        case ResultadoInicio::Falhou:
        case ResultadoInicio::Encerrado:
            return 0;
        case ResultadoInicio::OutraInstancia:
            return 2;
        case ResultadoInicio::SemBanco:
            return 3;
    }
    return 1;
}

InicioMonitor::InicioMonitor(JanelaInicio& janela, EstadoMonitor& estado, SondasInicio sondas)
    : janela_(janela), estado_(estado), sondas_(std::move(sondas)) {}

std::unique_ptr<InstanciaUnica>& InicioMonitor::Instancia() {
    static std::unique_ptr<InstanciaUnica> instancia;
    return instancia;
}

void InicioMonitor::LiberarInstancia() { Instancia().reset(); }

bool InicioMonitor::LerIniMonitor(EstadoMonitor& estado) {
    const bool lido = monitor::LerIniMonitor(ParamMonitor());
    estado.FDiretorioXML = BuscarDiretorioXML(ParamMonitor().Filial);
    return lido;
}

void InicioMonitor::EsperarServidor() {
    // The embedded engine opens a database file itself: no server process
    // will ever appear for it.
    if (!CaminhoUsaServidor(CriarConexao().CaminhoLocalizado())) return;
    for (bool primeira = true; !sondas_.servidorAtivo(); primeira = false) {
        // Nothing is on screen meanwhile: the log says what the program waits for.
        if (primeira) foundation::GetLogArquivo().Info("TFTarvimel", kAguardandoServidor);
        if (sondas_.dormir)
            sondas_.dormir(sondas_.esperaServidor);
        else
            std::this_thread::sleep_for(sondas_.esperaServidor);
        if (estado_.FEncerrando) return;
    }
}

void InicioMonitor::Relatar(const std::exception& e) {
    foundation::GetLogArquivo().Erro("TFTarvimel", e.what());
    GetUserInterface()->ShowStandardMessage(e.what(), TipoMensagem::Erro);
}

ResultadoInicio InicioMonitor::Executar() {
    // The program may be asked to end (a signal, "Cancelar" at the first
    // start) during any wait or dialog below: the start-up stops there.
    // 1. The database server of this machine must run first.
    EsperarServidor();
    if (estado_.FEncerrando) return ResultadoInicio::Encerrado;

    // 2. One monitor at a time.
    auto instancia = std::make_unique<InstanciaUnica>(sondas_.arquivoInstancia());
    if (!instancia->Obtida()) {
        GetUserInterface()->ShowMessage(kMensagemOutraInstancia, TipoMensagem::Alerta,
                                        foundation::ui::BotoesMensagem::Ok);
        return ResultadoInicio::OutraInstancia;
    }
    Instancia() = std::move(instancia);

    // 3-4.
    janela_.DefinirTitulo(std::string(kCaptionJanela) + VersaoPrograma());
    CriarConexao();

    // 5. Automatic start at logon, unless the ERP forbids it. This read
    // goes through the shared connection, which finds the database by its
    // own rules. When it cannot read the parameter the registration waits
    // for the next start: the monitor's own search below decides whether
    // the program can run, and says so.
    try {
        if (foundation::TParametrosBO::getInstancia(nullptr)->getParaDiv("TARVIMELNAOREGWINDOWS")->CampoInteger == 0)
            RegistrarInicioWindows(true);
    } catch (const std::exception& e) {
        foundation::GetLogArquivo().Erro("TFTarvimel", e.what());
    }

    // 6. The monitor's own connection.
    if (!GetConexaoMonitor().BancoDisponivel()) {
        // The screen keeps its text; the log says where the database was
        // looked for and why each place failed.
        std::string relato = kMensagemSemBanco;
        for (const std::string& tentativa : GetConexaoMonitor().Tentativas()) relato += "\r" + tentativa;
        foundation::GetLogArquivo().Erro("TFTarvimel", relato);
        GetUserInterface()->ShowMessage(kMensagemSemBanco, TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
        return ResultadoInicio::SemBanco;
    }

    try {
        // 7. Without "tarvimel.ini" the settings come first. The XML folder
        // follows what the dialog saved.
        if (!LerIniMonitor(estado_)) {
            janela_.AbrirConfiguracoes();
            if (estado_.FEncerrando) return ResultadoInicio::Encerrado;
            estado_.FDiretorioXML = BuscarDiretorioXML(ParamMonitor().Filial);
        }

        // 8. The session of the branch.
        DefinirCodEmpresaGlobal(ParamMonitor().Filial);
        auto& sessao = foundation::GetSessao();
        sessao.setFilialLogada(ParamMonitor().Filial, &GetConexaoMonitor().Conexao());
        sessao.setModulo("NFC");
        sessao.links().EmissaoNFCe = true;
        janela_.RegistrarServicos();
    } catch (const std::exception& e) {
        Relatar(e);
        return estado_.FEncerrando ? ResultadoInicio::Encerrado : ResultadoInicio::Falhou;
    }

    // 9-11. A failure here is reported, and the program still gets its log
    // and its transmission timer: the next run or reload may well succeed.
    bool falhou = false;
    try {
        CarregarConfiguracoesMonitor();
        CarregarConfigNFCe();
        janela_.CarregarNotas();
    } catch (const std::exception& e) {
        Relatar(e);
        falhou = true;
    }

    if (estado_.FEncerrando) return ResultadoInicio::Encerrado;

    // 12-16.
    foundation::IniciarLog("DavavorUVId", ConfigNFCe().GerarLog ? "S" : "N");
    try {
        janela_.AtualizarRotulos();
    } catch (const std::exception& e) {
        Relatar(e);
        falhou = true;
    }
    if (estado_.FEncerrando) return ResultadoInicio::Encerrado;
    if (ParamMonitor().Intervalo > 0) janela_.IniciarTimerTransmissao(ParamMonitor().Intervalo * 60000);
    janela_.Ocultar();
    return falhou ? ResultadoInicio::Falhou : ResultadoInicio::Pronto;
}

}  // namespace monitor
