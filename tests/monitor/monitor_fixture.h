#pragma once
// A shop for the monitor's tests: a fresh ERP database of the sample data,
// the program folder (also the working folder) in a temporary folder, the
// user's configuration folder redirected, the monitor's connection and
// settings empty, a recording user interface.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/database/conexao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/ui/user_interface.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"
#include "monitor/inicio/inicio_monitor.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace testmonitor {

namespace fs = std::filesystem;

class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() : conexaoTeste_({db_.path().string(), db_.user(), db_.password(), ""}) {
        conexaoTeste_.Open();
        anterior_ = fs::current_path();
        fs::current_path(programa_.path());
        ::setenv("XDG_CONFIG_HOME", configUsuario_.path().c_str(), 1);
        ::unsetenv("CAMINHOBANCOQUORVIX");
        foundation::ResetLogsForTests();
        foundation::TParametrosBO::DestroyInstancia();
        foundation::TConexao::DescartarConexaoDaThreadParaTestes();
        foundation::TConexao::SetPastaAliasSistema("");
        monitor::DescartarConexaoMonitor();
        monitor::ReiniciarConfiguracoesParaTestes();
        monitor::InicioMonitor::LiberarInstancia();
        monitor::DefinirCodEmpresaGlobal("");
        foundation::ui::SetUserInterface(ui_);
    }
    ~MonitorTest() override {
        monitor::DescartarConexaoMonitor();
        monitor::InicioMonitor::LiberarInstancia();
        foundation::TConexao::DescartarConexaoDaThreadParaTestes();
        foundation::TParametrosBO::DestroyInstancia();
        foundation::ui::SetUserInterface(nullptr);
        foundation::ResetLogsForTests();
        fs::current_path(anterior_);
    }

    // Caminho.Dir of the working folder naming the test database.
    void EscreverCaminhoDir(const std::string& primeiraLinha) {
        testsupport::WriteFile(programa_.path() / "Caminho.Dir", primeiraLinha + "\r\n");
    }
    // The monitor connected to the test database through Caminho.Dir.
    void Conectar() {
        EscreverCaminhoDir(db_.path().string());
        ASSERT_TRUE(monitor::CriarConexao().BancoDisponivel());
    }
    void Executar(const std::string& sql) { conexaoTeste_.ExecuteDirect(sql); }
    // One value of a query on the test's own connection, as text ("<null>", "<no row>").
    std::string Valor(const std::string& sql) {
        foundation::SqlQuery q(conexaoTeste_, sql);
        q.Open();
        if (q.Eof()) return "<no row>";
        const auto& campo = q.Fields().front();
        return campo.IsNull() ? "<null>" : campo.AsString();
    }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> textos;
        for (const auto& c : ui_->Chamadas()) textos.push_back(c.texto);
        return textos;
    }

    fs::path anterior_;
    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir configUsuario_;
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexaoTeste_;
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui_ =
        std::make_shared<foundation::ui::RecordingUserInterface>();
};

}  // namespace testmonitor
