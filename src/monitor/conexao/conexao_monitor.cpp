/*
 * Locates the database, opens it and hands out queries on it. Each Conectar method for a location
 * reads its own source and passes the parameters to Conectar, which retargets the one
 * SqlConnection and notes a failure in `tentativas_`. BancoDisponivel runs those methods in order
 * and calls the `aoConectar_` hook once one succeeds. The free functions work on a single
 * process-wide instance, created on first use, so CriarQuery can be called without any set-up.
 */
#include "monitor/conexao/conexao_monitor.h"

#include <fstream>

#include "foundation/database/conexao.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace monitor {

namespace {

std::unique_ptr<ConexaoMonitor> g_conexao;

// Needed because the file is read in binary mode: getline drops the '\n' of a Windows line end but
// leaves the '\r'.
std::string SemFimDeLinha(std::string linha) {
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
    return linha;
}

std::string Aparar(const std::string& t) { return foundation::Trim(t); }

// First line of "Caminho.Dir" of the current directory, when it exists.
std::optional<std::string> LinhaCaminhoDir() {
    // The error_code form turns an unreadable current directory into "no file" instead of an
    // exception.
    std::error_code ec;
    const fs::path atual = fs::current_path(ec);
    if (ec) return std::nullopt;
    auto arquivo = foundation::FindFileNoCase(atual, "Caminho.Dir");
    if (!arquivo || !fs::is_regular_file(*arquivo)) return std::nullopt;
    std::ifstream in(*arquivo, std::ios::binary);
    std::string linha;
    // An empty file gives an empty string, not nullopt, so callers can tell a file without a path
    // from a missing file.
    std::getline(in, linha);
    return Aparar(SemFimDeLinha(linha));
}

std::optional<fs::path> ArquivoCaminhoIni() {
    auto arquivo = foundation::FindFileNoCase(platform::ProgramFolder(), "caminho.ini");
    if (!arquivo || !fs::is_regular_file(*arquivo)) return std::nullopt;
    return arquivo;
}

}  // namespace

ConexaoMonitor::ConexaoMonitor() : conexao_(std::make_unique<foundation::SqlConnection>(params_)) {}

foundation::SqlConnection& ConexaoMonitor::Conexao() { return *conexao_; }

bool ConexaoMonitor::Conectada() const { return conexao_->Connected(); }

// Stores the parameters before trying, so Parametros() tells the last location tried even when it
// failed. A failed opening is not thrown: it is recorded and the result is false.
bool ConexaoMonitor::Conectar(const foundation::ConnectionParams& params, const std::string& origem) {
    params_ = params;
    try {
        // An error while closing is ignored, since the old link is being given up anyway and must
        // not stop the new attempt.
        if (conexao_->Connected()) conexao_->Close();
    } catch (const std::exception&) {
    }
    // The same object changes its target: the run, the engine and the
    // services that keep the connection hold references to it across a
    // search (the heartbeat searches inside the run's wait).
    const auto& atual = conexao_->params();
    if (atual.database != params.database || atual.user != params.user || atual.password != params.password)
        conexao_->SetParams(params);
    // Stands for the case where Open returns without an exception but the connection is still
    // closed.
    std::string motivo = "a conexão não foi aberta";
    try {
        conexao_->Open();
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    if (!conexao_->Connected()) tentativas_.push_back(origem + ": " + params.database + ": " + motivo);
    return conexao_->Connected();
}

// When the file is missing or reading it fails, the current link is left alone and its state is
// the result. During a search it is closed, so the result is false and the next location gets its
// turn.
bool ConexaoMonitor::ConectarCaminhoDir() {
    try {
        auto linha = LinhaCaminhoDir();
        if (!linha) {
            std::error_code ec;
            tentativas_.push_back("Caminho.Dir: arquivo não encontrado em " + fs::current_path(ec).string());
            return conexao_->Connected();
        }
        return Conectar({*linha, "SYSDBA", kSenhaPadraoMonitor, ""}, "Caminho.Dir");
    } catch (const std::exception& e) {
        tentativas_.push_back(std::string("Caminho.Dir: ") + e.what());
        return conexao_->Connected();
    }
}

// With "SERVER NAME=/srv/erp.fdb" and 13 the offset is 12 and the result "/srv/erp.fdb". The line
// is trimmed first, so leading blanks do not shift the position. Zero or a negative `inicio` reads
// from the start.
std::string ConexaoMonitor::LerAliasBDE(const std::string& alias, int inicio) {
    const auto linhas = foundation::ParametrosDoAlias(alias);
    if (linhas.empty()) return "";
    const std::string primeira = Aparar(linhas.front());
    const size_t de = inicio > 0 ? static_cast<size_t>(inicio - 1) : 0;
    // A line that ends before the position gives an empty text; substr would throw for an offset
    // beyond the end.
    if (de >= primeira.size()) return "";
    std::string resto = Aparar(primeira.substr(de));
    const size_t quebra = resto.find_first_of("\r\n");
    return quebra == std::string::npos ? resto : resto.substr(0, quebra);
}

// Unlike the other two locations, a missing alias also closes a link that is still open.
bool ConexaoMonitor::ConectarAliasBDE() {
    const std::string caminho = LerAliasBDE("QUORVIX", 13);
    if (caminho.empty()) {
        tentativas_.push_back("alias QUORVIX: não encontrado");
        try {
            if (conexao_->Connected()) conexao_->Close();
        } catch (const std::exception&) {
        }
        return false;
    }
    return Conectar({caminho, "SYSDBA", kSenhaPadraoMonitor, ""}, "alias QUORVIX");
}

bool ConexaoMonitor::ConectarCaminhoIni() {
    auto arquivo = ArquivoCaminhoIni();
    if (!arquivo) {
        tentativas_.push_back("caminho.ini: arquivo não encontrado em " + platform::ProgramFolder().string());
        return false;
    }
    try {
        foundation::TMemIniFile ini(*arquivo);
        foundation::ConnectionParams p;
        p.database = ini.ReadString("DATABASEESTOQUE", "CAMINHO");
        p.user = foundation::Descriptografar(ini.ReadString("DATABASEESTOQUE", "USUARIO"));
        p.password = foundation::Descriptografar(ini.ReadString("DATABASEESTOQUE", "SENHA"));
        // Checked before Conectar, which would otherwise close the current link and overwrite
        // `params_` with an empty target.
        if (p.database.empty()) {
            tentativas_.push_back("caminho.ini: [DATABASEESTOQUE] CAMINHO vazio");
            return false;
        }
        return Conectar(p, "caminho.ini");
    } catch (const std::exception& e) {
        tentativas_.push_back(std::string("caminho.ini: ") + e.what());
        return conexao_->Connected();
    }
}

bool ConexaoMonitor::BancoDisponivel() {
    if (conexao_->Connected()) return true;
    // Cleared only when a search starts, so calls made while connected keep the list of the last
    // search.
    tentativas_.clear();
    try {
        // The short circuit stops at the first location that connects, and later ones are not
        // read. If the first fails and the second connects, the list keeps that one failure.
        const bool conectou = ConectarCaminhoDir() || ConectarAliasBDE() || ConectarCaminhoIni();
        if (!conectou) return false;
        // Runs only after a search opened the link, not on calls that find it already open.
        if (aoConectar_) aoConectar_(params_);
        return true;
    } catch (const std::exception& e) {
        tentativas_.push_back(params_.database + ": " + e.what());
        return false;
    }
}

// Follows the same order as BancoDisponivel, and the two must stay in step. A location with an
// empty path passes to the next, and an exception while reading gives an empty result.
std::string ConexaoMonitor::CaminhoLocalizado() const {
    try {
        if (auto linha = LinhaCaminhoDir(); linha && !linha->empty()) return *linha;
        if (auto alias = LerAliasBDE("QUORVIX", 13); !alias.empty()) return alias;
        if (auto arquivo = ArquivoCaminhoIni())
            return foundation::TMemIniFile(*arquivo).ReadString("DATABASEESTOQUE", "CAMINHO");
    } catch (const std::exception&) {
    }
    return "";
}

ConexaoMonitor& CriarConexao() {
    if (!g_conexao) g_conexao = std::make_unique<ConexaoMonitor>();
    return *g_conexao;
}

ConexaoMonitor& GetConexaoMonitor() { return CriarConexao(); }

// References taken earlier from GetConexaoMonitor() or Conexao() dangle after this; the next call
// builds a new instance without a target.
void DescartarConexaoMonitor() { g_conexao.reset(); }

std::unique_ptr<foundation::SqlQuery> CriarQuery() {
    return std::make_unique<foundation::SqlQuery>(GetConexaoMonitor().Conexao());
}

// Leaves the pointer null, so a second call, or one with no query, does nothing.
void LiberarQuery(std::unique_ptr<foundation::SqlQuery>& query) {
    if (query) query->Close();
    query.reset();
}

// "srv:/db/erp.fdb" has its colon at 3 and is a server; "C:\erp.fdb" has it at 1 and "erp.fdb" has
// none, so both are files. A leading '/' or '.' settles it as a file before any colon is looked
// for.
bool CaminhoUsaServidor(const std::string& caminho) {
    const std::string c = Aparar(caminho);
    if (c.empty() || c[0] == '/' || c[0] == '.') return false;
    const size_t doisPontos = c.find(':');
    // "C:\..." is a Windows drive, not a host.
    return doisPontos != std::string::npos && doisPontos > 1;
}

}  // namespace monitor
