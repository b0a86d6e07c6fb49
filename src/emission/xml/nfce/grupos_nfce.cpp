#include "emission/xml/nfce/grupos_nfce.h"

#include "emission/config_ecf.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/cabecalho_nfce.h"
#include "emission/xml/nfce/informacoes_adicionais_nfce.h"
#include "emission/xml/nfce/item_nfce.h"
#include "emission/xml/nfce/pagamento_310_nfce.h"
#include "emission/xml/nfce/pagamento_nfce.h"
#include "emission/xml/nfce/qrcode_nfce.h"
#include "emission/xml/nfce/responsavel_tecnico_nfce.h"
#include "emission/xml/nfce/totais_nfce.h"
#include "emission/xml/nfce/transporte_nfce.h"
#include "emission/xml/nfce/transporte_nfe.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/funcoes.h"

namespace emission::grupos_nfce {

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

std::string Campo(const foundation::SqlQuery& query, const char* coluna) {
    return query.Eof() ? std::string() : query.FieldByName(coluna).AsString();
}

}  // namespace

std::string GerarChaveAcesso(DadosNFCe&, int cUF, const std::string& cnpj, const std::string& tipoEmissao,
                             const std::string& numero, const std::string& serie,
                             const foundation::DateTime& dataEmissao) {
    return GrupoCabecalhoNFCe::GerarChaveAcesso(cUF, cnpj, dataEmissao, serie, numero, tipoEmissao);
}
std::string TipoOperacao(DadosNFCe& d) { return GrupoCabecalhoNFCe::TipoOperacao(d.operacao); }
std::string RegimeTributario(DadosNFCe& d) {
    return GrupoCabecalhoNFCe::RegimeTributario(d.conexao, Campo(d.filial, "REGIMETRIBUTARIO"));
}
void GerarInfNFe(DadosNFCe& d) { d.infNFe = GrupoCabecalhoNFCe::GerarInfNFe(d.documento, d.nfe, d.chave, d.contexto); }
void GerarIde(DadosNFCe& d) {
    GrupoCabecalhoNFCe::GerarGrupoIde(d.conexao, d.documento, d.infNFe, d.cabecalho, d.pagamento, d.numero, d.serie,
                                      d.codCidadeFilial, d.tipoEmissao, d.tipoNF, d.chave, Campo(d.filial, "ESTADO"),
                                      d.contexto);
}
void GerarEmit(DadosNFCe& d) {
    GrupoCabecalhoNFCe::GerarGrupoEmit(d.conexao, d.documento, d.infNFe, d.filial, d.possuiISS, d.codCidadeFilial,
                                       d.crt);
}
void GerarDest(DadosNFCe& d, std::string& erro) {
    GrupoCabecalhoNFCe::GerarGrupoDest(d.numero, d.serie, d.conexao, d.documento, d.infNFe,
                                       Campo(d.cabecalho, "CODCLIENTE"), d.contexto.codEmpresa, erro, d.contexto);
}
void GerarAutXML(DadosNFCe& d) {
    GrupoInfAdicNFCe::GerarGrupoAutXML(d.documento, d.infNFe, d.contexto.documentoAutXML);
}
void GerarDet(DadosNFCe& d, std::string& erro) {
    GrupoDet::GerarGrupoDet(d.conexao, d.documento, d.infNFe, d.cabecalho, d.itens, d.operacao, d.contexto, d.tipoNF,
                            d.codCidadeFilial, d.contexto.codEmpresa, d.crt, erro);
}
void GerarTotal(DadosNFCe& d) { GrupoTotalNFCe::GerarGrupoTotal(d.documento, d.infNFe, d.cabecalho, d.contexto, d.crt); }
void GerarTranspNFCe(DadosNFCe& d) {
    GrupoTranspNFCe::GerarGrupoTranspNFCe(d.conexao, d.documento, d.infNFe, d.cabecalho, d.filial);
}
void GerarTranspNFe(DadosNFCe& d) {
    // The transport record is kept under the series as stored ("01"), not the document's ("1").
    GrupoTransporteNFe::GerarGrupoTransp(d.conexao, d.documento, Campo(d.cabecalho, "SERIE"), d.numero,
                                         d.contexto.codEmpresa, d.cabecalho, d.infNFe);
}
void GerarPag(DadosNFCe& d) {
    EntradaPagamento entrada;
    entrada.codEmpresa = d.contexto.codEmpresa;
    entrada.tipoPedido = Campo(d.cabecalho, "TIPOPEDIDO");
    entrada.codPedido = Campo(d.cabecalho, "CODPEDIDO");
    entrada.codCliente = Campo(d.cabecalho, "CODCLIENTE");
    entrada.dataEmissao = d.cabecalho.Eof() ? foundation::DateTime() : d.cabecalho.FieldByName("DT_EMISSAO").AsDateTime();
    entrada.numeroNota = d.numero;
    entrada.serie = d.serie;
    entrada.vNF = d.contexto.totalNota;
    TPagamentoNFCe::GerarGrupoPag(d.conexao, d.documento, d.infNFe, entrada);
}
void GerarPag310(DadosNFCe& d) {
    GrupoPagNFCe310::GerarGrupoPagNFCe(d.conexao, d.documento, d.infNFe, d.pagamento, d.cabecalho, d.contexto, d.numero,
                                       d.serie);
}
void GerarInfAdic(DadosNFCe& d) {
    GrupoInfAdicNFCe::GerarGrupoInfAdic(d.documento, d.infNFe, d.cabecalho, d.config.InformacaoComplementar);
}
void GerarInfRespTec(DadosNFCe& d) {
    GrupoResponsavelTecnico::GerarGrupoInfRespTec(d.conexao, d.documento, d.chave, d.contexto.codEmpresa, d.cabecalho,
                                                  d.infNFe);
}

std::string MontarUrlQRCode(foundation::SqlConnection& conexao, const std::string& assinada,
                            const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                            const std::string& chave, const std::string& idToken, const std::string& csc,
                            const std::string& urlQRCode) {
    return TQRCodeNFCe::MontarUrlQRCode(assinada, codEmpresa, std::stoi(numero), serie, chave, idToken, csc,
                                        urlQRCode, &conexao);
}

}  // namespace emission::grupos_nfce
