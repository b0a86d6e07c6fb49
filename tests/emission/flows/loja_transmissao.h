#pragma once
// One shop for the transmission and consultation tests: the program folder
// with the signer stand-in, the XML folder, a fresh ERP database whose
// branch 01 issues in Ceará (the stand-in's sample note 123, series 1,
// contingency key), the note signed by the stand-in and waiting (status T)
// with its batch file, the session of the branch, a fixed clock, waits that
// take no time and a machine that is online.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emission/coluna_complnfce.h"
#include "emission/config_ecf.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/flows/internet_conectada.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/signer/redirected_execute.h"
#include "emission/flows/transmitir_xml.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/test_database.h"
#include "support/xml_schema.h"

namespace testtransmissao {

namespace fs = std::filesystem;

inline const std::string kChave = "23240112345678000195650010000001239123456789";
inline const std::string kUrlQr = "https://www.sefaz.ce.gov.br/nfce/consulta";
inline const foundation::DateTime kAgora = foundation::DateTime::FromParts(2024, 3, 5, 14, 7, 9);

// The waits for answer files take no real time: the clock moves only when
// a wait sleeps, and sleeping returns at once. `dormido` adds up the sleeps.
inline emission::TempoAssinador TempoInstantaneo(std::shared_ptr<std::chrono::milliseconds> dormido) {
    auto agora = std::make_shared<std::chrono::steady_clock::time_point>();
    emission::TempoAssinador t;
    t.agora = [agora] { return *agora; };
    t.dormir = [agora, dormido](std::chrono::milliseconds ms) {
        *agora += ms;
        *dormido += ms;
    };
    return t;
}

class Loja {
public:
    // `itens`: items of the note (the sample has one; more are copies with
    // codes 00N and descriptions "PRODUTO N").
    explicit Loja(int itens = 1)
        : assinador_(programa_.path()),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}),
          relogio_(kAgora),
          dormido_(std::make_shared<std::chrono::milliseconds>(0)),
          tempo_(TempoInstantaneo(dormido_)) {
        foundation::ResetLogsForTests();
        emission::DefinirTesteInternet([this] { return online_; });
        conexao_.Open();
        Executar("UPDATE FILIAIS SET ESTADO = 'CE', CGC = '12345678000195' WHERE CODEMPRESA = '01'");
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.path().string() + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "', UFWS = 'CE', TIPOTRANSMISSAO = 'N', CONTINGENCIA = 'N', "
                 "VERSAOCABECXML = '4.00', TEMPOESPERACONTING = 30 WHERE CODEMPRESA = '01'");
        for (const char* uf : {"CE", "MT"})
            for (const char* tipo : {"2", "3", "6"})
                Executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('") +
                         uf + "', '" + tipo + "', '2', '4.00', 'https://sefaz.example/" + uf + "/" + tipo + "')");
        foundation::TSessao::getInstancia().setFilialLogada("01", &conexao_);
        const std::string nota = AssinarNota(itens);
        foundation::SqlQuery q(conexao_,
                               "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) "
                               "VALUES ('01', '123', '01', 'T', :CHAVE, :XML)");
        q.ParamByName("CHAVE").SetString(kChave);
        q.ParamByName("XML").SetBlobText(nota);
        q.ExecSQL();
        CarregarConfig();
        execucoesPreparo_ = assinador_.Invocations().size();
    }
    ~Loja() {
        emission::DefinirTesteInternet({});
        foundation::TParametrosBO::DestroyInstancia();
        foundation::ResetLogsForTests();
    }

    void CarregarConfig() {
        config_ = emission::CarregarConfigECF(conexao_, emission::ConfiguracaoMonitor{"01", "", 2, 3, ""});
    }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // A column of the note's row, as text ("<null>" for NULL).
    std::string Coluna(const std::string& coluna) { return testemissao::ColunaComplnfce(conexao_, coluna); }

    // The verbs the signer ran after the set-up, in order.
    std::vector<std::string> Verbos() const {
        std::vector<std::string> verbos;
        const auto runs = assinador_.Invocations();
        for (size_t i = execucoesPreparo_; i < runs.size(); ++i) verbos.push_back(runs[i].empty() ? "" : runs[i].front());
        return verbos;
    }
    int Vezes(const std::string& verbo) const {
        int n = 0;
        for (const auto& v : Verbos()) n += v == verbo;
        return n;
    }

    std::string Pasta() const { return xml_.path().string(); }
    bool Existe(const std::string& arquivo) const { return fs::exists(arquivo); }
    std::vector<std::string> ArquivosXml() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(xml_.path())) nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir xml_;
    testsupport::SignerStandIn assinador_;
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
    foundation::ScopedClock relogio_;
    std::shared_ptr<std::chrono::milliseconds> dormido_;
    emission::ScopedTempoAssinador tempo_;
    emission::TConfigECF config_;
    bool online_ = true;
    size_t execucoesPreparo_ = 0;

private:
    // Signs the sample note as the generation does, fills in the QR code and
    // leaves the signed note and its batch in the XML folder.
    std::string AssinarNota(int itens) {
        std::string origem = testsupport::ReadFile(fs::path(NFCE_SOURCE_DIR) / "tests/fixtures/signer/nfce_65_minima.xml");
        const size_t inicioDet = origem.find("<det nItem=\"1\">");
        const size_t fimDet = origem.find("</det>") + 6;
        const std::string det = origem.substr(inicioDet, fimDet - inicioDet);
        std::string extras;
        for (int i = 2; i <= itens; ++i) {
            std::string copia = det;
            copia.replace(copia.find("nItem=\"1\""), 9, "nItem=\"" + std::to_string(i) + "\"");
            copia.replace(copia.find("<cProd>001</cProd>"), 18, "<cProd>00" + std::to_string(i) + "</cProd>");
            const size_t x = copia.find("<xProd>") + 7;
            copia.replace(x, copia.find("</xProd>") - x, "PRODUTO " + std::to_string(i));
            extras += copia;
        }
        origem.insert(fimDet, extras);
        testsupport::WriteFile(emission::ArquivoXmlNFCe(Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
                               origem);
        std::string saida, erro;
        EXPECT_TRUE(emission::RedirectedExecute(
            emission::ComandoAssinaNota(Pasta(), foundation::TIdentidadeNota("01", "123", "1")), saida, erro, "", "N",
            false, 3600000));
        EXPECT_EQ(saida.find("Erro Fatal"), std::string::npos) << saida;
        const std::string assinada =
            emission::ArquivoNFeAssinada(Pasta(), foundation::TIdentidadeNota("01", "123", "1"));
        std::string nota = testsupport::ReadFile(assinada);
        const std::string qr =
            kUrlQr + "?p=" + kChave + "|2|2|15|10.00|" + std::string(56, 'a') + "|1|" + std::string(40, 'b');
        nota.replace(nota.find("&QR-CODE&"), 9, qr);
        nota.replace(nota.find("*URL-QR*"), 8, kUrlQr);
        testsupport::WriteFile(assinada, nota);
        testsupport::WriteFile(emission::ArquivoLote(Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
                               emission::MontarEnviNFe("4.00", 42, false) + nota + "\r\n</enviNFe>\r\n");
        fs::remove(emission::ArquivoXmlNFCe(Pasta(), foundation::TIdentidadeNota("01", "123", "1")));
        return nota;
    }
};

// The note of the shop as the transmission's lists carry it.
inline emission::NotasLote NotaDoLote() { return emission::NotasLote{{"123"}, {"1"}, {kChave}}; }

inline std::string TransmitirNota(Loja& loja) {
    return emission::FTransmitirXML(loja.conexao_, "01", NotaDoLote(), loja.config_);
}

// What an authorised note must hold: the decision, the schema-valid
// nfeProc with this note's protocol, the queue mark, no answer files.
inline void EsperarNotaAutorizada(Loja& loja) {
    using namespace emission;
    EXPECT_EQ(loja.Coluna("STATUS"), "A");
    EXPECT_EQ(loja.Coluna("STATUSPROC"), "100");
    const std::string protocolo = loja.Coluna("PROTOCOLO");
    EXPECT_EQ(protocolo.size(), 15u) << protocolo;
    EXPECT_NE(loja.Coluna("DATAHORAPROTOCOLO"), "<null>");
    EXPECT_EQ(loja.Coluna("SINCEMISSAO"), "1");
    const std::string proc = loja.Coluna("PROTNFEASSINADAXML");
    EXPECT_EQ(testsupport::ValidateAgainstSchema(proc, "procNFe_v4.00.xsd"), "") << proc;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(proc.c_str()));
    const auto inf = doc.child("nfeProc").child("protNFe").child("infProt");
    EXPECT_EQ(inf.child_value("chNFe"), kChave);
    EXPECT_EQ(inf.child_value("nProt"), protocolo);
    for (const std::string& arquivo :
         {ArquivoRetEnvio(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
          ArquivoRetStatus(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
          ArquivoConsLote(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1")),
          ArquivoSaidaAssinador(ArquivoRetEnvio(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1")))})
        EXPECT_FALSE(loja.Existe(arquivo)) << arquivo;
    // The signed note and its batch stay for the front end.
    EXPECT_TRUE(loja.Existe(ArquivoNFeAssinada(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1"))));
    EXPECT_TRUE(loja.Existe(ArquivoLote(loja.Pasta(), foundation::TIdentidadeNota("01", "123", "1"))));
    EXPECT_TRUE(GetThreadTransmissaoNFeWSZyn().iniciada());
}

// The publication thread gets no connection in these tests: it starts and
// ends at once, and the tests only look at whether it was started.
inline void SemBancoNaPublicacao() {
    emission::GetThreadTransmissaoNFeWSZyn().setFabricaConexao(
        []() -> std::unique_ptr<foundation::SqlConnection> { throw foundation::Erro("sem banco no teste"); });
}

}  // namespace testtransmissao
