#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emission/coluna_complnfce.h"
#include "emission/config_ecf.h"
#include "emission/documents/no_xml.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/redirected_execute.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/ui/user_interface.h"
#include "nota_minima.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace testgeracao {

// The hand-written note of the signer fixtures and its access key.
inline const std::string kChaveNota = "23240112345678000195650010000001239123456789";
inline const std::string kUrlConsulta = "https://www.sefaz.ce.gov.br/nfce/consulta";

// A QR-code text of the offline form that the note schema accepts.
inline std::string QRCodeValido(const std::string& chave) {
    return kUrlConsulta + "?p=" + chave + "|2|2|15|10.00|" + std::string(56, 'a') + "|1|" + std::string(40, 'b');
}

inline std::string NotaMinima() {
    return testsupport::ReadFile(std::filesystem::path(NFCE_SOURCE_DIR) / "tests/fixtures/signer/nfce_65_minima.xml");
}

// The unsigned note with its QR code already written in, so that it passes
// the schema whether or not a QR code is built for it later.
inline std::string NotaComQRCode() {
    std::string nota = NotaMinima();
    nota.replace(nota.find("&QR-CODE&"), 9, QRCodeValido(kChaveNota));
    nota.replace(nota.find("*URL-QR*"), 8, kUrlConsulta);
    return nota;
}

// An unsigned note file as the signer would receive it (empty namespace
// declarations removed), with the QR code and its address written in and a
// signature of the right shape, as the schema wants it.
inline std::string NotaParaEsquema(const std::string& arquivo, const std::string& chave) {
    emission::TClassGerarXmlNfe::RemoverXmlnsVazio(arquivo);
    std::string nota = testsupport::ReadFile(arquivo);
    if (const auto p = nota.find("&QR-CODE&"); p != std::string::npos) nota.replace(p, 9, QRCodeValido(chave));
    if (const auto p = nota.find("*URL-QR*"); p != std::string::npos) nota.replace(p, 8, kUrlConsulta);
    nota.insert(nota.rfind("</NFe>"), detail::AssinaturaFixa());
    return nota;
}

// A key with tpEmis replaced and the check digit made anew.
inline std::string ChaveComTipoEmissao(const std::string& chave, char tipoEmissao) {
    return emission::TClassGerarXmlNfe::RecalcularChave(chave, std::string(1, tipoEmissao));
}

// xmlsec1's own verdict on the signature of infNFe in a file (a note or a
// batch), trusting only the given certificate.
inline bool AssinaturaConfere(const std::filesystem::path& certificado, const std::string& arquivo) {
    std::string saida, erro;
    emission::CommandLine comando("/bin/sh");
    comando.Word("-c")
        .Word("xmlsec1 --verify --trusted-pem \"$1\" --id-attr:Id \"$2\" \"$3\" >/dev/null 2>&1 && echo CONFERE")
        .Word("sh")
        .Word(certificado.string())
        .Word(std::string(emission::kNamespaceNFe) + ":infNFe")
        .Word(arquivo);
    emission::RedirectedExecute(comando, saida, erro, "", "N", false, 60000);
    return saida == "CONFERE\n";
}

// A database of the ERP schema with its samples, the session on branch
// "01" emitting NFC-e, the branch keeping its XML in a temporary
// folder and checking notes against the project's schemas; the signer
// stand-in in the program folder; a recording user interface.
class GeracaoTest : public ::testing::Test {
protected:
    GeracaoTest()
        : db_("geracao", ArquivosBanco()),
          conexao_(foundation::ConnectionParams{db_.path().string(), db_.user(), db_.password(), ""}) {
        conexao_.Open();
        // The signer the build ships, which the support-file installer puts beside the program.
        std::filesystem::create_directories(programa_.path() / "data");
        std::filesystem::create_symlink(testsupport::SignerStandIn::Executable(),
                                        programa_.path() / "data" / "Zyn_Assinatura_NFC-e");
        foundation::ResetLogsForTests();
        foundation::TParametrosBO::DestroyInstancia();
        foundation::ui::SetUserInterface(ui_);
        // The monitor emits NFC-e for its branch.
        foundation::GetSessao().setModulo("NFC");
        foundation::GetSessao().links().EmissaoNFCe = true;
        foundation::GetSessao().setFilialLogada("01", &conexao_);
        Executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pasta_ + "', DIRETORIOXSD = '" +
                 std::string(NFCE_XSD_DIR) + "' WHERE CODEMPRESA = '01'");
        Executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) "
                 "VALUES ('NFC', '4.00', 1, 'nfe_v4.00.xsd')");
        emission::ConfiguracaoMonitor monitor;
        monitor.Filial = "01";
        config_ = emission::CarregarConfigECF(conexao_, monitor);
    }
    ~GeracaoTest() override {
        foundation::ui::SetUserInterface(nullptr);
        foundation::TParametrosBO::DestroyInstancia();
        foundation::ResetLogsForTests();
    }

    static std::vector<std::string> ArquivosBanco() {
        return testsupport::DefaultSqlFiles();
    }

    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    // Assembles note `numero` (series 1) of `filial` into its unsigned
    // file, with the session on that branch for the time; the file's path,
    // "" when the assembly failed (`erro` says why). `chave`: the note's key.
    std::string MontarNaFilial(const std::string& numero, const std::string& filial, std::string& chave,
                               std::string& erro) {
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setFilialLogada(filial, &conexao_);
        emission::ConfiguracaoMonitor monitor;
        monitor.Filial = filial;
        emission::TConfigECF config = emission::CarregarConfigECF(conexao_, monitor);
        emission::ContextoGeracao contexto;
        contexto.codEmpresa = filial;
        contexto.tipoAmbiente = config.TipoAmbiente;
        contexto.versaoLayout = config.VersaoLayout;
        contexto.versaoApl = config.VersaoApl;
        contexto.ufWS = config.UFWS;
        foundation::SqlQuery query(conexao_);
        const std::string arquivo =
            emission::ArquivoXmlNFCe(config.DiretorioXMLComBarra(), foundation::TIdentidadeNota("01", numero, "01"));
        std::filesystem::remove(arquivo);
        emission::TClassGerarXmlNFCe::GerarNFCe(conexao_, query, contexto, config, numero, "01", chave, false, false,
                                                erro);
        foundation::GetSessao().setFilialLogada("01", &conexao_);
        foundation::TParametrosBO::DestroyInstancia();
        return erro.empty() && std::filesystem::exists(arquivo) ? arquivo : std::string();
    }

    // A column of the note's COMPLNFCE row as text ("<null>" for NULL, "<no row>" without a row).
    std::string Coluna(const std::string& coluna, const std::string& numero = "123", const std::string& serie = "01") {
        return testemissao::ColunaComplnfce(conexao_, coluna, numero, serie);
    }

    bool AssinaturaConfere(const std::string& arquivo) {
        return testgeracao::AssinaturaConfere(assinador_.certificate().certificate, arquivo);
    }
    bool TextoAssinadoConfere(const std::string& texto) {
        const auto arquivo = temporarios_ / ("verifica" + std::to_string(++verificacoes_) + ".xml");
        testsupport::WriteFile(arquivo, texto);
        return AssinaturaConfere(arquivo.string());
    }

    testsupport::ProgramFolderGuard programa_;
    testsupport::SignerStandIn assinador_{programa_.path()};
    testsupport::TempDir xml_;
    testsupport::TempDir temporarios_;
    std::string pasta_ = xml_.path().string();
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui_ =
        std::make_shared<foundation::ui::RecordingUserInterface>();
    emission::TConfigECF config_;
    int verificacoes_ = 0;
};

}  // namespace testgeracao
