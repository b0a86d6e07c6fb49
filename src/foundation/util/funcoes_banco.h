#pragma once
#include <string>

namespace foundation {

class SqlConnection;

// The NFS-e service-list entry of a product in a municipality.
struct TListaServicoNfse {
    std::string CodMunicipio;
    std::string CodigoAtividade;
    std::string DescricaoAtividade;
    std::string CodigoListaServico;
    std::string DescricaoListaServico;
    double AliquotaISS = 0;
    bool Isento = false;
};

// Fills `registro` with the LISTASERVICOSNFSE entry that
// SERVICO_CODATIVIDADE links to the product, in the municipality of the
// city `codCidade` or, when that is empty, of the company's city. Without
// a row the texts are empty, the rate 0 and Isento false.
void BuscarListaServicosNfse(SqlConnection& conexao, const std::string& codProd, const std::string& codEmpresa,
                             TListaServicoNfse& registro, const std::string& codCidade);

// The SEFAZ virtual contingency authoriser of the company's state: "VA",
// "VR", or "" for an unknown state or company.
std::string SiglaContingenciaVirtualFilial(const std::string& codEmpresa, SqlConnection& conexao);

}  // namespace foundation
