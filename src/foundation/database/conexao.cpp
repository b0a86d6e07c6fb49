/*
 * Works out which database to reach and with which login, then opens connections to it. TConexao
 * merges the environment, the ini files and the alias file into one path, user and password,
 * guarded by its mutex, and keeps one shared connection per thread on top of novaConexaoBanco.
 * CriarConexaoThread stands apart: it takes its settings from a registered source and reports a
 * failure through a registered handler instead of throwing. Both callbacks have to be set before
 * the threads that rely on them ask for a connection.
 */
#include "foundation/database/conexao.h"

#include <cstdlib>
#include <fstream>

#include "foundation/database/traduzir_erro_banco.h"
#include "foundation/logging/logs.h"
#include "foundation/util/criptografia.h"
#include "foundation/util/errors.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace foundation {
namespace {

constexpr const char* kUsuarioPadrao = "SYSDBA";
constexpr const char* kSenhaPadrao = "plovrinte";
constexpr const char* kAlias = "QUORVIX";
constexpr const char* kArquivoAlias = "bde_aliases.ini";

std::mutex g_alias_mutex;
// Searched after the program folder; an empty path switches this second search off.
fs::path g_pasta_alias_sistema = "/etc";

std::mutex g_pdv_mutex;
std::function<const ConfiguracaoPDVBanco*()> g_fonte_pdv;
std::function<void(const std::string&)> g_falha_thread;

// The calling thread's shared connection.
thread_local std::unique_ptr<SqlConnection> t_conexao;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return v ? v : "";
}

// The alias file: in the program folder, else in the system folder.
std::optional<fs::path> ArquivoAlias(const fs::path& pasta_programa) {
    fs::path sistema;
    {
        // Only the copy is made under the lock, so the folder searches do not hold up other
        // threads.
        std::lock_guard lock(g_alias_mutex);
        sistema = g_pasta_alias_sistema;
    }
    std::optional<fs::path> arquivo = FindFileNoCase(pasta_programa, kArquivoAlias);
    if (!arquivo && !sistema.empty()) arquivo = FindFileNoCase(sistema, kArquivoAlias);
    return arquivo;
}

// The first parameter line of the alias, after its first "=" (255 characters at most).
std::string CaminhoDoAlias(const fs::path& pasta_programa) {
    std::optional<fs::path> arquivo = ArquivoAlias(pasta_programa);
    if (!arquivo) throw Erro(std::string("Alias não encontrado: ") + kAlias);
    TIniFile ini(*arquivo);
    if (!ini.SectionExists(kAlias)) throw Erro(std::string("Alias não encontrado: ") + kAlias);
    for (const auto& linha : ini.ReadSectionLines(kAlias)) {
        std::string t = Trim(linha);
        if (t.empty() || t[0] == ';') continue;
        size_t igual = linha.find('=');
        // A first parameter without "=" ends the search; later lines are not tried and the throw
        // below is reached.
        if (igual == std::string::npos) break;
        // Only the first "=" separates, so "P=/dados/a=b" gives "/dados/a=b". The untrimmed line
        // is cut, which keeps blanks after the "=" in the path.
        return linha.substr(igual + 1).substr(0, 255);
    }
    throw Erro(std::string("O alias ") + kAlias + " não tem parâmetros.");
}

std::string PrimeiraLinha(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw Erro("Não foi possível ler o arquivo " + arquivo.string());
    std::string linha;
    std::getline(in, linha);
    // An empty file sets eofbit and failbit but not badbit, so it yields an empty line rather than
    // an error.
    if (in.bad()) throw Erro("Não foi possível ler o arquivo " + arquivo.string());
    // Binary mode may leave the "\r" of a CRLF ending, which would otherwise become part of the
    // path.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    return linha;
}

}  // namespace

TConexao& TConexao::getInstancia() {
    static TConexao* instancia = new TConexao();  // lives until the process ends
    return *instancia;
}

TConexao& GetConexao() { return TConexao::getInstancia(); }

void TConexao::carregarConfiguracao() {
    std::string caminho, usuario, senha;
    try {
        // Environment: all three or nothing.
        std::string c = Trim(Ambiente("CAMINHOBANCOQUORVIX"));
        std::string u = Trim(Ambiente("USUARIOBANCOQUORVIX"));
        std::string s = Trim(Ambiente("SENHABANCOQUORVIX"));
        if (!c.empty() && !u.empty() && !s.empty()) {
            caminho = c;
            usuario = u;
            senha = s;
        }

        const fs::path pasta = platform::ProgramFolder();
        if (auto arquivo = FindFileNoCase(pasta, "Caminho.ini")) {
            TIniFile ini(*arquivo);
            caminho = ini.ReadString("DATABASENF", "Caminho");
            usuario = ini.ReadString("DATABASENF", "Usuario");
            senha = ini.ReadString("DATABASENF", "Senha");
            // The second section counts only when the first has none of the three values; a single
            // filled key keeps the first, and the two are never mixed.
            if (caminho.empty() && usuario.empty() && senha.empty()) {
                caminho = ini.ReadString("DATABASEESTOQUE", "Caminho");
                usuario = ini.ReadString("DATABASEESTOQUE", "Usuario");
                senha = ini.ReadString("DATABASEESTOQUE", "Senha");
            }
            // A blank value skips decryption and stays blank; the defaults are not applied in this
            // branch.
            if (!Trim(usuario).empty()) usuario = TCriptografia::Descriptografar(usuario);
            if (!Trim(senha).empty()) senha = TCriptografia::Descriptografar(senha);
        } else if (auto dir = FindFileNoCase(pasta, "Caminho.Dir")) {
            caminho = PrimeiraLinha(*dir);
            usuario = kUsuarioPadrao;
            senha = kSenhaPadrao;
        } else if (caminho.empty() && usuario.empty() && senha.empty()) {
            caminho = CaminhoDoAlias(pasta);
            usuario = kUsuarioPadrao;
            senha = kSenhaPadrao;
        }

        if (auto arquivo = FindFileNoCase(pasta, "Quorvix.ini")) {
            TIniFile ini(*arquivo);
            // Replaces the login only: the path found above stays. A blank user or password here
            // goes back to the default, even if an earlier source had set one.
            usuario = ini.ReadString("Conexao", "Usuario");
            senha = ini.ReadString("Conexao", "Senha");
            usuario = Trim(usuario).empty() ? kUsuarioPadrao : TCriptografia::Descriptografar(usuario);
            senha = Trim(senha).empty() ? kSenhaPadrao : TCriptografia::Descriptografar(senha);
        }

        if (auto arquivo = FindFileNoCase(pasta, "QuorvixCheckout.ini")) {
            TIniFile ini(*arquivo);
            // Replaces all three values, the path included, even when the key is empty.
            caminho = ini.ReadString("CONEXAO", "Caminho");
            usuario = ini.ReadString("CONEXAO", "Usuario");
            senha = ini.ReadString("CONEXAO", "Senha");
            if (Trim(usuario).empty()) usuario = kUsuarioPadrao;
            // The length passed is a third of the stored text, rounded down: 12 stored characters
            // give 4.
            senha = Trim(senha).empty() ? kSenhaPadrao
                                        : TCriptografia::DecodificarTexto(senha, static_cast<int>(senha.size() / 3));
        }
    } catch (const std::exception& e) {
        throw Erro(std::string("Não foi possível conectar ao banco de dados. \r") + e.what());
    }
    // The fields change together and only after every source was read, so a failed reading leaves
    // the previous settings in place.
    std::lock_guard lock(mutex_);
    caminho_ = caminho;
    usuario_ = usuario;
    senha_ = senha;
}

std::string TConexao::caminhoBanco() const {
    std::lock_guard lock(mutex_);
    return caminho_;
}

std::string TConexao::usuario() const {
    std::lock_guard lock(mutex_);
    return usuario_;
}

std::string TConexao::senha() const {
    std::lock_guard lock(mutex_);
    return senha_;
}

void TConexao::AbrirOuFalhar(SqlConnection& conexao) {
    try {
        conexao.Open();
    } catch (const std::exception& e) {
        // The translated text goes both to the log and into the exception, so the two can be
        // matched.
        std::string traducao = TraduzirErroBanco(e);
        GetLogArquivo().Erro("TConexao", traducao);
        throw Erro("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: " + traducao);
    }
}

std::unique_ptr<SqlConnection> TConexao::novaConexaoBanco() {
    // The settings are read again for each new connection, so an edited file takes effect without
    // a restart. This call locks mutex_ itself and therefore comes before the lock below.
    carregarConfiguracao();
    ConnectionParams params;
    {
        std::lock_guard lock(mutex_);
        params.database = caminho_;
        params.user = usuario_;
        params.password = senha_;
    }
    auto conexao = std::make_unique<SqlConnection>(params);
    AbrirOuFalhar(*conexao);
    return conexao;
}

// The reference belongs to the calling thread and must not be handed to another: the connection is
// destroyed when its thread ends.
SqlConnection& TConexao::getConexaoBanco() {
    if (!t_conexao) {
        t_conexao = novaConexaoBanco();  // stays empty when this fails: the next call tries again
    } else if (!t_conexao->Connected()) {
        // Reopens the same object, so references already held stay valid; the settings files are
        // not read again here.
        AbrirOuFalhar(*t_conexao);
    }
    return *t_conexao;
}

void TConexao::SetPastaAliasSistema(const fs::path& pasta) {
    std::lock_guard lock(g_alias_mutex);
    g_pasta_alias_sistema = pasta;
}

void TConexao::DescartarConexaoDaThreadParaTestes() { t_conexao.reset(); }

void SetFonteConfiguracaoPDV(std::function<const ConfiguracaoPDVBanco*()> fonte) {
    std::lock_guard lock(g_pdv_mutex);
    g_fonte_pdv = std::move(fonte);
}

void SetFalhaConexaoThread(std::function<void(const std::string&)> tratar) {
    std::lock_guard lock(g_pdv_mutex);
    g_falha_thread = std::move(tratar);
}

// Always returns an object, even when opening failed, so the caller has to check that it is
// connected before using it.
std::unique_ptr<SqlConnection> CriarConexaoThread(const std::string& nome) {
    std::function<const ConfiguracaoPDVBanco*()> fonte;
    std::function<void(const std::string&)> falha;
    {
        // The callbacks are copied out and run after the lock is released, so one that calls a
        // setter above does not deadlock.
        std::lock_guard lock(g_pdv_mutex);
        fonte = g_fonte_pdv;
        falha = g_falha_thread;
    }
    const ConfiguracaoPDVBanco* config = fonte ? fonte() : nullptr;
    ConnectionParams params;
    if (config) {
        params.database = config->caminho;
        params.user = config->usuario;
        params.password = config->senha;
    }
    auto conexao = std::make_unique<SqlConnection>(params);
    try {
        // Thrown inside the try so that missing settings take the same path as a failed opening.
        if (!config) throw Erro("Configuração do PDV não carregada.");
        conexao->Open();
    } catch (const std::exception&) {
        const std::string mensagem = "Não foi possível conectar ao banco de dados no diretório informado!";
        // `nome` is used only when no handler is registered, as the source of the log entry.
        if (falha) falha(mensagem);
        else GetLogArquivo().Erro(nome, mensagem);
    }
    return conexao;
}

// Unlike CaminhoDoAlias, a missing alias file gives an empty list instead of an error, and the
// lines come back trimmed and whole, key included.
std::vector<std::string> ParametrosDoAlias(const std::string& alias) {
    std::optional<fs::path> arquivo = ArquivoAlias(platform::ProgramFolder());
    if (!arquivo) return {};
    std::vector<std::string> linhas;
    for (const auto& linha : TIniFile(*arquivo).ReadSectionLines(alias)) {
        std::string t = Trim(linha);
        if (!t.empty() && t[0] != ';') linhas.push_back(t);
    }
    return linhas;
}

}  // namespace foundation
