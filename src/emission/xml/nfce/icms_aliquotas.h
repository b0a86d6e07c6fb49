#pragma once
#include <string>

namespace foundation {
class SqlConnection;
}  // namespace foundation

namespace emission {

// Rates the withheld-ST elements of the ICMS groups look up. Each gives 0
// when no row answers; a database failure reaches the caller.
struct AliquotasICMS {
    // ALIQICM of ESTADOS for the state.
    static double AliquotaICMSEstado(foundation::SqlConnection& conexao, const std::string& uf);
    // The FCP rate of ALIQFCPPORUF for the product in the state.
    static double AliquotaFCPUF(foundation::SqlConnection& conexao, const std::string& codProd,
                                const std::string& uf);
    // The FCP rate of the active tax profile whose state, branch, item and
    // operation rows name the state, the company, the product and the operation.
    static double AliquotaFCPPerfil(foundation::SqlConnection& conexao, const std::string& codProd,
                                    const std::string& codEmpresa, const std::string& codOper,
                                    const std::string& uf);
};

}  // namespace emission
