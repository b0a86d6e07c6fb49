#include "emission/xml/nfce/grupos_nfce.h"

#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"

namespace emission::grupos_nfce {

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

// A group whose builder is not part of this build.
[[noreturn]] void SemConstrutor(const std::string& grupo) {
    throw foundation::Erro("Grupo " + grupo + " da NFC-e indisponível.");
}

}  // namespace

std::string GerarChaveAcesso(DadosNFCe&, int, const std::string&, const std::string&, const std::string&,
                             const std::string&, const foundation::DateTime&) {
    SemConstrutor("chave de acesso");
}
std::string TipoOperacao(DadosNFCe&) { SemConstrutor("tpNF"); }
std::string RegimeTributario(DadosNFCe&) { SemConstrutor("CRT"); }
void GerarInfNFe(DadosNFCe&) { SemConstrutor("infNFe"); }
void GerarIde(DadosNFCe&) { SemConstrutor("ide"); }
void GerarEmit(DadosNFCe&) { SemConstrutor("emit"); }
void GerarDest(DadosNFCe&, std::string&) { SemConstrutor("dest"); }
void GerarAutXML(DadosNFCe&) { SemConstrutor("autXML"); }
void GerarDet(DadosNFCe&, std::string&) { SemConstrutor("det"); }
void GerarTotal(DadosNFCe&) { SemConstrutor("total"); }
void GerarTranspNFCe(DadosNFCe&) { SemConstrutor("transp"); }
void GerarTranspNFe(DadosNFCe&) { SemConstrutor("transp"); }
void GerarPag(DadosNFCe&) { SemConstrutor("pag"); }
void GerarPag310(DadosNFCe&) { SemConstrutor("pag"); }
void GerarInfAdic(DadosNFCe&) { SemConstrutor("infAdic"); }
void GerarInfRespTec(DadosNFCe&) { SemConstrutor("infRespTec"); }

std::string MontarUrlQRCode(const std::string&, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&, const std::string&, const std::string&) {
    SemConstrutor("qrCode");
}

std::string FGravarXMLLote(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                           const std::string& lote, const std::string& serie, const std::string& numero) {
    auto& log = foundation::GetLog();
    log.Info(kClasse, "FGravarXMLLote Nota: " + numero + " ");
    std::string erro;
    try {
        foundation::SqlQuery query(conexao,
                                   "Update ComplNfce Set XMLLote = :PXMLLote Where CodEmpresa = :PCodEmpresa And "
                                   "NumNFCe = :PNumNFCe And Serie = :PSerie");
        query.ParamByName("PXMLLote").SetBlobText(lote);
        query.ParamByName("PCodEmpresa").SetString(codEmpresa);
        query.ParamByName("PNumNFCe").SetString(numero);
        query.ParamByName("PSerie").SetString(foundation::TFuncoes::ConverterSerie(serie, true, false));
        query.ExecSQL();
    } catch (const std::exception& e) {
        erro = e.what();
        log.Erro(kClasse, "FGravarXMLLote " + erro);
    }
    log.Info(kClasse, "Fim FGravarXMLLote [" + erro + "]");
    return erro;
}

}  // namespace emission::grupos_nfce
