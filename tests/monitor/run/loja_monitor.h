#pragma once
// A shop for the transmission run's tests: the emission tests' shop (the
// signer stand-in acting as SEFAZ, the XML folder, a fresh database with
// the waiting note 123 series 1) seen by the monitor: its connection and
// settings, its log, a valid certificate, a recording user interface, a
// list window and a device object that record what the run did to them.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/nfce/controle_nfce.h"
#include "emission/flows/loja_transmissao.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/errors.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/globais.h"
#include "monitor/inicio/inicio_monitor.h"
#include "monitor/transmissao/transmissao_notas.h"

namespace testrun {

using namespace testtransmissao;
using testsupport::ReadFile;
using testsupport::WriteFile;

class JanelaGravadora : public monitor::JanelaTransmissao {
public:
    std::vector<monitor::LinhaNota> linhas;
    std::vector<std::string> transmitindo, alertas, bandeja;
    // How each recomputation of the actions found the monitor: busy (true) or free.
    std::vector<bool> acoes;
    int recargas = 0, exibicoes = 0;
    std::vector<monitor::LinhaNota> LinhasNotas() override { return linhas; }
    void MarcarTransmitindo(const std::string& n, const std::string&) override { transmitindo.push_back(n); }
    void AtualizarAcoes(const monitor::EstadoMonitor& e) override { acoes.push_back(e.Ocupado()); }
    // The run switched the actions off at its start and put them right, the monitor free, at its end.
    bool AcoesLivres() const { return acoes.size() >= 2 && acoes.front() && !acoes.back(); }
    void CarregarNotas() override { ++recargas; }
    void AdicionarAlerta(const std::string& n, const std::string&, const std::string& m) override {
        alertas.push_back(n + ": " + m);
    }
    void ExibirAlertas() override { ++exibicoes; }
    void ExibirAlertaBandeja(const std::string& t, int ticks) override {
        bandeja.push_back(t + " " + std::to_string(ticks));
    }
};

// A device whose e-mail is configured and whose sending can be made to fail.
class DispositivoGravador : public monitor::DispositivoTransmissao {
public:
    explicit DispositivoGravador(std::vector<std::string>& chamadas, bool falhar) : chamadas_(chamadas), falhar_(falhar) {}
    bool EnvioEmailConfigurado() override { return true; }
    bool EmailValido(const std::string& e) override { return devices::TControleNFCe::EmailValido(e); }
    void ImprimirDanfe(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota, const std::string&) override {
        chamadas_.push_back("danfe " + nota.Numero());
    }
    bool EnviarEmailNFCeConsumidor(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota,
                                   const std::string& xml) override {
        chamadas_.push_back("email " + nota.Numero() + (std::filesystem::exists(xml) ? " com xml" : " sem xml"));
        if (falhar_) throw foundation::Erro("Não foi possível conectar ao servidor de e-mail.");
        return true;
    }
    void EnviarEmailDenegacao(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota) override {
        chamadas_.push_back("denegacao " + nota.Numero());
    }

private:
    std::vector<std::string>& chamadas_;
    bool falhar_;
};

class LojaMonitor : public ::testing::Test {
protected:
    LojaMonitor() {
        anterior_ = fs::current_path();
        fs::current_path(loja_.programa_.path());
        SemBancoNaPublicacao();
        loja_.Executar("UPDATE COMPLNFCE SET STATUSCONTINGENCIA = 'S', EMAIL = 'cliente@example.com', XMLLOTE = '" +
                       ReadFile(emission::ArquivoLote(loja_.Pasta(), foundation::TIdentidadeNota("01", "123", "1"))) +
                       "' WHERE NUMNFCE = '123'");
        WriteFile(loja_.programa_.path() / "Caminho.Dir", loja_.db_.path().string() + "\n");
        WriteFile(loja_.programa_.path() / "tarvimel.ini",
                  "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=X\r\n"
                  "prazoCertificado=10/12/2026 10:00:00\r\n");
        monitor::DescartarConexaoMonitor();
        monitor::ReiniciarConfiguracoesParaTestes();
        EXPECT_TRUE(monitor::CriarConexao().BancoDisponivel());
        monitor::InicioMonitor::LerIniMonitor(estado_);
        monitor::DefinirCodEmpresaGlobal("01");
        monitor::CarregarConfigNFCe();
        foundation::IniciarLog("DavavorUVId", "S");
        foundation::ui::SetUserInterface(ui_);
        monitor::DefinirFabricaDispositivo([this] {
            return std::make_unique<DispositivoGravador>(dispositivo_, falharEmail_);
        });
        janela_.linhas = {Linha("123")};
    }
    ~LojaMonitor() override {
        monitor::DefinirFabricaDispositivo({});
        foundation::ui::SetUserInterface(nullptr);
        monitor::DescartarConexaoMonitor();
        fs::current_path(anterior_);
    }
    static monitor::LinhaNota Linha(const std::string& numero) {
        monitor::LinhaNota l;
        l.Nota = foundation::TIdentidadeNota("01", numero, "1");
        l.IndStatus = "T";
        l.MARCADOR = "S";
        l.ChaveAcesso = kChave;
        return l;
    }
    // The verbs the signer ran since it had run `antes` times.
    std::vector<std::string> VerbosDesde(size_t antes) const {
        std::vector<std::string> verbos;
        const auto runs = loja_.assinador_.Invocations();
        for (size_t i = antes; i < runs.size(); ++i) verbos.push_back(runs[i].front());
        return verbos;
    }
    std::string Log() { return ReadFile(foundation::GetLog().NomeArquivo()); }
    int Linhas(const std::string& nivel) {
        const std::string log = Log();
        int n = 0;
        for (size_t p = log.find(nivel); p != std::string::npos; p = log.find(nivel, p + 1)) ++n;
        return n;
    }
    std::string ParaNFCe(const std::string& coluna) {
        foundation::SqlQuery q(loja_.conexao_, "SELECT " + coluna + " FROM PARANFCE WHERE CODEMPRESA = '01'");
        q.Open();
        return q.FieldByName(coluna).IsNull() ? "<null>" : q.FieldByName(coluna).AsString();
    }

    Loja loja_;
    fs::path anterior_;
    monitor::EstadoMonitor estado_;
    JanelaGravadora janela_;
    std::vector<std::string> dispositivo_;
    bool falharEmail_ = false;
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui_ =
        std::make_shared<foundation::ui::RecordingUserInterface>();
};

}  // namespace testrun
