/*
 * Keeps the state shared by the whole process in one instance created on first use. A mutex guards
 * the logged branch, the session date and the workstation name, while the module is an atomic
 * index into a constant table. setFilialLogada reads the branch through TFilialBO and publishes it
 * only when the read has finished.
 */
#include "foundation/session/sessao.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "foundation/session/filial_bo.h"
#include "foundation/util/errors.h"

namespace foundation {
namespace {

// The ERP's module enumeration in its order. `codigo` is what setModulo
// recognises, `leitura` what getModulo gives back for the value.
struct Modulo {
    const char* codigo;
    const char* leitura;
};

constexpr uint8_t kModuloDesconhecido = 20;
// The position is the stored value, so entries must keep their order: kModuloCOM relies on "COM"
// being at 9, and kModuloDesconhecido on the blank entry at 20.
constexpr std::array<Modulo, 29> kModulos{{
    {"FAT", "FAT"}, {"BAN", "BAN"}, {"CXA", "CXA"}, {"REC", "REC"}, {"PAG", "PAG"}, {"LIV", "LIV"},
    {"LIT", "LIT"}, {"MLT", "MLT"}, {"MAT", "MAT"}, {"COM", "COM"}, {"CTB", "CTB"}, {"VD2", "VD2"},
    {"PST", "PST"}, {"ORS", "ORS"}, {"ECF", "ECF"}, {"SPD", "SPD"}, {"STG", "STG"}, {"PED", "PED"},
    {"SCC", "SCC"}, {"ETG", "ETG"}, {"", ""},       {"RGM", "RGM"}, {"MXT", ""},    {"PLM", "PLM"},
    {"NFC", "NFC"}, {"CTE", "CTE"}, {"ERP", "ERP"}, {"COC", "COC"}, {"RNF", "RNF"},
}};
constexpr uint8_t kModuloCOM = 9;

std::string NomeDaMaquina() {
    char nome[HOST_NAME_MAX + 1] = {};
    // Passing one byte less keeps the final zero of the buffer, so a cut name is still terminated.
    if (::gethostname(nome, sizeof nome - 1) != 0) return "";
    return nome;
}

}  // namespace

TSessao& TSessao::getInstancia() {
    static TSessao instancia;
    return instancia;
}

void TSessao::setFilialLogada(const std::string& codigoEmpresa, SqlConnection* conexao) {
    {
        // The lock covers just the reset and is released before the database read, so other
        // threads do not wait for the query; meanwhile getFilialLogada raises.
        std::lock_guard<std::mutex> lock(mutex_);
        filialLogada_.reset();
    }
    try {
        std::shared_ptr<const TFiliais> filial = TFilialBO::getInstancia().buscaFilial(codigoEmpresa, conexao);
        std::lock_guard<std::mutex> lock(mutex_);
        filialLogada_ = std::move(filial);
    } catch (const std::exception& e) {
        throw ErroComPrefixo("Falha ao definir a filial logada.", e.what());
    }
}

std::shared_ptr<const TFiliais> TSessao::getFilialLogada() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!filialLogada_) throw Erro("Filial Logada não definida.");
    return filialLogada_;
}

DateTime TSessao::getDataSessao() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dataSessao_.IsNull()) dataSessao_ = Clock::Today();
    return dataSessao_;
}

void TSessao::setModulo(const std::string& codigo) {
    uint8_t valor = kModuloDesconhecido;
    if (codigo == "CMP") {
        valor = kModuloCOM;
    } else if (!codigo.empty()) {
        // The match is exact, so "nfc" finds nothing and stays at 20, while "NFC" stores 24.
        for (size_t i = 0; i < kModulos.size(); ++i) {
            if (codigo == kModulos[i].codigo) {
                valor = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    modulo_.store(valor);
}

// setModulo stores nothing above 28, which keeps this index inside the table.
std::string TSessao::getModulo() const { return kModulos[modulo_.load()].leitura; }

std::string TSessao::getNomeComputador() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty name from a failed read is not remembered as final: the next call asks the system
    // again.
    if (nomeComputador_.empty()) nomeComputador_ = NomeDaMaquina();
    return nomeComputador_;
}

}  // namespace foundation
