#pragma once
// Shared by the e-mail tests: a recording user interface, the program
// folder, the engine log and the module code set up for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/logging/logs.h"
#include "foundation/util/date_time.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/util/modulo.h"
#include "support/temp_dir.h"
#include "support/texto_log.h"

namespace mailtest {

class MailTest : public ::testing::Test {
protected:
    MailTest() : clock_(foundation::DateTime::FromParts(2024, 6, 1, 12, 0, 0)) {
        foundation::ResetLogsForTests();
        foundation::IniciarLog("Teste", "S");
        foundation::DefinirCodigoModulo("KDX");
    }
    ~MailTest() override {
        foundation::DefinirCodigoModulo("");
        foundation::ResetLogsForTests();
    }
    // The texts of the standard warning and information dialogs shown.
    std::vector<std::string> Avisos() const { return Dialogos(foundation::ui::TipoMensagem::Alerta); }
    std::vector<std::string> Informacoes() const { return Dialogos(foundation::ui::TipoMensagem::Informacao); }
    std::vector<std::string> Dialogos(foundation::ui::TipoMensagem tipo) const {
        std::vector<std::string> textos;
        for (const auto& c : ui_->Chamadas())
            if (c.tipo == foundation::ui::RecordingUserInterface::Tipo::MensagemPadrao && c.tipoMensagem == tipo)
                textos.push_back(c.texto);
        return textos;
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
        return LogText().find("ERRO   : [" + sender + "] " + testsupport::ComoNoLog(text)) != std::string::npos;
    }

    testsupport::ProgramFolderGuard folder_;
    foundation::ScopedClock clock_;
    foundation::ui::ScopedRecordingUserInterface ui_;
};

}  // namespace mailtest
