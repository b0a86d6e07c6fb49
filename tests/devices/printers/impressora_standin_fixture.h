#pragma once
// The fixture of the printer tests: a fresh program folder to install the
// stand-in libraries in, their journal, the results they are told to give,
// a point-of-sale configuration and fresh printer singletons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/base/contexto_pdv.h"
#include "devices/base/fakes_pdv.h"
#include "devices/printers/bematech_nao_fiscal.h"
#include "devices/printers/cis_nao_fiscal.h"
#include "devices/printers/daruma_nao_fiscal.h"
#include "support/temp_dir.h"

namespace testdevices {

using Linhas = std::vector<std::string>;

class ImpressoraStandinTest : public ::testing::Test {
protected:
    explicit ImpressoraStandinTest(const std::string& porta) {
        Reiniciar();
        ::setenv("IMPRESSORA_JOURNAL", (pasta_.path() / "journal.txt").c_str(), 1);
        config_->PortaImpressora = porta;
        devices::SetConfigPDV(config_);
    }
    ~ImpressoraStandinTest() override {
        Reiniciar();
        ::unsetenv("IMPRESSORA_JOURNAL");
        for (const auto& nome : retornos_) ::unsetenv(nome.c_str());
    }
    static void Reiniciar() {
        devices::TBematechNaoFiscalUtil::ReiniciarParaTestes();
        devices::TCISNaoFiscalUtil::ReiniciarParaTestes();
        devices::TDarumaNaoFiscalUtil::ReiniciarParaTestes();
    }
    // Copies a stand-in ("bematech", "incompleta", "cis", "daruma") into the program folder.
    void Instalar(const std::string& pasta, const std::string& arquivo) {
        std::filesystem::copy_file(std::filesystem::path(NFCE_PRINTER_STANDIN_DIR) / pasta / arquivo,
                                   pasta_.path() / arquivo, std::filesystem::copy_options::overwrite_existing);
    }
    // What the stand-ins' function answers from now on (1 otherwise).
    void Retorno(const std::string& funcao, int valor) {
        std::string nome = "IMPRESSORA_RET_" + funcao;
        ::setenv(nome.c_str(), std::to_string(valor).c_str(), 1);
        retornos_.push_back(nome);
    }
    // The stand-ins refuse every text that begins with `inicio` from now on.
    void RecusarTexto(const std::string& inicio) {
        ::setenv("IMPRESSORA_RECUSA", inicio.c_str(), 1);
        retornos_.push_back("IMPRESSORA_RECUSA");
    }
    // The calls since the last look, in order.
    Linhas Chamadas() {
        auto arquivo = pasta_.path() / "journal.txt";
        Linhas linhas;
        if (!std::filesystem::exists(arquivo)) return linhas;
        std::string texto = testsupport::ReadFile(arquivo);
        std::filesystem::remove(arquivo);
        size_t inicio = 0;
        for (size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
            linhas.push_back(texto.substr(inicio, fim - inicio));
        return linhas;
    }

    ContextoVazio contexto_;
    testsupport::ProgramFolderGuard pasta_;
    std::shared_ptr<devices::TConfigPDV> config_ = std::make_shared<devices::TConfigPDV>();
    std::vector<std::string> retornos_;
};

}  // namespace testdevices
