#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/erp/filiais.h"
#include "foundation/util/date_time.h"

namespace foundation {

class SqlConnection;

// Feature switches of the session, all off at creation.
struct TLinks {
    // On when the running program emits NFC-e itself (the generator then
    // applies its NFC-e rules together with the module "NFC").
    std::atomic<bool> EmissaoNFCe{false};
};

// The process-wide session: the logged branch, the session date, the ERP
// module the program runs as, the workstation name and the feature
// switches. The program fills it on the main thread at start-up; worker
// threads read it afterwards. The session date and the workstation name
// are stored at their first reading, which may come from any thread.
class TSessao {
public:
    TSessao() = default;
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;

    static TSessao& getInstancia();

    // Makes the branch of the company code the logged branch, read on the
    // given connection or on the shared one. An unknown company leaves no
    // logged branch. The previous branch is dropped first, so a failure
    // ("Falha ao definir a filial logada.\r" + its message) also leaves none.
    void setFilialLogada(const std::string& codigoEmpresa, SqlConnection* conexao = nullptr);
    // The logged branch; raises "Filial Logada não definida." when there is
    // none. A holder keeps its branch valid when another one is logged.
    std::shared_ptr<const TFiliais> getFilialLogada() const;

    // The date (without time) of the first call; later calls return that
    // same date, also after midnight.
    DateTime getDataSessao();

    // Module codes ("FAT", "NFC", ...). "CMP" is stored as "COM"; "MXT" and
    // any code the ERP does not know read back as "". A new session is "FAT".
    void setModulo(const std::string& codigo);
    std::string getModulo() const;

    // The workstation name, read from the system at the first call.
    std::string getNomeComputador();

    TLinks& links() { return links_; }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TFiliais> filialLogada_;
    DateTime dataSessao_;
    std::string nomeComputador_;
    std::atomic<uint8_t> modulo_{0};
    TLinks links_;
};

inline TSessao& GetSessao() { return TSessao::getInstancia(); }

}  // namespace foundation
