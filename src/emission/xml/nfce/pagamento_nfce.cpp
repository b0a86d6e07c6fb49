/*
 * Works out how a sale was paid and writes the result as the pag group of the note.
 * MontarPagamentos fills a TPag model from the billing, card, receivable and credit tables,
 * balances it in cents against vNF, and GerarGrupoPag then turns the finished model into XML. The
 * payment queries are keyed by a Chaves, which hides whether the document is one order or a note
 * grouping several. RegrasPagamento carries the dates and parameters that choose codes and
 * optional tags. The model being filled is shared by the readers: later ones skip codes it already
 * holds, so the order of the reads decides the result.
 */
#include "emission/xml/nfce/pagamento_nfce.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/portas_leiaute.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {

using foundation::DateTime;
using foundation::SqlConnection;
using foundation::SqlQuery;

namespace {

// Change and sums at or below this count as nothing, so the residue of floating-point arithmetic
// is not taken for a payment or a change.
constexpr double kTolerancia = 0.001;

// --- parameters --------------------------------------------------------

bool DataAtingida(const DateTime& data) { return PortasLeiaute::DataAtingida(data); }

// A null date counts as past, while today does not: a parameter dated today turns the result true
// tomorrow.
bool AntesDeHoje(const DateTime& data) {
    return data.IsNull() || data.DateOnly() < foundation::Clock::Today();
}

DateTime DataParaDiv(foundation::TParametrosBO& bo, const std::string& nome) {
    return bo->getParaDiv(nome)->CampoDate;
}

DateTime DataParaDivEmp(foundation::TParametrosBO& bo, const std::string& codEmpresa, const std::string& nome) {
    return foundation::TParaDivEmp::LerCampoDate(bo->getParaDivEmp(codEmpresa, nome).get());
}

// The logged branch when there is one; else the note's company.
std::string EmpresaLogada(const std::string& codEmpresa) {
    // Any standard exception on the way to the branch selects the fallback, so a run without a
    // usable session still gets a company to read parameters for.
    try {
        return foundation::GetSessao().getFilialLogada()->Codempresa;
    } catch (const std::exception&) {
        return codEmpresa;
    }
}

// --- documents ---------------------------------------------------------

// What a document's queries are keyed on: the billing row of one order,
// or of a note grouping several orders.
struct Chaves {
    // Decides which key fields count: a grouped note is found by numero and serie, a single order
    // by tipoPedido and codPedido. The methods below branch on it so that the SQL builders need
    // not know both tables.
    bool agrupado = false;
    std::string codEmpresa, tipoPedido, codPedido, numero, serie, codCliente;
    DateTime dataEmissao;

    // Both tables take the alias E, on which the filters, joins and column lists of the builders
    // below depend.
    std::string Faturamento() const { return agrupado ? "ENCEFATVARIOSPEDIDOS E" : "ENCEFAT E"; }
    // The parameter names used here must be among those Vincular knows, in either branch, or
    // binding throws.
    std::string Filtro() const {
        return agrupado ? "E.CODEMPRESA = :CODEMPRESA AND E.SERIENFE = :SERIE AND E.NUMERONFE = :NUMERO"
                        : "E.CODEMPRESA = :CODEMPRESA AND E.TIPOPEDIDO = :TIPOPEDIDO AND E.CODPEDIDO = :CODPEDIDO";
    }
    std::string JuncaoCartao() const {
        return agrupado ? "JOIN CONVENCEFATVARPED C ON C.CODEMPRESA = E.CODEMPRESA AND C.SERIENFE = E.SERIENFE "
                          "AND C.NUMERONFE = E.NUMERONFE"
                        : "JOIN CONVENCEFAT C ON C.CODEMPRESA = E.CODEMPRESA AND C.TIPOPEDIDO = E.TIPOPEDIDO "
                          "AND C.CODPEDIDO = E.CODPEDIDO";
    }
    // NUMDOCORIG of the document's receivables.
    std::string DocumentoOrigem() const { return agrupado ? "VP" + numero + serie : tipoPedido + codPedido; }
    // The store-credit write-off of the document.
    std::string TipoBaixa() const { return agrupado ? "VP" : tipoPedido; }
    // Grouped note 123 of series 1 gives 1231 here and VP1231 as DocumentoOrigem. An order of type
    // 55 and code 000042 gives 000042 here, with 55 as TipoBaixa, and 55000042 as DocumentoOrigem.
    std::string DocumentoBaixa() const { return agrupado ? numero + serie : codPedido; }
    // Key of the set of documents already read. The prefix keeps a note and an order with the same
    // values apart, and the separators keep number 12 of series 3 apart from number 1 of series
    // 23.
    std::string Identidade() const {
        return (agrupado ? "VP|" + codEmpresa + "|" + numero + "|" + serie
                         : "P|" + codEmpresa + "|" + tipoPedido + "|" + codPedido);
    }
};

// Binds the document's values to the parameters the SQL text names.
void Vincular(SqlQuery& q, const Chaves& c, const std::map<std::string, foundation::SqlValue>& extra = {}) {
    // Walks the names found in the SQL text, so queries using different subsets of the keys share
    // this function. A value in extra wins over the document's own value of that name, and a name
    // known to neither throws before the query runs. DT_VENCIMENTO takes the emission date without
    // its time, to compare with due dates.
    for (const std::string& nome : q.ParamNames()) {
        auto& p = q.ParamByName(nome);
        if (auto it = extra.find(nome); it != extra.end()) p.SetValue(it->second);
        else if (nome == "CODEMPRESA") p.SetString(c.codEmpresa);
        else if (nome == "TIPOPEDIDO") p.SetString(c.tipoPedido);
        else if (nome == "CODPEDIDO") p.SetString(c.codPedido);
        else if (nome == "NUMERO") p.SetString(c.numero);
        else if (nome == "SERIE") p.SetString(c.serie);
        else if (nome == "CODCLIENTE") p.SetString(c.codCliente);
        else if (nome == "NUMDOCORIG") p.SetString(c.DocumentoOrigem());
        else if (nome == "DT_VENCIMENTO") p.SetDateTime(c.dataEmissao.DateOnly());
        else if (nome == "TIPOBAIXA") p.SetString(c.TipoBaixa());
        else if (nome == "DOCBAIXA") p.SetString(c.DocumentoBaixa());
        else throw foundation::Erro("Parâmetro sem valor: " + nome);
    }
}

// Copies the rows out before the query object goes out of scope, so callers may run further
// queries while holding them. The SQL has to select the columns LerLinhas reads by name.
std::vector<LinhaPagamento> Consultar(SqlConnection& conexao, const std::string& sql, const Chaves& c,
                                      const std::map<std::string, foundation::SqlValue>& extra = {}) {
    SqlQuery q(conexao, sql);
    Vincular(q, c, extra);
    q.Open();
    return TPagamentoNFCe::LerLinhas(q);
}

// Fills the four card columns for forms that have no card, since LerLinhas reads them by name
// whatever the form. The casts also give both halves of the UNION ALL in SqlDinheiro the same
// column types.
const char* kSemCartao = "CAST('' AS VARCHAR(20)) AS TPINTEGRA, CAST('' AS VARCHAR(20)) AS CNPJ, "
                         "CAST('' AS VARCHAR(20)) AS TBAND, CAST('' AS VARCHAR(60)) AS CAUT";

// Selects the cash row also when it holds nothing but change, because the change may belong to a
// cheque. Such a row has VPAG 0, and AdicionarPagamentos decides whether its change counts.
std::string SqlDinheiro(const Chaves& c, bool receberComoDinheiro) {
    const std::string doDia =
        "SELECT SUM(COALESCE(D.VALORDOCTO, 0)) FROM DOCUREC D WHERE D.CODEMPRESA = E.CODEMPRESA "
        "AND D.CODCLIENTE = E.CODCLIENTE AND D.DT_VENCIMENTO = E.DT_MOVIMENTO AND D.NUMDOCORIG = :NUMDOCORIG";
    // A grouped note adds the day's receivables into the cash row itself, a single order gets them
    // as further rows. Cash 30.00, receivable 20.00 and change 5.00 give one row of 50.00 here,
    // and rows of 30.00 and 20.00 below, which AdicionarPagamentos joins into one entry of 50.00.
    if (c.agrupado) {
        const std::string vpag = receberComoDinheiro
                                     ? "COALESCE(E.VLRDINHEIRO, 0) + COALESCE((" + doDia + "), 0)"
                                     : "COALESCE(E.VLRDINHEIRO, 0)";
        return "SELECT '0' AS INDPAG, '01' AS TPAG, " + vpag + " AS VPAG, " + kSemCartao +
               ", COALESCE(E.VLRTROCO, 0) AS VTROCO FROM " + c.Faturamento() + " WHERE " + c.Filtro() + " AND (" +
               vpag + " > 0 OR E.VLRTROCO > 0)";
    }
    // The NUMERIC casts match those of the second half added below, so the two parts of the UNION
    // ALL agree in type and scale.
    std::string sql = "SELECT '0' AS INDPAG, '01' AS TPAG, CAST(COALESCE(E.VLRDINHEIRO, 0) AS NUMERIC(15,4)) AS VPAG, " +
                      std::string(kSemCartao) + ", CAST(COALESCE(E.VLRTROCO, 0) AS NUMERIC(15,4)) AS VTROCO FROM " +
                      c.Faturamento() + " WHERE " + c.Filtro() + " AND (E.VLRDINHEIRO > 0 OR E.VLRTROCO > 0)";
    if (receberComoDinheiro) {
        // The receivable due on the movement day is a second cash row; the
        // change is the cash row's and is not counted again.
        sql += " UNION ALL SELECT '0' AS INDPAG, '01' AS TPAG, CAST(D.VALORDOCTO AS NUMERIC(15,4)) AS VPAG, " +
               std::string(kSemCartao) + ", CAST(0 AS NUMERIC(15,4)) AS VTROCO FROM " + c.Faturamento() +
               " JOIN DOCUREC D ON D.CODEMPRESA = E.CODEMPRESA AND D.CODCLIENTE = E.CODCLIENTE "
               "AND D.DT_VENCIMENTO = E.DT_MOVIMENTO AND D.NUMDOCORIG = :NUMDOCORIG WHERE " +
               c.Filtro() + " AND D.VALORDOCTO > 0";
    }
    return sql;
}

// Both cheque amounts go into one row of code 02. A row with VLRCHTROCO but no cheque amount has
// VPAG 0 and gives neither an entry nor a change, since AdicionarPagamentos accepts change without
// payment from code 01 alone.
std::string SqlCheque(const Chaves& c) {
    return "SELECT '1' AS INDPAG, '02' AS TPAG, COALESCE(E.VLRCHEQUE, 0) + COALESCE(E.VLRCHPREDATADO, 0) AS VPAG, " +
           std::string(kSemCartao) + ", COALESCE(E.VLRCHTROCO, 0) AS VTROCO FROM " + c.Faturamento() + " WHERE " +
           c.Filtro() + " AND (E.VLRCHEQUE > 0 OR E.VLRCHPREDATADO > 0 OR E.VLRCHTROCO > 0)";
}

// Card rows of the billing row: `indPag` and `tPag` the expressions of
// those columns; `condicao` narrows the cards by kind.
std::string SqlCartaoCom(const Chaves& c, const std::string& indPag, const std::string& tPag,
                         const std::string& condicao, bool integracaoZero) {
    // TIPO is tested first, so a card with TIPO '1' yields '1' whatever its TIPOCONVENIO.
    // AdicionarPagamentos creates card data for '1' and '2' and none for '0', so integracaoZero is
    // the way to list a card payment without a card element.
    const std::string tpIntegra = integracaoZero ? "CAST('0' AS VARCHAR(20))"
                                                 : "CASE WHEN K.TIPO = '1' THEN '1' WHEN K.TIPOCONVENIO = 0 "
                                                   "THEN '2' ELSE '0' END";
    // The join repeats the billing row once per card, so each card arrives with its own amount and
    // authorisation. CLIENTE is joined on the left, or cards whose CODCLIENTE has no match would
    // drop out of the payment. The order by SEQUENCIA matters because AdicionarPagamentos compares
    // a row with the entry created last.
    return "SELECT " + indPag + " AS INDPAG, " + tPag + " AS TPAG, COALESCE(C.VALOR, 0) AS VPAG, " + tpIntegra +
           " AS TPINTEGRA, CL.CGCCPF AS CNPJ, K.TIPOBANDEIRA AS TBAND, C.CODAUTORIZACAO AS CAUT, 0 AS VTROCO FROM " +
           c.Faturamento() + " " + c.JuncaoCartao() +
           " JOIN CARTCON K ON K.CODIGO = C.CONVENIO LEFT JOIN CLIENTE CL ON CL.CODCLIENTE = K.CODCLIENTE WHERE " +
           c.Filtro() + " AND (E.VLRCARTAO > 0 OR E.VLRCONVENIO > 0) AND " + condicao + " ORDER BY C.SEQUENCIA";
}

// The same with `indPag` and `tPag` this code's own constants.
std::string SqlCartao(const Chaves& c, const std::string& indPag, const std::string& tPag,
                      const std::string& condicao, bool integracaoZero = false) {
    return SqlCartaoCom(c, "'" + indPag + "'", "'" + tPag + "'", condicao, integracaoZero);
}

// Cards of one card model (credit, debit, the vouchers): one SQL text for
// every such form, so that a note prepares it once; the form's codes and
// model go in as values, and :EXCLUIRINSTANTANEO leaves out the instant
// payment cards (TIPO '3').
std::vector<LinhaPagamento> CartoesDoModelo(SqlConnection& conexao, const Chaves& c, const std::string& indPag,
                                            const std::string& tPag, int modelo, bool excluirInstantaneo) {
    // A card with a null TIPO needs the COALESCE: in SQL, NULL <> '3' is not true, and the card
    // would be left out along with the instant payment ones.
    static const std::string kCondicao =
        "K.MODELOCARTAO = :MODELO AND (:EXCLUIRINSTANTANEO = 0 OR COALESCE(K.TIPO, '') <> '3')";
    // The casts give the two parameters in the select list a type; Firebird cannot infer one for a
    // bare parameter there.
    return Consultar(conexao,
                     SqlCartaoCom(c, "CAST(:INDPAG AS VARCHAR(1))", "CAST(:TPAG AS VARCHAR(2))", kCondicao, false), c,
                     {{"INDPAG", foundation::SqlValue::Text(indPag)},
                      {"TPAG", foundation::SqlValue::Text(tPag)},
                      {"MODELO", foundation::SqlValue::Integer(modelo)},
                      {"EXCLUIRINSTANTANEO", foundation::SqlValue::Integer(excluirInstantaneo ? 1 : 0)}});
}

// VLRBANCO is also part of the sum in SqlOutros. LerFormasPrincipais runs one of the two queries,
// by deposito16, so the deposit is not counted under both codes.
std::string SqlDeposito(const Chaves& c) {
    return "SELECT '0' AS INDPAG, '16' AS TPAG, COALESCE(E.VLRBANCO, 0) AS VPAG, " + std::string(kSemCartao) +
           ", 0 AS VTROCO FROM " + c.Faturamento() + " WHERE " + c.Filtro() + " AND E.VLRBANCO > 0";
}

// Returns the billing row even when the sum is zero. AdicionarPagamentos drops that row, so no
// amount test is needed in the WHERE clause.
std::string SqlOutros(const Chaves& c, const std::string& tPag) {
    std::string soma =
        "COALESCE(E.VLRFINANC, 0) + COALESCE(E.VLRFINLIQ, 0) + COALESCE(E.VLRCTF, 0) + COALESCE(E.VLRBANCO, 0) + "
        "COALESCE(E.VLRTICKET, 0)";
    if (c.agrupado)
        return "SELECT '0' AS INDPAG, '" + tPag + "' AS TPAG, " + soma + " AS VPAG, " + kSemCartao +
               ", 0 AS VTROCO FROM " + c.Faturamento() + " WHERE " + c.Filtro();
    // The further amounts come from a scalar subselect and an EXISTS rather than joins. A join to
    // the cards would repeat the billing row, and with two cards the sums above would count twice.
    soma += " + COALESCE(E.VLRCARTAFRETE, 0)"
            " + COALESCE((SELECT SUM(C.VALOR) FROM CONVENCEFAT C JOIN CARTCON K ON K.CODIGO = C.CONVENIO"
            " WHERE C.CODEMPRESA = E.CODEMPRESA AND C.TIPOPEDIDO = E.TIPOPEDIDO AND C.CODPEDIDO = E.CODPEDIDO"
            " AND K.TIPO = '2' AND K.TIPOCONVENIO = 1 AND K.MODELOCARTAO = -1 AND E.VLRCONVENIO > 0), 0)"
            " + CASE WHEN EXISTS (SELECT 1 FROM PEDIDOC P JOIN CONDPAG CP ON CP.CODCONDPAG = P.CODCONDPAG"
            " WHERE P.CODEMPRESA = E.CODEMPRESA AND P.TIPOPEDIDO = E.TIPOPEDIDO AND P.CODPEDIDO = E.CODPEDIDO"
            " AND CP.FORMAPGTOOUTROS = 1) THEN COALESCE(E.VLRRECEBER, 0) ELSE 0 END";
    // The text in XPAG reaches the note when tPag is "99" and gravarXPag is on; under "05"
    // AdicionarPagamentos ignores it.
    return "SELECT '0' AS INDPAG, '" + tPag + "' AS TPAG, " + soma + " AS VPAG, " + kSemCartao +
           ", 0 AS VTROCO, 'OUTROS' AS XPAG FROM " + c.Faturamento() + " WHERE " + c.Filtro();
}

// Store credit as the form `tPag` (bound as :TPAG).
std::string SqlCredito() {
    // A SUM without GROUP BY returns one row even when nothing matches. The HAVING removes it, so
    // an empty result means no credit, which LerPagamentosDocumento relies on before trying the
    // orders of the note.
    return "SELECT '0' AS INDPAG, CAST(:TPAG AS VARCHAR(2)) AS TPAG, SUM(CR.VALORMOVIMENTO) AS VPAG, " +
           std::string(kSemCartao) +
           ", 0 AS VTROCO FROM CREDITOS CR WHERE CR.CODEMPRESA = :CODEMPRESA AND CR.TIPOREGISTRO = 'M'"
           " AND CR.TIPODOCUMENTOBAIXA = :TIPOBAIXA AND CR.DOCUMENTOBAIXA = :DOCBAIXA"
           " HAVING SUM(CR.VALORMOVIMENTO) > 0";
}

// Store credit of the orders a grouped note billed (NFEPEDI).
std::string SqlCreditoPedidosDaNota() {
    // Finds credits written off under the type and code of each order, where SqlCredito looks for
    // the key of the note itself. It runs when SqlCredito found nothing, so the two sources are
    // not added together.
    return "SELECT '0' AS INDPAG, '21' AS TPAG, SUM(CR.VALORMOVIMENTO) AS VPAG, " + std::string(kSemCartao) +
           ", 0 AS VTROCO FROM CREDITOS CR JOIN NFEPEDI N ON N.TIPOPEDIDO = CR.TIPODOCUMENTOBAIXA"
           " AND N.CODPEDIDO = CR.DOCUMENTOBAIXA WHERE CR.CODEMPRESA = :CODEMPRESA AND CR.TIPOREGISTRO = 'M'"
           " AND N.CODEMPRESA = :CODEMPRESA AND N.NUMNF = :NUMERO AND N.SERIE = :SERIE"
           " HAVING SUM(CR.VALORMOVIMENTO) > 0";
}

// Instant payments of PAGAMENTODIGITAL, with or without card data.
std::vector<LinhaPagamento> PagamentosDigitais(SqlConnection& conexao, const Chaves& c,
                                               const RegrasPagamento& regras, const std::string& tPagCartao) {
    SqlQuery q(conexao,
               "SELECT P.IDPAGAMENTO, P.VALOR, P.PIXOFFLINE, P.DOCUMENTO, CD.SITEF, CL.CGCCPF "
               "FROM PAGAMENTODIGITAL P JOIN CARTEIRADIGITAL CD ON CD.IDCARTEIRADIGITAL = P.IDCARTEIRADIGITAL "
               "LEFT JOIN CLIENTE CL ON CL.CODCLIENTE = CD.CODCLIENTE "
               "WHERE P.CODEMPRESA = :CODEMPRESA AND P.TIPOPEDIDO = :PTIPO AND P.CODPEDIDO = :PCOD "
               "ORDER BY P.IDPAGAMENTO");
    // This table is keyed for a grouped note by "VP" and the number alone, without the series that
    // DocumentoBaixa appends, hence the separate parameters PTIPO and PCOD.
    Vincular(q, c,
             {{"PTIPO", foundation::SqlValue::Text(c.agrupado ? "VP" : c.tipoPedido)},
              {"PCOD", foundation::SqlValue::Text(c.agrupado ? c.numero : c.codPedido)}});
    q.Open();
    std::vector<LinhaPagamento> linhas;
    // Card data needs both conditions: the nt2024 date not yet past and the cartaoPix parameter
    // on.
    const bool comCartao = !regras.nt2024AntesDeHoje && regras.cartaoPix;
    for (; !q.Eof(); q.Next()) {
        LinhaPagamento l;
        l.INDPAG = "0";
        l.VPAG = q.FieldByName("VALOR").AsFloat();
        const bool offline = foundation::Trim(q.FieldByName("PIXOFFLINE").AsString()) == "1";
        // With card data on, an online payment is "17" with integration "1" and so gets a card
        // element. An offline one is "20" with "0", which AdicionarPagamentos treats as having no
        // card, so the TBAND set here is not written for it.
        if (comCartao) {
            l.TPAG = offline ? "20" : "17";
            l.TPINTEGRA = offline ? "0" : "1";
            l.CNPJ = offline ? "" : q.FieldByName("CGCCPF").AsString();
            l.TBAND = "99";
            // Rows join in AdicionarPagamentos when their card data is equal, so a different
            // DOCUMENTO or IDPAGAMENTO here keeps two online payments as two entries.
            if (!offline)
                l.CAUT = foundation::Trim(q.FieldByName("SITEF").AsString()) == "1"
                             ? q.FieldByName("DOCUMENTO").AsString()
                             : q.FieldByName("IDPAGAMENTO").AsString();
        } else {
            // tPagCartao is "17" or "20", from TPagInstantaneo. With "17" offline payments are
            // written as "17" too; with "20" the offline flag decides row by row.
            l.TPAG = tPagCartao == "17" ? "17" : (offline ? "20" : "17");
            l.TPINTEGRA = "0";
        }
        linhas.push_back(l);
    }
    return linhas;
}

// The billing row's receivable total and the payment condition's term.
struct Receber {
    // False means the billing row does not exist and the other fields hold their defaults. A
    // grouped note leaves temCondicao and semPrazo at their defaults as well, so the callers test
    // agrupado before using either.
    bool achou = false;
    double vlrReceber = 0;
    bool temCondicao = false;  // the order names a payment condition
    bool semPrazo = true;      // the condition has no term
};

Receber LerReceber(SqlConnection& conexao, const Chaves& c) {
    Receber r;
    std::string sql = "SELECT COALESCE(E.VLRRECEBER, 0) AS VLRRECEBER";
    if (!c.agrupado) {
        sql += ", P.CODCONDPAG, CP.NUMPARCELAS";
        for (int i = 1; i <= 13; ++i) sql += ", CP.PRAZO" + std::to_string(i);
    }
    sql += " FROM " + c.Faturamento();
    // Left joins keep the billing row when the order or its payment condition is missing; the
    // receivable total must still be read.
    if (!c.agrupado)
        sql += " LEFT JOIN PEDIDOC P ON P.CODEMPRESA = E.CODEMPRESA AND P.TIPOPEDIDO = E.TIPOPEDIDO "
               "AND P.CODPEDIDO = E.CODPEDIDO LEFT JOIN CONDPAG CP ON CP.CODCONDPAG = P.CODCONDPAG";
    sql += " WHERE " + c.Filtro();
    SqlQuery q(conexao, sql);
    Vincular(q, c);
    q.Open();
    if (q.Eof()) return r;
    r.achou = true;
    r.vlrReceber = q.FieldByName("VLRRECEBER").AsFloat();
    if (!c.agrupado) {
        r.temCondicao = !foundation::Trim(q.FieldByName("CODCONDPAG").AsString()).empty();
        int prazo = q.FieldByName("NUMPARCELAS").AsInteger();
        // The bitwise OR stays 0 when NUMPARCELAS and the thirteen terms are all 0. No instalments
        // with PRAZO2 of 30 gives 30, so the condition counts as having a term.
        for (int i = 1; i <= 13; ++i) prazo |= q.FieldByName("PRAZO" + std::to_string(i)).AsInteger();
        r.semPrazo = prazo == 0;
    }
    return r;
}

// Filter of the receivables of the document: its own, or (related
// documents) the service orders billed against it.
std::string FiltroReceber(bool ordemServico) {
    return ordemServico ? "D.NUMDOCORIG STARTING WITH 'OS' AND D.CODDOCTO STARTING WITH :PREFIXO"
                        : "D.NUMDOCORIG = :NUMDOCORIG";
}

// PREFIXO appears only in the service order filter; the other filter uses NUMDOCORIG, which
// Vincular takes from the document. Type 55 and code 000042 match receivables whose CODDOCTO
// begins with 55000042.
std::map<std::string, foundation::SqlValue> ExtraReceber(const Chaves& c, bool ordemServico) {
    if (!ordemServico) return {};
    return {{"PREFIXO", foundation::SqlValue::Text(c.agrupado ? "VP" + c.numero : c.tipoPedido + c.codPedido)}};
}

// Receivable due now (code 01).
std::vector<LinhaPagamento> ReceberAVista(SqlConnection& conexao, const Chaves& c, const RegrasPagamento& regras,
                                          const std::string& tipoPedidoExterno, bool ordemServico) {
    const Receber r = LerReceber(conexao, c);
    // A total that rounds to 0.00 ends the reading here, before the receivables are queried.
    if (!r.achou || foundation::ArredondarDecimais(2, r.vlrReceber) <= 0) return {};
    const std::string filtro = FiltroReceber(ordemServico);
    // tipoPedidoExterno is the type of the entry the whole reading began with. It is passed on
    // unchanged to related documents, so it can differ from c.tipoPedido. The extra condition
    // touches the count of receivables due on the day, not the later ones.
    const std::string situacao = (!c.agrupado && tipoPedidoExterno == "56") ? " AND D.SITUACAO = '2'" : "";
    // RDB$DATABASE is Firebird's one-row system table, so the three aggregates come back as
    // exactly one row and the fields can be read without testing Eof.
    SqlQuery q(conexao,
               "SELECT (SELECT SUM(D.VALORDOCTO) FROM DOCUREC D WHERE D.CODEMPRESA = :CODEMPRESA AND " + filtro +
                   " AND D.CODCLIENTE = :CODCLIENTE AND D.DT_VENCIMENTO > :DT_VENCIMENTO) AS POSTERIOR,"
                   " (SELECT COUNT(*) FROM DOCUREC D WHERE D.CODEMPRESA = :CODEMPRESA AND " + filtro +
                   " AND D.CODCLIENTE = :CODCLIENTE AND D.DT_VENCIMENTO > :DT_VENCIMENTO) AS QTDPOSTERIOR,"
                   " (SELECT COUNT(*) FROM DOCUREC D WHERE D.CODEMPRESA = :CODEMPRESA AND " + filtro +
                   " AND D.CODCLIENTE = :CODCLIENTE AND D.DT_VENCIMENTO = :DT_VENCIMENTO" + situacao +
                   ") AS QTDNODIA FROM RDB$DATABASE");
    Vincular(q, c, ExtraReceber(c, ordemServico));
    q.Open();
    // What is due now is found by subtraction: a VLRRECEBER of 100.00 with 60.00 falling due after
    // the emission date leaves 40.00.
    double resto = r.vlrReceber - q.FieldByName("POSTERIOR").AsFloat();
    // Rounding clears the binary residue of the subtraction, which could otherwise leave a tiny
    // positive rest and create a payment of 0.00.
    if (!c.agrupado) resto = foundation::ArredondarDecimais(3, resto);
    const bool haVencimento = q.FieldByName("QTDNODIA").AsInteger() > 0 || q.FieldByName("QTDPOSTERIOR").AsInteger() > 0;
    // A rest counts when receivables exist from the emission day on. A single order whose
    // condition has no term is accepted without any, because the total on the billing row is
    // enough there.
    if (resto <= 0 || !(haVencimento || (!c.agrupado && r.semPrazo))) return {};
    LinhaPagamento l;
    // codigoReceber is tested first, so the receberAVistaComoDinheiro switch changes the code only
    // when codigoReceber is not "99".
    if (regras.codigoReceber == "99") {
        l.INDPAG = "0";
        l.TPAG = "99";
        l.XPAG = "Receber a vista";
    } else if (regras.receberAVistaComoDinheiro) {
        l.INDPAG = "0";
        l.TPAG = "01";
    } else {
        l.INDPAG = "1";
        l.TPAG = "15";
    }
    l.VPAG = resto;
    return {l};
}

// Receivables by instalment (code 14): one row per later due date.
std::vector<LinhaPagamento> ReceberAPrazo(SqlConnection& conexao, const Chaves& c, const RegrasPagamento& regras,
                                          bool ordemServico) {
    const Receber r = LerReceber(conexao, c);
    if (!r.achou || r.vlrReceber <= 0) return {};
    // A condition without terms leaves nothing to pay by instalment; ReceberAVista accepts such an
    // order through semPrazo.
    if (!c.agrupado && r.temCondicao && r.semPrazo) return {};
    // Returned amounts (VALORDEVOL) reduce the instalment. Under the document's own filter, two
    // receivables of 50.00 due on the same date give one row of 100.00.
    SqlQuery q(conexao, "SELECT D.DT_VENCIMENTO, SUM(COALESCE(D.VALORDOCTO, 0) - COALESCE(D.VALORDEVOL, 0)) AS VPAG "
                        "FROM DOCUREC D WHERE D.CODEMPRESA = :CODEMPRESA AND " +
                            FiltroReceber(ordemServico) + " AND D.CODCLIENTE = :CODCLIENTE AND D.DT_VENCIMENTO " +
                            (regras.receberAVistaComoDinheiro ? ">" : ">=") +
                            " :DT_VENCIMENTO GROUP BY D.DT_VENCIMENTO " + (ordemServico ? "HAVING COUNT(*) = 1 " : "") +
                            "ORDER BY D.DT_VENCIMENTO");
    Vincular(q, c, ExtraReceber(c, ordemServico));
    q.Open();
    std::vector<LinhaPagamento> linhas;
    for (; !q.Eof(); q.Next()) {
        LinhaPagamento l;
        l.INDPAG = "1";
        // The rows share one code and carry no card data, so AdicionarPagamentos joins them: three
        // instalments of 30.00 become one entry of 90.00.
        l.TPAG = regras.codigoReceber;
        if (l.TPAG == "99") l.XPAG = "Receber a prazo";
        l.VPAG = q.FieldByName("VPAG").AsFloat();
        linhas.push_back(l);
    }
    return linhas;
}

bool TemTPag(const TPag& pag, const std::string& tPag) {
    return std::any_of(pag.ColdetPag.begin(), pag.ColdetPag.end(),
                       [&](const TdetPag& d) { return d.tPag == tPag; });
}

// An amount as the note writes it, in cents.
int64_t Centavos(double valor) { return std::llround(foundation::Arredondar(2, valor) * 100); }

// What the entries pay less the change, as the note writes them, in cents.
int64_t PagoEmCentavos(const TPag& pag) {
    // Each entry is rounded before it is added, because the XML shows the rounded amounts and
    // those have to balance.
    int64_t pago = 0;
    for (const TdetPag& d : pag.ColdetPag) pago += Centavos(d.vPag);
    return pago - (pag.vTroco > kTolerancia ? Centavos(pag.vTroco) : 0);
}

// What the entries pay less the change, from their own values, in cents.
int64_t PagoPelaVenda(const TPag& pag) {
    // Adds first and rounds once. Three entries of 10.004 give 3001 here but 3000 in
    // PagoEmCentavos, and that difference is what AcertarCentavos places.
    return Centavos(TPagamentoNFCe::SomaPagamentos(pag.ColdetPag) - (pag.vTroco > kTolerancia ? pag.vTroco : 0));
}

// Paid as written, or by the payments' own values (their rounding cents
// are placed by AcertarCentavos).
bool Cobre(const TPag& pag, double vNF) {
    // Tests equality, not sufficiency: an order paid above vNF is not covered either, and the
    // search goes on to its related documents.
    return PagoEmCentavos(pag) == Centavos(vNF) || PagoPelaVenda(pag) == Centavos(vNF);
}

// Payments whose own values pay vNF, each rounded to cents on its own
// (30.00 less a change of 5.105 for 24.895; 12.445 twice for 24.89), are
// written a cent or two away from vNF: the cents go to the change, else a
// cent at a time to the entry they move least, so the note still lists the
// sale's own payments.
void AcertarCentavos(TPag& pag, double vNF) {
    const bool troco = pag.vTroco > kTolerancia;
    // Real gaps and real excesses are left for MontarPagamentos. Past this line the difference
    // comes from rounding alone.
    if (PagoPelaVenda(pag) != Centavos(vNF)) return;
    // The excess of the written payments over vNF in cents, negative when they fall short.
    int64_t sobra = PagoEmCentavos(pag) - Centavos(vNF);
    // A change that rounds to nothing is none (24.90 for 24.895).
    if (sobra != 0 && troco && Centavos(pag.vTroco) + sobra >= 0) {
        // A larger change lowers what was paid, so an excess is added to it and a shortfall taken
        // from it. Payment 30.004 with change 5.006 for 24.998 is written 30.00 less 5.01, one
        // cent short; the change becomes 5.00 and the note balances at 25.00.
        pag.vTroco = static_cast<double>(Centavos(pag.vTroco) + sobra) / 100;
        return;
    }
    const int64_t passo = sobra > 0 ? -1 : 1;
    // Each round moves one cent and brings sobra one step nearer to zero. Three entries of 10.004
    // for 30.01 start at -1: the candidates tie, the strict comparison keeps the first, and the
    // result is 10.01, 10.00 and 10.00.
    for (; sobra != 0; sobra += passo) {
        TdetPag* melhor = nullptr;
        double desvio = 0;
        for (TdetPag& d : pag.ColdetPag) {
            const int64_t novo = Centavos(d.vPag) + passo;
            // Entries without an amount, or that would fall to 0.00, are passed over, so the
            // correction cannot remove a payment from the note.
            if (d.vPag <= kTolerancia || novo <= 0) continue;
            // Measured from the entry's current value. An entry already moved lies on a whole cent
            // and would shift by a full cent next time, so entries with a smaller shift take the
            // following cents first.
            const double dd = std::fabs(static_cast<double>(novo) / 100 - d.vPag);
            if (!melhor || dd < desvio) {
                melhor = &d;
                desvio = dd;
            }
        }
        // No entry can give up a cent; the difference stays for the balancing in MontarPagamentos.
        if (!melhor) return;
        melhor->vPag = static_cast<double>(Centavos(melhor->vPag) + passo) / 100;
    }
}

std::string TPagInstantaneo(const RegrasPagamento& r) { return r.nt2024AntesDeHoje ? "17" : "20"; }

// The fixed completion list, each code with its query.
void Completar(TPag& pag, SqlConnection& conexao, const Chaves& c, const RegrasPagamento& regras,
               const std::string& tipoPedidoExterno) {
    static const char* const codigos[] = {"01", "03", "04", "05", "10", "11", "12", "13", "14", "21"};
    for (const std::string codigo : codigos) {
        // The model may hold codes from LerFormasPrincipais or from a document read earlier in the
        // chain. A code found there is not read again for this document.
        if (TemTPag(pag, codigo)) continue;
        // This test and the next let through one of "05" and "21", by the nt2024 date. Both run
        // the same credit query, so without them the credit would be counted under each code.
        if (codigo == "05" && !regras.nt2024AntesDeHoje) continue;
        if (codigo == "21" && regras.nt2024AntesDeHoje) continue;
        std::vector<LinhaPagamento> linhas;
        // "01" and "14" name the reading to make here; the rows may come back under another code,
        // chosen by codigoReceber.
        if (codigo == "01") linhas = ReceberAVista(conexao, c, regras, tipoPedidoExterno, false);
        else if (codigo == "14") linhas = ReceberAPrazo(conexao, c, regras, false);
        else if (codigo == "03") linhas = CartoesDoModelo(conexao, c, "1", "03", 1, true);
        else if (codigo == "04") linhas = CartoesDoModelo(conexao, c, "0", "04", 0, true);
        else if (codigo == "05" || codigo == "21")
            linhas = Consultar(conexao, SqlCredito(), c, {{"TPAG", foundation::SqlValue::Text(codigo)}});
        else {
            const int modelo = std::stoi(codigo) - 8;  // 10..13: voucher models 2..5
            linhas = CartoesDoModelo(conexao, c, "1", codigo, modelo, false);
        }
        TPagamentoNFCe::AdicionarPagamentos(pag, linhas, false, regras);
    }
}

// The kinds read when nothing was found yet: cash, cheque, deposit or
// others, instant payments and the agreement as store credit.
void LerFormasPrincipais(TPag& pag, SqlConnection& conexao, const Chaves& c, const RegrasPagamento& regras,
                         double vNF) {
    // Cheques above the note total explain a change without cash. For a note of 80.00 paid with a
    // cheque of 100.00 and VLRTROCO 20.00, the cash row has VPAG 0, but the flag lets its change
    // through and the sale pays 100.00 less 20.00.
    bool trocoSemPagamento = false;
    if (!c.agrupado) {
        double cheque = 0;
        for (const LinhaPagamento& l : Consultar(conexao, SqlCheque(c), c)) cheque += l.VPAG;
        trocoSemPagamento = Centavos(cheque) > Centavos(vNF);
    }
    // Cash goes before the cheques because a change without cash is assigned to vTroco, while
    // later rows add theirs to it. In the other order it would overwrite the cheque's change.
    TPagamentoNFCe::AdicionarPagamentos(pag, Consultar(conexao, SqlDinheiro(c, regras.receberAVistaComoDinheiro), c),
                                        trocoSemPagamento, regras);
    TPagamentoNFCe::AdicionarPagamentos(pag, Consultar(conexao, SqlCheque(c), c), false, regras);
    if (regras.deposito16)
        TPagamentoNFCe::AdicionarPagamentos(pag, Consultar(conexao, SqlDeposito(c), c), false, regras);
    else
        TPagamentoNFCe::AdicionarPagamentos(
            pag, Consultar(conexao, SqlOutros(c, regras.nt2024AntesDeHoje ? "99" : "05"), c), false, regras);
    // Instant payments come from two places: cards of TIPO '3' on the billing row and the rows of
    // PAGAMENTODIGITAL. The credit and debit readings in Completar exclude TIPO '3', so the first
    // kind does not return there as "03" or "04".
    const std::string tPagPix = TPagInstantaneo(regras);
    TPagamentoNFCe::AdicionarPagamentos(
        pag,
        Consultar(conexao, SqlCartao(c, "0", tPagPix, "K.TIPO = '3' AND K.IDCARTEIRADIGITAL = 15", true), c),
        false, regras);
    TPagamentoNFCe::AdicionarPagamentos(pag, PagamentosDigitais(conexao, c, regras, tPagPix), false, regras);
    if (!regras.nt2024AntesDeHoje)
        TPagamentoNFCe::AdicionarPagamentos(
            pag,
            Consultar(conexao, SqlCartao(c, "0", "05", "K.TIPO = '2' AND K.TIPOCONVENIO = 1 AND E.VLRCONVENIO > 0"),
                      c),
            false, regras);
}

Chaves ChavesDe(const EntradaPagamento& e) {
    Chaves c;
    // An entry without an order type is keyed by its note number and series, just like one marked
    // "VP".
    c.agrupado = e.tipoPedido.empty() || e.tipoPedido == "VP";
    c.codEmpresa = e.codEmpresa;
    c.tipoPedido = e.tipoPedido;
    c.codPedido = e.codPedido;
    c.numero = e.numeroNota;
    c.serie = e.serie;
    c.codCliente = e.codCliente;
    c.dataEmissao = e.dataEmissao;
    return c;
}

// Documents related to an order not covered by its own billing: the other
// notes that billed the same orders, else the order it was imported from.
std::vector<EntradaPagamento> DocumentosRelacionados(SqlConnection& conexao, const EntradaPagamento& e) {
    std::vector<EntradaPagamento> docs;
    // An entry that names no note (an imported order) has no other notes.
    if (foundation::TIdentidadeNota::Valida(e.codEmpresa, e.numeroNota, e.serie)) {
        // N is the entry's note and R the notes sharing an order with it, which includes that note
        // itself. It comes back as a "VP" document, and Identidade tells it apart from the order,
        // so it is still read.
        SqlQuery q(conexao,
                   "SELECT DISTINCT R.NUMNF, R.SERIE, R.CODEMPRESAPEDIDO, S.CODCLIENTE FROM NFEPEDI N "
                   "JOIN NFEPEDI R ON R.CODEMPRESAPEDIDO = N.CODEMPRESAPEDIDO AND R.TIPOPEDIDO = N.TIPOPEDIDO "
                   "AND R.CODPEDIDO = N.CODPEDIDO "
                   "JOIN NFSAIDC S ON S.CODEMPRESA = R.CODEMPRESA AND S.NUMNF = R.NUMNF AND S.SERIE = R.SERIE "
                   "WHERE N.CODEMPRESA = :CODEMPRESA AND N.NUMNF = :NUMNF AND N.SERIE = :SERIE");
        foundation::TIdentidadeNota(e.codEmpresa, e.numeroNota, e.serie).Vincular(q, "CODEMPRESA", "NUMNF", "SERIE");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // Copying the entry keeps its vNF and emission date: related documents are measured
            // against the note being written, not against their own totals.
            EntradaPagamento d = e;
            d.tipoPedido = "VP";
            d.codPedido.clear();
            d.numeroNota = q.FieldByName("NUMNF").AsString();
            d.serie = q.FieldByName("SERIE").AsString();
            d.codEmpresa = q.FieldByName("CODEMPRESAPEDIDO").AsString();
            d.codCliente = q.FieldByName("CODCLIENTE").AsString();
            docs.push_back(d);
        }
    }
    // The import link is followed only when no note was found, so one level of the search returns
    // either notes or a single source order.
    if (!docs.empty()) return docs;
    SqlQuery q(conexao,
               "SELECT CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO FROM PEDIDOC "
               "WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO");
    q.ParamByName("CODEMPRESA").SetString(e.codEmpresa);
    q.ParamByName("TIPOPEDIDO").SetString(e.tipoPedido);
    q.ParamByName("CODPEDIDO").SetString(e.codPedido);
    q.Open();
    if (!q.Eof() && !foundation::Trim(q.FieldByName("CODPEDIDOIMPORTADO").AsString()).empty()) {
        EntradaPagamento d = e;
        d.codEmpresa = q.FieldByName("CODEMPRESAIMPORTADO").AsString();
        d.tipoPedido = q.FieldByName("TIPOPEDIDOIMPORTADO").AsString();
        d.codPedido = q.FieldByName("CODPEDIDOIMPORTADO").AsString();
        // Without a note number and series, the next level skips the look-up by note and follows
        // the import link alone, which walks up a chain of imported orders.
        d.numeroNota.clear();
        d.serie.clear();
        docs.push_back(d);
    }
    return docs;
}

// xPag is filled whatever gravarXPag says; GerarGrupoPag tests the rule when it writes the tag.
TdetPag EntradaReceber(double valor) {
    TdetPag d;
    d.indPag = "0";
    d.tPag = "99";
    d.xPag = "Receber";
    d.vPag = valor;
    return d;
}

}  // namespace

// --- rules ---------------------------------------------------------------

RegrasPagamento RegrasPagamento::Ler(SqlConnection& conexao, const std::string& codEmpresa) {
    auto bo = foundation::TParametrosBO::getInstancia(&conexao);
    auto& sessao = foundation::GetSessao();
    RegrasPagamento r;
    r.emissaoNFCe = sessao.getModulo() == "NFC" && sessao.links().EmissaoNFCe;
    // The suffix selects a separate start date for this kind of emission: "DATA_NT_1.5_NFCE"
    // instead of "DATA_NT_1.5". The two can therefore take effect on different days.
    const std::string nfce = r.emissaoNFCe ? "_NFCE" : "";
    r.gravarIndPag = DataAtingida(DataParaDiv(bo, "DATA_NT_1.5" + nfce));
    r.gravarXPag = DataAtingida(DataParaDivEmp(bo, codEmpresa, "DATA_NT_2020.006_1.20" + nfce));
    r.deposito16 = DataAtingida(DataParaDivEmp(bo, codEmpresa, "DATA_NT_2020.006_1.0" + nfce));
    std::string layout;
    if (r.emissaoNFCe) {
        // Without this parameter record the layout does not equal "4.00", which leaves
        // semPagamentoZero off.
        if (auto p = bo->getParanfce(codEmpresa)) layout = p->Versaolayout;
    } else {
        layout = bo->getParanfe(codEmpresa)->Versaolayout;
    }
    r.semPagamentoZero = layout == "4.00" && DataAtingida(DataParaDivEmp(bo, codEmpresa, "DATA_NT_1.6"));
    // Read for the logged branch, unlike the dates above, which belong to the note's company or to
    // no company at all.
    r.nt2024AntesDeHoje = AntesDeHoje(DataParaDivEmp(bo, EmpresaLogada(codEmpresa), "DATA_NT_2024.0107"));
    r.receberAVistaComoDinheiro = foundation::TParaDivEmp::LerCampoInteger(
                                      bo->getParaDivEmp(codEmpresa, "RECEBERAVISTACOMODINHEIRO_NFE").get()) == 1;
    r.cartaoPix = foundation::TParaDivEmp::LerCampoInteger(
                      bo->getParaDivEmp(codEmpresa, "TAG_CARD_PIX_NT_2023.004_NFE").get()) == 1;
    std::string uf;
    try {
        uf = foundation::Trim(foundation::GetSessao().getFilialLogada()->Estado);
    } catch (const std::exception&) {
        uf = foundation::Trim(TClassGerarXmlNfe::EstadoFilial(conexao, codEmpresa));
    }
    // The parameter is a text searched for the state's letters. The test for an empty uf has to
    // come first: find matches an empty string at position 0, and the CNPJ would then be sent for
    // an unknown state.
    r.enviarCNPJCartao =
        !uf.empty() && bo->getParaDiv("UF_ENVIACNPJADMCARTAO")->CampoString.find(uf) != std::string::npos;
    // A starting value; LerPagamentos sets the code for each entry on its own copy of the rules.
    r.codigoReceber = "99";
    return r;
}

// --- model -----------------------------------------------------------------

std::vector<LinhaPagamento> TPagamentoNFCe::LerLinhas(SqlQuery& q) {
    std::vector<LinhaPagamento> linhas;
    // XPAG is optional: among the queries here only the single order form of SqlOutros selects it.
    const bool temXPag = q.HasColumn("XPAG");
    for (; !q.Eof(); q.Next()) {
        LinhaPagamento l;
        l.INDPAG = foundation::Trim(q.FieldByName("INDPAG").AsString());
        l.TPAG = foundation::Trim(q.FieldByName("TPAG").AsString());
        l.VPAG = q.FieldByName("VPAG").AsFloat();
        l.TPINTEGRA = foundation::Trim(q.FieldByName("TPINTEGRA").AsString());
        l.CNPJ = foundation::Trim(q.FieldByName("CNPJ").AsString());
        l.TBAND = foundation::Trim(q.FieldByName("TBAND").AsString());
        l.CAUT = foundation::Trim(q.FieldByName("CAUT").AsString());
        l.VTROCO = q.FieldByName("VTROCO").AsFloat();
        if (temXPag) l.XPAG = foundation::Trim(q.FieldByName("XPAG").AsString());
        linhas.push_back(l);
    }
    return linhas;
}

double TPagamentoNFCe::SomaPagamentos(const TColdetpag& entradas) {
    double soma = 0;
    for (const TdetPag& d : entradas) soma += d.vPag;
    return soma;
}

// Rows join only with the entry this call created last, so equal codes from separate calls stay
// separate entries, and rows of the same kind have to arrive next to each other.
void TPagamentoNFCe::AdicionarPagamentos(TPag& pag, const std::vector<LinhaPagamento>& linhas,
                                         bool trocoSemPagamento, const RegrasPagamento& regras) {
    std::optional<size_t> lembrada;  // the entry this call created last
    for (const LinhaPagamento& l : linhas) {
        // A row without an amount gives no entry, and its change is dropped with it unless the
        // caller allows change without payment and the row is cash.
        if (l.VPAG <= 0) {
            if (l.VTROCO > kTolerancia && l.TPAG == "01" && trocoSemPagamento) pag.vTroco = l.VTROCO;
            continue;
        }
        const bool comCartao = l.TPINTEGRA == "1" || l.TPINTEGRA == "2";
        bool juntar = false;
        // Card rows join only when integration, CNPJ, brand and authorisation all agree, so two
        // authorisations on the same card remain two entries.
        if (lembrada && pag.ColdetPag[*lembrada].tPag == l.TPAG) {
            const auto& card = pag.ColdetPag[*lembrada].Card;
            juntar = !comCartao || (card && card->tpIntegra == l.TPINTEGRA && card->CNPJ == l.CNPJ &&
                                    card->tBand == l.TBAND && card->cAut == l.CAUT);
        }
        if (!juntar) {
            TdetPag d;
            d.indPag = l.INDPAG;
            d.tPag = l.TPAG;
            if (l.TPAG == "99" && regras.gravarXPag) d.xPag = l.XPAG;
            if (comCartao) d.Card = TCard{l.TPINTEGRA, l.CNPJ, l.TBAND, l.CAUT};
            pag.ColdetPag.push_back(d);
            // An index, not a pointer: a later push_back may move the entries in memory.
            lembrada = pag.ColdetPag.size() - 1;
        }
        // New and joined entries both receive their amount here; the block above creates an entry
        // without one.
        pag.ColdetPag[*lembrada].vPag += l.VPAG;
        pag.vTroco += l.VTROCO;
    }
}

bool TPagamentoNFCe::LerPagamentosDocumento(TPag& pag, SqlConnection& conexao, const EntradaPagamento& documento,
                                            const std::string& tipoPedidoExterno, const RegrasPagamento& regras,
                                            std::set<std::string>& lidos) {
    const Chaves c = ChavesDe(documento);
    // Import links that lead back to an order already read would otherwise recurse without end.
    // The false also means "not covered", so the caller goes on with its next related document.
    if (!lidos.insert(c.Identidade()).second) return false;  // already read up this chain

    if (c.agrupado) {
        // The main forms are read only while nothing has been found. For a document reached
        // through another one that already paid something, just the missing codes are completed.
        if (SomaPagamentos(pag.ColdetPag) == 0) {
            LerFormasPrincipais(pag, conexao, c, regras, documento.vNF);
            std::vector<LinhaPagamento> credito =
                Consultar(conexao, SqlCredito(), c,
                          {{"TPAG", foundation::SqlValue::Text(regras.nt2024AntesDeHoje ? "05" : "21")}});
            if (credito.empty()) credito = Consultar(conexao, SqlCreditoPedidosDaNota(), c);
            AdicionarPagamentos(pag, credito, false, regras);
        }
        Completar(pag, conexao, c, regras, tipoPedidoExterno);
        return Cobre(pag, documento.vNF);
    }

    if (SomaPagamentos(pag.ColdetPag) == 0) LerFormasPrincipais(pag, conexao, c, regras, documento.vNF);
    Completar(pag, conexao, c, regras, tipoPedidoExterno);
    if (Cobre(pag, documento.vNF)) return true;

    // Reached when the order's own billing does not pay exactly vNF. Each related document first
    // offers the receivables of its service orders and is then read in full, adding to the same
    // model; the first one that makes the total match ends the search.
    for (const EntradaPagamento& relacionado : DocumentosRelacionados(conexao, documento)) {
        const Chaves r = ChavesDe(relacionado);
        if (!TemTPag(pag, "01"))
            AdicionarPagamentos(pag, ReceberAVista(conexao, r, regras, tipoPedidoExterno, true), false, regras);
        if (!TemTPag(pag, "14"))
            AdicionarPagamentos(pag, ReceberAPrazo(conexao, r, regras, true), false, regras);
        if (Cobre(pag, documento.vNF)) return true;
        if (LerPagamentosDocumento(pag, conexao, relacionado, tipoPedidoExterno, regras, lidos)) return true;
    }
    return false;
}

void TPagamentoNFCe::LerPagamentos(TPag& pag, SqlConnection& conexao, const EntradaPagamento& entrada,
                                   const RegrasPagamento& regras) {
    // Works on a copy, because codigoReceber depends on this entry while the caller may use its
    // rules for other notes.
    RegrasPagamento r = regras;
    r.codigoReceber = (!entrada.boleto || r.emissaoNFCe) ? "99" : "15";
    std::set<std::string> lidos;
    // The result is ignored: MontarPagamentos balances whatever was found, covered or not.
    LerPagamentosDocumento(pag, conexao, entrada, entrada.tipoPedido, r, lidos);
}

TPag TPagamentoNFCe::MontarPagamentos(SqlConnection& conexao, const EntradaPagamento& entrada,
                                      const RegrasPagamento& regras) {
    if (foundation::Trim(entrada.codPedido).empty() && foundation::Trim(entrada.numeroNota).empty())
        throw foundation::Erro("É necessário informar o código do pedido ou da nota fiscal.");
    TPag pag;
    LerPagamentos(pag, conexao, entrada, regras);
    // Balanced as the note writes them, in cents, against vNF as written:
    // a sale's 4-decimal total paid to the cent is paid.
    const double vNF = entrada.vNF;
    // Has to run before the comparisons below. A cent of mere rounding would otherwise replace the
    // sale's payments or add a "Receber" entry of 0.01.
    AcertarCentavos(pag, vNF);
    // A change that rounds to nothing is none (0.004 would be written 0.00).
    if (Centavos(pag.vTroco) == 0) pag.vTroco = 0;
    if (!pag.ColdetPag.empty() && SomaPagamentos(pag.ColdetPag) > kTolerancia) {
        // An excess replaces the payments by one entry of vNF, but a change stays. For vNF 100.00,
        // paid 150.00 and change 20.00, the entry of 100.00 less the change pays 80.00, so the
        // next step adds 20.00 and the group balances again.
        if (PagoEmCentavos(pag) > Centavos(vNF)) {
            pag.ColdetPag.clear();
            pag.ColdetPag.push_back(EntradaReceber(vNF));
        }
        const int64_t falta = Centavos(vNF) - PagoEmCentavos(pag);
        // The shortfall becomes a "99" entry of its own: 60.00 in cash on a note of 100.00 adds
        // 40.00. Built from whole cents, it closes the balance exactly.
        if (falta > 0) pag.ColdetPag.push_back(EntradaReceber(static_cast<double>(falta) / 100));
    }
    // Nothing was found, so one entry is made up, since the group is written with at least one
    // detPag. The "99" form needs both the caller's pagamentoPadrao and the "NFC" module.
    if (pag.ColdetPag.empty()) {
        const bool padrao = entrada.pagamentoPadrao && foundation::GetSessao().getModulo() == "NFC";
        if (padrao) {
            pag.ColdetPag.push_back(EntradaReceber(vNF));
        } else {
            TdetPag d;
            d.indPag = "0";
            d.tPag = "90";
            d.vPag = regras.semPagamentoZero ? 0 : vNF;
            pag.ColdetPag.push_back(d);
        }
    }
    return pag;
}

// --- group -------------------------------------------------------------------

void TPagamentoNFCe::GerarGrupoPag(SqlConnection& conexao, pugi::xml_document& documento, pugi::xml_node pai,
                                   const EntradaPagamento& entrada) {
    // Reads the parameters on each call; a caller that already holds a RegrasPagamento can use the
    // overload below.
    GerarGrupoPag(conexao, documento, pai, entrada, RegrasPagamento::Ler(conexao, entrada.codEmpresa));
}

void TPagamentoNFCe::GerarGrupoPag(SqlConnection& conexao, pugi::xml_document& documento, pugi::xml_node pai,
                                   const EntradaPagamento& entrada, const RegrasPagamento& regras) {
    // The model is complete before the first element exists, so a failing
    // read leaves nothing behind in the document.
    const TPag modelo = MontarPagamentos(conexao, entrada, regras);
    pugi::xml_node pag = TClassGerarXmlNfe::CriarNo(documento, "pag");
    // The NF-e schema defines these elements as a sequence, so the order of the calls in this loop
    // is part of the format: indPag, tPag, xPag, vPag, then card.
    for (const TdetPag& d : modelo.ColdetPag) {
        pugi::xml_node det = TClassGerarXmlNfe::CriarNo(documento, "detPag");
        TClassGerarXmlNfe::AdicionarNo(pag, det);
        if (regras.gravarIndPag) TClassGerarXmlNfe::AdicionarTag(det, "indPag", d.indPag);
        TClassGerarXmlNfe::AdicionarTag(det, "tPag", d.tPag);
        if (d.tPag == "99" && regras.gravarXPag) TClassGerarXmlNfe::AdicionarTag(det, "xPag", d.xPag);
        TClassGerarXmlNfe::AdicionarTag(det, "vPag", TClassGerarXmlNfe::FormatarDecimal(2, d.vPag));
        if (d.Card) {
            pugi::xml_node card = TClassGerarXmlNfe::CriarNo(documento, "card");
            TClassGerarXmlNfe::AdicionarNo(det, card);
            TClassGerarXmlNfe::AdicionarTag(card, "tpIntegra", d.Card->tpIntegra);
            // An empty CNPJ would be written as an empty element by the rule.
            if (regras.enviarCNPJCartao && !foundation::Trim(d.Card->CNPJ).empty())
                TClassGerarXmlNfe::AdicionarTag(card, "CNPJ", d.Card->CNPJ);
            TClassGerarXmlNfe::AdicionarTag(card, "tBand", d.Card->tBand);
            TClassGerarXmlNfe::AdicionarTag(card, "cAut", d.Card->cAut);
        }
    }
    // Follows the detPag elements, as the schema's sequence requires, and is left out when there
    // is no change.
    if (modelo.vTroco > kTolerancia)
        TClassGerarXmlNfe::AdicionarTag(pag, "vTroco", TClassGerarXmlNfe::FormatarDecimal(2, modelo.vTroco));
    // pag is attached to its parent last, once its contents are complete.
    TClassGerarXmlNfe::AdicionarNo(pai, pag);
}

}  // namespace emission
