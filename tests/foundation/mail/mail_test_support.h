#pragma once
// Shared by the e-mail tests: a recording user-interaction, the program
// folder, the engine log and the module code set up for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/logging/logs.h"
#include "foundation/mail/interacao_email.h"
#include "foundation/util/date_time.h"
#include "foundation/util/modulo.h"
#include "support/temp_dir.h"

namespace mailtest {

struct RecordingUi : foundation::mail::InteracaoEmail {
    std::vector<std::string> avisos, informacoes;
    int configuracoes = 0;
    void Aviso(const std::string& t) override { avisos.push_back(t); }
    void Informacao(const std::string& t) override { informacoes.push_back(t); }
    void ExibirConfiguracao(foundation::mail::TEnviarEmailNFCe&) override { ++configuracoes; }
};

class MailTest : public ::testing::Test {
protected:
    MailTest() : clock_(foundation::DateTime::FromParts(2024, 6, 1, 12, 0, 0)) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Teste", "S");
        foundation::DefinirCodigoModulo("KDX");
        ui_ = std::make_shared<RecordingUi>();
        foundation::mail::DefinirInteracaoEmail(ui_);
    }
    ~MailTest() override {
        foundation::mail::DefinirInteracaoEmail(nullptr);
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
    }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path ConfigMail() const { return folder_.path() / "ConfigMail.ini"; }
    // The engine log as written (a message's own line breaks stay in it).
    std::string LogText() const {
        auto file = folder_.path() / "log" / "LogTeste20240601.txt";
        return std::filesystem::exists(file) ? testsupport::ReadFile(file) : std::string();
    }
    // An ERRO line of the e-mail sender holding this text was logged.
    bool LoggedError(const std::string& text) const {
        std::string sender = "TfEnviarEmailNFCe";
        sender.resize(32, ' ');
        return LogText().find("ERRO   : [" + sender + "] " + text) != std::string::npos;
    }

    testsupport::ProgramFolderGuard folder_;
    foundation::ScopedClock clock_;
    std::shared_ptr<RecordingUi> ui_;
};

}  // namespace mailtest
