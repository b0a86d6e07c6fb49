/*
 * Finds one product from a typed or scanned value by trying a fixed sequence of searches until one
 * returns a row, then copies that row into a TProduto. The steps share one query object, which the
 * successful step leaves open on its first row for the fill. Before a search, the value is checked
 * against the column types in the database catalog, and comparisons the column cannot take are
 * left out. A full search then loads the sub-records by product code, while a short one stops
 * after the fill.
 */
#include "foundation/erp/produto_dao.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/parametro_texto.h"
#include "foundation/logging/logs.h"
#include "foundation/parameters/para_pesq.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace foundation {
namespace {

// Guards names that go into the SQL text itself, where a parameter cannot stand: a letter first,
// then letters, digits, _ or $.
bool IdentificadorSimples(const std::string& nome) {
    // The cast matters for accented letters: where char is signed they are negative, and isalpha
    // is undefined for such values.
    if (nome.empty() || !std::isalpha(static_cast<unsigned char>(nome[0]))) return false;
    for (char c : nome) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
    }
    return true;
}

// Whether a text column of `tamanho` characters (0: not text) can hold the
// value; trailing blanks do not count, as the database drops them.
bool CabeEm(const std::string& valor, int tamanho) {
    const size_t fim = valor.find_last_not_of(' ');
    // For "AB  " the last nonblank is at 1, so two characters are measured; a value of blanks
    // alone gives npos and counts as length 0.
    return tamanho <= 0 || Length(std::string_view(valor).substr(0, fim == std::string::npos ? 0 : fim + 1)) <= tamanho;
}

// RDB$FIELD_TYPE of the number columns.
constexpr int kSmallint = 7, kInteger = 8, kBigint = 16, kFloat = 10, kDouble = 27;

// The product code followed by the grade code, as the grade step compares it.
constexpr int kTamanhoCodigoComGrade = 50;

// The short column set.
const char* const kColunasCurtas[] = {
    "Codprod",    "Ativo",        "Referencia",    "Reffabricante", "Descricao",     "Descricao2",
    "Descricao3", "Codgrupo",     "Codsubgrupo",   "Tipoprod",      "Codclasfis",    "Unidadeent",
    "Unidadesaida", "Preco",      "Controlelote",  "Grade",         "Controleserie", "EscalaRelevante",
    "CodTipoProduto",
};

// The prefix is needed in a join, where Codprod exists in both PRODUTO and PRODGRADE and would be
// ambiguous without it.
std::string ListaCurta(const char* prefixo) {
    std::string lista;
    for (const char* coluna : kColunasCurtas) {
        if (!lista.empty()) lista += ", ";
        lista += std::string(prefixo) + coluna;
    }
    return lista;
}

// The column of a search key caption; empty for any other caption.
std::string ColunaDaChave(const std::string& legenda) {
    // The match is exact, case and accents included, so this source and the stored captions must
    // use the same text encoding.
    if (legenda == "Código Produto") return "CODPROD";
    if (legenda == "Referência") return "REFERENCIA";
    if (legenda == "Referência Fabricante") return "REFFABRICANTE";
    return "";
}

// Reads the columns of kColunasCurtas, so a column added there needs a line here and the reverse.
// It also works on the wider rows of the later steps, since fields are taken by name.
void PreencherCurto(const SqlQuery& q, TProduto& p) {
    p.Codprod = q.FieldByName("Codprod").AsString();
    p.Ativo = q.FieldByName("Ativo").AsString();
    p.Referencia = q.FieldByName("Referencia").AsString();
    p.Reffabricante = q.FieldByName("Reffabricante").AsString();
    p.Descricao = q.FieldByName("Descricao").AsString();
    p.Descricao2 = q.FieldByName("Descricao2").AsString();
    p.Descricao3 = q.FieldByName("Descricao3").AsString();
    p.Codgrupo = q.FieldByName("Codgrupo").AsString();
    p.Codsubgrupo = q.FieldByName("Codsubgrupo").AsString();
    p.Tipoprod = q.FieldByName("Tipoprod").AsString();
    p.Codclasfis = q.FieldByName("Codclasfis").AsString();
    p.Unidadeent = q.FieldByName("Unidadeent").AsString();
    p.Unidadesaida = q.FieldByName("Unidadesaida").AsString();
    p.Controlelote = q.FieldByName("Controlelote").AsString();
    p.Controleserie = q.FieldByName("Controleserie").AsString();
    p.Codtipoproduto = q.FieldByName("Codtipoproduto").AsString();
    p.Preco = q.FieldByName("Preco").AsFloat();
    p.Grade = q.FieldByName("Grade").AsInteger();
    p.EscalaRelevante = q.FieldByName("EscalaRelevante").AsInteger();
}

void PreencherCompleto(const SqlQuery& q, TProduto& p) {
    ReadRow(q, p, NullColumns::Clear);
    // A factor of 1 leaves a quantity unchanged whether it is multiplied or divided, whereas 0
    // would wipe it out or divide by zero.
    if (p.Fatorconversao == 0) p.Fatorconversao = 1;
    if (p.Multdivide.empty()) p.Multdivide = "M";
    // Statements for a full fill must therefore supply this column; those without a grade to
    // report select a null CAST under its name.
    p.CodGradePesquisa = q.FieldByName("CODGRADEPESQUISA").AsString();
}

// Builds a product that exists in memory alone: nothing is stored, and the sub-records keep their
// defaults because no lookup follows.
std::unique_ptr<TProduto> Provisorio(const std::string& valor, const std::string& tipoprod,
                                     const std::string& codtipoproduto) {
    const std::string ativo = "S", unidade = "UN";
    auto p = std::make_unique<TProduto>();
    p->Codprod = valor;
    p->Ativo = ativo;
    p->Unidadeent = unidade;
    p->Unidadesaida = unidade;
    p->Tipoprod = tipoprod;
    p->Codtipoproduto = codtipoproduto;
    return p;
}

}  // namespace

// The settings are not read here but at the start of each search, so a later change of parameters
// or session takes effect without a new object. The connection must outlive this object.
TProdutoDaoImpl::TProdutoDaoImpl(SqlConnection* conexao)
    : conexao_(conexao), configuracao_([conexao] { return LerConfigPesquisaProduto(*conexao); }) {}

// Takes the settings from the caller's function instead, so a search can run without the parameter
// records or the session.
TProdutoDaoImpl::TProdutoDaoImpl(SqlConnection* conexao, FonteConfiguracao configuracao)
    : conexao_(conexao), configuracao_(std::move(configuracao)) {}

// Runs one step on the shared query. Closing comes first because an earlier step may have left it
// open, and the parameters come after the text that names them. On true the query stands on the
// first row, ready to be read.
bool TProdutoDaoImpl::Executar(SqlQuery& query, const std::string& sql, const SqlParametros& parametros) {
    query.Close();
    query.SetSQL(sql);
    for (const auto& [nome, valor] : parametros) query.ParamByName(nome).SetValue(valor);
    query.Open();
    return !query.IsEmpty();
}

// Asks the catalog once per table and answers from memory afterwards, so a column added while this
// object lives is not noticed. The table name must be in upper case, as the catalog stores it.
const std::map<std::string, TProdutoDaoImpl::Coluna>& TProdutoDaoImpl::ColunasDe(const std::string& tabela) {
    auto [it, nova] = colunas_.try_emplace(tabela);
    if (nova) {
        // CHAR (14) and VARCHAR (37) hold a length in characters.
        SqlQuery q(*conexao_,
                   "SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO,"
                   " CASE WHEN F.RDB$FIELD_TYPE IN (14, 37)"
                   " THEN COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) ELSE 0 END AS TAMANHO,"
                   " COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA"
                   " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                   " WHERE RF.RDB$RELATION_NAME = :TABELA");
        q.ParamByName("TABELA").SetString(tabela);
        // Keys are in upper case, so callers must look columns up that way.
        for (q.Open(); !q.Eof(); q.Next())
            it->second[UpperCase(q.FieldByName("NOME").AsString())] = {
                q.FieldByName("TIPO").AsInteger(), q.FieldByName("TAMANHO").AsInteger(),
                q.FieldByName("ESCALA").AsInteger()};
    }
    return it->second;
}

// Tells whether the value can be compared with the column at all, so that an overlong barcode or a
// word against a number column skips the comparison instead of making the statement fail.
bool TProdutoDaoImpl::Cabe(const std::string& valor, const std::string& tabela, const std::string& coluna) {
    const auto& colunas = ColunasDe(tabela);
    auto it = colunas.find(coluna);
    // An unknown column passes, which leaves the verdict to the database.
    if (it == colunas.end()) return true;
    const Coluna& c = it->second;
    // The database reads no decimal comma in a number.
    const bool numero = valor.find(',') == std::string::npos;
    // A number column takes a value the shared reader reads as a number
    // within the column's range (SMALLINT, INTEGER and BIGINT, with their
    // scale; FLOAT and DOUBLE PRECISION); other columns are compared as
    // the database compares them.
    const auto inteiro = [&](int64_t minimo, int64_t maximo) {
        if (!numero) return false;
        try {
            // The limit applies to the stored units, not to the value as typed: in a SMALLINT of
            // scale -2, 400 becomes 40000 units, above 32767, and is refused.
            const int64_t unidades = SqlValue::Text(valor).AsDecimal(-c.escala).units;
            return unidades >= minimo && unidades <= maximo;
        } catch (const Erro&) {
            return false;
        }
    };
    switch (c.tipo) {
        case kSmallint: return inteiro(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
        case kInteger: return inteiro(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        case kBigint: return inteiro(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        case kFloat:
        case kDouble:
            if (!numero) return false;
            try {
                return std::isfinite(SqlValue::Text(valor).AsFloat());
            } catch (const Erro&) {
                return false;
            }
        // Types other than text were given length 0, so they pass.
        default: return CabeEm(valor, c.tamanho);
    }
}

// Only product codes that begin with the company code (or with its second
// character) match; the prefix goes in as a parameter.
std::string TProdutoDaoImpl::RestricaoEmpresa(const TConfigPesquisaProduto& cfg, SqlParametros& parametros) const {
    std::string prefixo;
    // For company "01", "S" gives the pattern "01%" and "E" gives "1%"; other settings add no
    // restriction.
    if (cfg.Codempresaprod == "S") prefixo = cfg.CodEmpresaLogada;
    else if (cfg.Codempresaprod == "E") prefixo = cfg.CodEmpresaLogada.size() >= 2 ? cfg.CodEmpresaLogada.substr(1, 1) : "";
    else return "";
    parametros.emplace_back("PREFIXOEMPRESA", SqlValue::Text(prefixo + "%"));
    // Begins with And, so it must follow a finished WHERE. Alternatives joined by OR before it
    // need parentheses, or the restriction would bind to the last one alone. The caller must pass
    // the extended parameter list on to the query.
    return " And (Produto.CodProd Like " + ParametroTexto("PREFIXOEMPRESA") + ")";
}

// The statement by field: `coluna` is a PRODUTO column name, checked by the caller.
std::string TProdutoDaoImpl::SqlPorCampo(const std::string& coluna, const std::string& valor, bool formaCurta,
                                         const TConfigPesquisaProduto& cfg) {
    const bool cabeNaColuna = Cabe(valor, "PRODUTO", coluna);
    // The short form searches grade barcodes as well, whatever Controlegrade says; the full form
    // does so with "S" only.
    const bool comJuncao = formaCurta || cfg.Controlegrade == "S";
    const bool cabeNaGrade = comJuncao && Cabe(valor, "PRODGRADE", "CODBARRA");
    // An empty text tells the caller that no comparison is possible and the step counts as not
    // found.
    if (!cabeNaColuna && !cabeNaGrade) return "";
    // A comparison with a column too short for the value is left out.
    std::string condicao;
    if (cabeNaGrade) condicao = "PRODGRADE.CODBARRA = :CODPROD";
    // When both fit, a search by REFERENCIA reads PRODGRADE.CODBARRA = :CODPROD OR
    // PRODUTO.REFERENCIA = :CODPROD.
    if (cabeNaColuna) condicao += (condicao.empty() ? "" : " OR ") + std::string("PRODUTO.") + coluna + " = :CODPROD";
    // The left join keeps products without grades. A product with several grades can come back
    // several times, but the fill reads just the first row.
    const std::string juncao =
        " FROM PRODUTO LEFT JOIN PRODGRADE ON PRODGRADE.CODPROD = PRODUTO.CODPROD WHERE (" + condicao + ")";
    if (formaCurta) return "SELECT " + ListaCurta("PRODUTO.") + juncao;
    if (cfg.Controlegrade == "S")
        return "SELECT PRODUTO.*, CAST(NULL AS VARCHAR(20)) AS CODGRADEPESQUISA" + juncao;
    // Every column of the full fill by name; an optional column only where
    // this database has it.
    std::string lista;
    for (const auto& p : TProduto::Properties().properties()) {
        if (p.optional && !ColunasDe("PRODUTO").count(UpperCase(p.name))) continue;
        lista += "PRODUTO." + p.name + ", ";
    }
    // The column test needs no check here: without the join the value must have fitted the column,
    // or the method would have returned above.
    return "SELECT " + lista + "CAST(NULL AS VARCHAR(20)) AS CODGRADEPESQUISA FROM PRODUTO WHERE PRODUTO." + coluna +
           " = :CODPROD";
}

// Each step runs only while nothing has been found, so their order decides which product wins when
// a value matches in more than one way, for example as a reference and as a barcode.
std::unique_ptr<TProduto> TProdutoDaoImpl::pesquisaProduto(const std::string& valor, const std::string& codFilial,
                                                           bool carregarDetalhe, bool somenteCodigo, bool formaCurta,
                                                           bool semPesquisaCodigo, bool somenteExistente) {
    // Read once, so that the steps of one search work with the same settings.
    const TConfigPesquisaProduto cfg = configuracao_();
    SqlQuery query(*conexao_);
    const bool codigoLongo = Length(Trim(valor)) > 6;

    // A search by a PRODUTO column; the product code has rules of its own.
    auto porCampo = [&](const std::string& coluna, bool curta, bool regrasDoCodigo) {
        std::string codigo = valor;
        if (regrasDoCodigo) {
            // Product codes are searched at six characters, so a longer value cannot be one; false
            // lets the next step try.
            if (semPesquisaCodigo || codigoLongo) return false;
            // Padded on the left to the stored width: "123" is searched as "000123".
            codigo = TFuncoes::ZerosEsquerda(valor, 6);
        }
        // The parameter is called CODPROD whatever the column, because SqlPorCampo writes that
        // name into its text.
        SqlParametros parametros{{"CODPROD", SqlValue::Text(codigo)}};
        std::string sql = SqlPorCampo(coluna, codigo, curta, cfg);
        if (sql.empty()) return false;
        sql += RestricaoEmpresa(cfg, parametros);
        return Executar(query, sql, parametros);
    };

    bool achou = false;
    bool ordemExecutada = false;

    // 1. The company's search order.
    if (!somenteCodigo) {
        auto ordem = TOrdempesquisaprodutoDaoImpl(conexao_).buscaPorEmpresa(cfg.CodEmpresaLogada);
        if (ordem) {
            // Set as soon as an order exists, even one without entries or hits, and this keeps
            // step 2 from running; the search keys of step 3 still do.
            ordemExecutada = true;
            for (int i = 0; i < ordem->Count() && !achou; ++i) {
                const std::string& campo = ordem->GetItem(i).Campopesquisa;
                // This exact spelling selects the rules of the code; another one, such as
                // "CODPROD", is treated as an ordinary column, without padding.
                if (campo == "CodProd") {
                    achou = porCampo("CODPROD", formaCurta, true);
                    continue;
                }
                const std::string coluna = UpperCase(Trim(campo));
                // Campopesquisa comes from the database and ends up in the SQL text, so it must be
                // a plain name and an existing column. A bad entry is logged and the next one
                // tried.
                if (!IdentificadorSimples(coluna) || !ColunasDe("PRODUTO").count(coluna)) {
                    GetLogArquivo().Erro("TProdutoDaoImpl",
                                         "Ordem de pesquisa de produto da empresa " + cfg.CodEmpresaLogada +
                                             ": o campo \"" + campo +
                                             "\" não é uma coluna da tabela PRODUTO; a entrada foi ignorada.");
                    continue;
                }
                achou = porCampo(coluna, formaCurta, false);
            }
        }
    }

    // 2. By code, when no search order ran.
    const std::string porCodigo = somenteCodigo ? TFuncoes::ZerosEsquerda(valor, 6) : valor;
    if (!achou && !ordemExecutada && Cabe(porCodigo, "PRODUTO", "CODPROD")) {
        SqlParametros parametros{{"CODPROD", SqlValue::Text(porCodigo)}};
        std::string sql = formaCurta
                              ? "SELECT " + ListaCurta("") + " FROM Produto WHERE CODPROD = :CODPROD"
                              : "SELECT Produto.*, CAST(NULL AS VARCHAR(20)) AS CodGradePesquisa FROM Produto"
                                " WHERE CODPROD = :CODPROD";
        sql += RestricaoEmpresa(cfg, parametros);
        achou = Executar(query, sql, parametros);
    }

    // 3. The search keys.
    for (const std::string* chave : {&cfg.Chave1, &cfg.Chave2, &cfg.Chave3}) {
        if (achou) break;
        const std::string coluna = ColunaDaChave(*chave);
        if (!coluna.empty()) achou = porCampo(coluna, formaCurta, coluna == "CODPROD");
    }

    // 4. Grade barcode, or product code followed by the grade code.
    if (!achou && CabeEm(valor, kTamanhoCodigoComGrade)) {
        std::string sql =
            "SELECT PRODUTO.*, PRODGRADE.CODGRADE AS CODGRADEPESQUISA"
            " FROM PRODUTO INNER JOIN PRODGRADE ON PRODGRADE.CODPROD = PRODUTO.CODPROD WHERE ";
        // If the value does not fit the barcode column, the comparison below still stands: product
        // 000123 with grade AB is found by "000123AB".
        if (Cabe(valor, "PRODGRADE", "CODBARRA")) sql += "UPPER(PRODGRADE.CODBARRA) = :CODBARRA OR ";
        sql += "CAST((PRODGRADE.CODPROD || UPPER(PRODGRADE.CODGRADE)) AS VARCHAR(" +
               std::to_string(kTamanhoCodigoComGrade) + ")) = :CODBARRA";
        achou = Executar(query, sql, {{"CODBARRA", SqlValue::Text(valor)}});
    }

    // 5. Barcode of a unit.
    if (!achou && Cabe(valor, "PRODUNID", "CODBARRA")) {
        SqlParametros parametros{{"CodBarra", SqlValue::Text(valor)}};
        std::string sql =
            "SELECT Produnid.Codbarra, Produto.*, CAST(NULL AS VARCHAR(20)) AS Codgradepesquisa"
            " FROM Produto LEFT JOIN Produnid ON Produto.Codprod = Produnid.Codprod WHERE ";
        // With prices per branch, a unit counts only if it belongs to the logged company, since
        // the same barcode may be registered for several.
        if (cfg.Precoporfilial == "S") {
            sql += "Produnid.Codbarra = :CodBarra And Produnid.Codempresa = :CodEmpr";
            parametros.emplace_back("CodEmpr", SqlValue::Text(cfg.CodEmpresaLogada));
        } else {
            sql += "CodBarra = :CodBarra";
        }
        achou = Executar(query, sql, parametros);
    }

    // 6. Former reference.
    if (!achou && Cabe(valor, "RELACIONAREFANT", "REFERENCIAANTIGA")) {
        if (Executar(query, "SELECT REFERENCIAATUAL FROM RELACIONAREFANT WHERE REFERENCIAANTIGA = :REFERENCIAANTIGA",
                     {{"REFERENCIAANTIGA", SqlValue::Text(valor)}})) {
            // Copied out before the next Executar, which closes this query and loses the row.
            const std::string atual = query.FieldByName("REFERENCIAATUAL").AsString();
            if (!Trim(atual).empty()) {
                SqlParametros parametros{{"CODPROD", SqlValue::Text(atual)}};
                // The full columns are requested even for a short search; PreencherCurto picks the
                // ones it needs.
                std::string sql = SqlPorCampo("REFERENCIA", atual, false, cfg);
                if (!sql.empty()) {
                    sql += RestricaoEmpresa(cfg, parametros);
                    achou = Executar(query, sql, parametros);
                }
            }
        }
    }

    // 7. Nothing found.
    if (!achou) {
        // The empty test must come before valor[0]. Without a match, "P123" yields a provisional
        // product of Tipoprod "R" and Codtipoproduto "00", and "S123" one of "S" and "09"; the
        // letter must be a capital.
        if (somenteExistente || valor.empty()) return nullptr;
        if (valor[0] == 'P') return Provisorio(valor, "R", "00");
        if (valor[0] == 'S') return Provisorio(valor, "S", "09");
        return nullptr;
    }

    auto produto = std::make_unique<TProduto>();
    if (formaCurta) {
        PreencherCurto(query, *produto);
        // Must follow the fill, which supplies the three flags.
        produto->TipoEstoque = TProduto::CalcularTipoEstoque(produto->Controleserie, produto->Controlelote, produto->Grade);
        return produto;
    }
    PreencherCompleto(query, *produto);
    produto->TipoEstoque = TProduto::CalcularTipoEstoque(produto->Controleserie, produto->Controlelote, produto->Grade);
    // The row has been copied, so the query can be released before the sub-records open their own
    // on the same connection.
    query.Close();
    CarregarSubRegistros(*produto, codFilial, carregarDetalhe, cfg);
    return produto;
}

// Needs Codprod and Codclasfis already filled. A lookup that runs overwrites the default record,
// with null if it finds no row; one that is skipped leaves the default in place.
void TProdutoDaoImpl::CarregarSubRegistros(TProduto& produto, const std::string& codFilial, bool carregarDetalhe,
                                           const TConfigPesquisaProduto& cfg) {
    if (!codFilial.empty()) {
        produto.Precofilial = TPrecofilialDaoImpl(conexao_).buscaPrecoFilial(codFilial, produto.Codprod);
    }
    if (carregarDetalhe) {
        produto.Produtodetalhe = TProdutodetalheDao(conexao_).buscaPorProduto(produto.Codprod);
    }
    // Units are selected by product and company together; the branch passed by the caller, not the
    // logged one, is used when prices are kept per branch.
    produto.Produnid = TProdunidDao(conexao_).buscaLista(
        " CodProd = " + ParametroTexto("CODPROD") + " And CodEmpresa = " + ParametroTexto("CODEMPRESA"),
        {{"CODPROD", SqlValue::Text(produto.Codprod)},
         {"CODEMPRESA", SqlValue::Text(cfg.Precoporfilial == "S" ? codFilial : "")}});
    // This DAO expects the whole clause, Where included. The time is cut from the session date so
    // that a price ending today still counts: at 15:30 a Datafinal stored as midnight would
    // otherwise already be past.
    produto.Precosespeciais = TPrecosespeciaisDao(conexao_).buscaLista(
        " Where Codprod      = " + ParametroTexto("CODPROD") +
            "\r   And Datainicial <= :DATASESSAO\r   And Datafinal   >= :DATASESSAO\r",
        {{"CODPROD", SqlValue::Text(produto.Codprod)}, {"DATASESSAO", SqlValue::Date(cfg.DataSessao.DateOnly())}});
    if (!produto.Codclasfis.empty()) {
        produto.Clasfisc = TClasfiscDao(conexao_).buscaPorCodigo(produto.Codclasfis);
    }
}

}  // namespace foundation
