#include "emission/install/atualizar_nfe.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace emission {

const char* const kAssinadorNFCe = "Zyn_Assinatura_NFC-e";
const char* const kPastaEsquemas = "schemas";
const char* const kSufixoVersao = ".version";

namespace {

constexpr const char* kClasse = "TAtualizarNFe";

fs::path ArquivoVersao(const fs::path& programa) {
    fs::path p = programa;
    p += kSufixoVersao;
    return p;
}

bool LerArquivo(const fs::path& arquivo, std::string& conteudo) {
    // One read of the whole file: the signer is several megabytes and is
    // compared before every generation.
    std::ifstream entrada(arquivo, std::ios::binary | std::ios::ate);
    if (!entrada) return false;
    const std::streamsize tamanho = entrada.tellg();
    if (tamanho < 0) return false;
    conteudo.assign(static_cast<size_t>(tamanho), '\0');
    entrada.seekg(0);
    entrada.read(conteudo.data(), tamanho);
    return entrada.gcount() == tamanho;
}

// Size and modification time of a file, to tell whether it changed.
struct Carimbo {
    uintmax_t tamanho = 0;
    fs::file_time_type modificado;
    bool operator==(const Carimbo&) const = default;
};

// Pairs of files found to hold the same bytes, with how each looked then:
// the check runs before every generation, and reading the signer (several
// megabytes) and every schema each time cost more than the note itself.
// The bytes are compared again only when either file's size or time moved.
std::mutex g_iguaisMutex;
std::map<std::pair<fs::path, fs::path>, std::pair<Carimbo, Carimbo>> g_iguais;

// Both files exist and hold the same bytes.
bool MesmoConteudo(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(a, ec) || !fs::is_regular_file(b, ec)) return false;
    const Carimbo ka{fs::file_size(a, ec), fs::last_write_time(a, ec)};
    if (ec) return false;
    const Carimbo kb{fs::file_size(b, ec), fs::last_write_time(b, ec)};
    if (ec || ka.tamanho != kb.tamanho) return false;
    const auto chave = std::make_pair(a, b);
    {
        std::lock_guard trava(g_iguaisMutex);
        auto it = g_iguais.find(chave);
        if (it != g_iguais.end() && it->second == std::make_pair(ka, kb)) return true;
    }
    std::string ca, cb;
    const bool iguais = LerArquivo(a, ca) && LerArquivo(b, cb) && ca == cb;
    std::lock_guard trava(g_iguaisMutex);
    if (iguais) g_iguais[chave] = {ka, kb};
    else g_iguais.erase(chave);
    return iguais;
}

// A missing file and an existing one never count as the same.
bool MesmoEstado(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool existeA = fs::exists(a, ec);
    const bool existeB = fs::exists(b, ec);
    if (!existeA && !existeB) return true;
    return MesmoConteudo(a, b);
}

// Copies through a temporary file and a rename, so a reader (or a running
// signer) never sees a half-written file.
void Copiar(const fs::path& origem, const fs::path& destino, bool executavel) {
    fs::path temporario = destino;
    temporario += ".novo";
    std::error_code ec;
    fs::copy_file(origem, temporario, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        const auto permissoes = executavel ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec
                                           : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                 fs::perms::others_read;
        fs::permissions(temporario, permissoes, ec);
    }
    if (!ec) fs::rename(temporario, destino, ec);
    if (ec) {
        std::error_code ignorado;
        fs::remove(temporario, ignorado);
        throw foundation::Erro("Não foi possível gravar o arquivo " + destino.string() + ": " + ec.message());
    }
}

std::string FalhaAoCopiar(const std::string& caminho) { return "Falha ao copiar " + caminho + " para o diretório."; }

}  // namespace

TAtualizarNFe::TAtualizarNFe(foundation::SqlConnection& conexao, std::string codEmpresa)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

fs::path TAtualizarNFe::PastaDados() { return platform::ProgramFolder() / "data"; }

void TAtualizarNFe::Atualizar() {
    const fs::path programa = platform::ProgramFolder();
    CriarDiretorio(programa / "Temp" / "");

    InstalarExecutavel("NFCe", kAssinadorNFCe, programa / kAssinadorNFCe, false);

    const fs::path esquemas = PastaDados() / kPastaEsquemas;
    std::error_code ec;
    if (!fs::is_directory(esquemas, ec)) return;
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(esquemas)) {
        if (entrada.is_regular_file()) nomes.push_back(entrada.path().filename().string());
    }
    std::sort(nomes.begin(), nomes.end());
    for (const auto& nome : nomes) {
        const fs::path destino = programa / kPastaEsquemas / nome;
        ExtrairRecurso(destino, std::string(kPastaEsquemas) + "/" + nome, !MesmoConteudo(esquemas / nome, destino),
                       TipoRecurso::Texto);
    }
}

void TAtualizarNFe::InstalarDLLs(const std::string& /*recurso*/) {}

void TAtualizarNFe::InstalarExecutavel(const std::string& tipo, const std::string& recurso,
                                       const fs::path& destino, bool forcar) {
    std::string esperada;
    try {
        esperada = VersaoExeBanco(tipo);
    } catch (const std::exception&) {
        throw foundation::Erro("Efetue a atualização da base de dados.");
    }
    const fs::path origem = PastaDados() / recurso;
    std::error_code ec;
    // The signer is the shop's own: only a program supplied in the data
    // folder replaces it, never its absence.
    if (!fs::is_regular_file(origem, ec)) return;
    const bool existia = fs::exists(destino, ec);
    const bool gravar = forcar || !existia || !MesmoConteudo(origem, destino) ||
                        !MesmoEstado(ArquivoVersao(origem), ArquivoVersao(destino)) ||
                        (!esperada.empty() && VersaoArquivo(destino) != esperada);
    if (!gravar) return;
    const std::string anterior = existia ? VersaoArquivo(destino) : "";
    ExtrairRecurso(destino, recurso, true, TipoRecurso::Executavel);
    if (!fs::exists(destino, ec)) throw foundation::Erro(FalhaAoCopiar(destino.string()));
    const auto versao = [](const std::string& v) { return v.empty() ? std::string("sem versão") : "versão " + v; };
    const std::string instalada = versao(VersaoArquivo(destino));
    foundation::GetLog().Info(kClasse, existia ? destino.string() + " substituído (" + versao(anterior) + ") pelo de " +
                                                     origem.string() + " (" + instalada + ")."
                                               : destino.string() + " instalado de " + origem.string() + " (" +
                                                     instalada + ").");
}

void TAtualizarNFe::ExtrairRecurso(const fs::path& destino, const std::string& recurso, bool forcar,
                                   TipoRecurso tipo) {
    CriarDiretorio(destino);
    std::error_code ec;
    if (fs::exists(destino, ec) && !forcar) return;
    const fs::path origem = PastaDados() / recurso;
    if (!fs::is_regular_file(origem, ec)) {
        throw foundation::Erro("Arquivo de apoio " + origem.string() + " não encontrado.");
    }
    const bool executavel = tipo == TipoRecurso::Executavel;
    Copiar(origem, destino, executavel);
    if (executavel) {
        // The version travels with the program; a program shipped without
        // one must not keep an older program's version.
        const fs::path versaoOrigem = ArquivoVersao(origem);
        const fs::path versaoDestino = ArquivoVersao(destino);
        if (fs::is_regular_file(versaoOrigem, ec)) {
            Copiar(versaoOrigem, versaoDestino, false);
        } else {
            fs::remove(versaoDestino, ec);
        }
    }
}

void TAtualizarNFe::CriarDiretorio(const fs::path& destino) {
    const fs::path pasta = destino.parent_path();
    if (pasta.empty()) return;
    std::error_code ec;
    if (fs::is_directory(pasta, ec)) return;
    fs::create_directories(pasta, ec);
    if (ec) throw foundation::Erro("Não foi possível criar o diretório " + pasta.string() + ": " + ec.message());
}

std::string TAtualizarNFe::VersaoArquivo(const fs::path& executavel) {
    std::string conteudo;
    if (!LerArquivo(ArquivoVersao(executavel), conteudo)) return "";
    const auto fimLinha = conteudo.find_first_of("\r\n");
    std::string versao = conteudo.substr(0, fimLinha);
    while (!versao.empty() && static_cast<unsigned char>(versao.back()) <= ' ') versao.pop_back();
    while (!versao.empty() && static_cast<unsigned char>(versao.front()) <= ' ') versao.erase(0, 1);
    static const std::regex quatroNumeros(R"(\d{1,5}\.\d{1,5}\.\d{1,5}\.\d{1,5})");
    return std::regex_match(versao, quatroNumeros) ? versao : "";
}

std::string TAtualizarNFe::VersaoExeBanco(const std::string& tipo) {
    // The column name is built from the kind: only the three known kinds.
    if (tipo != "NFe" && tipo != "NFSe" && tipo != "NFCe") {
        throw foundation::Erro("Tipo de executável desconhecido: " + tipo);
    }
    const std::string coluna = "VersaoExe" + tipo;
    foundation::SqlQuery query(conexao_, "Select " + coluna + " From VersaoExeZyn");
    query.Open();
    if (query.Eof()) return "";
    return query.FieldByName(coluna).AsString();
}

int TAtualizarNFe::Prefeitura() {
    foundation::SqlQuery query(
        conexao_, "SELECT PARANFSE.PREFEITURA FROM PARANFSE WHERE PARANFSE.CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").SetString(codEmpresa_);
    query.Open();
    if (query.Eof()) return 0;
    const std::string texto = query.FieldByName("PREFEITURA").AsString();
    static const std::regex inteiro(R"(\s*[+-]?\d{1,9}\s*)");
    return std::regex_match(texto, inteiro) ? std::stoi(texto) : 0;
}

}  // namespace emission
