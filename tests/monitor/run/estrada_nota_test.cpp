// ctest-label: note-identity
// ctest-needs: firebird
//
// One note's whole road through the program, on the real database and the
// signer stand-in: generation from the stored sale and a transmission at
// the point of sale that SEFAZ rejects, the list, the rejection filter of
// the monitor's runs and its excessive-rejection question, the
// consultation and its hourly limit, regeneration, the monitor's run
// (consultations, transmission, recording, the rejections cleared), the
// DANFE with its item discounts and the consumer's e-mail, the
// cancellation reconciliation.
// Taken once by a note of a special series (shown 910, stored A0) with an
// 8-digit number and once by a plain one: every query must find the note
// whichever forms its series and number take.

#include <gtest/gtest.h>

#include "devices/danfe/pdf_ferramentas.h"
#include "emission/control/consumo_indevido_bo.h"
#include "emission/documents/esefaz.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/mail/config_email.h"
#include "foundation/mail/smtp.h"
#include "foundation/util/modulo.h"
#include "monitor/alertas/linha_sem_nota.h"
#include "monitor/alertas/lista_alertas.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/regeneracao/regerar_xml.h"
#include "monitor/run/loja_monitor.h"
#include "monitor/window/banco_lista.h"
#include "support/smtp_test_server.h"

namespace {

using namespace testrun;

const char* kUsuario = "loja@exemplo.com.br";
const char* kSenha = "s3nha";
const char* kEmail = "consumidor@example.com";

struct CasoNota {
    const char* nome;
    const char* numero;        // as NFSAIDC and COMPLNFCE store it
    const char* serieGravada;  // as the tables store it
    const char* serieMostrada;  // as the list shows it
    const char* seriePDV;       // as the point of sale sells under it
    const char* numeroPDV;      // as the point of sale records it (8 digits)
    const char* codPedido;     // the sale's order code: stored series + last 6 digits
};

class EstradaNota : public ::testing::TestWithParam<CasoNota> {
protected:
    static void SetUpTestSuite() { smtp_ = new testsupport::SmtpTestServer(kUsuario, kSenha); }
    static void TearDownTestSuite() {
        delete smtp_;
        smtp_ = nullptr;
    }

    EstradaNota()
        : assinador_(programa_.path()),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}),
          relogio_(foundation::DateTime::FromParts(2024, 5, 10, 10, 30, 0)),
          dormido_(std::make_shared<std::chrono::milliseconds>(0)),
          tempo_(TempoInstantaneo(dormido_)) {
        const CasoNota& caso = GetParam();
        anterior_ = fs::current_path();
        fs::current_path(programa_.path());
        foundation::ResetLogsForTests();
        foundation::DefinirCodigoModulo("KDX");
        emission::DefinirTesteInternet([] { return true; });
        SemBancoNaPublicacao();
        conexao_.Open();
        // The signer the build ships, which the support-file installer puts beside the program.
        fs::create_directories(programa_.path() / "data");
        fs::create_symlink(testsupport::SignerStandIn::Executable(), programa_.path() / "data" / "Zyn_Assinatura_NFC-e");
        // The sample sale 000123/01 of branch 01, renumbered for the case.
        for (const char* tabela : {"NFSAIDC", "NFSAIDI"})
            Executar(std::string("UPDATE ") + tabela + " SET NUMNF = '" + caso.numero + "', SERIE = '" +
                     caso.serieGravada + "', CODPEDIDO = '" + caso.codPedido +
                     "' WHERE CODEMPRESA = '01' AND NUMNF = '000123' AND SERIE = '01'");
        // The point of sale stored the note's complement row with its consumer.
        Executar(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA, CPFCNPJ, "
                             "NOME, EMAIL) VALUES ('01', '") +
                 caso.numero + "', '" + caso.serieGravada + "', 'T', 'S', '11144477735', 'CONSUMIDOR TESTE', '" +
                 kEmail + "')");
        for (const char* tabela : {"PEDIDOC", "ENCEFAT", "CONVENCEFAT", "VALORESDESCONTOATACADO"})
            Executar(std::string("UPDATE ") + tabela + " SET CODPEDIDO = '" + caso.codPedido +
                     "' WHERE CODEMPRESA = '01' AND CODPEDIDO = '01000123'");
        // A wholesale discount may be kept under the order's six digits.
        Executar(std::string("UPDATE VALORESDESCONTOATACADO SET CODPEDIDO = '") + (caso.codPedido + 2) +
                 "' WHERE CODEMPRESA = '01' AND CODPEDIDO = '000123'");
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) +
                 "', INTERVALO = 2, CONTINGENCIA = 'S', PERMITECONTINGENCIA = 1, TIPOTRANSMISSAO = 'N', "
                 "EXIBEDESCONTOITENS = 1 WHERE CODEMPRESA = '01'");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES ('NFC', '4.00', 1, "
                 "'nfe_v4.00.xsd')");
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        Executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('TARVIMELNAOREGWINDOWS', 'I', 1)");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')");
        for (const char* tipo : {"2", "3", "6"})
            Executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") +
                     tipo + "', '2', '4.00', 'https://sefaz.example/SP/" + tipo + "')");
        foundation::TParametrosBO::DestroyInstancia();
        auto& sessao = foundation::GetSessao();
        sessao.setModulo("NFC");
        sessao.links().EmissaoNFCe = true;
        sessao.setFilialLogada("01", &conexao_);

        // The monitor of the shop, as it starts.
        WriteFile(programa_.path() / "Caminho.Dir", db_.path().string() + "\n");
        WriteFile(programa_.path() / "tarvimel.ini",
                  "[CONFIG]\r\nFILIAL=01\r\n[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=X\r\n"
                  "prazoCertificado=10/12/2026 10:00:00\r\n");
        foundation::mail::OpcoesSmtp opcoes;
        opcoes.tempo_limite_ms = 10000;
        opcoes.arquivo_ca = smtp_->certificate().string();
        foundation::mail::DefinirOpcoesSmtp(opcoes);
        foundation::mail::GravarConfigEmail({"Loja Modelo", kUsuario, "127.0.0.1", std::to_string(smtp_->port()), true,
                                             true, foundation::mail::kEnvioSmtp, kUsuario, kSenha});
        monitor::DescartarConexaoMonitor();
        monitor::ReiniciarConfiguracoesParaTestes();
        EXPECT_TRUE(monitor::CriarConexao().BancoDisponivel());
        monitor::InicioMonitor::LerIniMonitor(estado_);
        monitor::DefinirCodEmpresaGlobal("01");
        monitor::CarregarConfigNFCe();
        foundation::IniciarLog("DavavorUVId", "S");
        foundation::ui::SetUserInterface(ui_);
        config_ = monitor::ConfigNFCe();
        mensagensAntes_ = smtp_->Messages().size();
    }
    ~EstradaNota() override {
        foundation::ui::SetUserInterface(nullptr);
        monitor::DescartarConexaoMonitor();
        foundation::mail::DefinirOpcoesSmtp({});
        emission::DefinirTesteInternet({});
        foundation::TParametrosBO::DestroyInstancia();
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
        fs::current_path(anterior_);
    }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // A column of the case's COMPLNFCE row, found by the stored forms
    // written out here ("<sem linha>" when the row is not there).
    std::string Coluna(const std::string& coluna) {
        foundation::SqlQuery q(conexao_, "SELECT " + coluna +
                                             " FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("N").SetString(GetParam().numero);
        q.ParamByName("S").SetString(GetParam().serieGravada);
        q.Open();
        if (q.Eof()) return "<sem linha>";
        return q.FieldByName(coluna).IsNull() ? "<null>" : q.FieldByName(coluna).AsString();
    }

    // The recorded rejections, "cStat number/series" each.
    std::vector<std::string> Rejeicoes() {
        std::vector<std::string> linhas;
        foundation::SqlQuery q(conexao_, "SELECT STATUS, NUMERO_DFE, SERIE_DFE FROM REJEICOESEMISSAO ORDER BY ID");
        for (q.Open(); !q.Eof(); q.Next())
            linhas.push_back(q.FieldByName("STATUS").AsString() + " " + q.FieldByName("NUMERO_DFE").AsString() + "/" +
                             q.FieldByName("SERIE_DFE").AsString());
        return linhas;
    }

    std::vector<std::string> Verbos(size_t desde) const {
        std::vector<std::string> verbos;
        const auto runs = assinador_.Invocations();
        for (size_t i = desde; i < runs.size(); ++i) verbos.push_back(runs[i].empty() ? "" : runs[i].front());
        return verbos;
    }

    emission::NotaConsultada Consultada(const monitor::TNotaContingencia& nota) const {
        return {"01", nota.NumeroNF(), nota.Serie(), nota.ChaveAcesso()};
    }

    static monitor::LinhaNota Linha(const monitor::TNotaContingencia& nota) {
        monitor::LinhaNota linha;
        linha.Nota = nota.Nota();
        linha.Status = nota.Status();
        linha.MARCADOR = "S";
        linha.IndStatus = nota.IndStatus();
        linha.ChaveAcesso = nota.ChaveAcesso();
        linha.CodPedido = nota.CodPedido();
        linha.ChaveAcessoOriginal = nota.ChaveAcessoOriginal();
        return linha;
    }

    static testsupport::SmtpTestServer* smtp_;
    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir xml_;
    testsupport::SignerStandIn assinador_;
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
    foundation::ScopedClock relogio_;
    std::shared_ptr<std::chrono::milliseconds> dormido_;
    emission::ScopedTempoAssinador tempo_;
    fs::path anterior_;
    emission::TConfigECF config_;
    monitor::EstadoMonitor estado_;
    JanelaGravadora janela_;
    size_t mensagensAntes_ = 0;
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui_ =
        std::make_shared<foundation::ui::RecordingUserInterface>();
};

testsupport::SmtpTestServer* EstradaNota::smtp_ = nullptr;

TEST_P(EstradaNota, EveryStepFindsTheNote) {
    const CasoNota& caso = GetParam();

    // At the point of sale: the sale becomes a signed note with its batch,
    // stored on the sale's complement row; its synchronous transmission is
    // rejected and the rejection recorded under the note as the point of
    // sale names it.
    {
        Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S' WHERE CODEMPRESA = '01'");
        emission::TConfigECF configPDV = config_;
        configPDV.TipoTransmissao = true;
        std::vector<std::string> numeros, series, chaves;
        std::string erro;
        emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao_, caso.numero, caso.seriePDV, configPDV, numeros, series,
                                                  chaves, false, false, erro);
        ASSERT_EQ(erro, "");
        ASSERT_EQ(chaves.size(), 1u);
        EXPECT_EQ(chaves[0].size(), 44u);
        EXPECT_EQ(Coluna("CHAVEACESSO"), chaves[0]);
        EXPECT_NE(Coluna("NFCEASSINADAXML").find("<Signature"), std::string::npos);
        EXPECT_NE(Coluna("XMLLOTE").find("<enviNFe"), std::string::npos);

        assinador_.SetScenario("* envia rejeita 539\n");
        const std::string resultado = emission::FTransmitirXML(conexao_, "01", {numeros, series, chaves}, configPDV);
        EXPECT_NE(resultado.find("539"), std::string::npos) << resultado;
        assinador_.SetScenario("");
        Executar("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'N' WHERE CODEMPRESA = '01'");
        EXPECT_EQ(Rejeicoes(), std::vector<std::string>{std::string("539 ") + caso.numeroPDV + "/" + caso.seriePDV});
        // Fifteen times the same rejection, as the point of sale kept sending it.
        for (int i = 0; i < 4; ++i)
            Executar(
                "INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) "
                "SELECT CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE FROM REJEICOESEMISSAO");
        // Issued offline: the point of sale leaves it waiting; the hour's
        // consultations start afresh.
        Executar(
            "UPDATE COMPLNFCE SET STATUS = 'T', CONTACONSULTA = 0, DATAHORACONSULTA = NULL WHERE CODEMPRESA = '01'");
    }

    // The list shows it in the forms a person reads.
    auto notas = monitor::CarregarNotas(conexao_, "01");
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(notas[0].NumeroNF(), caso.numero);
    EXPECT_EQ(notas[0].Serie(), caso.serieMostrada);
    EXPECT_EQ(notas[0].CodPedido(), caso.codPedido);
    notas[0].Marcar(true);

    // The monitor sees the point of sale's rejections as this note's: an
    // automatic run leaves it (its last rejection is 539) and a manual run
    // asks before sending it again.
    {
        const monitor::LinhaNota linha = Linha(notas[0]);
        EXPECT_TRUE(monitor::UltimoStatusImpedeEnvio(linha.Nota));
        auto consumo = emission::TConsumoIndevidoBO::getInstancia(&monitor::GetConexaoMonitor().Conexao());
        EXPECT_EQ(consumo->ultimasRejeicoes().Da(linha.Nota), 539);
        EXPECT_TRUE(consumo->excessoRejeicoes(linha.Nota));
        janela_.linhas = {linha};
        const size_t antesAutomatica = assinador_.Invocations().size();
        monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, false);
        EXPECT_EQ(Verbos(antesAutomatica), std::vector<std::string>{});
        EXPECT_EQ(Rejeicoes().size(), 16u);
    }

    // A consultation SEFAZ knows nothing of is counted on this note; the
    // fifth of the hour stops the next one before it goes out.
    EXPECT_THROW(emission::ConsultarNFCe(conexao_, "T", "S", Consultada(notas[0]), config_), emission::ESefaz);
    EXPECT_EQ(Coluna("CONTACONSULTA"), "1");
    Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 5 WHERE CODEMPRESA = '01' AND NUMNFCE = '" + std::string(caso.numero) +
             "'");
    const size_t antesLimite = assinador_.Invocations().size();
    try {
        emission::ConsultarNFCe(conexao_, "T", "S", Consultada(notas[0]), config_);
        ADD_FAILURE() << "a consultation past the hour's limit went on";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("temporariamente paralisada"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Verbos(antesLimite), std::vector<std::string>{});
    Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 0, DATAHORACONSULTA = NULL WHERE CODEMPRESA = '01'");

    // Regeneration re-signs it and puts it back to waiting, keeping its key.
    const std::string chave = notas[0].ChaveAcesso();
    Executar("UPDATE COMPLNFCE SET STATUS = 'R' WHERE CODEMPRESA = '01'");
    EXPECT_EQ(monitor::RegerarXML(conexao_, config_, notas, monitor::GravarStatusNota), monitor::FimRegeneracao::Concluida)
        << (ui_->Chamadas().empty() ? "" : ui_->Chamadas().back().texto);
    EXPECT_EQ(Coluna("STATUS"), "T");
    EXPECT_EQ(Coluna("CHAVEACESSO"), chave);
    EXPECT_NE(Coluna("NFCEASSINADAXML").find("<Signature"), std::string::npos);

    // The monitor's run: consultations by both keys, then the transmission,
    // the recording, the DANFE and the consumer's e-mail.
    notas = monitor::CarregarNotas(conexao_, "01");
    ASSERT_EQ(notas.size(), 1u);
    janela_.linhas = {Linha(notas[0])};
    const size_t antesRun = assinador_.Invocations().size();
    monitor::TransmissaoNotas(janela_, estado_).TransmitirNotas(false, true);
    EXPECT_EQ(janela_.alertas, std::vector<std::string>{});
    const auto perguntas = ui_->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
    EXPECT_EQ(std::count_if(perguntas.begin(), perguntas.end(),
                            [](const std::string& t) { return t.find("número excessivo") != std::string::npos; }),
              1)
        << ::testing::PrintToString(perguntas);
    // A note the monitor finds authorised has its rejections cleared
    // through the monitor's row: once, in whichever form the point of sale
    // wrote them.
    emission::TConsumoIndevidoBO::getInstancia(&monitor::GetConexaoMonitor().Conexao())
        ->limparRejeicoes(Linha(notas[0]).Nota);
    EXPECT_EQ(Rejeicoes(), std::vector<std::string>{});
    const auto verbos = Verbos(antesRun);
    EXPECT_NE(std::find(verbos.begin(), verbos.end(), "envia"), verbos.end());
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
    EXPECT_EQ(Coluna("PROTOCOLO").size(), 15u);
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<nfeProc"), std::string::npos);
    EXPECT_NE(Coluna("CONTACONSULTA"), "0");

    // The consumer's e-mail: the authorised XML and the DANFE, whose items
    // show their discounts.
    const auto mensagens = smtp_->Messages(mensagensAntes_ + 1);
    ASSERT_EQ(mensagens.size(), mensagensAntes_ + 1);
    const auto& mensagem = mensagens.back();
    EXPECT_EQ(mensagem["rcpt_tos"][0], kEmail);
    EXPECT_NE(mensagem["body"].get<std::string>().find(std::string("série: ") + caso.serieMostrada),
              std::string::npos);
    std::string pdf, nomes;
    for (const auto& anexo : mensagem["attachments"]) {
        const std::string nome = anexo["filename"];
        nomes += nome + " ";
        if (nome == std::string("DANFE_NFCE") + caso.numero + "_" + caso.serieMostrada + ".pdf")
            pdf = testsupport::DecodificarBase64(anexo["data"].get<std::string>());
    }
    EXPECT_NE(nomes.find(std::string("XML_NFCE_") + caso.numero + "_" + caso.serieMostrada + ".XML"),
              std::string::npos)
        << nomes;
    ASSERT_FALSE(pdf.empty()) << nomes;
    const fs::path arquivoPdf = programa_.path() / "danfe.pdf";
    WriteFile(arquivoPdf, pdf);
    testdanfe::GuardarCopia(arquivoPdf, std::string("estrada_") + caso.nome + ".pdf");
    const std::string texto = testdanfe::TextoPdf(arquivoPdf);
    // Item 1: 0,50 of its own and 1,50 wholesale, the note's 2,00, 47,80 net; item 3: 0,50.
    EXPECT_NE(texto.find("- 2,00    47,80"), std::string::npos) << texto;
    EXPECT_NE(texto.find("- 0,50     8,00"), std::string::npos) << texto;

    // SEFAZ now reports the note cancelled: the consultation records it.
    assinador_.SetScenario("* consultanota cancelada\n");
    Executar("UPDATE COMPLNFCE SET CONTACONSULTA = 0, DATAHORACONSULTA = NULL WHERE CODEMPRESA = '01'");
    try {
        emission::ConsultarNFCe(conexao_, "A", "S", Consultada(notas[0]), config_);
        ADD_FAILURE() << "a cancelled note consulted as authorised";
    } catch (const emission::ESefaz& e) {
        EXPECT_EQ(e.cStat(), "101") << e.what();
    }
    EXPECT_NE(Coluna("MOTIVOCANC"), "");
    EXPECT_NE(Coluna("CANCELASSINADAXML").find("procEventoNFe"), std::string::npos) << Coluna("CANCELASSINADAXML");

    // And the list no longer holds it.
    EXPECT_TRUE(monitor::CarregarNotas(conexao_, "01").empty());
}

INSTANTIATE_TEST_SUITE_P(Notas, EstradaNota,
                         ::testing::Values(CasoNota{"especial", "00000457", "A0", "910", "910", "00000457", "A0000457"},
                                           CasoNota{"comum", "000123", "01", "01", "1", "00000123", "01000123"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// NUMNFCE and SERIE are free text: a row whose number or series is no
// note's never enters the list, so no file of the run (NFE_ASSINADA,
// XML_LOTE, XML_NFCE_, DANF, DANFE_NFCE) is named after it, even where a
// folder of that name would take such a name out of the XML folder. The
// user is told: the alerts list gets each such row once per program start
// (not at every reload), as stored and with the reason. No other test of
// this program has these rows.
TEST(NotaInvalida, ARowThatNamesNoNoteStaysOutOfTheListAndIsToldOnce) {
    foundation::ResetLogsForTests();
    testsupport::ProgramFolderGuard programa;
    monitor::TfrmAlertaInformacao::ExibirAlertas();
    listatest::BancoLista banco;
    const auto dia = foundation::DateTime::FromParts(2026, 12, 10, 9, 0);
    banco.Inserir(listatest::Nota("1/../../x", "T", dia));
    banco.Inserir(listatest::Nota("2", "T", dia).Serie("../"));
    banco.Inserir(listatest::Nota("3 OR 1", "R", dia));
    banco.Inserir(listatest::Nota("313", "T", dia).Serie("x"));
    banco.Inserir(listatest::Nota("000124", "T", dia).Serie("A0"));
    foundation::ScopedClock relogio(dia.AddHours(1));
    for (int recarga = 1; recarga <= 2; ++recarga) {
        SCOPED_TRACE(recarga);
        const auto notas = monitor::CarregarNotas(banco.conexao(), "07");
        ASSERT_EQ(notas.size(), 1u);
        EXPECT_EQ(notas[0].NumeroNF(), "000124");
        EXPECT_EQ(notas[0].Serie(), "910");
        EXPECT_EQ(notas[0].Nota().SerieGravada(), "A0");
    }
    const std::string log = ReadFile(foundation::GetLogArquivo().NomeArquivo());
    EXPECT_NE(log.find("NFC-e de número \"1/../../x\" e série \"01\" fora da lista"), std::string::npos) << log;
    EXPECT_NE(log.find("NFC-e de número \"2\" e série \"../\" fora da lista"), std::string::npos) << log;
    std::vector<std::string> alertas;
    for (const auto& a : monitor::TfrmAlertaInformacao::Alertas()) {
        EXPECT_EQ(a.Mensagem, monitor::MotivoLinhaSemNota(a.NumeroNFCe, a.SerieNFCe));
        alertas.push_back(a.NumeroNFCe + "|" + a.SerieNFCe);
    }
    std::sort(alertas.begin(), alertas.end());
    EXPECT_EQ(alertas, (std::vector<std::string>{"1/../../x|01", "2|../", "3 OR 1|01", "313|x"}));
    monitor::TfrmAlertaInformacao::ExibirAlertas();
    foundation::ResetLogsForTests();
}

}  // namespace
