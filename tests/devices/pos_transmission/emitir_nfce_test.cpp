// ctest-label: pos-transmission
// ctest-needs: firebird
// The point of sale finishing a sale as an NFC-e: the outcomes of the
// transmission window, the DANFE, the consumer e-mail and the clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "devices/danfe/preparacao_danfe.h"
#include "devices/nfce/controle_nfce.h"
#include "devices/nfce/emitir_nfce.h"
#include "devices/nfce/enviar_nfce.h"
#include "devices/sat_mfe/gerar_xml_mfe.h"
#include "devices/sat_mfe/mfe.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/flows/internet_conectada.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/lista_mensagens.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/modulo.h"
#include "sefaz_falsa.h"
#include "support/signer_standin.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "tools/integrador_standin.h"

namespace {

namespace fs = std::filesystem;
const char* kUsuario = "loja@exemplo.com.br";
const char* kSenha = "s3nha";

// The device of the sale; its DANFE step writes the PDF the way the
// DANFE export names it and records how it was asked.
class DispositivoNFCe : public devices::TControleNFCe {
public:
    explicit DispositivoNFCe(std::string pasta) : pasta_(std::move(pasta)) { DefinirNumeroNota(123); }
    bool ImprimirDanfe(foundation::SqlConnection&, const foundation::TIdentidadeNota& nota,
                       const std::string& codPedido, bool contingencia, bool, bool imprimir, bool, bool) override {
        pedidos.push_back(codPedido);
        const std::string& codEmpresa = nota.CodEmpresa();
        const std::string& numero = nota.Numero();
        const std::string& serie = nota.Serie();
        danfes.push_back(codEmpresa + " " + numero + "/" + serie + (contingencia ? " contingencia" : "") +
                         (imprimir ? " impressa" : " sem impressao"));
        pdf = (fs::path(pasta_) /
               devices::danfe::NomeArquivoPdfDanfe(nota))
                  .string();
        testsupport::WriteFile(pdf, "%PDF-1.4 danfe");
        return true;
    }
    void AbrirGaveta() override { ++gavetas; }
    std::vector<std::string> danfes;
    std::vector<std::string> pedidos;  // the order code each DANFE was given
    std::string pdf;
    int gavetas = 0;

private:
    std::string pasta_;
};

class ListaGravada : public foundation::JanelaListaMensagens {
public:
    int Exibir(foundation::TListaMensagens& lista, const foundation::TExibicaoLista& exibicao) override {
        titulo = exibicao.Titulo;
        for (const auto& m : lista.Mensagens()) linhas.push_back(m.Codigo + "|" + m.Descricao + "|" + m.Mensagem + "|" + m.MensagemDetalhe);
        return 1;
    }
    std::string titulo;
    std::vector<std::string> linhas;
};

class EmitirNFCeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new testsupport::TestDatabase();
        servidor_ = new testsupport::SmtpTestServer(kUsuario, kSenha);
    }
    static void TearDownTestSuite() {
        delete servidor_;
        delete db_;
    }

    void SetUp() override {
        foundation::ResetLogsForTests();
        foundation::DefinirCodigoModulo("KDX");
        foundation::mail::OpcoesSmtp o;
        o.tempo_limite_ms = 10000;
        o.arquivo_ca = servidor_->certificate().string();
        foundation::mail::DefinirOpcoesSmtp(o);
        foundation::mail::GravarConfigEmail({"Loja Modelo", kUsuario, "127.0.0.1", std::to_string(servidor_->port()),
                                             true, true, foundation::mail::kEnvioSmtp, kUsuario, kSenha});
        emission::DefinirTesteInternet([] { return true; });
        conexao_.Open();
        for (const char* t : {"COMPLNFCE", "PARADIV"}) Executar(std::string("DELETE FROM ") + t);
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', CONTINGENCIA = 'N' WHERE CODEMPRESA = '01'");
        foundation::SqlQuery q(conexao_,
                               "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NOME, EMAIL, "
                               "PROTNFEASSINADAXML) VALUES ('01', '00000123', '01', 'A', :C, 'Ana', 'ana@exemplo.com.br', "
                               "'<nfeProc versao=\"4.00\">autorizada</nfeProc>')");
        q.ParamByName("C").SetString(testpos::kChave);
        q.ExecSQL();

        pdv_ = std::make_shared<devices::TConfigPDV>();
        pdv_->CodEmpresa = "01";
        pdv_->DiretorioXML = xml_.path().string();
        devices::SetConfigPDV(pdv_);
        dm_ = std::make_shared<testdevices::FakeDmPDV>();
        dm_->conexao = &conexao_;
        devices::SetDmPDV(dm_);
        config_.CodEmpresa = "01";
        config_.DiretorioXML = xml_.path().string();
        dispositivo_ = std::make_shared<DispositivoNFCe>(xml_.path().string());
        dispositivo_->ConfigurarConexao(&conexao_, &config_);
        dispositivo_->DefinirSerieNota("001");
        dispositivo_->EmailClienteVenda = "ana@exemplo.com.br";
        devices::SetDispositivoPDV(dispositivo_);
        inicio_ = servidor_->Messages().size();
    }
    void TearDown() override {
        devices::FEnviarNFCE().reset();
        devices::LimparContextoPDV();
        emission::DefinirTesteInternet({});
        foundation::mail::DefinirOpcoesSmtp({});
        foundation::DefinirCodigoModulo("");
        foundation::TParametrosBO::DestroyInstancia();
        foundation::RegistrarJanelaListaMensagens(nullptr);
        foundation::ResetLogsForTests();
    }

    void Executar(const std::string& sql) { foundation::SqlQuery(conexao_, sql).ExecSQL(); }
    void AjusteSinief(int valor) {
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', " +
                 std::to_string(valor) + ")");
    }
    // The window of the sale, with a SEFAZ that answers as the row says.
    testpos::SefazFalsa& Sefaz(testpos::Roteiro r) {
        sefaz_ = std::make_unique<testpos::SefazFalsa>(std::move(r));
        sefaz_->passo = std::chrono::milliseconds(200);  // the countdown never runs out here
        devices::FEnviarNFCE() = std::make_unique<devices::TFEnviarNFCE>(false, sefaz_->Motor(),
                                                                          std::make_unique<testpos::VisaoGravada>());
        return *sefaz_;
    }
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(xml_.path())) nomes.push_back(e.path().filename().string());
        return nomes;
    }

    static testsupport::TestDatabase* db_;
    static testsupport::SmtpTestServer* servidor_;
    testdevices::ContextoVazio contexto_;
    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir xml_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    foundation::SqlConnection conexao_{foundation::ConnectionParams{db_->path().string(), "SYSDBA", "masterkey", ""}};
    emission::TConfigECF config_;
    std::shared_ptr<devices::TConfigPDV> pdv_;
    std::shared_ptr<testdevices::FakeDmPDV> dm_;
    std::shared_ptr<DispositivoNFCe> dispositivo_;
    std::unique_ptr<testpos::SefazFalsa> sefaz_;
    size_t inicio_ = 0;
};
testsupport::TestDatabase* EmitirNFCeTest::db_ = nullptr;
testsupport::SmtpTestServer* EmitirNFCeTest::servidor_ = nullptr;

// A denial is what the engine recorded (STATUS D), whatever SEFAZ's reason
// reads: a reason of "Uso Denegado" on a note recorded rejected is a rejection.
TEST_F(EmitirNFCeTest, OutcomesThatEndTheSaleOtherwise) {
    struct Caso {
        const char* nome;
        std::string resposta;
        int ajusteSinief;
        bool contingenciaOffline;
        bool solicitada, denegada;
        int emissoes;
        const char* gravado = "T";  // the note's status as the transmission left it
    };
    const std::vector<Caso> casos = {
        {"CONTINGENCIA with AJUSTESINIEF 1", "CONTINGENCIA", 1, false, true, false, 1},
        {"CONTINGENCIA, offline contingency allowed: sent once more", "CONTINGENCIA", 0, true, false, false, 2},
        {"CONTINGENCIA without offline contingency", "CONTINGENCIA", 0, false, false, false, 1},
        {"denial", "Rejeição: Uso Denegado: irregularidade fiscal", 0, false, false, true, 1, "D"},
        {"denial by its status", "Status: 301 - Irregularidade fiscal do emitente", 0, false, false, true, 1, "D"},
        {"a reason of denial on a note recorded rejected (302)",
         " Status: 302 - Uso Denegado: Irregularidade fiscal do destinatário", 0, false, false, false, 1, "R"},
        {"any other failure", "Rejeição 225: Falha no Schema XML", 0, false, false, false, 1, "R"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar(std::string("UPDATE COMPLNFCE SET STATUS = '") + c.gravado + "' WHERE NUMNFCE = '00000123'");
        Executar("DELETE FROM PARADIV");
        AjusteSinief(c.ajusteSinief);
        config_.UtilizaContingOffLine = c.contingenciaOffline;
        testpos::Roteiro r;
        r.respostaTransmissao = c.resposta;
        auto& sefaz = Sefaz(r);
        bool solicitada = !c.solicitada, denegada = !c.denegada;
        EXPECT_FALSE(dispositivo_->EmitirNFCe(solicitada, denegada));
        EXPECT_EQ(solicitada, c.solicitada);
        EXPECT_EQ(denegada, c.denegada);
        // The cashier is told the same: the denial's text only for a denial.
        const auto caixas = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
        const bool avisoDenegada = std::any_of(caixas.begin(), caixas.end(), [](const std::string& t) {
            return t.find(devices::kTextoNFCeDenegada) != std::string::npos;
        });
        EXPECT_EQ(avisoDenegada, c.denegada);
        ui_->Limpar();
        EXPECT_TRUE(dispositivo_->danfes.empty());
        EXPECT_EQ(sefaz.Posicao("gerar", c.emissoes - 1) >= 0, true);
        EXPECT_EQ(sefaz.Posicao("gerar", c.emissoes), -1);
        EXPECT_TRUE(sefaz.Houve("gerar 00000123/1"));  // the series as a number
        EXPECT_EQ(dispositivo_->SerieNota(), "001");  // the device's own series is left as it was
        EXPECT_EQ(devices::FEnviarNFCE(), nullptr);
    }
}

TEST_F(EmitirNFCeTest, BenefitCodeRejectionListsTheItems) {
    dm_ = std::make_shared<testdevices::FakeDmPDV>();
    struct Dm : testdevices::FakeDmPDV {
        std::vector<devices::TItemSemBeneficio> ItensSemCodigoBeneficio(const std::string& n, const std::string& s) override {
            pedidos.push_back(n + "/" + s);
            return {{"001", "ARROZ", "20", "SP820001"}, {"002", "FEIJAO", "40", ""}};
        }
        std::vector<std::string> pedidos;
    };
    auto dm = std::make_shared<Dm>();
    dm->conexao = &conexao_;
    devices::SetDmPDV(dm);
    auto lista = std::make_shared<ListaGravada>();
    foundation::RegistrarJanelaListaMensagens(lista);
    testpos::Roteiro r;
    r.respostaTransmissao = "Rejeição: Status: 931 - Item sem código de benefício";
    Sefaz(r);
    bool solicitada = true, denegada = true;
    EXPECT_FALSE(dispositivo_->EmitirNFCe(solicitada, denegada));
    EXPECT_FALSE(solicitada);
    EXPECT_FALSE(denegada);
    EXPECT_EQ(dm->pedidos, std::vector<std::string>{"00000123/1"});
    EXPECT_EQ(lista->titulo, "Itens com Código de Benefício");
    EXPECT_EQ(lista->linhas, (std::vector<std::string>{
                                 "001|ARROZ|CST: 20 - Código de benefício: SP820001|Não há detalhes para exibir.",
                                 "002|FEIJAO|CST: 40 - Código de benefício: |Não há detalhes para exibir."}));
}

TEST_F(EmitirNFCeTest, AuthorisedWithThePrintQuestionAnsweredNo) {
    ui_->Responder(foundation::ui::mrNao);
    pdv_->ImpressoraDireta = true;
    Sefaz({});
    bool solicitada = true, denegada = true;
    EXPECT_TRUE(dispositivo_->EmitirNFCe(solicitada, denegada));
    EXPECT_FALSE(solicitada);
    EXPECT_FALSE(denegada);
    EXPECT_EQ(dispositivo_->gavetas, 1);
    EXPECT_EQ(dispositivo_->danfes, std::vector<std::string>{"01 00000123/1 sem impressao"});
    const auto textos = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
    EXPECT_EQ(textos, std::vector<std::string>{"Deseja imprimir o DANFE da NFC-e?"});

    // The consumer gets the XML and the DANFE, whatever the series' form.
    auto m = servidor_->Messages(inicio_ + 1, std::chrono::seconds(10));
    ASSERT_EQ(m.size(), inicio_ + 1);
    const auto& anexos = m.back()["attachments"];
    ASSERT_EQ(anexos.size(), 2u);
    EXPECT_EQ(anexos[0]["filename"], "XML_NFCE_00000123_" + foundation::TFuncoes::ConverterSerie("1", false, false) + ".XML");
    EXPECT_EQ(anexos[1]["filename"], fs::path(dispositivo_->pdf).filename().string());
    EXPECT_EQ(m.back()["rcpt_tos"], nlohmann::json::array({"ana@exemplo.com.br"}));
    // Nothing stays behind.
    EXPECT_EQ(Arquivos(), std::vector<std::string>{});
}

TEST_F(EmitirNFCeTest, WithoutAnEmailTheFilesOfAOneDigitSeriesAreRemovedToo) {
    dispositivo_->EmailClienteVenda = "sem-email";
    pdv_->ImprimirSemPerguntar = true;
    dispositivo_->DefinirSerieNota("1");
    Sefaz({});
    bool solicitada = true, denegada = true;
    EXPECT_TRUE(dispositivo_->EmitirNFCe(solicitada, denegada));
    // The sale's note reached the DANFE, with the order the ERP keeps for
    // it (stored series "01" and the number's last 6 digits).
    EXPECT_EQ(dispositivo_->danfes, std::vector<std::string>{"01 00000123/1 impressa"});
    EXPECT_EQ(dispositivo_->pedidos, std::vector<std::string>{"01000123"});
    EXPECT_TRUE(ui_->Chamadas().empty());
    EXPECT_FALSE(dispositivo_->pdf.empty());
    EXPECT_EQ(Arquivos(), std::vector<std::string>{});
    EXPECT_EQ(servidor_->Messages().size(), inicio_);
}

TEST_F(EmitirNFCeTest, ContingencyOutcomes) {
    Executar("UPDATE PARANFCE SET CONTINGENCIA = 'S' WHERE CODEMPRESA = '01'");
    struct Caso {
        const char* nome;
        int ajusteSinief;
        std::string serie;
        bool resultado, solicitada;
    };
    for (const auto& c : {Caso{"AJUSTESINIEF 1, ordinary series", 1, "001", false, true},
                          Caso{"AJUSTESINIEF 1, series 901 and above", 1, "920", true, false},
                          Caso{"AJUSTESINIEF 0", 0, "001", true, false}}) {
        SCOPED_TRACE(c.nome);
        Executar("DELETE FROM PARADIV");
        AjusteSinief(c.ajusteSinief);
        dispositivo_->danfes.clear();
        dispositivo_->DefinirSerieNota(c.serie);
        Sefaz({});
        bool solicitada = false, denegada = true;
        EXPECT_EQ(dispositivo_->EmitirNFCe(solicitada, denegada), c.resultado);
        EXPECT_EQ(solicitada, c.solicitada);
        EXPECT_FALSE(denegada);
        // In contingency the DANFE is printed without asking.
        EXPECT_TRUE(ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem).empty());
        if (c.resultado) {
            ASSERT_EQ(dispositivo_->danfes.size(), 1u);
            EXPECT_NE(dispositivo_->danfes[0].find("contingencia impressa"), std::string::npos);
        } else {
            EXPECT_TRUE(dispositivo_->danfes.empty());
        }
    }
}

}  // namespace

namespace {

// A point of sale in Ceará: the sale goes through the default MFE services
// of the transmission window, the MFE device of the point-of-sale device
// and the Integrador stand-in, on the worker's own connection; SEFAZ's
// answer lands in the note's record.
class EmitirNFCeCearaTest : public EmitirNFCeTest {
protected:
    void SetUp() override {
        EmitirNFCeTest::SetUp();
        fs::create_directories(entrada_);
        fs::create_directories(saida_);
        devices::sat_mfe::TGerarXMLMFE::PastaEntrada = entrada_.string();
        devices::sat_mfe::TGerarXMLMFE::PastaSaida = saida_.string();
        devices::sat_mfe::TGerarXMLMFE::Ambiente = 2;
        // The stand-in is a process of its own: on a loaded machine its
        // answer may take many seconds. The wait ends once it is there.
        devices::sat_mfe::TGerarXMLMFE::RodadasEspera = 600;
        devices::sat_mfe::TGerarXMLMFE::IntervaloEsperaMs = 100;
        foundation::TSessao::getInstancia().setFilialLogada("01", &conexao_);
        pdv_->Estado = "CE";
        pdv_->SeriePDV = "01";
        pdv_->NumeroPDV = "0001";
        pdv_->OpcaoRespostaMFE = true;
        pdv_->ImprimirSemPerguntar = true;
        dispositivo_->EmailClienteVenda = "sem-email";
        dispositivo_->MFE = std::make_shared<devices::sat_mfe::TMFE>("1", &conexao_);

        // The note as the generation leaves it (a key whose digit the signer
        // checks), and its batch file.
        const std::string semDigito = "2324011234567800019565001000000123" "9" "12345678";
        const std::string chave = semDigito + emission::TClassGerarXmlNfe::DigitoVerificadorChave(semDigito);
        foundation::SqlQuery nota(conexao_, "UPDATE COMPLNFCE SET STATUS = 'T', PROTNFEASSINADAXML = NULL, "
                                            "CHAVEACESSO = :CHAVE, NFCEASSINADAXML = :XML WHERE NUMNFCE = '00000123'");
        nota.ParamByName("CHAVE").SetString(chave);
        nota.ParamByName("XML").SetBlobText("<NFe><infNFe Id=\"NFe" + chave + "\"/></NFe>");
        nota.ExecSQL();
        // The batch is named as the generation named the note: the series the
        // point of sale sells under ("1"), whatever form its settings hold.
        testsupport::WriteFile(
            emission::ArquivoLote(config_.DiretorioXML, foundation::TIdentidadeNota("01", "00000123", "1")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/"
            "nfe\" versao=\"3.10\"><idLote>1</idLote><NFe><infNFe Id=\"NFe" +
                chave + "\"/></NFe></enviNFe>");

        // The window with the real MFE services; the workers get real connections.
        auto& sefaz = Sefaz({});
        sefaz.criarConexao = [this](const std::string&) {
            auto c = std::make_unique<foundation::SqlConnection>(
                foundation::ConnectionParams{db_->path().string(), "SYSDBA", "masterkey", ""});
            c->Open();
            return c;
        };
        const auto padrao = devices::MotorEnviarNFCE::Padrao();
        motor_ = sefaz.Motor();
        motor_.EnviarNFCeMFE = padrao.EnviarNFCeMFE;
        motor_.CancelarNFCeMFE = padrao.CancelarNFCeMFE;
        devices::FEnviarNFCE() =
            std::make_unique<devices::TFEnviarNFCE>(false, motor_, std::make_unique<testpos::VisaoGravada>());
    }
    // The Integrador stand-in answering as the scenario says, while it lives.
    std::unique_ptr<testtools::IntegradorStandin> Integrador(const std::string& cenario) {
        testsupport::WriteFile(mfe_.path() / "cenario.txt", cenario);
        return std::make_unique<testtools::IntegradorStandin>(entrada_, saida_, mfe_.path() / "cenario.txt");
    }
    std::string Coluna(const std::string& c) {
        foundation::SqlQuery q(conexao_, "SELECT " + c + " AS C FROM COMPLNFCE WHERE NUMNFCE = '00000123'");
        q.Open();
        return q.FieldByName("C").AsString();
    }

    testsupport::SignerStandIn assinador_{programa_.path()};
    testsupport::TempDir mfe_;
    const fs::path entrada_ = mfe_.path() / "entrada", saida_ = mfe_.path() / "saida";
    devices::MotorEnviarNFCE motor_;
};

// The cancellation of the same note goes the same road as a signed event.
TEST_F(EmitirNFCeCearaTest, ACearaSaleAndItsCancellationGoThroughTheIntegrador) {
    auto standin = Integrador("* autoriza\n");
    auto& sefaz = *sefaz_;
    auto& motor = motor_;
    auto& assinador = assinador_;
    const fs::path& saida = saida_;
    auto coluna = [&](const std::string& c) { return Coluna(c); };

    bool solicitada = true, denegada = true;
    EXPECT_TRUE(dispositivo_->EmitirNFCe(solicitada, denegada));
    EXPECT_FALSE(solicitada);
    EXPECT_FALSE(denegada);
    EXPECT_FALSE(sefaz.Houve("transmitir-inicio"));  // not through the signer
    EXPECT_EQ(coluna("STATUS"), "A");
    EXPECT_EQ(coluna("PROTOCOLO"), "323260000012345");
    EXPECT_EQ(dispositivo_->danfes, std::vector<std::string>{"01 00000123/1 impressa"});
    EXPECT_TRUE(ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem).empty());

    // Its cancellation: the event signed and registered (135) through the Integrador.
    devices::TFEnviarNFCE cancelamento(true, motor, std::make_unique<testpos::VisaoGravada>());
    std::string resultado = "?";
    cancelamento.CancelarNFCe("01", "00000123", "01", "Cliente desistiu da compra", config_, resultado);
    EXPECT_EQ(resultado, "");
    ASSERT_EQ(assinador.Invocations().size(), 1u);
    EXPECT_EQ(assinador.Invocations()[0][0], "assina");
    EXPECT_TRUE(fs::is_empty(saida));  // both answers taken
    // Without an MFE device the point of sale is told so, and nothing is recorded.
    dispositivo_->MFE.reset();
    devices::TFEnviarNFCE semMfe(true, motor, std::make_unique<testpos::VisaoGravada>());
    semMfe.CancelarNFCe("01", "00000123", "01", "Cliente desistiu da compra", config_, resultado);
    EXPECT_EQ(resultado, devices::kMFEIndisponivel);
}

// What the engine records of SEFAZ's answer through the MFE is what the
// cashier is told: an authorisation granted late (150) is a sale; a denial
// (301) is recorded and told as one; a 302 or 303, recorded rejected by the
// engine's rule, is told as the failure it is, never as a denial; a success
// of the MFE without SEFAZ's answer leaves the note waiting and says so.
TEST_F(EmitirNFCeCearaTest, WhatTheCashierIsToldIsWhatWasRecorded) {
    const struct {
        const char* cenario;
        bool vendida, denegada;
        const char* status;
        const char* protocolo;
        const char* aviso;  // part of the message box; "" none
    } casos[] = {
        {"* autoriza 150", true, false, "A", "323260000012345", ""},
        {"* rejeita 301", false, true, "D", "323260000012345", devices::kTextoNFCeDenegada},
        {"* rejeita 302", false, false, "R", "", "Uso Denegado: Irregularidade fiscal do destinatário"},
        {"* rejeita 303", false, false, "R", "", "Uso Denegado: Destinatário não habilitado a operar na UF"},
        {"* sem-sefaz", false, false, "T", "", "não trouxe a resposta da SEFAZ para a nota 00000123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario);
        Executar("UPDATE COMPLNFCE SET STATUS = 'T', PROTOCOLO = NULL WHERE NUMNFCE = '00000123'");
        dispositivo_->danfes.clear();
        ui_->Limpar();
        devices::FEnviarNFCE() =
            std::make_unique<devices::TFEnviarNFCE>(false, motor_, std::make_unique<testpos::VisaoGravada>());
        auto standin = Integrador(c.cenario);
        bool solicitada = true, denegada = !c.denegada;
        EXPECT_EQ(dispositivo_->EmitirNFCe(solicitada, denegada), c.vendida);
        EXPECT_FALSE(solicitada);
        EXPECT_EQ(denegada, c.denegada);
        EXPECT_EQ(Coluna("STATUS"), c.status);
        EXPECT_EQ(Coluna("PROTOCOLO"), c.protocolo);
        EXPECT_EQ(dispositivo_->danfes.size(), c.vendida ? 1u : 0u);
        const auto caixas = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
        if (std::string(c.aviso).empty()) {
            EXPECT_TRUE(caixas.empty());
        } else {
            ASSERT_EQ(caixas.size(), 1u);
            EXPECT_NE(caixas[0].find(c.aviso), std::string::npos) << caixas[0];
            EXPECT_EQ(caixas[0].find(devices::kTextoNFCeDenegada) != std::string::npos, c.denegada) << caixas[0];
        }
    }
}

}  // namespace
