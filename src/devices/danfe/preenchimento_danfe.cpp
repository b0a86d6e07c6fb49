/*
 * Fills the data sets behind the printed DANFE from the note's XML and the database, then adjusts
 * the report's components to match. The steps share dm_, so order matters: PreencherDadosDanfe
 * ends by reading the branch row that PreencherEmitenteDanfe wrote, and appends its change lines
 * to the payment set that a PreencherPagamentos method has cleared and filled. XML amounts become
 * Brazilian text, then a double, then formatted money. PreencherEmitenteDanfe and
 * PreencherDadosDanfe turn exceptions into a kept message and false, while the item and payment
 * steps let them reach the caller.
 */
#include "devices/danfe/preenchimento_danfe.h"

#include <map>
#include <optional>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/base/contexto_pdv.h"
#include "devices/nfce/controle_nfce.h"
#include "emission/config_ecf.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/nfsaidi_dao.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/date_format.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/modulo.h"
#include "foundation/util/texto.h"

namespace devices::danfe {

using foundation::Trim;

namespace {

constexpr const char* kRemetente = "TControleNFCe";

// Looks the code up by exact match after upper-casing, without trimming. An unknown code stays
// visible on the receipt: "77" gives "Outros (77)", while an empty code gives plain "Outros".
std::string Descricao(const std::string& codigo, std::initializer_list<std::pair<const char*, const char*>> tabela) {
    const std::string c = foundation::UpperCase(codigo);
    for (const auto& [cod, texto] : tabela)
        if (c == cod) return texto;
    return c.empty() ? "Outros" : "Outros (" + c + ")";
}

// The value of a text that the device object's conversions wrote ("12,34").
double NumeroTexto(const std::string& texto) {
    // Text that does not parse counts as 0.0, so an absent amount prints as zero instead of
    // stopping the DANFE.
    return foundation::TryStrToFloat(foundation::Trim(texto), foundation::kFormatoBrasil).value_or(0.0);
}

// Binary mode keeps the image bytes unchanged. A file that cannot be opened gives an empty string,
// not an exception.
std::string LerArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// Codes outside this table fall to the "Outros (code)" form of Descricao.
std::string DescricaoPagamento400(const std::string& codigo) {
    return Descricao(codigo, {{"01", "Dinheiro"},
                              {"02", "Cheque"},
                              {"03", "Cartao de Credito"},
                              {"04", "Cartao de Debito"},
                              {"05", "Cartão da Loja"},
                              {"10", "Vale Alimentação"},
                              {"11", "Vale Refeição"},
                              {"12", "Vale Presente"},
                              {"13", "Vale Combustível"},
                              {"15", "Boleto Bancário"},
                              {"16", "Depósito Bancário"},
                              {"17", "PIX"},
                              {"18", "Transferência/Carteira Digital"},
                              {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
                              {"20", "Pix Offline"},
                              {"21", "Crédito em Loja"},
                              {"99", "Outros"}});
}

// Kept apart from the 4.00 table because the wording of "05" differs and the list is shorter: "17"
// is "PIX" there but "Outros (17)" here.
std::string DescricaoPagamento310(const std::string& codigo) {
    return Descricao(codigo, {{"01", "Dinheiro"},
                              {"02", "Cheque"},
                              {"03", "Cartao de Credito"},
                              {"04", "Cartao de Debito"},
                              {"05", "Credito Loja"},
                              {"99", "Outros"}});
}

TPreenchimentoDanfe::TPreenchimentoDanfe(TControleNFCe& controle, TdmDANFE& dm) : controle_(controle), dm_(dm) {}

// Two steps, since the controller's conversion returns text: the XML's "12.34" becomes "12,34" and
// is then parsed to 12.34.
double TPreenchimentoDanfe::Valor(const std::string& textoXML) const {
    return NumeroTexto(controle_.ConverterValorXML(textoXML));
}
std::string TPreenchimentoDanfe::Dinheiro(double valor) const { return controle_.FormatarValor(2, valor); }
std::string TPreenchimentoDanfe::DinheiroXML(const std::string& textoXML) const { return Dinheiro(Valor(textoXML)); }

// The monitor runs unattended: there a failure is logged instead of waiting
// for someone to close a message box.
void TPreenchimentoDanfe::AvisarFalha(const std::string& texto, bool erro) const {
    // Stored before the branch, so the reason is kept whether it is logged or shown.
    falha_ = texto;
    if (foundation::CodigoModulo() == "KDX") {
        foundation::GetLogArquivo().Erro(kRemetente, texto);
        return;
    }
    // The erro flag only chooses the kind of message box; the logged path above records both kinds
    // as errors.
    foundation::ExibirMensagem(texto, erro ? foundation::ui::TipoMensagem::Erro : foundation::ui::TipoMensagem::Alerta,
                               foundation::ui::BotoesMensagem::Ok);
}

// Rewrites the branch data set as a single row taken from the note's own XML, so the receipt shows
// the issuer as it was when the note was written. The getters read the XML on demand, so their
// failures are also caught here.
bool TPreenchimentoDanfe::PreencherEmitenteDanfe(const TNotaDanfe& nota, const std::string& logomarca,
                                                 relatorio::TRelatorio& rel) {
    try {
        auto& f = dm_.cdsFilial;
        f.Limpar();
        f.Inserir();
        f.Definir("RazaoSocial", nota.EmitxNome());
        f.Definir("CNPJ", nota.EmitCNPJ());
        f.Definir("InscEst", nota.EmitIE());
        // Only Manaus prints the municipal registration.
        if (nota.UF() == "AM" && nota.cMun() == "1302603" && !Trim(nota.EmitIM()).empty())
            f.Definir("InscMun", nota.EmitIM());
        // The complement brings its own separator, so a blank one leaves no stray dash: "Rua A, 10
        // - Sala 2, Centro" against "Rua A, 10, Centro".
        const std::string cpl = Trim(nota.xCpl()).empty() ? "" : " - " + Trim(nota.xCpl());
        const std::string rua = nota.xLgr() + ", " + nota.nro() + cpl + ", " + nota.xBairro();
        f.Definir("Endereco", rua);
        f.Definir("Cidade", nota.xMun() + " - " + nota.UF());
        f.Definir("EnderecoCompleto", rua + ", " + nota.xMun() + " - " + nota.UF());
        f.Gravar();
        // The image is replaced only when the file exists and the configuration is loaded without
        // the economical layout. Otherwise the report keeps the picture it came with. A layout
        // without a LogoEmpresa object is passed over.
        const auto config = ConfigPDV();
        if (std::filesystem::is_regular_file(logomarca) && config && !config->LayoutEconomico)
            if (relatorio::TObjeto* logo = rel.Objeto("LogoEmpresa")) logo->Imagem = LerArquivo(logomarca);
        return true;
    } catch (const std::exception& e) {
        AvisarFalha(std::string("Não foi possível configurar o DANFE!\r") + e.what(), true);
        return false;
    }
}

// Writes one row per det entry. Quantities and prices come from the XML; the discounts come from
// the database, and only for a 4.00 note whose parameters ask for them.
bool TPreenchimentoDanfe::PreencherItensDanfe(const TNotaDanfe& nota) {
    const int quantidade = nota.QuantidadeItens();
    // A note without items is refused before the data set is touched.
    if (quantidade == 0) {
        AvisarFalha("Nenhum item da venda foi encontrado para ser impresso!", true);
        return false;
    }
    // Stays null for a 3.10 note, which skips the discount queries below and leaves both discount
    // columns at zero.
    std::shared_ptr<const foundation::TParanfce> para;
    if (nota.Layout400())
        para = foundation::TParametrosBO::getInstancia(controle_.Conexao()).getParanfce(controle_.NotaImpressa().CodEmpresa());
    // Every item's discount read at once. A line is one item of the sale;
    // with repeated items grouped, a product on a single line may stand for
    // all of its items and shows the product's discount, while a product
    // that fills several lines (the note did not merge them) shows each
    // line's own.
    std::optional<foundation::TDescontosItensNota> descontos, descontosProduto;
    // Counts the lines by the product code exactly as the XML has it, not by the padded code that
    // is printed.
    std::map<std::string, int> linhasDoProduto;
    if (para && para->EXIBEDESCONTOITENS) {
        foundation::TNfsaidiDao dao(controle_.Conexao());
        descontos = dao.getDescontosItensDaNota(controle_.NotaImpressa(), true);
        if (para->AGRUPARITENSREPETIDOS) {
            // This second set is asked with an empty item number, for the product's whole
            // discount; the first is asked with the line's nItem.
            descontosProduto = dao.getDescontosItensDaNota(controle_.NotaImpressa(), false);
            // The count has to be complete before the rows are written, because the first line of
            // a product must already know whether another follows.
            for (int i = 0; i < quantidade; ++i) ++linhasDoProduto[nota.cProd(i)];
        }
    }
    auto& itens = dm_.cdsItensVenda;
    itens.Limpar();
    for (int i = 0; i < quantidade; ++i) {
        itens.Inserir();
        // The printed number is the position in the document, padded to three digits: index 0
        // gives "001". nItem serves for the discount look-up instead.
        itens.Definir("Item", foundation::TFuncoesQuorvix::ZerosEsquerdaInteiro(i + 1, 3));
        std::string codigo = nota.cProd(i);
        // Short codes are padded to six digits, "123" to "000123"; longer ones, such as a bar
        // code, print as they are.
        if (foundation::Length(Trim(codigo)) <= 6) codigo = foundation::TFuncoesQuorvix::ZerosEsquerda(codigo, 6);
        itens.Definir("Codigo", codigo);
        itens.Definir("Descricao", codigo + "  " + nota.xProd(i));
        itens.Definir("Quantidade", controle_.QuantidadeItemXML(nota.qCom(i)));
        itens.Definir("Unidade", nota.uCom(i));
        itens.Definir("VlrUnitario", controle_.ValorUnitarioItemXML(nota.vUnCom(i)));
        double desconto = 0, liquido = 0;
        if (descontos) {
            desconto = descontosProduto && linhasDoProduto[nota.cProd(i)] == 1
                           ? descontosProduto->Total(nota.cProd(i), "")
                           : descontos->Total(nota.cProd(i), nota.nItem(i));
            const double produto = Valor(nota.vProd(i));
            // The net value is set only when there is a discount: 10.00 less 2.50 gives 7.50, and
            // a discount of 12.00 is held at 0. Without a discount it stays 0, not the product's
            // value.
            if (produto > 0 && desconto > 0) liquido = std::max(0.0, produto - desconto);
        }
        // AjustarDecimais returns text, so its result is parsed again before it is formatted as
        // money.
        itens.Definir("VlrDescontoItem", Dinheiro(NumeroTexto(controle_.AjustarDecimais(desconto))));
        itens.Definir("VlrLiquido", Dinheiro(NumeroTexto(controle_.AjustarDecimais(liquido))));
        // The line total is the gross vProd; the discount is shown in its own columns and is not
        // taken off here.
        itens.Definir("VlrTotal", DinheiroXML(nota.vProd(i)));
        itens.Gravar();
    }
    return true;
}

// Payments of a 4.00 note, as the XML has them. It clears the set, so it has to run before
// PreencherDadosDanfe appends the change lines.
bool TPreenchimentoDanfe::PreencherPagamentosDanfe4(const TNotaDanfe& nota) {
    auto& pagtos = dm_.cdsFormasPagto;
    pagtos.Limpar();
    for (int i = 0; i < nota.QuantidadePagamentos(); ++i) {
        std::string codigo = foundation::UpperCase(nota.tPag(i));
        // Code 90 is not in the description table and would print as "Outros (90)"; mapped to 99
        // it prints as plain "Outros".
        if (codigo == "90") codigo = "99";
        pagtos.Inserir();
        pagtos.Definir("FormaPagamento", DescricaoPagamento400(codigo));
        pagtos.Definir("ValorPago", DinheiroXML(nota.vPag(i)));
        pagtos.Gravar();
    }
    return true;
}

// Uses the 3.10 descriptions and prints the amounts exactly as the XML gives them. Unlike
// PreencherPagamentosDanfe, it keeps payments of zero and adds no change to cash.
bool TPreenchimentoDanfe::PreencherPagamentosDanfeRJ(const TNotaDanfe& nota) {
    auto& pagtos = dm_.cdsFormasPagto;
    pagtos.Limpar();
    for (int i = 0; i < nota.QuantidadePagamentos(); ++i) {
        pagtos.Inserir();
        pagtos.Definir("FormaPagamento", DescricaoPagamento310(nota.tPag(i)));
        pagtos.Definir("ValorPago", DinheiroXML(nota.vPag(i)));
        pagtos.Gravar();
    }
    return true;
}

// Here the caller supplies the change, because the 3.10 XML does not carry it; BuscarValorTroco is
// one source for it.
bool TPreenchimentoDanfe::PreencherPagamentosDanfe(const TNotaDanfe& nota, double troco) {
    auto& pagtos = dm_.cdsFormasPagto;
    pagtos.Limpar();
    for (int i = 0; i < nota.QuantidadePagamentos(); ++i) {
        const double valor = Valor(nota.vPag(i));
        // Payments of zero or less get no row.
        if (valor <= 0) continue;
        pagtos.Inserir();
        pagtos.Definir("FormaPagamento", DescricaoPagamento310(nota.tPag(i)));
        // Cash is shown as the amount handed over: a payment of 47.50 with change of 2.50 prints
        // as 50,00. Other forms print their own value.
        pagtos.Definir("ValorPago", foundation::UpperCase(nota.tPag(i)) == "01" ? Dinheiro(troco + valor)
                                                                                 : Dinheiro(valor));
        pagtos.Gravar();
    }
    return true;
}

// Reads the change of one order by its full key, on the connection the caller passes rather than
// the controller's. An order without a row counts as having no change.
double TPreenchimentoDanfe::BuscarValorTroco(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                             const std::string& tipoPedido, const std::string& codPedido) {
    foundation::SqlQuery q(conexao,
                           "SELECT VLRTROCO FROM ENCEFAT WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO "
                           "AND CODPEDIDO = :PCODPEDIDO");
    q.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    q.ParamByName("PTIPOPEDIDO").SetString(tipoPedido);
    q.ParamByName("PCODPEDIDO").SetString(codPedido);
    q.Open();
    return q.Eof() ? 0.0 : q.FieldByName("VLRTROCO").AsFloat();
}

// The order and the customer are left-joined, so a note without them still gives a row with nulls.
// The other joins are inner: a missing complement, branch, parameter or address row gives no
// result at all. PARANFCEWS is joined twice on the same state, environment and version, once for
// the "C" address (URLWS) and once for the "Q" one (URLQR). The text is a function static, so the
// returned reference stays valid.
const std::string& TPreenchimentoDanfe::SqlDadosNotaDanfe() {
    static const std::string sql =
        "SELECT NFSAIDC.TOTALNF, NFSAIDC.VLRTOTALTRIBUTOS, NFSAIDC.VlrAproxTribFederal, "
        "NFSAIDC.VlrAproxTribEstadual, NFSAIDC.VlrAproxTribMunicipal, NFSAIDC.ChaveIBPT, NFSAIDC.CANCELADO, "
        "NFSAIDC.DT_EMISSAO AS DATAHORAEMISSAO, NFSAIDC.DADOSADIC, COMPLNFCE.CHAVEACESSO, COMPLNFCE.PROTOCOLO, "
        "COMPLNFCE.DATAHORAPROTOCOLO, CLIENTE.CGCCPF, CLIENTE.PESSOA_FJ, FILIAIS.ESTADO, PARANFCEWS.URLWS, "
        "PARAM.URLWS AS URLQR, PARANFCE.IDTOKEN, PARANFCE.CODIGOTOKEN, ENCEFAT.VLRTROCO, CLIENTE.CODCLIENTE, "
        "NFSAIDC.ENTREGADOMICILIO, COMPLNFCE.QRCODE, COALESCE(NFSAIDC.CODDAV,'') AS CODDAV, "
        "COMPLNFCE.MENSAGEMSEFAZ, COMPLNFCE.CODMENSAGEMSEFAZ, COALESCE(NFSAIDC.FRETE,0) AS FRETE "
        "FROM NFSAIDC "
        "LEFT JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = NFSAIDC.CODEMPRESA AND ENCEFAT.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "AND ENCEFAT.CODPEDIDO = NFSAIDC.CODPEDIDO "
        "INNER JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
        "AND COMPLNFCE.SERIE = NFSAIDC.SERIE "
        "INNER JOIN FILIAIS ON COMPLNFCE.CODEMPRESA = FILIAIS.CODEMPRESA "
        "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
        "INNER JOIN PARANFCE ON PARANFCE.CODEMPRESA = NFSAIDC.CODEMPRESA "
        "INNER JOIN PARANFCEWS ON PARANFCEWS.UFWS = FILIAIS.ESTADO AND PARANFCEWS.TIPOAMB = PARANFCE.TIPOAMBIENTE "
        "AND PARANFCEWS.VERSAOXML = PARANFCE.VERSAOCONSSITXML "
        "INNER JOIN PARANFCEWS AS PARAM ON PARAM.UFWS = FILIAIS.ESTADO AND PARAM.TIPOAMB = PARANFCE.TIPOAMBIENTE "
        "AND PARAM.VERSAOXML = PARANFCE.VERSAOCONSSITXML "
        "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE "
        "AND PARANFCEWS.TIPOWS = \"C\" AND PARAM.TIPOWS = \"Q\"";
    return sql;
}

// Cuts by 1-based position from yyyy-mm-ddThh:mm:ss and gives dd/mm/yyyy hh:mm. Seconds and the
// zone offset are dropped, and the time is not converted to another zone.
std::string TPreenchimentoDanfe::FormatarDataHoraEmissao(const std::string& dhEmi) {
    return foundation::Copy(dhEmi, 9, 2) + "/" + foundation::Copy(dhEmi, 6, 2) + "/" + foundation::Copy(dhEmi, 1, 4) +
           " " + foundation::Copy(dhEmi, 12, 5);
}

// The source of the tax estimate is not essential: a failed read raises an alert and returns
// empty, and the DANFE goes on.
std::string TPreenchimentoDanfe::LerFonteTributoAprox(const std::string& codEmpresa) {
    try {
        foundation::SqlQuery q(*controle_.Conexao(),
                               "Select FonteTributoAprox From ParamEcf Where CodEmpresa = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").SetString(codEmpresa);
        q.Open();
        return q.Eof() ? std::string() : q.FieldByName("FonteTributoAprox").AsString();
    } catch (const std::exception& e) {
        AvisarFalha(std::string("Ocorreu um Erro ao tentar ler a tabela ParamEcf.\r") + e.what(), false);
        return {};
    }
}

// Joins the positive shares as a Portuguese list. With 1.50, 2.00 and 0.30 it gives "1,50 Federal,
// 2,00 Estadual e 0,30 Municipal"; without the municipal share, "1,50 Federal e 2,00 Estadual".
std::string TPreenchimentoDanfe::MontarTextoTributosAprox(const std::string& chave, double federal, double estadual,
                                                          double municipal, const std::string& codEmpresa) {
    auto fmt = [](double v) { return foundation::FormatFloat("###,###,##0.00", v, foundation::kFormatoBrasil); };
    std::string partes;
    if (federal > 0) partes = fmt(federal) + " Federal";
    if (estadual > 0) {
        // The comma is right only when the municipal share still follows; otherwise the state
        // share is the last and takes " e ".
        if (!partes.empty() && municipal > 0)
            partes += ", " + fmt(estadual) + " Estadual";
        else if (!partes.empty())
            partes += " e " + fmt(estadual) + " Estadual";
        else
            partes = fmt(estadual) + " Estadual";
    }
    if (municipal > 0) partes += (partes.empty() ? "" : " e ") + fmt(municipal) + " Municipal";
    // Leaves before the source is read, so a note without estimates costs no query on ParamEcf.
    if (partes.empty()) return {};
    return "Trib aprox R$: " + partes + " Fonte: " + LerFonteTributoAprox(codEmpresa) + " " + chave;
}

// Tries the customer's delivery address first, then the invoice address in COMPCLIE. It returns
// empty when the option is off, nothing is found or a query fails, and an empty address later
// hides the delivery band.
std::string TPreenchimentoDanfe::BuscarEnderecoEntrega(const std::string& codCliente, bool layout400) {
    const auto config = ConfigPDV();
    if (!config || !config->EnderecoEntregaCliente) return {};
    try {
        // Both queries must alias their columns to the same names, since this reader fetches the
        // fields by them.
        auto ler = [&](const std::string& sql) -> std::string {
            foundation::SqlQuery q(*controle_.Conexao(), sql);
            q.ParamByName("CODCLIENTE").SetString(codCliente);
            q.Open();
            // The street decides: without it the whole address counts as missing, even if the
            // district or city is filled in.
            if (q.Eof() || Trim(q.FieldByName("ENDERECO").AsString()).empty()) return {};
            std::string texto = q.FieldByName("ENDERECO").AsString();
            const std::pair<const char*, const char*> partes[] = {{" N°: ", "NUMERO"},
                                                                  {" Compl.: ", "COMPLEMENTO"},
                                                                  {" Bairro: ", "BAIRRO"},
                                                                  {" Cidade: ", "CIDADE"},
                                                                  {" UF: ", "ESTADO"}};
            // Blank parts are left out together with their labels, as in "Rua A N°: 10 Bairro:
            // Centro".
            for (const auto& [rotulo, campo] : partes)
                if (!Trim(q.FieldByName(campo).AsString()).empty()) texto += rotulo + q.FieldByName(campo).AsString();
            return texto;
        };
        std::string endereco = ler(
            "SELECT CLIENTE.ENDERECOENT AS ENDERECO, CLIENTE.NUMEROENT AS NUMERO, CLIENTE.COMPLEMENTOENT AS "
            "COMPLEMENTO, CLIENTE.BAIRROENT AS BAIRRO, CLIENTE.ESTADOENT AS ESTADO, CIDADES.CODMUNICIPIO, "
            "CIDADES.CIDADE FROM CLIENTE LEFT JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADEENT "
            "WHERE CLIENTE.CODCLIENTE = :CODCLIENTE");
        if (!endereco.empty()) return endereco;
        // The city column is a piece of SQL and cannot be a bound parameter, so it is joined into
        // the text. The callers below pass fixed column names; the customer code stays a
        // parameter.
        auto daNfe = [&](const char* cidade) {
            return ler(std::string("SELECT COMPCLIE.ENDERECONFE AS ENDERECO, COMPCLIE.NUMERONFE AS NUMERO, "
                                   "COMPCLIE.COMPLEMENTONFE AS COMPLEMENTO, COMPCLIE.BAIRRONFE AS BAIRRO, "
                                   "COMPCLIE.ESTADONFE AS ESTADO, CIDADES.CODMUNICIPIO, CIDADES.CIDADE "
                                   "FROM COMPCLIE LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = COMPCLIE.CODCLIENTE "
                                   "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = ") +
                       cidade + " WHERE COMPCLIE.CODCLIENTE = :CODCLIENTE");
        };
        if (!layout400) {
            // The 3.10 look-up takes the city from the customer's row; an ERP
            // whose customer table has no such column keeps it beside the
            // invoice address, as the 4.00 look-up reads it.
            try {
                // An empty result returns from here as well; the other form is tried after an
                // exception, not after a customer without an address.
                return daNfe("CLIENTE.CODCIDADENFE");
            } catch (const std::exception&) {
            }
        }
        return daNfe("COMPCLIE.CODCIDADENFE");
    } catch (const std::exception&) {
        return {};
    }
}

// The seller recorded on the note, as code and name. A missing seller or a failed query gives
// empty text, which hides the seller band instead of stopping the print.
std::string TPreenchimentoDanfe::BuscarVendedor(const foundation::TIdentidadeNota& nota) {
    try {
        foundation::SqlQuery q(*controle_.Conexao(),
                               "SELECT VENDEND.CODVENDEDOR, VENDEND.NOME FROM NFSAIDC INNER JOIN VENDEND ON "
                               "VENDEND.CODVENDEDOR = NFSAIDC.CODVENDEDOR WHERE NFSAIDC.CODEMPRESA = :CODEMPRESA AND "
                               "NFSAIDC.NUMNF = :NUMNF AND NFSAIDC.SERIE = :SERIE");
        nota.Vincular(q, "CODEMPRESA", "NUMNF", "SERIE");
        q.Open();
        if (q.Eof()) return {};
        return "Vendedor: " + q.FieldByName("CODVENDEDOR").AsString() + "-" + q.FieldByName("NOME").AsString();
    } catch (const std::exception&) {
        return {};
    }
}

// Shows or hides components according to the data already stored. It needs the cdsFilial and
// cdsInfoNota rows to be posted, because it reads them back.
void TPreenchimentoDanfe::DefinirVariaveisDanfe(relatorio::TRelatorio& rel, bool contingencia, bool homologacao,
                                                const std::string& codEmpresa) {
    // The layouts do not share one set of components, so a name that the report lacks is ignored.
    auto mostrar = [&](const char* nome, bool visivel) {
        if (relatorio::TComponente* c = rel.Componente(nome)) c->Visivel = visivel;
    };
    // Works on the stored money text, so "0,00" hides the line just as an empty field does.
    auto positivo = [](const std::string& texto) { return !texto.empty() && NumeroTexto(texto) > 0; };
    const auto& info = dm_.cdsInfoNota;
    mostrar("LogoEmpresa", !controle_.CaminhoLogomarca(codEmpresa).empty());
    // InscMun is filled only under the Manaus rule of PreencherEmitenteDanfe, so elsewhere this
    // stays hidden.
    mostrar("MunicipioFilial", !dm_.cdsFilial.Valor("InscMun").empty());
    for (const char* nome : {"ModoContingencia", "Contingencia", "Contingencia2"}) mostrar(nome, contingencia);
    for (const char* nome : {"AmbienteHomologacao", "Homologacao"}) mostrar(nome, homologacao);
    mostrar("TotalDesconto", positivo(info.Valor("Desconto")));
    mostrar("TotalAcrescimo", positivo(info.Valor("Acrescimo")));
    mostrar("TotalFrete", positivo(info.Valor("Frete")));
    // A note issued in contingency is printed before its authorisation, so the protocol and its
    // date are hidden together with their labels.
    for (const char* nome : {"lblProtocoloAutorizacao", "InfoNotaProtocoloAutorizacao", "lblDataAutorizacao",
                             "InfoNotaDataHoraProtocolo"})
        mostrar(nome, !contingencia);
    mostrar("DetalhesEntrega", !Trim(info.Valor("EnderecoEntrega")).empty());
    mostrar("DetalhesOperador", !Trim(info.Valor("Operador")).empty());
    mostrar("DetalhesVendedor", !Trim(info.Valor("Vendedor")).empty());
}

// Fills the single InfoNota row, posts it, sets the components' visibility and then adds the
// change lines. The payment set must already be filled, since this method appends to it without
// clearing.
bool TPreenchimentoDanfe::PreencherDadosDanfe(foundation::SqlConnection& conexao,
                                              const foundation::TIdentidadeNota& identidade, bool contingencia, int via,
                                              const TNotaDanfe& nota, relatorio::TRelatorio& rel) {
    const std::string& codEmpresa = identidade.CodEmpresa();
    const std::string& numeroNota = identidade.Numero();
    const std::string& serie = identidade.Serie();
    (void)conexao;  // the change of a 3.10 note comes with the note's row
    try {
        auto& info = dm_.cdsInfoNota;
        foundation::SqlQuery q(*controle_.Conexao(), SqlDadosNotaDanfe());
        identidade.Vincular(q, "PCODEMPRESA", "PNUMNF", "PSERIE");
        q.Open();
        // Cleared before the row is checked, so a failed look-up does not leave the previous
        // note's data behind.
        info.Limpar();
        if (q.Eof()) {
            // Without the state's consultation ("C") and QR ("Q") addresses the
            // note has no DANFE; say why instead of failing unseen.
            falha_ = "DANFE da nota " + numeroNota + "/" + serie + " da empresa " + codEmpresa +
                     " não gerado: nota sem registro em NFSAIDC/COMPLNFCE ou estado da filial sem os endereços de "
                     "consulta (PARANFCEWS tipos \"C\" e \"Q\") do ambiente e da versão de consulta de PARANFCE.";
            // This case is logged directly and opens no message box; the text in falha_ and the
            // false result are what the caller gets.
            foundation::GetLogArquivo().Erro(kRemetente, falha_);
            return false;
        }
        auto col = [&](const char* nome) { return q.FieldByName(nome).AsString(); };
        // Nulls count as zero, for example VLRTROCO when the left join finds no order.
        auto num = [&](const char* nome) {
            const auto& f = q.FieldByName(nome);
            return f.IsNull() ? 0.0 : f.AsFloat();
        };
        const bool layout400 = nota.Layout400();
        info.Inserir();
        // Gross total before discount and surcharge: products of 80.00 and services of 20.00 give
        // 100,00. The amount due below comes from vNF instead.
        info.Definir("ValorTotalNota", Dinheiro(Valor(nota.TotalvProd()) + Valor(nota.TotalvServ())));
        info.Definir("Desconto", DinheiroXML(nota.TotalvDesc()));
        info.Definir("Acrescimo", DinheiroXML(nota.TotalvOutro()));
        info.Definir("ValorPagar", DinheiroXML(nota.TotalvNF()));
        info.Definir("NumNota", identidade.NumeroSemZeros());
        info.Definir("Serie", layout400 ? serie : identidade.SerieMostrada());
        info.Definir("DataHoraEmissao", FormatarDataHoraEmissao(nota.dhEmi()));
        info.Definir("LinkConsultaChaveAcesso", col("URLWS"));
        // The Id is the prefix "NFe" followed by the 44-digit access key, so the key starts at
        // position 4.
        info.Definir("ChaveAcesso", emission::TClassGerarXmlNfe::FormatarChaveAcesso(foundation::Copy(nota.Id(), 4, 44)));
        info.Definir("ProtocoloAutorizacao", col("PROTOCOLO"));
        const auto& dataProtocolo = q.FieldByName("DATAHORAPROTOCOLO");
        info.Definir("DataHoraProtocolo", dataProtocolo.IsNull() ? std::string()
                                                                 : foundation::FormatDateTime("dd/mm/yyyy hh:nn:ss",
                                                                                              dataProtocolo.AsDateTime()));
        const std::string dadosAdic = col("DADOSADIC");
        std::string tributos = MontarTextoTributosAprox(col("CHAVEIBPT"), num("VLRAPROXTRIBFEDERAL"),
                                                        num("VLRAPROXTRIBESTADUAL"), num("VLRAPROXTRIBMUNICIPAL"),
                                                        codEmpresa);
        // When the additional data already carries the tax estimate, it prints with the message
        // below; clearing it here avoids printing it twice.
        if (foundation::Pos("Trib. aprox.:", dadosAdic) > 0) tributos.clear();
        info.Definir("ValorAproxImpostos", tributos);
        info.Definir("Cancelado", col("CANCELADO"));

        // The message of interest to the taxpayer.
        std::string mensagem;
        // Both the code and a non-blank text are needed before the SEFAZ message is put ahead of
        // the additional data.
        const bool mensagemSefaz = Trim(col("CODMENSAGEMSEFAZ")) == "200" && !Trim(col("MENSAGEMSEFAZ")).empty();
        if (mensagemSefaz) {
            mensagem = Trim(col("MENSAGEMSEFAZ")) + " // " + dadosAdic;
        } else {
            mensagem = dadosAdic;
            const auto filial = FilialPDV();
            // The hint needs a 4.00 note in contingency, MS as the state of both the terminal's
            // branch and the note's branch, and a customer with PESSOA_FJ "F" and a document
            // number.
            if (layout400 && contingencia && filial && filial->Estado == "MS" && col("PESSOA_FJ") == "F" &&
                col("ESTADO") == "MS" && !Trim(col("CGCCPF")).empty())
                mensagem = Trim(mensagem) + " // " + "Para visualizar os números da Nota MS Premiada, " +
                           "consulte a Nota pela chave de acesso após autorização na SEFAZ.";
        }
        // The separator is added only after existing text, so the message does not begin with it
        // when there is no additional data.
        if (!Trim(mensagem).empty()) mensagem += " // ";
        if (controle_.Configuracao()) mensagem += controle_.Configuracao()->InformacaoComplementar;
        if (!col("CODDAV").empty()) mensagem += " // DAV:" + col("CODDAV") + " // ";
        // The references are added for the economical layout, or in other layouts when the option
        // is 1.
        if (const auto pdv = ConfigPDV(); pdv && (pdv->LayoutEconomico || pdv->OpcaoListaReferencias == 1)) {
            std::string referencias;
            TControleNFCe::MontarReferenciasNFCe(referencias);
            mensagem += referencias;
        }
        info.Definir("MsgInteresseContribuinte", mensagem);

        if (col("ENTREGADOMICILIO") == "S") {
            const std::string entrega = BuscarEnderecoEntrega(col("CODCLIENTE"), layout400);
            info.Definir("EnderecoEntrega", entrega);
            const int l = foundation::Length(entrega);
            // The division is on integers: 61 to 119 characters add one step and 120 add two. One
            // step is 20 * 25.4 / 96, about 5.29 mm, so 130 characters add about 10.58 mm. Band
            // and memo grow alike, so the text still fits its band. The growth is added to the
            // present heights, so filling the same report again would enlarge it again.
            if (layout400 && l > 60) {
                const double acrescimo = 20.0 * 25.4 / 96.0 * (l / 60);  // 20 pixels per 60 characters
                if (auto* banda = rel.Banda("DetalhesEntrega")) banda->Altura += acrescimo;
                if (auto* memo = rel.Objeto("EnderecoEntrega")) memo->Altura += acrescimo;
            }
        }

        std::string consumidor;
        if (!nota.DestCPF().empty())
            consumidor = "CPF: " + nota.DestCPF();
        else if (!nota.DestCNPJ().empty())
            consumidor = "CNPJ: " + nota.DestCNPJ();
        relatorio::TObjeto* memoConsumidor = rel.Objeto("InfoNotaCPFCNPJConsumidor");
        auto alinhar = [&](relatorio::AlinhamentoH h, relatorio::AlinhamentoV v) {
            if (!memoConsumidor) return;
            memoConsumidor->alinhamentoH = h;
            memoConsumidor->alinhamentoV = v;
        };
        using relatorio::AlinhamentoH;
        using relatorio::AlinhamentoV;
        // Remembers the layout's own vertical alignment, which a 3.10 note keeps in the full
        // layout.
        const AlinhamentoV vertical = memoConsumidor ? memoConsumidor->alinhamentoV : AlinhamentoV::Topo;
        std::string textoConsumidor;
        // The full layout has room for two lines, document above name; the other layouts get a
        // single line.
        if (rel.Nome == "DANFE") {
            if (!consumidor.empty()) {
                textoConsumidor = consumidor + "\r" + nota.DestxNome();
                alinhar(AlinhamentoH::Esquerda, layout400 ? AlinhamentoV::Topo : vertical);
            } else {
                textoConsumidor = "CONSUMIDOR \rNAO IDENTIFICADO";
                alinhar(AlinhamentoH::Centro, layout400 ? AlinhamentoV::Centro : vertical);
            }
        } else if (!consumidor.empty()) {
            const std::string nome = nota.DestxNome();
            // A 3.10 note prints the document alone here, while a 4.00 note adds " - " and the
            // name when there is one.
            textoConsumidor = !layout400 ? consumidor : nome.empty() ? consumidor + " " : consumidor + " - " + nome;
        } else {
            textoConsumidor = "CONSUMIDOR NAO IDENTIFICADO";
            alinhar(AlinhamentoH::Centro, AlinhamentoV::Centro);
        }
        // Cut before it is stored: the row being inserted is not readable yet.
        const auto config = ConfigPDV();
        if (config && config->LayoutEconomico) textoConsumidor = foundation::Copy(textoConsumidor, 1, 50);
        info.Definir("CPFCNPJConsumidor", textoConsumidor);
        // The seller of the sale being finished, else the note's own.
        const auto dispositivo = DispositivoPDV();
        const auto venda = dispositivo ? dispositivo->VendaAtual : nullptr;
        // A 3.10 note printed with no seller in a current sale leaves the field unset, and the
        // seller band is then hidden.
        if (venda && !venda->CodigoVendedor.empty())
            info.Definir("Vendedor", "Vendedor: " + venda->CodigoVendedor + "-" + venda->NomeVendedor);
        else if (layout400)
            info.Definir("Vendedor", BuscarVendedor(identidade));
        const std::string qrcode = col("QRCODE");
        info.Definir("QRCODE", qrcode);
        info.Definir("Frete", Dinheiro(NumeroTexto(controle_.AjustarDecimais(num("FRETE")))));
        // Must come before DefinirVariaveisDanfe, which reads these fields back from the posted
        // row.
        info.Gravar();

        // The QR object takes its content directly, in addition to the data set field.
        if (relatorio::TObjeto* qr = rel.Objeto("QRCode")) qr->TextoQR = qrcode;
        DefinirVariaveisDanfe(rel, contingencia, nota.AmbienteHomologacao(), codEmpresa);
        // Copies other than 0 and 1 keep the text that the layout already has.
        if (relatorio::TObjeto* memoVia = rel.Objeto("ViaDanfe")) {
            if (via == 0) memoVia->Texto = "Via Consumidor";
            if (via == 1) memoVia->Texto = "Via Estabelecimento";
        }

        auto& pagtos = dm_.cdsFormasPagto;
        // Appends a summary row after the real payments. Codigo is set just on these rows, which
        // tells them apart from the payments.
        auto linhaTroco = [&](const char* codigo, const char* forma, const std::string& valor) {
            pagtos.Inserir();
            pagtos.Definir("Codigo", codigo);
            pagtos.Definir("FormaPagamento", forma);
            pagtos.Definir("ValorPago", valor);
            pagtos.Gravar();
        };
        if (layout400) {
            // Without change neither line is printed. Payments of 50.00 and 30.00 with change of
            // 5.00 give a total paid of 80,00 and change of 5,00.
            if (Valor(nota.vTroco()) > 0) {
                // What the consumer handed over: the sum of the payments, not the note's total.
                double pago = 0;
                for (int i = 0; i < nota.QuantidadePagamentos(); ++i) pago += Valor(nota.vPag(i));
                linhaTroco("100", "TOTAL PAGO R$", Dinheiro(NumeroTexto(controle_.AjustarDecimais(pago))));
                linhaTroco("101", "TROCO R$", DinheiroXML(nota.vTroco()));
            }
        } else if (num("VLRTROCO") > 0) {
            // The 3.10 way to the same figure, from the database: a note of 47.50 with change of
            // 2.50 gives 50,00, which agrees with the cash line that PreencherPagamentosDanfe
            // raises by the change.
            linhaTroco("100", "TOTAL PAGO R$",
                       Dinheiro(NumeroTexto(controle_.AjustarDecimais(num("TOTALNF") + num("VLRTROCO")))));
            linhaTroco("101", "TROCO R$", Dinheiro(NumeroTexto(controle_.AjustarDecimais(num("VLRTROCO")))));
        }
        return true;
    } catch (const std::exception& e) {
        // Shown as an alert, not as an error. The data sets may be partly filled by now, so the
        // false result means the report should not be printed from them.
        AvisarFalha(e.what(), false);
        return false;
    }
}

}  // namespace devices::danfe
