#include "emission/xml/nfce/pagamento_310_nfce.h"

#include <cstdint>
#include <vector>

#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/pedido.h"
#include "foundation/util/date_time.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using G = TClassGerarXmlNfe;

// Amounts are summed exactly, in ten-thousandths (the scale of the ERP's
// money columns), so a paid-up note leaves no rest of a few units of
// rounding error.
constexpr int kEscala = 4;
using Quantia = int64_t;

Quantia QuantiaDe(const foundation::SqlField& campo) { return campo.AsDecimal(kEscala).units; }

std::string Dinheiro(Quantia valor) { return G::FormatarDecimal(2, static_cast<double>(valor) / 10000.0); }

// Above zero once written with two decimals.
bool Positiva(Quantia valor) { return valor >= 50; }

struct DocumentoCartao {
    std::string codAutorizacao;
    Quantia valor = 0;
    std::string cgcCpf;
    std::string tipoCliente;
    std::string cartaoDebito;
    std::string tipo;
    std::string tipoBandeira;
    std::string cartaoPOS;
};

// The first row's column as text; "" without a row or on any failure.
std::string ValorOuVazio(foundation::SqlQuery& query, const char* coluna) {
    try {
        query.Open();
        if (query.Eof()) return "";
        return query.FieldByName(coluna).AsString();
    } catch (const std::exception&) {
        return "";
    }
}

std::vector<DocumentoCartao> LerDocumentos(foundation::SqlQuery& query) {
    std::vector<DocumentoCartao> documentos;
    for (query.Open(); !query.Eof(); query.Next()) {
        DocumentoCartao d;
        d.codAutorizacao = foundation::Trim(query.FieldByName("CodAutorizacao").AsString());
        d.valor = QuantiaDe(query.FieldByName("ValorDocto"));
        d.cgcCpf = foundation::Trim(query.FieldByName("CGCCPF").AsString());
        d.tipoCliente = query.FieldByName("TipoCliente").AsString();
        d.cartaoDebito = query.FieldByName("CartaoDebito").AsString();
        d.tipo = query.FieldByName("Tipo").AsString();
        d.tipoBandeira = query.FieldByName("TipoBandeira").AsString();
        d.cartaoPOS = query.FieldByName("CartaoPOS").AsString();
        documentos.push_back(std::move(d));
    }
    return documentos;
}

// The card charges of the note; when it has none, the receivables stored
// under the document number. A failed read gives no documents.
std::vector<DocumentoCartao> DocumentosCartao(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                              const std::string& codPedidoNota, const std::string& numeroDocumento) {
    static const char* const kColunas =
        "Cliente.CGCCPF, Cliente.TipoCliente, CartCon.CartaoDebito, CartCon.Tipo, CartCon.TipoBandeira, "
        "CartCon.CartaoPOS ";
    try {
        foundation::SqlQuery cobrancas(
            conexao, std::string("Select ConvEncefat.CodAutorizacao, ConvEncefat.Valor As ValorDocto, ") + kColunas +
                         "From ConvEncefat Inner Join CartCon On CartCon.Codigo = ConvEncefat.Convenio "
                         "Left Join Cliente On Cliente.CodCliente = CartCon.CodCliente "
                         "Where ConvEncefat.CodEmpresa = :PCodEmpresa And ConvEncefat.TipoPedido = \"56\" "
                         "And ConvEncefat.CodPedido = :PCodPedido Order By ConvEncefat.Sequencia");
        cobrancas.ParamByName("PCodEmpresa").SetString(codEmpresa);
        cobrancas.ParamByName("PCodPedido").SetString(codPedidoNota);
        auto documentos = LerDocumentos(cobrancas);
        if (!documentos.empty()) return documentos;

        foundation::SqlQuery receber(
            conexao, std::string("Select DocuRec.CodAutorizacao, DocuRec.ValorDocto, ") + kColunas +
                         "From DocuRec Inner Join CartCon On CartCon.Codigo = DocuRec.Convenio "
                         "Left Join Cliente On Cliente.CodCliente = DocuRec.CodCliente "
                         "Where DocuRec.CodEmpresa = :PCodEmpresa And DocuRec.NumDocOrig = :PNumDocOrig "
                         "Order By DocuRec.CodDocto");
        receber.ParamByName("PCodEmpresa").SetString(codEmpresa);
        receber.ParamByName("PNumDocOrig").SetString(numeroDocumento);
        return LerDocumentos(receber);
    } catch (const std::exception&) {
        return {};
    }
}

std::string Bandeira(const std::string& tipoBandeira) {
    const std::string codigo = foundation::UpperCase(tipoBandeira);
    if (codigo == "01" || codigo == "02" || codigo == "03" || codigo == "04") return codigo;
    return "99";
}

pugi::xml_node AdicionarPag(pugi::xml_document& documento, pugi::xml_node infNFe, const std::string& tPag,
                            Quantia valor) {
    pugi::xml_node pag = G::CriarNo(documento, "pag");
    G::AdicionarNo(infNFe, pag);
    G::AdicionarTag(pag, "tPag", tPag);
    G::AdicionarTag(pag, "vPag", Dinheiro(valor));
    return pag;
}

}  // namespace

bool GrupoPagNFCe310::PedidoGeraReceber(foundation::SqlConnection& conexao, const foundation::TPedido& pedido) {
    if (pedido.CodPedido.empty()) return false;
    foundation::SqlQuery atendimento(
        conexao,
        "Select CdOperc.GeraRec From OS_OSCabecalho "
        "Inner Join OS_TipoAtendimento On OS_TipoAtendimento.IdOS_TipoAtendimento = OS_OSCabecalho.IdOS_TipoAtendimento "
        "Inner Join CdOperc On CdOperc.CodOper = OS_TipoAtendimento.CodOper "
        "Where OS_OSCabecalho.CodEmpresa = :PCodEmpresa And OS_OSCabecalho.TipoPedido = :PTipoPedido "
        "And OS_OSCabecalho.CodPedido = :PCodPedido");
    atendimento.ParamByName("PCodEmpresa").SetString(pedido.CodEmpresa);
    atendimento.ParamByName("PTipoPedido").SetString(pedido.TipoPedido);
    atendimento.ParamByName("PCodPedido").SetString(pedido.CodPedido);
    std::string geraRec = ValorOuVazio(atendimento, "GeraRec");
    if (geraRec.empty()) {
        foundation::SqlQuery padrao(conexao,
                                    "Select CdOperc.GeraRec From ParaFat "
                                    "Inner Join CdOperc On CdOperc.CodOper = ParaFat.TpOpPad");
        geraRec = ValorOuVazio(padrao, "GeraRec");
    }
    return geraRec == "S";
}

std::string GrupoPagNFCe310::NumeroDocumentoReceber(foundation::SqlConnection& conexao,
                                                    const foundation::TPedido& pedido, const std::string& numero,
                                                    const std::string& serie) {
    if (!PedidoGeraReceber(conexao, pedido)) {
        return "56" + foundation::TIdentidadeNota(pedido.CodEmpresa, numero, serie).SerieGravada() + numero;
    }
    foundation::SqlQuery ordem(
        conexao,
        "Select OS_OSCabecalho.IdOS_OSCabecalho From OS_OSCabecalho "
        "Inner Join OS_OSEncerramento On OS_OSEncerramento.IdOS_OSCabecalho = OS_OSCabecalho.IdOS_OSCabecalho "
        "Inner Join PedidoC On PedidoC.CodEmpresa = OS_OSCabecalho.CodEmpresa "
        "And PedidoC.TipoPedido = OS_OSCabecalho.TipoPedido And PedidoC.CodPedido = OS_OSCabecalho.CodPedido "
        "And PedidoC.CodCliente = OS_OSCabecalho.CodCliente "
        "Where OS_OSCabecalho.CodEmpresa = :PCodEmpresa And OS_OSCabecalho.TipoPedido = :PTipoPedido "
        "And OS_OSCabecalho.CodPedido = :PCodPedido And OS_OSCabecalho.CodCliente = :PCodCliente");
    ordem.ParamByName("PCodEmpresa").SetString(pedido.CodEmpresa);
    ordem.ParamByName("PTipoPedido").SetString(pedido.TipoPedido);
    ordem.ParamByName("PCodPedido").SetString(pedido.CodPedido);
    ordem.ParamByName("PCodCliente").SetString(pedido.CodCliente);
    const std::string id = ValorOuVazio(ordem, "IdOS_OSCabecalho");
    if (!id.empty()) return "OS" + foundation::StringOfChar('0', 8 - foundation::Length(id)) + id;
    return pedido.TipoPedido + pedido.CodPedido;
}

void GrupoPagNFCe310::GerarGrupoPagNFCe(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                        pugi::xml_node infNFe, foundation::SqlQuery& pagamento,
                                        foundation::SqlQuery& cabecalho, const ContextoGeracao& contexto,
                                        const std::string& numero, const std::string& serie) {
    const bool comPagamento = pagamento.Active() && !pagamento.Eof();
    auto quantia = [&](const char* coluna) -> Quantia {
        return comPagamento ? QuantiaDe(pagamento.FieldByName(coluna)) : 0;
    };
    auto texto = [&](const char* coluna) -> std::string {
        return comPagamento ? pagamento.FieldByName(coluna).AsString() : std::string();
    };
    const Quantia dinheiro = quantia("VlrDinheiro");
    const Quantia troco = quantia("VlrTroco");
    const Quantia cheque = quantia("VlrCheque");
    const Quantia chequePre = quantia("VlrChPreDatado");
    const Quantia convenio = quantia("VlrConvenio");
    const Quantia cartao = quantia("VlrCartao");
    const Quantia credito = quantia("DescCredito");
    Quantia ignorado = 0;

    if (dinheiro > 0) AdicionarPag(documento, infNFe, "01", dinheiro - troco);
    if (cheque > 0 || chequePre > 0) AdicionarPag(documento, infNFe, "02", cheque + chequePre);

    if (convenio > 0 || cartao > 0) {
        const foundation::TIdentidadeNota nota(contexto.codEmpresa, numero, serie);
        foundation::TPedido pedido;
        pedido.CodEmpresa = contexto.codEmpresa;
        pedido.TipoPedido = texto("TipoPedidoImportado");
        pedido.CodPedido = texto("CodPedidoImportado");
        pedido.CodCliente = texto("CodCliente");
        std::string numeroDocumento;
        try {
            numeroDocumento = NumeroDocumentoReceber(conexao, pedido, numero, serie);
        } catch (const std::exception&) {
            numeroDocumento = "56" + nota.SerieGravada() + numero;
        }
        const auto documentos = DocumentosCartao(conexao, contexto.codEmpresa, nota.CodigoPedido(), numeroDocumento);
        const foundation::DateTime inicioIntegracao = foundation::DateTime::FromParts(2016, 1, 1);
        const bool gravarIntegracao =
            foundation::Clock::Today() >= inicioIntegracao || contexto.tipoAmbiente == "2";
        for (const DocumentoCartao& d : documentos) {
            const bool semAutorizacao = !d.cgcCpf.empty() && d.codAutorizacao.empty() && d.cartaoPOS == "N";
            if ((d.tipo == "2" && d.cartaoPOS == "N") || semAutorizacao) {
                ignorado += d.valor;
                continue;
            }
            pugi::xml_node pag = AdicionarPag(documento, infNFe, d.cartaoDebito != "N" ? "04" : "03", d.valor);
            pugi::xml_node card = G::CriarNo(documento, "card");
            G::AdicionarNo(pag, card);
            if (gravarIntegracao) {
                G::AdicionarTag(card, "tpIntegra", (d.tipo == "1" || d.cartaoPOS == "N") ? "1" : "2");
            }
            if (d.tipoCliente == "1") G::AdicionarTag(card, "CNPJ", d.cgcCpf);
            G::AdicionarTag(card, "tBand", Bandeira(d.tipoBandeira));
            G::AdicionarTag(card, "cAut", d.codAutorizacao);
        }
        if (documentos.empty()) AdicionarPag(documento, infNFe, "99", convenio + cartao);
    }

    if (credito > 0) AdicionarPag(documento, infNFe, "05", credito);

    const Quantia totalNota = QuantiaDe(cabecalho.FieldByName("TotalNF"));
    const Quantia resto =
        totalNota - dinheiro + troco - cheque - chequePre - convenio - cartao - credito + ignorado;
    if (Positiva(resto)) AdicionarPag(documento, infNFe, "99", resto);
}

}  // namespace emission
