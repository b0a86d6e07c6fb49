// ctest-label: pos-transmission
// The transmission window's worker threads without the database engine, so
// that this program also runs under ThreadSanitizer: results come back only
// through the main thread, a late worker is waited for, and the engine's
// progress text reaches the label on the main thread.
#include <gtest/gtest.h>

#include "devices/base/contexto_pdv.h"
#include "devices/nfce/enviar_nfce.h"
#include "emission/signer/comando_assinador.h"
#include "foundation/ui/recording_user_interface.h"
#include "sefaz_falsa.h"

namespace {

using testpos::Assinador;
using testpos::Roteiro;
using testpos::SefazFalsa;
using testpos::VisaoGravada;

struct Janela {
    explicit Janela(SefazFalsa& sefaz) {
        auto v = std::make_unique<VisaoGravada>();
        visao = v.get();
        janela = std::make_unique<devices::TFEnviarNFCE>(false, sefaz.Motor(), std::move(v));
    }
    std::string Emitir(emission::TConfigECF& config, const std::string& numero) {
        std::string resultado = "?";
        janela->ProcessarEmissao(config, conexao, numero, "1", resultado);
        return resultado;
    }
    foundation::SqlConnection conexao{foundation::ConnectionParams{}};
    VisaoGravada* visao = nullptr;
    std::unique_ptr<devices::TFEnviarNFCE> janela;
};

TEST(TrabalhadoresEnviarNFCE, ALateConsultationIsWaitedForByTheNextEmission) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    r.transmissao = Assinador::Nunca;
    r.respostaTransmissao = "Arquivo de retorno X não encontrado no diretório.";
    r.consulta = Assinador::Nunca;
    r.consultaDepoisDeParadaMs = 150;
    SefazFalsa sefaz(r);
    emission::TConfigECF config;
    config.CodEmpresa = "01";
    Janela j(sefaz);

    EXPECT_EQ(j.Emitir(config, "00000123"), "CONTINGENCIA");
    // The consultation outlived its countdown and still runs.
    EXPECT_EQ(j.janela->TrabalhadoresAtivos(), 1);
    EXPECT_FALSE(sefaz.Houve("consultar-fim"));

    sefaz.roteiro().transmissao = Assinador::Rapido;
    sefaz.roteiro().respostaTransmissao = "";
    sefaz.passo = std::chrono::milliseconds(100);  // this transmission answers well within the countdown
    EXPECT_EQ(j.Emitir(config, "00000124"), "");
    const int fimConsulta = sefaz.Posicao("consultar-fim");
    const int segundaTransmissao = sefaz.Posicao("transmitir-inicio", 1);
    ASSERT_GE(fimConsulta, 0);
    EXPECT_LT(fimConsulta, segundaTransmissao);
    EXPECT_TRUE(sefaz.Houve("limpar-rejeicoes 00000124"));
    EXPECT_EQ(j.janela->TrabalhadoresAtivos(), 0);
    EXPECT_FALSE(j.visao->foraDaPrincipal);
}

TEST(TrabalhadoresEnviarNFCE, TheEnginesProgressTextReachesTheLabelOnTheMainThread) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    r.transmissao = Assinador::Nunca;  // the worker is still there while the window counts down
    r.respostaTransmissao = "";        // and authorises once its signer is stopped
    SefazFalsa sefaz(r);
    emission::TConfigECF config;
    Janela j(sefaz);
    EXPECT_EQ(j.Emitir(config, "00000123"), "");
    const auto& m = j.visao->mensagens;
    EXPECT_NE(std::find(m.begin(), m.end(), "Aguardando Retorno SEFAZ. (30)"), m.end());
    EXPECT_FALSE(j.visao->foraDaPrincipal);
    // An authorisation recorded by the late transmission is never consulted
    // over or switched to contingency.
    EXPECT_FALSE(sefaz.Houve("consultar-inicio"));
    EXPECT_FALSE(sefaz.Houve("contingencia"));
}

TEST(TrabalhadoresEnviarNFCE, TheWindowsEndWaitsForALateWorker) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    r.transmissao = Assinador::Nunca;
    r.consulta = Assinador::Nunca;
    r.consultaDepoisDeParadaMs = 100;
    r.respostaTransmissao = "falhou";
    SefazFalsa sefaz(r);
    emission::TConfigECF config;
    {
        Janela j(sefaz);
        EXPECT_EQ(j.Emitir(config, "00000123"), "CONTINGENCIA");
    }
    EXPECT_TRUE(sefaz.Houve("consultar-fim"));
    EXPECT_EQ(foundation::pdv::FEnviarNFCE(), nullptr);
}

// In Ceará the note goes through the MFE: the batch handed over is the one
// the generation wrote, named with the note's number and series.
TEST(TrabalhadoresEnviarNFCE, TheMfeBatchIsNamedWithTheSeriesAsTheEngineWritesIt) {
    foundation::ui::ScopedRecordingUserInterface ui;
    Roteiro r;
    SefazFalsa sefaz(r);
    auto motor = sefaz.Motor();
    std::string lote, numero, serie;
    motor.EnviarNFCeMFE = [&](foundation::SqlConnection&, const std::string& arquivo, const std::string& n, const std::string& s, int) {
        lote = arquivo;
        numero = n;
        serie = s;
        return std::string();
    };
    auto pdv = std::make_shared<devices::TConfigPDV>();
    pdv->Estado = "CE";
    pdv->SeriePDV = "2";
    devices::SetConfigPDV(pdv);
    emission::TConfigECF config;
    config.CodEmpresa = "01";
    config.DiretorioXML = "/loja/xml";
    foundation::SqlConnection conexao{foundation::ConnectionParams{}};
    devices::TFEnviarNFCE janela(false, std::move(motor), std::make_unique<VisaoGravada>());
    std::string resultado = "?";
    janela.ProcessarEmissao(config, conexao, "00000123", "2", resultado);
    devices::LimparContextoPDV();
    EXPECT_EQ(resultado, "");
    // The file of the note the generation wrote, whichever number the
    // device holds (none here).
    EXPECT_EQ(lote, emission::ArquivoLote(config.DiretorioXML, foundation::TIdentidadeNota("01", numero, serie)));
    EXPECT_EQ(lote, "/loja/xml/XML_LOTE00000123_2.XML");
    EXPECT_EQ(numero, "00000123");
}

}  // namespace
