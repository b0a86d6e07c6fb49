#include "emission/xml/nfce/gravar_xml_lote.h"

#include <exception>

#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {

namespace {
constexpr const char* kClasse = "TClassGerarXmlNFCe";
}

std::string FGravarXMLLote(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                           const std::vector<std::string>& lote, const std::string& serie,
                           const std::string& numero) {
    foundation::GetLog().Info(kClasse, "FGravarXMLLote Nota: " + numero + " ");
    try {
        std::string texto;
        for (const std::string& linha : lote) texto += linha + "\r\n";
        foundation::SqlQuery query(conexao,
                                   "Update ComplNfce Set XMLLote = :PXMLLote Where CodEmpresa = :PCodEmpresa And "
                                   "NumNFCe = :PNumNFCe And Serie = :PSerie");
        query.ParamByName("PXMLLote").SetBlobText(texto);
        foundation::TIdentidadeNota(codEmpresa, numero, serie).Vincular(query, "PCodEmpresa", "PNumNFCe", "PSerie");
        query.ExecSQL();
    } catch (const std::exception& e) {
        foundation::GetLog().Erro(kClasse, "FGravarXMLLote " + std::string(e.what()));
        return e.what();
    }
    foundation::GetLog().Info(kClasse, "Fim FGravarXMLLote [" + numero + "]");
    return {};
}

}  // namespace emission
