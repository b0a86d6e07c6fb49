/*
 * Builds the det elements of an NFC-e. AbrirItens opens the item query, and GerarGrupoDet walks it
 * row by row: it checks the row, writes prod and imposto, and appends the finished det to infNFe.
 * ConsultasDosItens holds the look-ups shared by the whole note, and RateioItens settles the
 * discount and surcharge of an item while adding up those of the note. The sums for the total
 * group gather in contexto, together with handles to elements already written, so this has to run
 * before the totals are produced. A filled erro means that the items and sums so far are
 * incomplete.
 */
#include "emission/xml/nfce/item_nfce.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "emission/consultas_para_nfce.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/combustivel_medicamento_nfce.h"
#include "emission/xml/nfce/icms_nfce.h"
#include "emission/xml/nfce/leitura_por_chave.h"
#include "emission/xml/nfce/pis_cofins_issqn_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/codigo_beneficio_controller.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/funcoes_pdv.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using X = TClassGerarXmlNfe;
using foundation::SqlQuery;

// Takes the place of the first item's description in xProd when the context's environment is "2";
// the other items keep their own text.
constexpr const char* kHomologacao = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

std::string Texto(const SqlQuery& q, const char* coluna) { return q.FieldByName(coluna).AsString(); }
double Numero(const SqlQuery& q, const char* coluna) { return q.FieldByName(coluna).AsFloat(); }

// An integer column as text, "" for NULL and 0 (left out of the document).
std::string InteiroOuVazio(const SqlQuery& q, const char* coluna) {
    // The column is read as a float, so zero is tested with a tolerance and the rest is rounded to
    // the nearest integer: 12.0 gives "12".
    const double v = Numero(q, coluna);
    return std::fabs(v) < 0.0005 ? std::string() : std::to_string(static_cast<long long>(std::llround(v)));
}

// What the items of a note look up on its order and document by product,
// read once for the note: each statement is the per-item one
//   ... AND CODPROD = :CODPROD
// without the product's condition, CODPROD selected instead.
struct ConsultasDosItens {
    // Binds what is common to the whole note, so that later calls pass just the product. The
    // header must stand on its row here, because its order, series and number are read now and not
    // again for each item.
    ConsultasDosItens(foundation::SqlConnection& conexao, SqlQuery& cabecalho, const std::string& codEmpresa)
        : descricaoLivre(conexao,
                         "SELECT CODPROD, DESCLIVRE FROM PRDNCAD WHERE CODEMPRESA = :CODEMPRESA "
                         "AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO",
                         {"CODPROD"}),
          seriesDocumento(conexao,
                          "SELECT CODPROD, NUMSERIE FROM CONTSER WHERE CODEMPRESA = :CODEMPRESA "
                          "AND DOCUMENTO = :DOCUMENTO AND TIPOMOV = '56'",
                          {"CODPROD"}),
          seriesPedido(conexao,
                       "SELECT CODPROD, NUMSERIE FROM PEDIDOI WHERE CODEMPRESA = :CODEMPRESA "
                       "AND CODPEDIDO = :CODPEDIDO AND TIPOPEDIDO = '56'",
                       {"CODPROD"}),
          lotes(conexao, codEmpresa, Texto(cabecalho, "TIPOPEDIDO"), Texto(cabecalho, "CODPEDIDO")) {
        descricaoLivre.ParamByName("CODEMPRESA").SetString(codEmpresa);
        descricaoLivre.ParamByName("TIPOPEDIDO").SetString(Texto(cabecalho, "TIPOPEDIDO"));
        descricaoLivre.ParamByName("CODPEDIDO").SetString(Texto(cabecalho, "CODPEDIDO"));
        // The document of the serial numbers: series and the number's last six digits.
        const std::string numero = Texto(cabecalho, "NUMNF");
        // With SERIE "1" and NUMNF "000012345", the copy starts at position 4 and takes "012345",
        // so the document is "1012345".
        const std::string documento = foundation::Trim(Texto(cabecalho, "SERIE")) +
                                      foundation::Trim(foundation::Copy(numero, foundation::Length(numero) - 5, 6));
        seriesDocumento.ParamByName("CODEMPRESA").SetString(codEmpresa);
        seriesDocumento.ParamByName("DOCUMENTO").SetString(documento);
        seriesPedido.ParamByName("CODEMPRESA").SetString(codEmpresa);
        // The order searched for serial numbers is the document built above, not the header's
        // CODPEDIDO, which serves the free description and the lots.
        seriesPedido.ParamByName("CODPEDIDO").SetString(documento);
    }

    LeituraPorChave descricaoLivre;   // the free description typed for the product on the order
    LeituraPorChave seriesDocumento;  // serial numbers of the document
    LeituraPorChave seriesPedido;     // serial numbers of the order's items
    GruposCombustivelMedicamento::LotesDoPedido lotes;  // lots written off for the order's items
};

// Serial numbers of a product, trimmed and joined by ", ".
std::string JuntarSeries(LeituraPorChave& series, const std::string& codProd) {
    std::string lista;
    // Posicionar has to come before the read, since Consulta gives the columns of the row it
    // stands on. Blank serial numbers are skipped before the separator is added, so "A", "" and
    // "B" give "A, B".
    for (size_t linha : series.Linhas({codProd})) {
        series.Posicionar(linha);
        const std::string serie = foundation::Trim(Texto(series.Consulta(), "NUMSERIE"));
        if (serie.empty()) continue;
        if (!lista.empty()) lista += ", ";
        lista += serie;
    }
    return lista;
}

std::string DescricaoLivre(ConsultasDosItens& consultas, const std::string& codProd) {
    LeituraPorChave& livre = consultas.descricaoLivre;
    const std::vector<size_t>& linhas = livre.Linhas({codProd});
    // With several rows for the product on the order, the first one is used. An empty result tells
    // MontarDescricao to take the description of the product register instead.
    if (linhas.empty()) return "";
    livre.Posicionar(linhas.front());
    return foundation::Trim(foundation::StringReplace(Texto(livre.Consulta(), "DESCLIVRE"), "\r\n", " "));
}

// The order's serial numbers; a database failure gives "".
std::string NumerosSeriePedido(ConsultasDosItens& consultas, const std::string& codProd) {
    // The order's serial numbers are an optional addition to the text, so their failure must not
    // stop the note. Those of the document have no such guard: an exception there reaches the
    // catch of GerarGrupoDet and ends the run.
    try {
        return JuntarSeries(consultas.seriesPedido, codProd);
    } catch (const std::exception&) {
        return "";
    }
}

// Describes the product's variant. For grade 3 the code holds two subgrades of two characters
// each: "0102" looks up "01" and "02" and gives their descriptions joined by " - ". For other
// values the description comes from Grade through a left join, and a product without a ProdGrade
// row gives "".
std::string DescricaoGrade(foundation::SqlConnection& conexao, int grade, const std::string& codGrade,
                           const std::string& codProd) {
    SqlQuery q(conexao,
               "Select Case When :PProdGrade = 3 Then (Select first 1 SubGrade1.DescSubGrade || ' - ' || "
               "SubGrade2.DescSubGrade From SubGrade SubGrade1, SubGrade SubGrade2 Where SubGrade1.CodSubGrade = "
               "Substring(:PCODGRADE From 1 For 2) And SubGrade2.CodSubGrade = Substring(:PCODGRADE From 3 For 2) ) "
               "Else Grade.Descricao End As DescGrade, DescGradeCompleta From ProdGrade Left Join Grade On "
               "ProdGrade.CodGrade = Grade.CodGrade Where ProdGrade.CodGrade = :PCodGrade And ProdGrade.CodProd = "
               ":PCodProd");
    q.ParamByName("PProdGrade").SetInteger(grade);
    q.ParamByName("PCODGRADE").SetString(codGrade);
    q.ParamByName("PCodProd").SetString(codProd);
    q.Open();
    return q.Eof() ? std::string() : Texto(q, "DescGrade");
}

// The description of the item as it goes to xProd before the cut.
std::string MontarDescricao(foundation::SqlConnection& conexao, ConsultasDosItens& consultas, SqlQuery& itens,
                            const std::string& codEmpresa, const std::string& textoLotes) {
    const std::string codProd = Texto(itens, "CODPROD");
    // The pieces are joined in a fixed order: free or registered description, grade, serial
    // numbers, lots. CortarDescricao later cuts from the end, so what is added last is the first
    // to move from xProd to infAdProd.
    std::string descricao = DescricaoLivre(consultas, codProd);
    if (descricao.empty()) descricao = Texto(itens, "DESCRICAO");
    const auto paranfce = foundation::TParametrosBO::getInstancia(&conexao)->getParanfce(codEmpresa);
    if (paranfce && paranfce->Tipoambiente == "2") descricao += Texto(itens, "DESCRICAO2");

    const std::string grade = Texto(itens, "GRADE");
    const std::string codGrade = Texto(itens, "CODGRADE");
    // Both tests must pass before the grade is queried, so a product with grade "0" or code "0000"
    // costs no extra statement per item.
    if (grade != "0" && codGrade != "0000")
        descricao = foundation::Trim(
            descricao + " " + DescricaoGrade(conexao, itens.FieldByName("GRADE").AsInteger(), codGrade, codProd));

    std::string series = JuntarSeries(consultas.seriesDocumento, codProd);
    // The serial numbers of the document take precedence; those of the order are consulted when
    // the document has none, so the two lists are never mixed.
    if (series.empty()) series = NumerosSeriePedido(consultas, codProd);
    if (!series.empty()) descricao = foundation::Trim(descricao + " Seriais:" + series);

    if (!textoLotes.empty()) descricao = foundation::Trim(descricao + " " + textoLotes);

    // Cleaning comes after the joining so that grade, serial numbers and lots are covered too, and
    // the length measured by CortarDescricao is that of the final text.
    descricao = X::RemoverAcentos(descricao);
    descricao = foundation::StringReplace(descricao, "\r", " ");
    descricao = foundation::StringReplace(descricao, "\n", "");
    return foundation::Trim(descricao);
}

// Gives the lot text of one item, which GerarGrupoDet uses twice: inside the description and, for
// products outside the drug lists, in infAdProd.
std::string TextoLotes(foundation::SqlConnection& conexao, ConsultasDosItens& consultas, SqlQuery& cabecalho,
                       SqlQuery& itens, const std::string& codEmpresa) {
    const std::string codPedido = Texto(cabecalho, "CODPEDIDO");
    const std::string tipoPedido = Texto(cabecalho, "TIPOPEDIDO");
    const std::string codProd = Texto(itens, "CODPROD");
    // With an order behind the note, the lots come from the set held for the whole order, picked
    // by product and item. If either order field is empty, they are looked up by the note's number
    // and series.
    if (!codPedido.empty() && !tipoPedido.empty())
        return GruposCombustivelMedicamento::DescricaoLotes(conexao, consultas.lotes, codProd,
                                                            itens.FieldByName("ID_ITEM").AsInteger());
    return GruposCombustivelMedicamento::TextoLotesItem(conexao, codEmpresa, Texto(cabecalho, "NUMNF"),
                                                        Texto(cabecalho, "SERIE"), codProd);
}

// cEAN / cEANTrib of the item.
std::string CodigoEAN(foundation::SqlConnection& conexao, SqlQuery& itens, const std::string& imprimeReferencia,
                      const ContextoGeracao& contexto) {
    // The flag tells whether the company prints the manufacturer's reference ("F"), the same
    // setting that CodigoProduto follows for cProd.
    const std::string gtin =
        X::ValidarGTIN(imprimeReferencia == "F", Texto(itens, "REFERENCIA"), Texto(itens, "REFFABRICANTE"));
    // The code goes out when it is present, passes both GTIN checks and the product has ENVIARGTIN
    // = 1. Failing one of these leads to the fallback below, not to an error.
    if (!gtin.empty() && foundation::TFuncoesQuorvix::GtinValido(gtin) &&
        foundation::TFuncoesQuorvix::PrefixoGtinValido(gtin) && itens.FieldByName("ENVIARGTIN").AsInteger() == 1)
        return gtin;
    auto bo = foundation::TParametrosBO::getInstancia(&conexao);
    const auto paranfce = bo->getParanfce(contexto.codEmpresa);
    // The literal "SEM GTIN" needs both layout 4.00 and the company switch ENVIARSEMGTIN = 1. A
    // company without NFC-e parameters gets the empty text.
    if (paranfce && paranfce->Versaolayout == "4.00" &&
        foundation::TParaDivEmp::LerCampoInteger(bo->getParaDivEmp(contexto.codEmpresa, "ENVIARSEMGTIN").get()) == 1)
        return "SEM GTIN";
    return "";
}

std::string CodigoProduto(SqlQuery& itens, const std::string& imprimeReferencia) {
    const std::string refFabricante = Texto(itens, "REFFABRICANTE");
    const std::string referencia = Texto(itens, "REFERENCIA");
    // References are cut to 20 characters. An empty one falls through to CODPROD, so choosing "F"
    // or "R" never leaves cProd blank for a product that lacks that reference.
    if (imprimeReferencia == "F" && !refFabricante.empty()) return foundation::Copy(refFabricante, 1, 20);
    if (imprimeReferencia == "R" && !referencia.empty()) return foundation::Copy(referencia, 1, 20);
    return Texto(itens, "CODPROD");
}

std::string NumeroNota(SqlQuery& cabecalho) { return Texto(cabecalho, "NUMNF"); }

// The mask must hold %s, %d, %s and %s in exactly this order, because snprintf does not check its
// arguments and a mismatch is undefined behaviour. Messages are cut at 511 characters and are
// always terminated.
std::string Formato(const char* mascara, const std::string& a, int n, const std::string& b, const std::string& c) {
    char buf[512];
    std::snprintf(buf, sizeof buf, mascara, a.c_str(), n, b.c_str(), c.c_str());
    return buf;
}

// Inputs that can only give a note SEFAZ refuses, named with the item.
std::string ConferirItem(SqlQuery& itens, SqlQuery& cabecalho, int n, bool servico) {
    // The first failing check decides the message, and "" means the item may go on. It runs before
    // a node is created for the item, so a refusal here has nothing to undo.
    const std::string codProd = Texto(itens, "CODPROD");
    const std::string nota = NumeroNota(cabecalho);
    const double quantidade = Numero(itens, "QTDE");
    // Written as a negation so that NaN is refused along with zero and negative quantities.
    if (!(quantidade > 0))
        return Formato("Quantidade inválida (%s) no item %d, produto %s, da nota fiscal %s.",
                       foundation::FloatToStr(quantidade), n, codProd, nota);
    // A service may lack the NCM, since its prod is written with "00" instead.
    if (!servico && foundation::Trim(Texto(itens, "CODIGONCM")).empty())
        return Formato("Falta o código NCM do produto %s (item %d, produto %s) na nota fiscal %s.", codProd, n,
                       codProd, nota);
    // The margin of 0.001 lets through floating-point residue around zero; -0.01, a real cent, is
    // refused.
    for (const char* coluna : {"TOTDESCONTO", "DESCRATEADO", "DESCONTOVLR"})
        if (Numero(itens, coluna) < -0.001)
            return Formato("Desconto negativo (%s) no item %d, produto %s, da nota fiscal %s.",
                           foundation::FloatToStr(Numero(itens, coluna)), n, codProd, nota);
    return "";
}

// The element just appended to `pai` when it is `nome`; null when its
// value was left out.
pugi::xml_node Ultimo(pugi::xml_node pai, const char* nome) {
    // On a parent without children, last_child gives a null node whose name is "", so the
    // comparison fails and no special case is needed. Call it right after the append, as it looks
    // at nothing but the last child.
    const pugi::xml_node no = pai.last_child();
    return std::string_view(no.name()) == nome ? no : pugi::xml_node();
}

// The fixed infAdProd text of a controlled-drug list.
std::string TextoLista(int tipoLista) {
    // The leading blank separates the text from the rest of the description before it;
    // GerarGrupoDet trims it when nothing precedes it. Lists other than 1 to 3 add no text.
    switch (tipoLista) {
        case 1: return " Lista: Positiva";
        case 2: return " Lista: Negativa";
        case 3: return " Lista: Neutra";
        default: return "";
    }
}

}  // namespace

// --- apportionment ----------------------------------------------------------

double RateioItens::Desconto(double totDesconto, double descRateado, double descontoVlr) {
    // An item's own total discount wins. Without one, its share of the note's discount and its own
    // discount are added up. In that case descontoItens_ takes just the item's own part, because
    // TotalDesconto adds the note's discount once as a whole. Call this once per item: it changes
    // the running sums.
    if (std::fabs(totDesconto) <= 0.001 && (descRateado > 0.001 || descontoVlr > 0.001)) {
        algumRateado_ = true;
        if (descRateado > 0.001) ++partilhas_;
        descontoItens_ += descontoVlr;
        return descRateado + descontoVlr;
    }
    descontoItens_ += totDesconto;
    return totDesconto;
}

double RateioItens::TotalDesconto() const {
    // Using the note's discount rather than the sum of its shares keeps their rounding out of the
    // total. With a note discount of 10.00, three shares of 3.33 and one own discount of 1.00, the
    // items carry 10.99 but the total is 1.00 + 10.00 = 11.00. It is right only after the last
    // item has gone through Desconto.
    return algumRateado_ ? descontoItens_ + descontoNota_ : descontoItens_;
}

double RateioItens::Acrescimo(double totAcrescimo, double acrescimoVlr, double percRateio) {
    // The item's own total wins when it is not zero. Otherwise its percentage of the note's
    // surcharge is added to its own: 1.50 plus 25 percent of 20.00 gives 6.50. Unlike the
    // discount, the running sum takes the shares themselves, so this too must be called once per
    // item.
    const double item = std::fabs(totAcrescimo) <= 0.001 && (acrescimoNota_ > 0 || acrescimoVlr > 0)
                            ? acrescimoVlr + acrescimoNota_ * percRateio / 100
                            : totAcrescimo;
    acrescimo_ += item;
    return item;
}

// --- det ------------------------------------------------------------------

void GrupoDet::AbrirItens(SqlQuery& itens, const std::string& codEmpresa, const std::string& numNF,
                          const std::string& serie) {
    // The aliases QTDE, PERCBASEST, ALIQICMSST and ACRESCIMOVLR are the names the readers ask for,
    // so renaming one breaks them at run time. The left joins keep items whose product has no
    // manufacturer, fuel code, detail or fiscal class, whereas an item without a product row drops
    // out. The order by ID_ITEM decides which item gets which nItem.
    itens.SetSQL(
        "SELECT NFSAIDI.CODPROD, NFSAIDI.CFOP, NFSAIDI.QUANTIDADE AS QTDE, NFSAIDI.CODTRIBUT, NFSAIDI.PRECOUNIT, "
        "NFSAIDI.DESCONTOVLR, NFSAIDI.ALIQIPI, NFSAIDI.ALIQICM, NFSAIDI.ALIQISS, "
        "NFSAIDI.PERCBASESUBSTRIBSAIDA AS PERCBASEST, NFSAIDI.BASEICM, NFSAIDI.PERCRATEIOITEM, NFSAIDI.TOTDESCITEM, "
        "NFSAIDI.DESCRATEADO, NFSAIDI.VLRBASEICMS, NFSAIDI.VLRBASEIPI, NFSAIDI.VALORIPI, NFSAIDI.VLRBASEICMSST, "
        "NFSAIDI.VLRICMS, NFSAIDI.VLRICMSST, NFSAIDI.CODGRADE, NFSAIDI.UNIDADESAIDA, NFSAIDI.CODCSOSN, "
        "NFSAIDI.CODEMPRESA, NFSAIDI.TOTALRATEADO, NFSAIDI.ALIQPIS, NFSAIDI.ALIQCOFINS, NFSAIDI.VLRPIS, "
        "NFSAIDI.VLRCOFINS, NFSAIDI.CSTPIS, NFSAIDI.CSTCOFINS, NFSAIDI.LINHAPEDIDOCOMPRA, NFSAIDI.BASEPIS, "
        "NFSAIDI.BASECOFINS, NFSAIDI.NUMNF, NFSAIDI.SERIE, NFSAIDI.PERCIVASUBSTRIBSAIDA, "
        "NFSAIDI.PERCICMSSUBSTRIBSAIDA AS ALIQICMSST, NFSAIDI.VLRRATEIOODESPESAS AS ACRESCIMOVLR, NFSAIDI.SEQUENCIA, "
        "NFSAIDI.ID_ITEM, NFSAIDI.ALIQFCP, NFSAIDI.VALORFCP, NFSAIDI.BASEFCPST, NFSAIDI.ALIQFCPST, "
        "NFSAIDI.VALORFCPST, NFSAIDI.VALORPARTIDAANP, NFSAIDI.CODBICO, NFSAIDI.ENCERRANTEINICIAL, "
        "NFSAIDI.ENCERRANTEFINAL, NFSAIDI.LITRAGEMBOMBA, NFSAIDI.TOTPRODUTO, NFSAIDI.TOTDESCONTO, "
        "NFSAIDI.TOTACRESCIMO, NFSAIDI.CODIGOBENEFICIO, NFSAIDI.ICMSDESONERADO, NFSAIDI.VLRICMSDESONERADO, "
        "NFSAIDI.MOTIVODESONERACAO, NFSAIDI.VLRRATEIOFRETE, NFSAIDI.BCMONORET, NFSAIDI.ADREMICMSRET, "
        "NFSAIDI.ICMSMONORET, PRODUTODETALHE.PRECOMAXVENDA, PRODUTO.TIPOLISTA, PRODUTO.TIPOPROD, "
        "PRODUTO.CODPRODANP, PRODUTO.DESCRICAO, PRODUTO.DESCRICAO2, PRODUTO.PRECO, PRODUTO.CODCLASFIS, "
        "PRODUTO.GRADE, PRODUTO.CONTROLELOTE, PRODUTO.REFERENCIA, PRODUTO.REFFABRICANTE, PRODUTO.ENVIARGTIN, "
        "PRODUTO.CODCEST, PRODUTO.CODGRUPO, PRODUTO.SUBSTRIB, PRODUTO.PERCGLPDERIVADO, PRODUTO.PERCBIO, "
        "PRODUTO.PERCGASNATURAL, PRODUTO.PERCGASNATURALINTERNACIONAL, "
        "COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, "
        "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
        "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA, "
        "IIF(PRODUTO.ESCALARELEVANTE = 1, \"S\", \"N\") AS ESCALARELEVANTE, CLASFISC.CODIGONCM, "
        "PRODUTOANP.DESCPRODANP, CADFABR.CGCCPF "
        "FROM NFSAIDI INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
        "LEFT JOIN CADFABR ON CADFABR.CODFABRIC = PRODUTO.CODFABRIC "
        "LEFT JOIN PRODUTOANP ON PRODUTOANP.CODPRODANP = PRODUTO.CODPRODANP "
        "LEFT JOIN PRODUTODETALHE ON PRODUTODETALHE.CODPROD = NFSAIDI.CODPROD "
        "LEFT JOIN CLASFISC ON CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS "
        "WHERE NFSAIDI.CODEMPRESA = :CODEMPRESA AND NFSAIDI.NUMNF = :NUMNF AND NFSAIDI.SERIE = :SERIE "
        "ORDER BY NFSAIDI.ID_ITEM");
    itens.ParamByName("CODEMPRESA").SetString(codEmpresa);
    itens.ParamByName("NUMNF").SetString(numNF);
    itens.ParamByName("SERIE").SetString(serie);
    itens.KeepRows();  // read once, walked by the checks and the items
    itens.Open();
}

// Splits the description into at most 120 characters for xProd and a remainder that GerarGrupoDet
// puts at the start of infAdProd.
CorteDescricao GrupoDet::CortarDescricao(const std::string& texto) {
    std::string d = texto;
    const int tamanho = foundation::Length(d);
    // One character replaces one blank, so the length taken above still holds for the copies that
    // follow.
    if (tamanho > 120 && foundation::Copy(d, 121, 1) == " " && !foundation::Trim(foundation::Copy(d, 122, tamanho)).empty())
        d = foundation::Copy(d, 1, 120) + "_" + foundation::Copy(d, 122, tamanho);
    if (tamanho <= 120) return {foundation::Trim(d), ""};
    // Looks backwards for the last blank within the limit: with blanks at 113 and 124, xProd gets
    // the first 112 characters and the remainder starts at 114. A text without a blank in that
    // range is cut at 120, in the middle of the word.
    int corte = 120;
    for (int i = 120; i >= 1; --i)
        if (foundation::Copy(d, i, 1) == " ") {
            corte = i;
            break;
        }
    return {foundation::Trim(foundation::Copy(d, 1, corte)), foundation::Trim(foundation::Copy(d, corte + 1, tamanho))};
}

// Stores the benefit code back on the item row, found by its full key. When the caller has a
// transaction open, the update stands or falls with it.
void GrupoDet::GravarCodigoBeneficio(foundation::SqlConnection& conexao, const std::string& codigo, int idItem,
                                     const std::string& codGrade, const std::string& codProd,
                                     const std::string& serie, const std::string& numNF,
                                     const std::string& codEmpresa) {
    // A transaction of its own when the caller has none; a caller's open
    // transaction is never ended here.
    const bool propria = !conexao.InTransaction();
    try {
        if (propria) conexao.StartTransaction();
        SqlQuery q(conexao,
                   "UPDATE NFSAIDI SET NFSAIDI.CODIGOBENEFICIO = :CODIGO WHERE NFSAIDI.CODEMPRESA = :CODEMPRESA AND "
                   "NFSAIDI.NUMNF = :NUMNF AND NFSAIDI.SERIE = :SERIE AND NFSAIDI.CODPROD = :CODPROD AND "
                   "NFSAIDI.CODGRADE = :CODGRADE AND NFSAIDI.ID_ITEM = :ID_ITEM");
        q.ParamByName("CODIGO").SetString(codigo);
        q.ParamByName("CODEMPRESA").SetString(codEmpresa);
        q.ParamByName("NUMNF").SetString(numNF);
        q.ParamByName("SERIE").SetString(serie);
        q.ParamByName("CODPROD").SetString(codProd);
        q.ParamByName("CODGRADE").SetString(codGrade);
        q.ParamByName("ID_ITEM").SetInteger(idItem);
        q.ExecSQL();
        if (propria) conexao.Commit();
    } catch (const std::exception&) {
        // Storing the code is secondary to issuing the note, so a failure ends here and the caller
        // is not told. The inner catch keeps a failing rollback from escaping in its place.
        try {
            if (propria && conexao.InTransaction()) conexao.Rollback();
        } catch (...) {
        }
    }
}

void GrupoDet::GerarGrupoDet(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                             pugi::xml_node infNFe, SqlQuery& cabecalho, SqlQuery& itens, SqlQuery& operacao,
                             ContextoGeracao& contexto, const std::string& /*tpNF*/,
                             const std::string& codCidadeFilial, const std::string& codEmpresa,
                             const std::string& crt, std::string& erro) {
    // The caller learns the result from erro alone. When it is filled, items finished earlier are
    // still in infNFe and their sums in contexto, so document and context should not be used
    // further.
    erro.clear();
    try {
        SqlQuery consulta(conexao);
        // Fetched once for the note: it decides the reference used for cProd and for the GTIN of
        // each item.
        const std::string imprimeReferencia =
            ConsultarCampo(consulta, "ImprimeReferencia", "ParamECF", "CodEmpresa", codEmpresa);
        // Retention is a property of the whole note: one positive header value marks the ISSQN
        // group of each service item.
        const bool issRetido =
            !cabecalho.FieldByName("VALORISSRETIDO").IsNull() && Numero(cabecalho, "VALORISSRETIDO") > 0;
        auto bo = foundation::TParametrosBO::getInstancia(&conexao);
        const auto paranfce = bo->getParanfce(contexto.codEmpresa);
        const bool leiaute400 = contexto.versaoLayout == "4.00";
        // Without NFC-e parameters for the company the fuel group is switched off.
        const bool gerarComb = paranfce && paranfce->GERARGRUPOCOMBUSTIVEL == 1;

        // The logs' switches once per note, not per item (the point-of-sale
        // log's is an ini file looked for on disk), and no line built for a
        // log that writes nothing.
        const bool logNFCe = foundation::LogECFHabilitado();
        foundation::TLog& log = foundation::GetLog();

        // The rows may have been walked before, so the walk has to be put back to the start.
        itens.First();
        ConsultasDosItens consultas(conexao, cabecalho, codEmpresa);

        // Lives for one note, because it gathers the sums that are handed to the totals after the
        // loop.
        RateioItens rateio(Numero(cabecalho, "DESCONTOVLR"), Numero(cabecalho, "VLRACRESCIMO"));
        TotaisItens& totais = contexto.totais;
        int n = 0;
        for (; !itens.Eof(); itens.Next()) {
            // Numbers run from 1 without gaps, because an item that fails ends the run instead of
            // being skipped.
            ++n;
            const std::string codProd = Texto(itens, "CODPROD");
            const bool servico = Texto(itens, "TIPOPROD") == "S";
            erro = ConferirItem(itens, cabecalho, n, servico);
            if (!erro.empty()) return;

            pugi::xml_node det = X::CriarNo(documento, "det");
            X::AdicionarAtributo(det, "nItem", std::to_string(n));

            // Computed once and kept, since both the description and infAdProd need it.
            const std::string textoLotes = TextoLotes(conexao, consultas, cabecalho, itens, codEmpresa);
            const CorteDescricao corte =
                GrupoDet::CortarDescricao(MontarDescricao(conexao, consultas, itens, codEmpresa, textoLotes));

            const double quantidade = Numero(itens, "QTDE");
            const double precoUnit = Numero(itens, "PRECOUNIT");
            const double totProduto = Numero(itens, "TOTPRODUTO");
            // The stored total is preferred, as it is what the sale recorded. Without it the value
            // is computed: 0.756 at 12.90 is 9.7524 and becomes 9.75. This rounded value is also
            // the ceiling for the discount and the basis of the ISS value.
            const double valorProduto = totProduto > 0.001 ? foundation::Arredondar(2, totProduto)
                                                           : foundation::Arredondar(2, quantidade * precoUnit);
            const std::string ean = CodigoEAN(conexao, itens, imprimeReferencia, contexto);

            // The NF-e schema defines the children of prod as a sequence, so the order of the
            // calls below is the order of the elements. A new element has to be inserted at its
            // place in the layout.
            pugi::xml_node prod = X::CriarNo(documento, "prod");
            X::AdicionarTag(prod, "cProd", CodigoProduto(itens, imprimeReferencia));
            X::AdicionarTag(prod, "cEAN", ean);
            // The fixed text replaces the description alone; a remainder cut from it still goes to
            // infAdProd.
            X::AdicionarTag(prod, "xProd", n == 1 && contexto.tipoAmbiente == "2" ? kHomologacao : corte.descricao);
            X::AdicionarTag(prod, "NCM", servico ? "00" : Texto(itens, "CODIGONCM"));
            const std::string cest = Texto(itens, "CODCEST");
            // The first character of both codes is the origin, so copying starts at the second:
            // "0500" gives CSOSN "500" and "060" gives CST "60". The last argument is true for CRT
            // "1".
            const bool st = foundation::TFuncoes::TemSubstituicaoTributaria(
                foundation::Copy(Texto(itens, "CODCSOSN"), 2, 3), foundation::Copy(Texto(itens, "CODTRIBUT"), 2, 2),
                crt == "1");
            if (!cest.empty() && st) {
                X::AdicionarTag(prod, "CEST", cest);
                // The scale indicator belongs to layout 4.00. When it is "N", the manufacturer's
                // CNPJ has to go with it, without the punctuation it is stored with.
                if (leiaute400) {
                    const std::string escala = Texto(itens, "ESCALARELEVANTE");
                    X::AdicionarTag(prod, "indEscala", escala);
                    if (escala == "N") {
                        std::string cnpj = Texto(itens, "CGCCPF");
                        for (const char* s : {".", "/", "-"}) cnpj = foundation::StringReplace(cnpj, s, "");
                        X::AdicionarTag(prod, "CNPJFab", cnpj);
                    }
                }
            }
            const std::string codTribut = Texto(itens, "CODTRIBUT");
            std::string beneficio = foundation::Trim(
                foundation::TCodigoBeneficioController::get().getCodigoBeneficio(conexao, codProd, codTribut, 0));
            // The document takes the code just looked up, not the one stored on the item. The row
            // is updated only when they differ, which spares a write per item on a repeated run.
            if (beneficio != foundation::Trim(Texto(itens, "CODIGOBENEFICIO")))
                GrupoDet::GravarCodigoBeneficio(conexao, beneficio, itens.FieldByName("ID_ITEM").AsInteger(),
                                                Texto(itens, "CODGRADE"), codProd, Texto(cabecalho, "SERIE"),
                                                Texto(cabecalho, "NUMNF"), codEmpresa);
            X::AdicionarTag(prod, "cBenef", beneficio);
            X::AdicionarTag(prod, "CFOP", Texto(itens, "CFOP"));
            X::AdicionarTag(prod, "uCom", Texto(itens, "UNIDADESAIDA"));
            X::AdicionarTag(prod, "qCom", X::FormatarDecimal(4, quantidade));
            X::AdicionarTag(prod, "vUnCom", X::FormatarDecimal(4, precoUnit));
            X::AdicionarTag(prod, "vProd", X::FormatarDecimal(2, valorProduto));
            X::AdicionarTag(prod, "cEANTrib", ean);
            std::string unidadeTrib;
            // Both a failed look-up and an empty unit lead to the unit of sale, so products
            // outside the single-phase fuel regime need no branch of their own.
            if (!GruposCombustivelMedicamento::UnidadeTribMonofasico(
                    conexao, foundation::Trim(Texto(itens, "CODPRODANP")), unidadeTrib) ||
                unidadeTrib.empty())
                unidadeTrib = foundation::Trim(Texto(itens, "UNIDADESAIDA"));
            X::AdicionarTag(prod, "uTrib", unidadeTrib);
            X::AdicionarTag(prod, "qTrib", X::FormatarDecimal(4, quantidade));
            X::AdicionarTag(prod, "vUnTrib", X::FormatarDecimal(4, precoUnit));
            // Each share as the item carries it; the total group brings the
            // items to add up to the note's value. A share that rounds to
            // 0.00 keeps its place, so that the cent the others leave can be
            // given to it; the total group removes it if it stays at zero.
            SomasItens& somas = contexto.somas;
            // The sum receives the unrounded value together with the element, so the total group
            // can compare both and correct the text: three shares of 3.3333 are each written as
            // 3.33. A value of practically zero writes no element and enters no sum.
            const auto parcela = [&prod](const char* tag, double valor, SomaItens& soma, double limite) {
                if (valor <= 0.00001) return;
                X::AdicionarTag(prod, tag, X::FormatarDecimal(2, valor), true);
                soma.Somar(Ultimo(prod, tag), valor, true, limite);
            };
            const double semLimite = std::numeric_limits<double>::infinity();
            // These two calls advance the running sums of rateio, so the results are kept and
            // reused for valorLiquido instead of calling again.
            const double descontoItem = rateio.Desconto(Numero(itens, "TOTDESCONTO"), Numero(itens, "DESCRATEADO"),
                                                        Numero(itens, "DESCONTOVLR"));
            const double acrescimoItem = rateio.Acrescimo(Numero(itens, "TOTACRESCIMO"),
                                                          Numero(itens, "ACRESCIMOVLR"), Numero(itens, "PERCRATEIOITEM"));
            parcela("vFrete", Numero(itens, "VLRRATEIOFRETE"), somas.frete, semLimite);
            // The header's insurance is spread by the item's percentage: 25 percent of 8.00 gives
            // 2.00.
            parcela("vSeg", Numero(itens, "PERCRATEIOITEM") * Numero(cabecalho, "SEGURO") / 100, somas.seguro,
                    semLimite);
            // No cent of rounding takes a discount past the item's value (SEFAZ refuses it).
            parcela("vDesc", descontoItem, somas.desconto, valorProduto);
            parcela("vOutro", acrescimoItem, somas.acrescimo, semLimite);
            X::AdicionarTag(prod, "indTot", "1");
            X::AdicionarTag(prod, "xPed", Texto(cabecalho, "PEDIDOCOMPRA"), false);
            X::AdicionarTag(prod, "nItemPed", InteiroOuVazio(itens, "LINHAPEDIDOCOMPRA"), false);
            int tipoLista = 0;
            // TIPOLISTA is text. One that is not a number counts as 0, whatever the conversion
            // left in the variable, and so brings no lot groups and no list text.
            const bool listaNumerica = foundation::TentarTextoParaInteiro(Texto(itens, "TIPOLISTA"), tipoLista);
            if (!listaNumerica) tipoLista = 0;
            if (tipoLista > 0)
                GruposCombustivelMedicamento::GerarGruposLote(conexao, documento, itens, cabecalho, operacao, prod,
                                                              codEmpresa, &consultas.lotes);

            X::AdicionarNo(det, prod);
            pugi::xml_node imposto = X::CriarNo(documento, "imposto");
            // Runs after the lot groups and writes into prod, which already sits in det, so the
            // fuel group ends up behind them.
            if (gerarComb) GruposCombustivelMedicamento::GerarGrupoComb(conexao, itens, documento, prod, contexto);

            (servico ? totais.valorServicos : totais.valorProdutos) += foundation::Arredondar(2, valorProduto);
            // The item's value net of the discount and surcharge it writes, each counted once.
            const double valorLiquido = valorProduto - descontoItem + acrescimoItem;

            // One of the two codes is enough to go on. With neither, no ICMS group could be
            // chosen, and services are held to the same rule.
            if (codTribut.empty() && Texto(itens, "CODCSOSN").empty()) {
                char buf[256];
                std::snprintf(buf, sizeof buf, "Falta informação do Código da Tributação na nota fiscal %s produto %s.",
                              NumeroNota(cabecalho).c_str(), codProd.c_str());
                erro = buf;
                // The nodes must be taken off the document on the way out, or they would stay
                // behind as stray elements. prod already sits in det and goes with it, while
                // imposto is still on its own and needs its own call.
                documento.remove_child(imposto);
                documento.remove_child(det);
                return;
            }

            if (!servico && GrupoICMS::SimplesSemGrupo(ItemICMS::Ler(itens), crt)) {
                // The ERP keeps the origin before the CSOSN ("0102"): a code
                // that names no group would leave the item without ICMS.
                erro = Formato("CSOSN inválido (%s) no item %d, produto %s, da nota fiscal %s.",
                               foundation::Trim(Texto(itens, "CODCSOSN")), n, codProd, NumeroNota(cabecalho));
                documento.remove_child(imposto);
                documento.remove_child(det);
                return;
            }
            if (!servico) {
                GrupoICMS::GerarGrupoICMS(conexao, documento, imposto, itens, cabecalho, contexto, crt, erro);
                // The ICMS group reports a refusal through erro and not by a return value, so this
                // test has to follow the call directly.
                if (!erro.empty()) {
                    documento.remove_child(imposto);
                    documento.remove_child(det);
                    return;
                }
            } else {
                // Under CRT "1" a service without an ISS rate gets the value 0. Otherwise the net
                // value applies: 100.00 less a discount of 10.00 plus a surcharge of 5.00 gives
                // 95.00.
                const double valorISS =
                    crt == "1" && !(Numero(itens, "ALIQISS") > 0) ? 0 : valorLiquido;
                ValoresISSQN iss;
                // A false result stands for a missing service list item and refuses the note. On
                // success iss holds the amounts that are added to the sums below.
                if (!GrupoPisCofinsIssqn::GerarGrupoISSQN(conexao, documento, imposto, itens, valorISS,
                                                          codCidadeFilial, codEmpresa, cabecalho, issRetido, &iss)) {
                    erro = Formato("Falta o item da lista de serviços do produto %s (item %d, produto %s) na nota "
                                   "fiscal %s.", codProd, n, codProd, NumeroNota(cabecalho));
                    documento.remove_child(imposto);
                    documento.remove_child(det);
                    return;
                }
                // child() gives a null node for an element the group left out, so each amount is
                // passed along with its element or with none.
                const pugi::xml_node issqn = imposto.child("ISSQN");
                somas.baseISS.Somar(issqn.child("vBC"), iss.base);
                somas.iss.Somar(issqn.child("vISSQN"), iss.valor);
                somas.issRetido.Somar(issqn.child("vISSRet"), iss.retido, true);
            }
            // Both groups are written for goods and services alike, after ICMS or ISSQN as the
            // schema orders them. The returned amounts are kept apart by kind, since the totals
            // hold goods and services separately.
            const double pis = GrupoPisCofinsIssqn::GerarGrupoPIS(documento, imposto, Texto(itens, "CSTPIS"),
                                                                  Numero(itens, "BASEPIS"), Numero(itens, "ALIQPIS"),
                                                                  Numero(itens, "VLRPIS"));
            const double cofins = GrupoPisCofinsIssqn::GerarGrupoCOFINS(
                documento, imposto, Texto(itens, "CSTCOFINS"), Numero(itens, "BASECOFINS"),
                Numero(itens, "ALIQCOFINS"), Numero(itens, "VLRCOFINS"));
            (servico ? totais.pisServicos : totais.pisProdutos) += pis;
            (servico ? totais.cofinsServicos : totais.cofinsProdutos) += cofins;
            X::AdicionarNo(det, imposto);

            // Starts with what did not fit in xProd, so no part of a long description is lost
            // before the limit of infAdProd applies.
            std::string adicional = corte.resto;
            const std::string tipoListaTexto = foundation::Trim(Texto(itens, "TIPOLISTA"));
            // Products on a numbered list get the fixed list text, as their lots are written as
            // groups inside prod; the others get the lots as text.
            if (tipoListaTexto.empty() || tipoLista < 1)
                adicional += textoLotes;
            else
                adicional += TextoLista(tipoLista);
            // The FCP note needs layout 4.00 and a positive ICMS value, rate and FCP value. The
            // amounts are those stored on the item, with nothing computed here.
            if (leiaute400 && Numero(itens, "VLRICMS") > 0 && Numero(itens, "ALIQFCP") > 0 &&
                Numero(itens, "VALORFCP") > 0)
                adicional += " B.C.FECP: R$" + foundation::FormatFloat("###,##0.00", Numero(itens, "VLRBASEICMS")) +
                             "; Alq.FECP: " + foundation::FormatFloat("###,##0.00", Numero(itens, "ALIQFCP")) +
                             "; Vlr.FECP: R$" + foundation::FormatFloat("###,##0.00", Numero(itens, "VALORFCP"));
            adicional = foundation::Trim(adicional);
            // Added after imposto because infAdProd follows it in det. The cut at 500 characters
            // is the layout's limit and drops the end of the text, which is where the FCP part
            // stands.
            if (!adicional.empty()) X::AdicionarTag(det, "infAdProd", foundation::Copy(adicional, 1, 500));

            if (logNFCe)
                foundation::GravarLogNFCe("Quantidade do item " + codProd + " tag McqCom: " +
                                          foundation::FloatToStr(quantidade));
            if (log.Habilitado())
                log.Info("TClassGerarXmlNFCe", "Produto: " + codProd + "; McqCom: " +
                                                   foundation::FloatToStr(quantidade) + "; McvUnCom: " +
                                                   foundation::FloatToStr(precoUnit) + "; McvProd: " +
                                                   foundation::FloatToStr(valorProduto) + "; McqTrib: " +
                                                   foundation::FloatToStr(quantidade) + "; McvUnTrib: " +
                                                   foundation::FloatToStr(precoUnit));
            // The last step for an item: whichever way one fails midway, its det never gets into
            // infNFe.
            X::AdicionarNo(infNFe, det);
        }
        // Read after the loop because the sums need each item to have gone through rateio. An
        // early return leaves these three totals unset.
        totais.desconto = rateio.TotalDesconto();
        totais.folgaDesconto = rateio.FolgaDesconto();
        totais.acrescimo = rateio.TotalAcrescimo();
    } catch (const std::exception& e) {
        // Database and library exceptions from anywhere in the loop end here as a message, so the
        // caller handles them like a refused item.
        erro = std::string("Erro ao gerar xml em Gravar Detalhamento Produto. Motivo: ") + e.what() + ".";
    }
}

}  // namespace emission
