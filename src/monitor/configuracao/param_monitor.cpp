/*
 * Loads and saves the monitor's settings, which are split between an INI file in the program
 * folder and the branch's row in ParaNFCE. The file gives the branch, the decimals, the rounding
 * mode and the certificate; the row gives the interval, the alert switch, the delay after issue
 * and the alert e-mail. The branch is the key of the queries, so `g_param.Filial` has to be filled
 * before CarregarConfiguracoesMonitor or CarregarConfigNFCe runs. The results live in globals
 * handed out by reference. Saving goes to the table first and to the file only if the row exists.
 */
#include "monitor/configuracao/param_monitor.h"

#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/errors.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "monitor/conexao/conexao_monitor.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;
using foundation::ui::GetUserInterface;
using foundation::ui::TipoMensagem;

namespace monitor {

namespace {

TParamMonitor g_param;
emission::TConfigECF g_config;
// True only when the branch's row exists and the load finished. `g_config` may hold loaded values
// while this is false, so test the flag and not the contents.
bool g_configCarregada = false;

constexpr const char* kSecaoConfig = "CONFIG";
// LerCertificadoIni looks for this name in brackets as a literal of its own; change both together.
constexpr const char* kSecaoCertificado = "CERTIF_NFC-E";

// Strips line ends from the end only; breaks inside the text stay.
void SemLinhasVazias(std::string& texto) {
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
}

}  // namespace

TParamMonitor& ParamMonitor() { return g_param; }
emission::TConfigECF& ConfigNFCe() { return g_config; }
bool ConfigNFCeCarregada() { return g_configCarregada; }

std::string MensagemSemParaNFCe(const std::string& filial) {
    return "A filial " + filial +
           " não possui registro na tabela ParaNFCe: as configurações da NFC-e não foram carregadas e as notas "
           "não serão transmitidas até que o registro seja criado.";
}

// Readers and writers all take the path from here, so they agree on one file. It may not exist
// yet, which is why the readers test for it.
fs::path ArquivoIniMonitor() { return foundation::ResolveFileNoCase(platform::ProgramFolder(), "tarvimel.ini"); }

// Without the file it returns false and leaves `param` untouched. Missing keys get the defaults
// given here: an empty branch, 2 decimals for values and quantities, and "T". Settings held in the
// table are not changed.
bool LerIniMonitor(TParamMonitor& param) {
    const fs::path arquivo = ArquivoIniMonitor();
    if (!fs::is_regular_file(arquivo)) return false;
    foundation::TMemIniFile ini(arquivo);
    param.Filial = ini.ReadString(kSecaoConfig, "FILIAL", "");
    param.NDecimaisValor = ini.ReadInteger(kSecaoConfig, "NDECIMAISVALOR", 2);
    param.NDecimaisQuant = ini.ReadInteger(kSecaoConfig, "NDECIMAISQUANT", 2);
    param.TruncArred = ini.ReadString(kSecaoConfig, "TRUNCARRED", "T");
    param.Certificado = LerCertificadoIni();
    return true;
}

// Works on the raw lines because the certificate may span several. "[CERTIF_NFC-E]",
// "CERTIFICADO=AAA", "BBB" gives "AAA" and "BBB" joined by a CR LF. A missing file or section
// gives an empty text.
std::string LerCertificadoIni() {
    const fs::path arquivo = ArquivoIniMonitor();
    if (!fs::is_regular_file(arquivo)) return "";
    const auto linhas = foundation::TMemIniFile(arquivo).FileLines();
    std::string resultado;
    bool coletando = false;
    bool primeira = true;
    for (const auto& linha : linhas) {
        if (foundation::Trim(linha).empty()) continue;
        if (linha.find("[CERTIF_NFC-E]") != std::string::npos) {
            coletando = true;
            continue;
        }
        // A line with both brackets counts as the header of another section and ends the gathering
        // until the certificate's header comes up again.
        if (linha.find('[') != std::string::npos && linha.find(']') != std::string::npos) {
            coletando = false;
            continue;
        }
        if (!coletando) continue;
        std::string parte = linha;
        // Only the line with the key loses its beginning, up to and including the equals sign; the
        // others are continuations and are taken whole.
        if (const size_t pos = linha.find("CERTIFICADO="); pos != std::string::npos)
            parte = linha.substr(pos + std::string("CERTIFICADO=").size());
        // The flag is used instead of testing `resultado` for empty because the first part may
        // itself be empty: "CERTIFICADO=" followed by "BBB" gives a line break and then "BBB".
        if (!primeira) resultado += "\r\n";
        resultado += parte;
        primeira = false;
    }
    return resultado;
}

void GravarIniConfig(const TParamMonitor& param) {
    const fs::path arquivo = ArquivoIniMonitor();
    foundation::ReservarAoDono(arquivo);  // it holds the certificate's secrets
    foundation::TMemIniFile ini(arquivo);
    // Keys of this section that are not written again below are dropped with it; the certificate's
    // section is not touched.
    ini.EraseSection(kSecaoConfig);
    ini.WriteString(kSecaoConfig, "FILIAL", param.Filial);
    ini.WriteInteger(kSecaoConfig, "NDECIMAISVALOR", param.NDecimaisValor);
    ini.WriteInteger(kSecaoConfig, "NDECIMAISQUANT", param.NDecimaisQuant);
    ini.WriteString(kSecaoConfig, "TRUNCARRED", param.TruncArred);
    ini.UpdateFile();
}

void GravarIniCertificado(const TParamMonitor& param) {
    const fs::path arquivo = ArquivoIniMonitor();
    foundation::ReservarAoDono(arquivo);
    foundation::TMemIniFile ini(arquivo);
    // Removes the whole section first, so continuation lines of an older, longer certificate
    // cannot be left behind and read back as part of the new one.
    ini.EraseSection(kSecaoCertificado);
    std::string certificado = param.Certificado;
    // Trims the local copy, so the caller's parameters stay as they were while the value is
    // written without empty lines after it.
    SemLinhasVazias(certificado);
    ini.WriteString(kSecaoCertificado, "CERTIFICADO", certificado);
    ini.UpdateFile();
}

// Copies the branch's row into `g_param`. When there is no row the values already there stay, and
// an error is shown to the user instead of thrown. The query is created outside the try so that
// both paths reach its release.
void CarregarConfiguracoesMonitor() {
    auto query = CriarQuery();
    try {
        query->SetSQL(
            "Select Intervalo, GerarAlertas, TempoAposEmissao, EmailAlerta From ParaNFCE Where CodEmpresa = "
            ":PCodEmpresa");
        query->ParamByName("PCodEmpresa").SetString(g_param.Filial);
        query->Open();
        if (!query->Eof()) {
            g_param.Intervalo = query->FieldByName("Intervalo").AsInteger();
            // Only exactly "S" turns alerts on; other contents count as off.
            // GravarConfiguracoesMonitor writes "S" or "N" to match.
            g_param.GerarAlertas = query->FieldByName("GerarAlertas").AsString() == "S";
            g_param.TempoAposEmissao = query->FieldByName("TempoAposEmissao").AsInteger();
            g_param.EmailAlerta = query->FieldByName("EmailAlerta").AsString();
        }
    } catch (const std::exception& e) {
        GetUserInterface()->ShowStandardMessage(std::string("Erro ao carregar as configurações:\r") + e.what(),
                                                TipoMensagem::Erro);
    }
    LiberarQuery(query);
}

// Saves `param` and reports success; it does not copy the values into `g_param`, so that is left
// to the caller.
bool GravarConfiguracoesMonitor(const TParamMonitor& param) {
    auto query = CriarQuery();
    bool ok = false;
    try {
        query->SetSQL(
            "Update ParaNFCE Set Intervalo = :PIntervalo, GerarAlertas = :PGerarAlertas, TempoAposEmissao = "
            ":PTempoAposEmissao, EmailAlerta = :PEmailAlerta Where CodEmpresa = :CodEmpresa");
        query->ParamByName("PIntervalo").SetInteger(param.Intervalo);
        query->ParamByName("PGerarAlertas").SetString(param.GerarAlertas ? "S" : "N");
        query->ParamByName("PTempoAposEmissao").SetInteger(param.TempoAposEmissao);
        query->ParamByName("PEmailAlerta").SetString(param.EmailAlerta);
        query->ParamByName("CodEmpresa").SetString(param.Filial);
        // No updated row means the branch is not registered. The exception goes to the catch
        // below, so the user sees the message, the INI file is not written and the result is
        // false.
        if (query->ExecSQL() == 0)
            throw foundation::Erro("A filial " + param.Filial + " não possui registro na tabela ParaNFCE.");
        // Each call loads the file anew and writes it back, so they have to run one after the
        // other for the second to keep what the first wrote.
        GravarIniConfig(param);
        GravarIniCertificado(param);
        ok = true;
    } catch (const std::exception& e) {
        GetUserInterface()->ShowStandardMessage(std::string("Erro ao gravar configurações:\r") + e.what(),
                                                TipoMensagem::Erro);
    }
    LiberarQuery(query);
    return ok;
}

// Returns an empty text both for a missing row and for an empty column. Unlike the loading above
// it catches nothing, so database errors reach the caller.
std::string BuscarDiretorioXML(const std::string& filial) {
    auto query = CriarQuery();
    query->SetSQL("Select DiretorioXML From ParaNFCE Where CodEmpresa = :PCodEmpresa");
    query->ParamByName("PCodEmpresa").SetString(filial);
    query->Open();
    std::string diretorio = query->Eof() ? "" : query->FieldByName("DiretorioXML").AsString();
    LiberarQuery(query);
    return diretorio;
}

void CarregarConfigNFCe() {
    // Cleared before anything can fail: after an error only the branch code is set, and no values
    // of a previously loaded branch remain.
    g_config = emission::TConfigECF{};
    g_config.CodEmpresa = g_param.Filial;
    g_configCarregada = false;
    try {
        auto query = CriarQuery();
        // Asks only whether the row exists, so that a missing row can be told apart from a loaded
        // configuration.
        query->SetSQL("Select CodEmpresa From ParaNFCe Where CodEmpresa = :PCodEmpresa");
        query->ParamByName("PCodEmpresa").SetString(g_param.Filial);
        query->Open();
        const bool existe = !query->Eof();
        LiberarQuery(query);
        emission::ConfiguracaoMonitor monitor;
        monitor.Filial = g_param.Filial;
        monitor.Certificado = g_param.Certificado;
        monitor.NDecimaisValor = g_param.NDecimaisValor;
        monitor.NDecimaisQuant = g_param.NDecimaisQuant;
        monitor.TruncArred = g_param.TruncArred;
        g_config = emission::CarregarConfigECF(GetConexaoMonitor().Conexao(), monitor);
        // Set after the load, so an exception in CarregarConfigECF leaves the flag false. A
        // missing row is only logged, with no message to the user.
        g_configCarregada = existe;
        if (!existe) foundation::GetLogArquivo().Erro("TFTarvimel", MensagemSemParaNFCe(g_param.Filial));
    } catch (const std::exception& e) {
        // CarregarConfigECF's own failures already begin with this prefix:
        // it is added only to those that do not, never twice.
        std::string texto = e.what();
        const std::string prefixo = "Ocorreu um erro ao tentar ler a Tabela ParaNFCe.\r";
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" test.
        if (texto.rfind(prefixo, 0) != 0) texto = prefixo + texto;
        GetUserInterface()->ShowStandardMessage(texto, TipoMensagem::Alerta);
    }
}

// Resets the three globals together, so one test's branch or flag does not reach the next. The
// database connection is separate and has its own DescartarConexaoMonitor.
void ReiniciarConfiguracoesParaTestes() {
    g_param = TParamMonitor{};
    g_config = emission::TConfigECF{};
    g_configCarregada = false;
}

}  // namespace monitor
