// ctest-label: monitor-run
// ctest-needs: firebird
// What a killed monitor can leave behind, played out on the embedded
// engine: SEFAZ authorised the note but the database still has it waiting,
// and the runs the kills cut short have used up the note's consultations
// of the hour. The next automatic run must not send it blind (SEFAZ would
// answer with a duplicate, and automatic runs would skip the note from
// then on): it waits, and the first run after the hour finds it authorised.
#include "emission/control/consumo_indevido_bo.h"
#include "emission/flows/loja_transmissao.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/ui/user_interface.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"
#include "monitor/inicio/inicio_monitor.h"
#include "monitor/transmissao/transmissao_notas.h"

using namespace testtransmissao;

namespace {

class JanelaDeUmaNota : public monitor::JanelaTransmissao {
public:
    std::vector<monitor::LinhaNota> LinhasNotas() override {
        monitor::LinhaNota l;
        l.Nota = foundation::TIdentidadeNota("01", "123", "1");
        l.IndStatus = "T";
        l.ChaveAcesso = kChave;
        return {l};
    }
    void MarcarTransmitindo(const std::string&, const std::string&) override {}
    void AtualizarAcoes(const monitor::EstadoMonitor&) override {}
    void CarregarNotas() override {}
    void AdicionarAlerta(const std::string&, const std::string&, const std::string&) override {}
    void ExibirAlertas() override {}
    void ExibirAlertaBandeja(const std::string&, int) override {}
};

TEST(ConsultasEsgotadas, ANoteSefazAlreadyHoldsIsNotSentBlindWhenItCannotBeConsulted) {
    Loja loja;
    const fs::path anterior = fs::current_path();
    fs::current_path(loja.programa_.path());
    SemBancoNaPublicacao();
    auto ui = std::make_shared<foundation::ui::RecordingUserInterface>();
    foundation::ui::SetUserInterface(ui);
    loja.Executar(
        "UPDATE COMPLNFCE SET STATUSCONTINGENCIA = 'S', XMLLOTE = '" +
        testsupport::ReadFile(emission::ArquivoLote(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1"))) +
        "' WHERE NUMNFCE = '123'");
    testsupport::WriteFile(loja.programa_.path() / "Caminho.Dir", loja.db_.path().string() + "\n");
    testsupport::WriteFile(loja.programa_.path() / "tarvimel.ini",
                           "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nprazoCertificado=31/12/2099 23:59:59\r\n");
    monitor::DescartarConexaoMonitor();
    monitor::ReiniciarConfiguracoesParaTestes();
    ASSERT_TRUE(monitor::CriarConexao().BancoDisponivel());
    monitor::EstadoMonitor estado;
    monitor::InicioMonitor::LerIniMonitor(estado);
    monitor::DefinirCodEmpresaGlobal("01");
    monitor::CarregarConfigNFCe();

    // SEFAZ authorised the note; the monitor was killed before recording it,
    // and its cut-short runs consulted the note five times this hour.
    ASSERT_EQ(TransmitirNota(loja), "");
    loja.Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, "
                  "CONTACONSULTA = 5, DATAHORACONSULTA = '2024-03-05 13:50:00' WHERE NUMNFCE = '123'");
    const int enviosAntes = loja.Vezes("envia");

    JanelaDeUmaNota janela;
    monitor::TransmissaoNotas(janela, estado).TransmitirNotas(false, false);
    EXPECT_EQ(loja.Vezes("envia"), enviosAntes);
    EXPECT_EQ(loja.Coluna("STATUS"), "T");
    EXPECT_EQ(emission::TConsumoIndevidoBO::getInstancia(&monitor::GetConexaoMonitor().Conexao())
                  ->ultimaRejeicao(foundation::TIdentidadeNota("01", "123", "1")),
              0);

    // Past the hour the run asks SEFAZ first and records what it holds.
    loja.relogio_.SetNow(kAgora.AddHours(1));
    monitor::TransmissaoNotas(janela, estado).TransmitirNotas(false, false);
    EXPECT_EQ(loja.Vezes("envia"), enviosAntes);
    EXPECT_EQ(loja.Coluna("STATUS"), "A");

    monitor::DescartarConexaoMonitor();
    foundation::ui::SetUserInterface(nullptr);
    fs::current_path(anterior);
}

}  // namespace
