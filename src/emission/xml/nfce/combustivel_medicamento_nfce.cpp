/*
 * Builds the fuel, lot and medicine groups of a product node in an invoice XML, and the lot texts
 * for one item. On the fuel side, GerarGrupoComb reads the current item row and nests the nozzle
 * readings and origin group inside comb. On the lot side, queries on different tables become
 * LinhaLote rows, whose dates come from the movement or the lot master before they turn into XML
 * or text. Callers position the item, header and operation queries first, because the methods read
 * the current row. LotesDoPedido lets the items of one order share a single read.
 */
#include "emission/xml/nfce/combustivel_medicamento_nfce.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "emission/xml/gerar_xml_nfe.h"
#include "emission/xml/nfce/portas_leiaute.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/data_zero.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes_quorvix.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using X = TClassGerarXmlNfe;
using foundation::DateTime;
using foundation::SqlQuery;

// Accents removed, carriage returns as blanks, line feeds dropped, trimmed.
std::string TextoLimpo(const std::string& texto) {
    // Trimming comes last so that a blank made from a leading or trailing carriage return also
    // goes: "A\r\nB\r\n" ends as "A B".
    std::string t = X::RemoverAcentos(texto);
    t = foundation::StringReplace(t, "\r", " ");
    t = foundation::StringReplace(t, "\n", "");
    return foundation::Trim(t);
}

// The header queries passed in do not all have to select the same columns. An absent column reads
// as empty text, so callers treat "not selected" and "blank" alike.
std::string Campo(const SqlQuery& q, const std::string& coluna) {
    return q.HasColumn(coluna) ? q.FieldByName(coluna).AsString() : std::string();
}

// A date that is present and later than the ERP's day zero.
bool DataPreenchida(const DateTime& d) { return !d.IsNull() && d > foundation::DiaZeroDoBanco(); }

// One lot of one product, in the shape shared by the different lot queries. Fields whose columns a
// query lacks keep their defaults, so zero or null here can also mean "not read".
struct LinhaLote {
    std::string codLote;
    double quantidade = 0;
    DateTime fabricacao;  // of the movement (null for per-lot sums)
    DateTime validade;
    // Held as a double because it is read with AsFloat. Registrations of up to 13 digits are still
    // exact, since a double represents whole numbers exactly up to 2^53.
    double codRegistroAnvisa = 0;
    int isentoAnvisa = 0;
    std::string motivoIsencao;
    std::string codEmpresaLote;  // whose lot master describes the lot
};

// The dates the LOTES table holds for a lot, used where the movement does not supply both of its
// own.
struct MestreLote {
    DateTime fabricacao;
    DateTime validade;
};

// Quantity and lot code must be in every query passed here, while the other columns are optional.
// The presence of CODREGISTROANVISA stands for all three registration columns, because
// kColunasAnvisa selects them together; a query naming that one alone would break the two reads
// after it.
LinhaLote LerLote(const SqlQuery& q, const std::string& codEmpresaLote) {
    LinhaLote l;
    l.codLote = q.FieldByName("CODLOTE").AsString();
    l.quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    if (q.HasColumn("DT_FABRICACAO")) l.fabricacao = q.FieldByName("DT_FABRICACAO").AsDateTime();
    if (q.HasColumn("DT_VALIDADE")) l.validade = q.FieldByName("DT_VALIDADE").AsDateTime();
    if (q.HasColumn("CODREGISTROANVISA")) {
        l.codRegistroAnvisa = q.FieldByName("CODREGISTROANVISA").AsFloat();
        l.isentoAnvisa = q.FieldByName("ISENTOANVISA").AsInteger();
        l.motivoIsencao = q.FieldByName("MOTIVOISENTOANVISA").AsString();
    }
    // A grouped note can bill orders of several companies, so its query names the company per row.
    // The other queries cover one company and rely on the caller's value.
    l.codEmpresaLote = q.HasColumn("CODEMPRESALOTE") ? q.FieldByName("CODEMPRESALOTE").AsString() : codEmpresaLote;
    return l;
}

// The query is opened here, so its parameters must be bound before the call. No rows gives an
// empty vector, which callers use as the signal to try another source.
std::vector<LinhaLote> LerLotes(SqlQuery& q, const std::string& codEmpresaLote) {
    std::vector<LinhaLote> linhas;
    for (q.Open(); !q.Eof(); q.Next()) linhas.push_back(LerLote(q, codEmpresaLote));
    return linhas;
}

// Nulls become 0 or empty text, so readers see "no registration" as plain zero. The fragment ends
// without a comma: what follows must be a FROM clause or start with its own comma.
constexpr const char* kColunasAnvisa =
    "COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
    "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA ";

// The lots written off for the items of an order: the rows of one item
// with the item's conditions below, of all its items with their columns
// selected instead.
const std::string kLotesDoPedido =
    std::string("LOTEMOVBAIXA.CODLOTE, LOTEMOVBAIXA.QUANTIDADE, LOTEMOVBAIXA.DT_FABRICACAO, "
                "LOTEMOVBAIXA.DT_VALIDADE, ") +
    kColunasAnvisa +
    "FROM LOTEMOVBAIXA INNER JOIN PRODUTO ON PRODUTO.CODPROD = LOTEMOVBAIXA.CODPROD "
    "WHERE LOTEMOVBAIXA.CODEMPRESA = :CODEMPRESA AND LOTEMOVBAIXA.TIPOMOV = :TIPOMOV "
    "AND LOTEMOVBAIXA.DOCUMENTO = :DOCUMENTO ";
// Starts with AND because it is appended after the WHERE conditions that end kLotesDoPedido; the
// trailing blank separates it from the ORDER BY.
constexpr const char* kCondicoesDoItem = "AND LOTEMOVBAIXA.CODPROD = :CODPROD AND LOTEMOVBAIXA.ID_ITEM = :ID_ITEM ";
constexpr const char* kOrdemLotes = "ORDER BY LOTEMOVBAIXA.CODLOTE";

// The lots written off for one order item.
std::vector<LinhaLote> LotesDoItemDoPedido(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                     const std::string& tipoMov, const std::string& documento,
                                     const std::string& codProd, int idItem) {
    // The three fragments must stay in this order to form a valid statement. LOTEMOVBAIXA carries
    // the movement's own dates, so these rows may need no date from the lot master.
    SqlQuery q(conexao, "SELECT " + kLotesDoPedido + kCondicoesDoItem + kOrdemLotes);
    q.ParamByName("CODEMPRESA").SetString(codEmpresa);
    q.ParamByName("TIPOMOV").SetString(tipoMov);
    q.ParamByName("DOCUMENTO").SetString(documento);
    q.ParamByName("CODPROD").SetString(codProd);
    q.ParamByName("ID_ITEM").SetInteger(idItem);
    return LerLotes(q, codEmpresa);
}

// The same from the order's lots read for the note.
std::vector<LinhaLote> LotesDoItem(GruposCombustivelMedicamento::LotesDoPedido& lotes, const std::string& codProd,
                                   int idItem) {
    std::vector<LinhaLote> linhas;
    LeituraPorChave& leitura = lotes.Leitura();
    // The key parts follow the order given to the reader in the LotesDoPedido constructor, CODPROD
    // and then ID_ITEM. The item number is turned into text because the key is made of strings.
    for (size_t linha : leitura.Linhas({codProd, std::to_string(idItem)})) {
        // LerLote reads the current row of the shared query, so the reader has to be moved to each
        // line before its fields are taken.
        leitura.Posicionar(linha);
        linhas.push_back(LerLote(leitura.Consulta(), lotes.CodEmpresa()));
    }
    return linhas;
}

// Per-lot sums of the orders a grouped note bills.
std::vector<LinhaLote> LotesDaNota(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                   const std::string& numNF, const std::string& serie, const std::string& codProd) {
    // Walks from the note through NFEPEDI to its orders and on to their lot movements. Grouping by
    // company as well as lot adds 3 and 2 units of a lot from one company into 5, but keeps the
    // same lot code of two companies as two rows. No dates are selected, so they come from the lot
    // master.
    SqlQuery q(conexao,
               std::string("SELECT LOTEMOVBAIXA.CODLOTE, SUM(LOTEMOVBAIXA.QUANTIDADE) AS QUANTIDADE, ") +
                   kColunasAnvisa +
                   ", NFEPEDI.CODEMPRESAPEDIDO AS CODEMPRESALOTE "
                   "FROM NFEPEDI INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFEPEDI.CODEMPRESAPEDIDO "
                   "AND PEDIDOC.TIPOPEDIDO = NFEPEDI.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = NFEPEDI.CODPEDIDO "
                   "INNER JOIN LOTEMOVBAIXA ON LOTEMOVBAIXA.CODEMPRESA = PEDIDOC.CODEMPRESA "
                   "AND LOTEMOVBAIXA.TIPOMOV = PEDIDOC.TIPOPEDIDO AND LOTEMOVBAIXA.DOCUMENTO = PEDIDOC.CODPEDIDO "
                   "INNER JOIN PRODUTO ON PRODUTO.CODPROD = LOTEMOVBAIXA.CODPROD "
                   "WHERE NFEPEDI.NUMNF = :NUMNF AND NFEPEDI.SERIE = :SERIE AND NFEPEDI.CODEMPRESA = :CODEMPRESA "
                   "AND LOTEMOVBAIXA.CODPROD = :CODPROD "
                   "GROUP BY LOTEMOVBAIXA.CODLOTE, PRODUTO.CODREGISTROANVISA, PRODUTO.ISENTOANVISA, "
                   "PRODUTO.MOTIVOISENTOANVISA, NFEPEDI.CODEMPRESAPEDIDO");
    q.ParamByName("NUMNF").SetString(numNF);
    q.ParamByName("SERIE").SetString(serie);
    q.ParamByName("CODEMPRESA").SetString(codEmpresa);
    q.ParamByName("CODPROD").SetString(codProd);
    return LerLotes(q, codEmpresa);
}

// Several LOTES rows may share a lot code, and the ordering makes the choice among them
// repeatable. A missing row gives nullopt, whereas a row with blank dates is still returned, so
// callers must check the dates themselves.
std::optional<MestreLote> LerMestre(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                    const std::string& codProd, const std::string& codLote) {
    SqlQuery q(conexao,
               "SELECT FIRST 1 DT_FABRICACAO, DT_VALIDADE FROM LOTES WHERE CODPROD = :CODPROD "
               "AND CODLOTE = :CODLOTE AND CODEMPRESA = :CODEMPRESA ORDER BY CODLOTE, DT_FABRICACAO, DT_VALIDADE");
    q.ParamByName("CODPROD").SetString(codProd);
    q.ParamByName("CODLOTE").SetString(codLote);
    q.ParamByName("CODEMPRESA").SetString(codEmpresa);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return MestreLote{q.FieldByName("DT_FABRICACAO").AsDateTime(), q.FieldByName("DT_VALIDADE").AsDateTime()};
}

// The movement's dates name the lot only when both are set: the ERP
// writes day zero for "no date", and the lot master then holds them.
bool DatasDoMovimento(const LinhaLote& l) { return DataPreenchida(l.fabricacao) && DataPreenchida(l.validade); }

// Manufacturing and expiry dates of a lot: the movement's when both are
// set, else the lot master's.
std::pair<DateTime, DateTime> DatasDoLote(foundation::SqlConnection& conexao, const LinhaLote& l,
                                          const std::string& codProd) {
    // The pair comes from one source and is never mixed: a movement with just a manufacturing date
    // gives up that date too and takes both from the master.
    if (DatasDoMovimento(l)) return {l.fabricacao, l.validade};
    if (const auto m = LerMestre(conexao, l.codEmpresaLote, codProd, l.codLote)) return {m->fabricacao, m->validade};
    // Neither source knows the lot. The result is an empty pair rather than an error, and
    // GerarGruposLote decides what missing dates mean.
    return {};
}

// The lot text, dated as the lot's rastro is.
std::string TextoDosLotes(foundation::SqlConnection& conexao, const std::vector<LinhaLote>& linhas,
                          const std::string& codProd) {
    std::string texto;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const LinhaLote& l = linhas[i];
        // The master is looked up even when the movement's dates are going to be used, so a lot
        // with no LOTES row adds no entry to the text.
        if (const auto m = LerMestre(conexao, l.codEmpresaLote, codProd, l.codLote)) {
            const bool doMovimento = DatasDoMovimento(l);
            const DateTime fab = doMovimento ? l.fabricacao : m->fabricacao;
            const DateTime val = doMovimento ? l.validade : m->validade;
            texto += "Lote: " + foundation::Trim(l.codLote) + " Qtd: " + X::FormatarDecimal(2, l.quantidade) +
                     " Fab: " + fab.DateOnly().ToString() + " Val: " + val.DateOnly().ToString();
        }
        // The emptiness test keeps the text from starting with a separator when the first lot
        // added nothing.
        if (i + 1 < linhas.size() && !texto.empty()) texto += "; ";
    }
    return texto;
}

// Dates are passed in separately because those inside the lot row may be null or day zero; the
// caller has already settled them with DatasDoLote. The quantity has three decimals here, against
// two in the readable lot text.
void GerarRastro(pugi::xml_document& documento, pugi::xml_node prod, const LinhaLote& l, const DateTime& fab,
                 const DateTime& val) {
    pugi::xml_node rastro = X::CriarNo(documento, "rastro");
    X::AdicionarTag(rastro, "nLote", foundation::Trim(l.codLote));
    X::AdicionarTag(rastro, "qLote", X::FormatarDecimal(3, l.quantidade));
    X::AdicionarTag(rastro, "dFab", X::FormatarData(fab));
    X::AdicionarTag(rastro, "dVal", X::FormatarData(val));
    X::AdicionarNo(prod, rastro);
}

// Counterpart of GerarRastro for when the 4.00 gates are not both met: the lot data sits directly
// in med, together with the maximum price, so each lot repeats that price.
void GerarMedPorLote(pugi::xml_document& documento, pugi::xml_node prod, const LinhaLote& l, const DateTime& fab,
                     const DateTime& val, double precoMaximo) {
    pugi::xml_node med = X::CriarNo(documento, "med");
    X::AdicionarTag(med, "nLote", foundation::Trim(l.codLote));
    X::AdicionarTag(med, "qLote", X::FormatarDecimal(3, l.quantidade));
    X::AdicionarTag(med, "dFab", X::FormatarData(fab));
    X::AdicionarTag(med, "dVal", X::FormatarData(val));
    X::AdicionarTag(med, "vPMC", X::FormatarDecimal(2, precoMaximo));
    X::AdicionarNo(prod, med);
}

void GerarMedPorRegistro(foundation::SqlConnection& conexao, pugi::xml_document& documento, pugi::xml_node prod,
                         double codRegistro, int isento, const std::string& motivo, double precoMaximo) {
    // Going through a 64-bit integer drops the decimal part; std::to_string on the double itself
    // would add ".000000" to the code.
    const std::string texto = std::to_string(static_cast<int64_t>(codRegistro));
    // The registration is written with 13 digits, so 123456 becomes 0000000123456. Copy then caps
    // a longer value at its first 13 characters.
    const std::string codigo =
        TextoLimpo(foundation::Copy(foundation::TFuncoesQuorvix::ZerosEsquerda(texto, 13), 1, 13));
    // Exemption takes precedence over a number: once the technical note's date is reached, an
    // exempt product is written as ISENTO even if it also has a registration.
    const bool isentoComData = PortasLeiaute::NT2018005Atingida(conexao) && isento == 1;
    // An item with no registration and no valid exemption gets no med node. This can still happen
    // after RegistroConsiderado accepted it, because the two functions test different date
    // settings.
    if (!isentoComData && (static_cast<int64_t>(codRegistro) == 0 || texto == "0")) return;
    pugi::xml_node med = X::CriarNo(documento, "med");
    if (isentoComData) {
        X::AdicionarTag(med, "cProdANVISA", "ISENTO");
        // The reason is cut to 255 characters, the length limit applied to this tag.
        X::AdicionarTag(med, "xMotivoIsencao", foundation::Copy(motivo, 1, 255));
    } else {
        X::AdicionarTag(med, "cProdANVISA", codigo);
    }
    X::AdicionarTag(med, "vPMC", X::FormatarDecimal(2, precoMaximo));
    X::AdicionarNo(prod, med);
}

// Decides whether an item deserves a med group at all. A positive registration is enough and skips
// the date lookups; an exemption counts once either of the two dates has been reached.
bool RegistroConsiderado(foundation::SqlConnection& conexao, double codRegistro, int isento) {
    if (codRegistro > 0) return true;
    return isento == 1 && (PortasLeiaute::DataParaDivAtingida(conexao, "DATA_NT_2018.005_1.0") ||
                           PortasLeiaute::DataParaDivAtingida(conexao, "NOTATECNICA_2018.005_1.10"));
}

// In this module, fuel origin groups are not generated, and lots are not searched for in imported
// or returned orders.
bool ModuloNFC() { return foundation::GetSessao().getModulo() == "NFC"; }

}  // namespace

// --- fuel -----------------------------------------------------------------

bool GruposCombustivelMedicamento::CFOPCombustivel(const std::string& cfop) {
    // These codes are matched as text, outside the numeric ranges further down. 1653 is accepted
    // here and 1658 by a range, while 1655 lies between them and is refused.
    static constexpr std::array<std::string_view, 8> kAvulsos = {"1651", "1652", "1653", "2651",
                                                                 "2652", "2653", "3651", "3652"};
    if (std::find(kAvulsos.begin(), kAvulsos.end(), cfop) != kAvulsos.end()) return true;
    if (cfop == "3653" || cfop == "7651" || cfop == "7654" || cfop == "7667") return true;
    int n = 0;
    // The length test runs before the conversion, so a code with a dot or an extra leading zero,
    // such as "5.656" or "05656", is refused instead of being read as a number. Both range ends
    // are included.
    if (cfop.size() != 4 || !foundation::TentarTextoParaInteiro(cfop, n)) return false;
    return (n >= 1658 && n <= 1664) || (n >= 2658 && n <= 2664) || (n >= 5651 && n <= 5667) ||
           (n >= 6651 && n <= 6667);
}

std::string GruposCombustivelMedicamento::GrupoCombustivel(foundation::SqlConnection& conexao,
                                                           const std::string& codEmpresa) {
    // A company without a PARAMECF row yields an empty group instead of an error.
    SqlQuery q(conexao, "SELECT GRUPOCOMBUSTIVEL FROM PARAMECF WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("GRUPOCOMBUSTIVEL").AsString();
}

bool GruposCombustivelMedicamento::UnidadeTribMonofasico(foundation::SqlConnection& conexao,
                                                         const std::string& codProdANP, std::string& unidade) {
    // The output unit is written only when the method returns true. An empty code, an unknown one
    // or one not flagged as single-phase leaves the caller's value untouched.
    if (codProdANP.empty()) return false;
    try {
        SqlQuery q(conexao, "SELECT UNIDADETRIB FROM PRODUTOANP  WHERE CODPRODANP = :CODPRODANP AND ANPMONOFASICO = 1 ");
        q.ParamByName("CODPRODANP").SetString(codProdANP);
        q.Open();
        if (q.Eof()) return false;
        unidade = q.FieldByName("UNIDADETRIB").AsString();
        return true;
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string("Falha ao verificar tipo de operação.") + e.what());
    }
}

bool GruposCombustivelMedicamento::GeraOrigemCombustivel(foundation::SqlConnection& conexao,
                                                         const std::string& codProdANP) {
    // The cheap tests come first, so items without an ANP code, and the whole NFC module, never
    // reach the database.
    if (codProdANP.empty() || ModuloNFC()) return false;
    try {
        SqlQuery q(conexao, "SELECT GERAORIGCOMB FROM PRODUTOANP  WHERE CODPRODANP = :CODPRODANP AND ANPMONOFASICO = 1 ");
        q.ParamByName("CODPRODANP").SetString(codProdANP);
        q.Open();
        return !q.Eof() && q.FieldByName("GERAORIGCOMB").AsInteger() == 1;
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string("Falha ao verificar Origem Combustivel ANP Monofasico.") + e.what());
    }
}

void GruposCombustivelMedicamento::GerarGrupoComb(foundation::SqlConnection& conexao, SqlQuery& itens,
                                                  pugi::xml_document& documento, pugi::xml_node prod,
                                                  const ContextoGeracao& contexto) {
    const std::string codProd = itens.FieldByName("CODPROD").AsString();
    const std::string cfop = itens.FieldByName("CFOP").AsString();
    const std::string codANP = foundation::Trim(itens.FieldByName("CODPRODANP").AsString());
    // A fuel CFOP makes the ANP code mandatory, and the error tells the user where to enter it.
    // The reverse does not hold: an item with an ANP code gets the group whatever its CFOP.
    if (CFOPCombustivel(cfop) && codANP.empty())
        throw foundation::Erro("O código de produto ANP não foi encontrado para o produto (" + codProd + ")." +
                               "\r" +
                               "Verifique no cadastro do produto se esta informado o campo \"Produto ANP\" na aba "
                               "complementos corretamente.");
    if (codANP.empty()) return;

    pugi::xml_node comb = X::CriarNo(documento, "comb");
    // From here on the tags follow the sequence fixed by the invoice schema, so a new one has to
    // be inserted at its schema position and not simply appended.
    X::AdicionarTag(comb, "cProdANP", codANP);
    auto bo = foundation::TParametrosBO::getInstancia(&conexao);
    const auto paranfce = bo->getParanfce(contexto.codEmpresa);
    // Either setting is enough: the general NF-e gate or the NFC-e parameters of the company.
    // Without both, the description and the gas shares are left out.
    if (PortasLeiaute::LeiauteNFe400(conexao, contexto.codEmpresa) ||
        (paranfce && paranfce->Versaolayout == "4.00")) {
        X::AdicionarTag(comb, "descANP", TextoLimpo(itens.FieldByName("DESCPRODANP").AsString()));
        // The three shares and the starting value are written for this one product code; other
        // codes get the description alone.
        if (codANP == "210203001") {
            X::AdicionarTag(comb, "pGLP", X::FormatarDecimal(4, itens.FieldByName("PERCGLPDERIVADO").AsFloat()));
            X::AdicionarTag(comb, "pGNn", X::FormatarDecimal(4, itens.FieldByName("PERCGASNATURAL").AsFloat()));
            X::AdicionarTag(comb, "pGNi",
                            X::FormatarDecimal(4, itens.FieldByName("PERCGASNATURALINTERNACIONAL").AsFloat()));
            X::AdicionarTag(comb, "vPart", X::FormatarDecimal(2, itens.FieldByName("VALORPARTIDAANP").AsFloat()));
        }
    }
    // UFCons is required by the schema: without a consumer's state the
    // sale is consumed in the issuer's state.
    std::string ufCons = contexto.ufConsumidor;
    if (ufCons.empty()) ufCons = X::EstadoFilial(conexao, contexto.codEmpresa);
    X::AdicionarTag(comb, "UFCons", ufCons);

    std::shared_ptr<const foundation::TParamecf> paramecf;
    try {
        paramecf = bo->getParamecf();
    } catch (const foundation::Erro&) {
        // no logged branch: no fiscal-printer settings
    }
    // Needs both the filling-station flag and one of these two CFOPs. The call sits here because
    // the readings belong inside comb, after UFCons and before pBio.
    if (paramecf && paramecf->Usaposto == "S" && (cfop == "5656" || cfop == "5667"))
        GerarGrupoEncerrante(conexao, documento, comb, itens, itens.FieldByName("CODGRADE").AsString(), codProd,
                             itens.FieldByName("SERIE").AsString(), itens.FieldByName("NUMNF").AsString(),
                             contexto.codEmpresa);
    const double percBio = itens.FieldByName("PERCBIO").AsFloat();
    // The threshold treats tiny values as zero, so a share of 0.001 or less produces no tag.
    if (percBio > 0.001) X::AdicionarTag(comb, "pBio", X::FormatarDecimal(4, percBio));

    // Stays null when no branch is logged in. The origin group needs the branch's state, so it is
    // then skipped while the rest of comb is still written.
    std::shared_ptr<const foundation::TFiliais> filial;
    try {
        filial = foundation::GetSessao().getFilialLogada();
    } catch (const foundation::Erro&) {
    }
    // The null test comes first and saves the product query when there is no branch. A single
    // origin entry is written, giving the full 100 percent to the branch's state.
    if (filial && GeraOrigemCombustivel(conexao, codANP)) {
        pugi::xml_node orig = X::CriarNo(documento, "origComb");
        X::AdicionarTag(orig, "indImport", "0");
        X::AdicionarTag(orig, "cUFOrig", std::to_string(X::CodigoIBGEUF(filial->Estado)));
        X::AdicionarTag(orig, "pOrig", X::FormatarDecimal(4, 100));
        X::AdicionarNo(comb, orig);
    }
    // The group joins the product only after its children are in place, so an error thrown above
    // does not leave a partial comb under prod.
    X::AdicionarNo(prod, comb);
}

void GruposCombustivelMedicamento::GerarGrupoEncerrante(foundation::SqlConnection& conexao,
                                                        pugi::xml_document& documento, pugi::xml_node comb,
                                                        SqlQuery& itens, const std::string& codGrade,
                                                        const std::string& codProd, const std::string& serie,
                                                        const std::string& numNF, const std::string& codEmpresa) {
    // Failures in this block end in a warning on screen and not in an exception, so a problem
    // reading the fuelling records costs the encerrante group but does not stop the note.
    try {
        const std::string grupo = GrupoCombustivel(conexao, codEmpresa);
        // Whether the item belongs to the company's fuel group steers three later choices: the
        // filter by nozzle, the nBomba tag and the source of the meter readings.
        const bool doGrupo = itens.FieldByName("CODGRUPO").AsString() == grupo;
        // The codes are cut by position. For the tank, two characters from position 2 and five
        // from position 4 are joined, so "A1234567" gives "234567".
        SqlQuery q(conexao,
                   "SELECT SUBSTRING(MVABAST.CODBICO FROM 4 FOR 5) AS NBICO, "
                   "SUBSTRING(BOMBAS.CODBICO FROM 1 FOR 2) AS NBOMBA, "
                   "SUBSTRING(BOMBAS.CODTANQUE FROM 2 FOR 2) || SUBSTRING(BOMBAS.CODTANQUE FROM 4 FOR 5) AS NTANQUE, "
                   "MVABAST.ENCERRANTEINICIAL, MVABAST.ENCERRANTEFINAL "
                   "FROM MVABAST INNER JOIN BOMBAS ON BOMBAS.CODBICO = MVABAST.CODBICO "
                   "WHERE MVABAST.NUMNF = :NUMNF AND MVABAST.SERIE = :SERIE AND MVABAST.CODPROD = :CODPROD "
                   "AND MVABAST.CODGRADE = :CODGRADE" +
                       std::string(doGrupo ? " AND MVABAST.CODBICO = :CODBICO" : ""));
        q.ParamByName("NUMNF").SetString(numNF);
        q.ParamByName("SERIE").SetString(serie);
        q.ParamByName("CODPROD").SetString(codProd);
        q.ParamByName("CODGRADE").SetString(codGrade);
        // CODBICO exists in the statement only when the filter was appended, so this condition
        // must stay the same as the one that builds the SQL.
        if (doGrupo) q.ParamByName("CODBICO").SetString(itens.FieldByName("CODBICO").AsString());
        q.Open();
        // An item without a fuelling record gets no group and no message. When several rows match,
        // the first one is used.
        if (q.Eof()) return;
        pugi::xml_node enc = X::CriarNo(documento, "encerrante");
        X::AdicionarTag(enc, "nBico", q.FieldByName("NBICO").AsString());
        if (doGrupo) X::AdicionarTag(enc, "nBomba", q.FieldByName("NBOMBA").AsString());
        X::AdicionarTag(enc, "nTanque", q.FieldByName("NTANQUE").AsString());
        // Items of the fuel group carry their own readings in the item row; for the others they
        // come from the fuelling record just found.
        const SqlQuery& origem = doGrupo ? itens : q;
        X::AdicionarTag(enc, "vEncIni", X::FormatarDecimal(3, origem.FieldByName("ENCERRANTEINICIAL").AsFloat()));
        X::AdicionarTag(enc, "vEncFin", X::FormatarDecimal(3, origem.FieldByName("ENCERRANTEFINAL").AsFloat()));
        X::AdicionarNo(comb, enc);
    } catch (const std::exception&) {
        foundation::ExibirMensagem("Erro ao verificar abastecimentos na tabela MVABAST.", foundation::ui::TipoMensagem::Alerta,
                                   foundation::ui::BotoesMensagem::Ok);
    }
}

// --- lots and medicines ---------------------------------------------------

GruposCombustivelMedicamento::LotesDoPedido::LotesDoPedido(foundation::SqlConnection& conexao,
                                                           const std::string& codEmpresa, const std::string& tipoMov,
                                                           const std::string& documento)
    : codEmpresa_(codEmpresa),
      tipoMov_(tipoMov),
      documento_(documento),
      leitura_(conexao, "SELECT LOTEMOVBAIXA.CODPROD, LOTEMOVBAIXA.ID_ITEM, " + kLotesDoPedido + kOrdemLotes,
               {"CODPROD", "ID_ITEM"}) {
    // The select adds CODPROD and ID_ITEM and omits the per-item conditions, so one read covers
    // the whole order and the key separates its items. The values bound here are the ones kept in
    // the members, which ties the rows to the order this object stands for.
    leitura_.ParamByName("CODEMPRESA").SetString(codEmpresa);
    leitura_.ParamByName("TIPOMOV").SetString(tipoMov);
    leitura_.ParamByName("DOCUMENTO").SetString(documento);
}

void GruposCombustivelMedicamento::GerarGruposLote(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                                   SqlQuery& itens, SqlQuery& cabecalho, SqlQuery& operacao,
                                                   pugi::xml_node prod, const std::string& codEmpresa,
                                                   LotesDoPedido* lotesDoPedido) {
    // The work runs in three stages: find the item's lots, write one group per lot, then add at
    // most one med with the registration. The later stages depend on whether the first found
    // anything.
    const std::string codProd = itens.FieldByName("CODPROD").AsString();
    const int idItem = itens.FieldByName("ID_ITEM").AsInteger();
    const std::string codPedido = Campo(cabecalho, "CODPEDIDO");
    const std::string tipoPedido = Campo(cabecalho, "TIPOPEDIDO");
    // A header with neither order number nor order type, whether blank or not selected, is taken
    // as a note billing several orders, whose lots are found through NFEPEDI.
    const bool agrupada = codPedido.empty() && tipoPedido.empty();
    const double precoMaximo = itens.FieldByName("PRECOMAXVENDA").AsFloat();

    std::vector<LinhaLote> lotes;
    if (agrupada) {
        lotes = LotesDaNota(conexao, codEmpresa, Campo(cabecalho, "NUMNF"), Campo(cabecalho, "SERIE"), codProd);
    } else {
        // The shared read is used when it was supplied and De accepts this company, type and
        // order; otherwise the item is queried on its own. Passing null is therefore valid and
        // merely costs one query per item.
        lotes = lotesDoPedido && lotesDoPedido->De(codEmpresa, tipoPedido, codPedido)
                    ? LotesDoItem(*lotesDoPedido, codProd, idItem)
                    : LotesDoItemDoPedido(conexao, codEmpresa, tipoPedido, codPedido, codProd, idItem);
        const std::string tipoImportado = Campo(cabecalho, "TIPOPEDIDOIMPORTADO");
        const std::string codImportado = Campo(cabecalho, "CODPEDIDOIMPORTADO");
        // First fallback: an order created from another may have its lots recorded under the
        // source order. A lot found earlier stops the search, so sources are never combined.
        if (lotes.empty() && !ModuloNFC() && !codImportado.empty()) {
            std::string empresaImportada = Campo(cabecalho, "CODEMPRESAIMPORTADO");
            if (empresaImportada.empty()) empresaImportada = codEmpresa;
            // Remains empty when the source order has no matching item, and the second lot query
            // is then skipped.
            std::optional<int> idImportado;
            try {
                SqlQuery q(conexao,
                           "SELECT ID_ITEM FROM PEDIDOI WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO "
                           "AND CODPEDIDO = :CODPEDIDO AND CODPROD = :CODPROD AND SEQUENCIA = :SEQUENCIA");
                q.ParamByName("CODEMPRESA").SetString(empresaImportada);
                q.ParamByName("TIPOPEDIDO").SetString(tipoImportado);
                q.ParamByName("CODPEDIDO").SetString(codImportado);
                q.ParamByName("CODPROD").SetString(codProd);
                // The item number of this order is matched against the sequence in the source
                // order, whose own ID_ITEM may differ. Item 3 here can find the row with SEQUENCIA
                // 3 and ID_ITEM 7, and the lots are then read with 7.
                q.ParamByName("SEQUENCIA").SetInteger(idItem);
                q.Open();
                if (!q.Eof()) idImportado = q.FieldByName("ID_ITEM").AsInteger();
            } catch (const std::exception& e) {
                throw foundation::Erro(std::string("Houve um erro ao consultar as séries.") + "\r" + e.what());
            }
            if (idImportado)
                lotes = LotesDoItemDoPedido(conexao, empresaImportada, tipoImportado, codImportado, codProd, *idImportado);
        }
        const std::string codDevolucao = Campo(cabecalho, "CODPEDIDODEVOLUCAO");
        // Last fallback, for returns: the lots of the order being returned, looked up under the
        // current company and with the item number unchanged.
        if (lotes.empty() && !ModuloNFC() && !codDevolucao.empty())
            lotes = LotesDoItemDoPedido(conexao, codEmpresa, Campo(cabecalho, "TIPOPEDIDODEVOLUCAO"), codDevolucao, codProd,
                                  idItem);
    }

    // Both gates must be open for lots to go into rastro. The same flag governs the med by
    // registration below, so the two forms of med are not mixed within one item.
    const bool leiaute400 = PortasLeiaute::LeiauteNFe400(conexao, codEmpresa) && PortasLeiaute::NT15Atingida(conexao);
    // This loop runs before the registration med is added because the schema places rastro ahead
    // of med inside prod.
    for (const LinhaLote& l : lotes) {
        const auto [fab, val] = DatasDoLote(conexao, l, codProd);
        // Both dates are required by the layout: a lot without them cannot be described.
        if (!DataPreenchida(fab) || !DataPreenchida(val))
            throw foundation::Erro("O lote " + foundation::Trim(l.codLote) + " do item " +
                                   std::to_string(X::ItemEmMontagem(documento)) + ", produto " + codProd +
                                   ", da nota fiscal " + Campo(cabecalho, "NUMNF") +
                                   " não tem as datas de fabricação e de validade, nem no movimento nem no "
                                   "cadastro de lotes");
        if (leiaute400)
            GerarRastro(documento, prod, l, fab, val);
        else
            GerarMedPorLote(documento, prod, l, fab, val, precoMaximo);
    }

    // A grouped note is never treated as a return here, whatever the operation says.
    const bool devolucao = !agrupada && Campo(operacao, "DEVVENDA") == "S";
    if (devolucao && !lotes.empty()) {
        SqlQuery q(conexao, std::string("SELECT ") + kColunasAnvisa + "FROM PRODUTO WHERE CODPROD = :CODPROD");
        q.ParamByName("CODPROD").SetString(codProd);
        q.Open();
        // If the product row is missing, the lots keep the registration values read along with
        // them.
        if (!q.Eof())
            for (LinhaLote& l : lotes) {
                l.codRegistroAnvisa = q.FieldByName("CODREGISTROANVISA").AsFloat();
                l.isentoAnvisa = q.FieldByName("ISENTOANVISA").AsInteger();
                l.motivoIsencao = q.FieldByName("MOTIVOISENTOANVISA").AsString();
            }
    }

    // Without the newer layout, the loop has already written a med for each lot, and a further one
    // would repeat the price.
    if (!leiaute400) return;
    if (!lotes.empty()) {
        // The lots of an item belong to one product and the registration comes from the product
        // record, so the first lot speaks for all of them.
        const LinhaLote& p = lotes.front();
        if (RegistroConsiderado(conexao, p.codRegistroAnvisa, p.isentoAnvisa))
            GerarMedPorRegistro(conexao, documento, prod, p.codRegistroAnvisa, p.isentoAnvisa, p.motivoIsencao,
                                precoMaximo);
    } else if (devolucao) {
        // A return without lots still reports the registration, taken from the item row. A sale
        // without lots writes no med at all.
        const double cod = itens.FieldByName("CODREGISTROANVISA").AsFloat();
        const int isento = itens.FieldByName("ISENTOANVISA").AsInteger();
        if (RegistroConsiderado(conexao, cod, isento))
            GerarMedPorRegistro(conexao, documento, prod, cod, isento,
                                itens.FieldByName("MOTIVOISENTOANVISA").AsString(), precoMaximo);
    }
}

std::string GruposCombustivelMedicamento::DescricaoLotes(foundation::SqlConnection& conexao,
                                                         const std::string& codEmpresa, const std::string& tipoMov,
                                                         const std::string& documento, const std::string& codProd,
                                                         int idItem, bool usarTabelaLotes) {
    std::vector<LinhaLote> lotes;
    if (usarTabelaLotes) {
        // The MVLOTES path serves type 51 alone, and the query then looks for the rows under type
        // 06. Other types return empty text without touching the database.
        if (tipoMov != "51") return "";
        SqlQuery q(conexao,
                   "SELECT CODLOTE, QUANTIDADE, DT_FABRICACAO, DT_VALIDADE FROM MVLOTES "
                   "WHERE CODEMPRESA = :CODEMPRESA AND TIPOMOV = '06' AND DOCUMENTO = :DOCUMENTO "
                   "AND CODPROD = :CODPROD AND ID_ITEM = :ID_ITEM ORDER BY CODLOTE");
        q.ParamByName("CODEMPRESA").SetString(codEmpresa);
        q.ParamByName("DOCUMENTO").SetString(documento);
        q.ParamByName("CODPROD").SetString(codProd);
        q.ParamByName("ID_ITEM").SetInteger(idItem);
        lotes = LerLotes(q, codEmpresa);
    } else {
        lotes = LotesDoItemDoPedido(conexao, codEmpresa, tipoMov, documento, codProd, idItem);
    }
    return TextoDosLotes(conexao, lotes, codProd);
}

std::string GruposCombustivelMedicamento::DescricaoLotes(foundation::SqlConnection& conexao, LotesDoPedido& lotes,
                                                         const std::string& codProd, int idItem) {
    // Gives the same text as the other overload without a lot query per item, as the rows come
    // from the order's shared read; the lot master is still consulted for each lot.
    return TextoDosLotes(conexao, LotesDoItem(lotes, codProd, idItem), codProd);
}

std::string GruposCombustivelMedicamento::TextoLotesItem(foundation::SqlConnection& conexao,
                                                         const std::string& codEmpresa, const std::string& numNF,
                                                         const std::string& serie, const std::string& codProd) {
    std::vector<LinhaLote> lotes = LotesDaNota(conexao, codEmpresa, numNF, serie, codProd);
    // With no orders linked to the note, the lots are looked for under the note itself, whose
    // document key is its number followed by CE: note 1234 is searched as 1234CE. There is no item
    // filter, so two items with the same product get the same text.
    if (lotes.empty()) {
        SqlQuery q(conexao,
                   "SELECT CODLOTE, QUANTIDADE, DT_FABRICACAO, DT_VALIDADE FROM LOTEMOVBAIXA "
                   "WHERE TIPOMOV = '51' AND DOCUMENTO = :DOCUMENTO AND CODEMPRESA = :CODEMPRESA "
                   "AND CODPROD = :CODPROD ORDER BY CODLOTE");
        q.ParamByName("DOCUMENTO").SetString(numNF + "CE");
        q.ParamByName("CODEMPRESA").SetString(codEmpresa);
        q.ParamByName("CODPROD").SetString(codProd);
        lotes = LerLotes(q, codEmpresa);
    }
    return TextoDosLotes(conexao, lotes, codProd);
}

}  // namespace emission
