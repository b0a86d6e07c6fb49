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

// The consultation outlives its countdown and, once its signer is stopped,
// still writes on its own connection; that write is held until the switch to
// contingency has begun. The window waits for the worker first, so the two
// never write the note at once, and a late answer still decides.
TEST(TrabalhadoresEnviarNFCE, TheSwitchWaitsForALateConsultationToEnd) {
    struct Caso {
        const char* nome;
        std::string statusTardio;
        std::string esperado;
        const char* decisao;  // the event that follows the consultation's end
    };
    const std::vector<Caso> casos = {
        {"no answer: contingency", "", "CONTINGENCIA", "contingencia"},
        {"a late authorisation is applied", "100", "", "aplicar-consulta 00000123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        foundation::ui::ScopedRecordingUserInterface ui;
        Roteiro r;
        r.transmissao = Assinador::Nunca;
        r.respostaTransmissao = "Arquivo de retorno X não encontrado no diretório.";
        r.consulta = Assinador::Nunca;
        r.consultaSeguraEscrita = true;
        r.statusConsulta = c.statusTardio;
        SefazFalsa sefaz(r);
        emission::TConfigECF config;
        config.CodEmpresa = "01";
        Janela j(sefaz);

        EXPECT_EQ(j.Emitir(config, "00000123"), c.esperado);
        const int fimConsulta = sefaz.Posicao("consultar-fim");
        ASSERT_GE(fimConsulta, 0);
        EXPECT_LT(fimConsulta, sefaz.Posicao(c.decisao)) << "the note was decided while the consultation still ran";
        EXPECT_EQ(sefaz.Houve("contingencia"), c.statusTardio.empty());
        // No worker of this emission outlives it.
        EXPECT_EQ(j.janela->TrabalhadoresAtivos(), 0);
        EXPECT_FALSE(j.visao->foraDaPrincipal);
    }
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
