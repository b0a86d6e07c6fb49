// ctest-label: monitor-settings
// ctest-needs: firebird
#include "monitor/regeneracao/regerar_xml.h"

#include <gtest/gtest.h>

#include "emission/config_ecf.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/funcoes.h"
#include "monitor/lista/carregar_notas.h"
#include "monitor/window/banco_lista.h"
#include "support/temp_dir.h"

using foundation::DateTime;
using foundation::ui::RecordingUserInterface;
using listatest::Nota;
using namespace monitor;

namespace {

struct Chamada {
    std::string numero, serie;
    bool regerar, rejeitada704;
};

// Starts with four rejected notes in the database, of which 301 to 303 are marked and 304 is not.
// The notes are loaded once, before any test acts, so notas_ is a picture of the starting state;
// later statuses are read from the database.
class RegeneracaoXml : public ::testing::Test {
protected:
    RegeneracaoXml() {
        foundation::ResetLogsForTests();
        config_.CodEmpresa = "07";
        config_.Certificado = "nomeCertificado=EMPRESA";
        const DateTime dia = DateTime::FromParts(2026, 12, 10, 9, 0);
        // Times fall as numbers rise, so ordering by number and ordering by newest first both give
        // 301, 302, 303.
        banco_.Inserir(Nota("301", "R", dia.AddMinutes(30)).Retorno("Rejeição: 225 - Falha no Schema"));
        // The returned text is what makes this note a 704 rejection. The generator must receive
        // that as a flag, while 301, rejected with 225, must not carry it.
        banco_.Inserir(Nota("302", "R", dia.AddMinutes(20)).Retorno("Status: 704 - Rejeição: NFC-e com Data-Hora de emissão atrasada"));
        banco_.Inserir(Nota("303", "R", dia.AddMinutes(10)).Retorno("Rejeição: 539"));
        banco_.Inserir(Nota("304", "R", dia));
        notas_ = CarregarNotas(banco_.conexao(), "07");
        for (auto& n : notas_)
            if (n.NumeroNF() != "304") n.Marcar(true);
    }
    ~RegeneracaoXml() override { foundation::ResetLogsForTests(); }

    // falhaEm is captured by value because the returned function is used after this call has
    // ended. The function also captures this, so it must not outlive the fixture.
    GeradorXml Gerador(const std::string& falhaEm) {
        return [this, falhaEm](foundation::SqlConnection&, const std::string& numero, const std::string& serie,
                               emission::TConfigECF& config, std::vector<std::string>& numeros,
                               std::vector<std::string>& series, std::vector<std::string>& chaves, bool regerar,
                               bool rejeitada704, std::string& erro) {
            EXPECT_EQ(config.CodEmpresa, "07");
            chamadas_.push_back({numero, serie, regerar, rejeitada704});
            numeros.push_back(numero);
            series.push_back(serie);
            chaves.push_back("chave" + numero);
            // A failure is reported through erro and not by an exception or a return value. The
            // output lists are filled in either case, so they do not tell success from failure.
            if (numero == falhaEm) erro = "Rejeição do schema: elemento cProd vazio";
        };
    }
    // Writes through the connection it is handed, and finds the note by company, number and series
    // together. It has no effect on notas_.
    GravadorStatus Gravador() {
        return [](foundation::SqlConnection& conexao, const std::string& status, const foundation::TIdentidadeNota& nota) {
            foundation::SqlQuery q(conexao, "Update ComplNFCE Set Status = :PStatus Where CodEmpresa = :PCodEmpresa And "
                                            "NumNFCE = :PNumNFCE And Serie = :PSerie");
            q.ParamByName("PStatus").SetString(status);
            nota.Vincular(q, "PCodEmpresa", "PNumNFCE", "PSerie");
            q.ExecSQL();
        };
    }
    // Reads the column afresh each time, so the tests see what was really stored. The company is
    // fixed to 07, the same as in the fixture's settings.
    std::string Status(const std::string& numero) {
        foundation::SqlQuery q(banco_.conexao(), "SELECT STATUS FROM COMPLNFCE WHERE CODEMPRESA = '07' AND NUMNFCE = :N");
        q.ParamByName("N").SetString(numero);
        q.Open();
        return q.FieldByName("STATUS").AsString();
    }
    // Keeps only standard messages of the wanted kind, in the order they were shown. Comparing the
    // whole result therefore also catches a dialog that is repeated.
    std::vector<std::string> Dialogos(foundation::ui::TipoMensagem tipo) const {
        std::vector<std::string> t;
        for (const auto& c : ui_->Chamadas())
            if (c.tipo == RecordingUserInterface::Tipo::MensagemPadrao && c.tipoMensagem == tipo) t.push_back(c.texto);
        return t;
    }

    testsupport::ProgramFolderGuard pasta_;
    foundation::ui::ScopedRecordingUserInterface ui_;
    listatest::BancoLista banco_;
    emission::TConfigECF config_;
    std::vector<TNotaContingencia> notas_;
    std::vector<Chamada> chamadas_;
};

TEST_F(RegeneracaoXml, TheMarkedNotesInListOrderBackToWaiting) {
    int inicios = 0;
    EXPECT_EQ(RegerarXML(banco_.conexao(), config_, notas_, Gravador(), Gerador(""), [&] {
                  ++inicios;
                  return true;
              }),
              FimRegeneracao::Concluida);
    // The start callback runs once for the whole batch, not once per note.
    EXPECT_EQ(inicios, 1);
    ASSERT_EQ(chamadas_.size(), 3u);
    EXPECT_EQ(chamadas_[0].numero, "301");
    EXPECT_EQ(chamadas_[0].serie, "01");
    EXPECT_TRUE(chamadas_[0].regerar);
    EXPECT_FALSE(chamadas_[0].rejeitada704);
    EXPECT_EQ(chamadas_[1].numero, "302");
    EXPECT_TRUE(chamadas_[1].rejeitada704) << "a 704 rejection is regenerated as such";
    EXPECT_EQ(chamadas_[2].numero, "303");
    for (const char* n : {"301", "302", "303"}) EXPECT_EQ(Status(n), "T") << n;
    // Note 304 was left unmarked, so it is neither generated nor has its status changed.
    EXPECT_EQ(Status("304"), "R");
    EXPECT_EQ(Dialogos(foundation::ui::TipoMensagem::Informacao), std::vector<std::string>{kXmlsGeradosComSucesso});
}

// A failure on 302 ends the batch: 303 is never tried. The status of 301 stays "T", since each
// note is written after its own success and a later failure does not undo it. The start callback
// is left out here, and the work begins without it.
TEST_F(RegeneracaoXml, TheSecondFailingStopsWithItsNameAndLeavesTheThird) {
    EXPECT_EQ(RegerarXML(banco_.conexao(), config_, notas_, Gravador(), Gerador("302")), FimRegeneracao::Falhou);
    EXPECT_EQ(chamadas_.size(), 2u);
    EXPECT_EQ(Status("301"), "T");
    EXPECT_EQ(Status("302"), "R");
    EXPECT_EQ(Status("303"), "R");
    EXPECT_EQ(Dialogos(foundation::ui::TipoMensagem::Erro),
              std::vector<std::string>{"Erro ao gerar XML da Nota: 302, Série: 01. Avaliar a mensagem abaixo.\r\n"
                                       "Rejeição do schema: elemento cProd vazio"});
    EXPECT_TRUE(Dialogos(foundation::ui::TipoMensagem::Informacao).empty());
}

TEST_F(RegeneracaoXml, WithoutACertificateOnlyTheWarning) {
    // Spaces and line breaks alone count as no certificate. The check comes before the start
    // callback, which is why inicios stays at zero.
    config_.Certificado = " \r\n ";
    int inicios = 0;
    EXPECT_EQ(RegerarXML(banco_.conexao(), config_, notas_, Gravador(), Gerador(""), [&] {
                  ++inicios;
                  return true;
              }),
              FimRegeneracao::SemCertificado);
    EXPECT_EQ(inicios, 0) << "no button changes";
    EXPECT_TRUE(chamadas_.empty());
    EXPECT_EQ(Dialogos(foundation::ui::TipoMensagem::Alerta), std::vector<std::string>{kCertificadoNaoConfigurado});
    EXPECT_EQ(Status("301"), "R");
}

// The window takes its operation when the work begins; a monitor that got
// busy meanwhile refuses it, and then nothing is regenerated, written or
// said, and the end is not reported either.
TEST_F(RegeneracaoXml, ARefusedStartRegeneratesNothing) {
    int inicios = 0, fins = 0;
    const FimRegeneracao fim = RegerarXML(
        banco_.conexao(), config_, notas_, Gravador(), Gerador(""),
        [&] {
            ++inicios;
            // Returning false is the refusal. It is a different outcome from a failure:
            // NaoIniciada is returned, no dialog is shown and the statuses stay "R".
            return false;
        },
        [&](FimRegeneracao) { ++fins; });
    EXPECT_EQ(fim, FimRegeneracao::NaoIniciada);
    EXPECT_EQ(inicios, 1);
    EXPECT_TRUE(chamadas_.empty()) << "notes were regenerated after the start was refused";
    // The end callback belongs only to work that has begun; calling it here would report the end
    // of an operation that was never taken.
    EXPECT_EQ(fins, 0);
    for (const char* n : {"301", "302", "303"}) EXPECT_EQ(Status(n), "R") << n;
    EXPECT_TRUE(ui_->Chamadas().empty());
}

}  // namespace
