#include "foundation/erp/nfsaidi_dao.h"

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/filiais_dao.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/erp/parametro_texto.h"
#include "foundation/erp/produto_dao.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace foundation {

std::string TNfsaidiDao::getSqlSelect() { return " Select * From Nfsaidi "; }

std::string TNfsaidiDao::getSqlSelectDistinto() { return "SELECT\nDISTINCT\nNFSAIDI.*\nFROM\nNFSAIDI"; }

std::unique_ptr<TColNfsaidi> TNfsaidiDao::buscaItensDaNota(const TNfsaidc& nota) {
    try {
        // The header's values go in as parameters; the series in the form it is stored in.
        SqlParametros parametros{
            {"CODEMPRESA", SqlValue::Text(nota.Codempresa ? nota.Codempresa->Codempresa : "")},
            {"TIPOPEDIDO", SqlValue::Text(nota.Tipopedido)},
            {"NUMNF", SqlValue::Text(nota.Numnf)},
        };
        std::string condicao = "Where CodEmpresa = " + ParametroTexto("CODEMPRESA") +
                               " AND tipoPedido = " + ParametroTexto("TIPOPEDIDO") +
                               " AND Numnf = " + ParametroTexto("NUMNF");
        if (!Trim(nota.Serie).empty()) {
            condicao += " and SERIE = " + ParametroTexto("SERIE");
            TIdentidadeNota(nota.Codempresa ? nota.Codempresa->Codempresa : "", nota.Numnf, nota.Serie)
                .Vincular(parametros, "", "", "SERIE");
        }
        condicao += "\nOrder By SEQUENCIA, ID_ITEM";
        return buscaItens(condicao, false, parametros);
    } catch (const std::exception& e) {
        throw Erro("\r" + std::string(e.what()));
    }
}

std::unique_ptr<TColNfsaidi> TNfsaidiDao::buscaItens(const std::string& condicao, bool distinto,
                                                     const SqlParametros& parametros) {
    SqlQuery query(*conexao_, distinto ? getSqlSelectDistinto() : getSqlSelect());
    if (!condicao.empty()) query.AddLine(condicao);
    for (const auto& [nome, valor] : parametros) query.ParamByName(nome).SetValue(valor);
    query.Open();
    if (query.IsEmpty()) return nullptr;

    auto itens = std::make_unique<TColNfsaidi>();
    TFiliaisDao filiais(*conexao_);
    TProdutoDaoImpl produtos(conexao_);
    for (; !query.Eof(); query.Next()) {
        auto item = std::make_unique<TNfsaidi>();
        ReadRow(query, *item, NullColumns::Clear);
        const std::string codEmpresa = query.FieldByName("CODEMPRESA").AsString();
        if (!codEmpresa.empty()) {
            item->Codempresa = filiais.buscaPorEmpresaUmaVez(codEmpresa);
            if (!item->Codempresa) {
                // A branch that is not registered keeps its code.
                item->Codempresa = std::make_unique<TFiliais>();
                item->Codempresa->Codempresa = codEmpresa;
            }
        }
        item->Serie = TIdentidadeNota::SerieMostradaDe(item->Serie);
        const std::string codProd = query.FieldByName("CODPROD").AsString();
        if (!codProd.empty()) item->Codprod = produtos.pesquisaProduto(codProd, "", true, true, false, false, false);
        itens->Add(std::move(item));
    }
    return itens;
}

namespace {

// How a wholesale discount row belongs to an item of NFSAIDI: its order
// (whole code or the six characters from the third), product and grade,
// and, when asked, its item number.
std::string AtacadoDoItem(bool porItem) {
    std::string sql =
            "             VALORESDESCONTOATACADO.CODEMPRESA = NFSAIDI.CODEMPRESA\n"
            "             AND VALORESDESCONTOATACADO.TIPOPEDIDO = NFSAIDI.TIPOPEDIDO\n"
            "             AND (VALORESDESCONTOATACADO.CODPEDIDO = NFSAIDI.CODPEDIDO\n"
            "                  OR VALORESDESCONTOATACADO.CODPEDIDO = SUBSTRING(NFSAIDI.CODPEDIDO FROM 3 FOR 6))\n"
            "             AND VALORESDESCONTOATACADO.CODPROD = NFSAIDI.CODPROD\n"
            "             AND VALORESDESCONTOATACADO.CODGRADE = NFSAIDI.CODGRADE\n";
    if (porItem) sql += "             AND VALORESDESCONTOATACADO.ID_ITEM = NFSAIDI.ID_ITEM\n";
    return sql;
}

// The wholesale discounts of an item of its own item number, as a subquery
// of NFSAIDI.
std::string DescontosAtacadoDoItem() {
    return "         (SELECT COALESCE(SUM(VLRDESCONTO), 0)\n"
           "            FROM VALORESDESCONTOATACADO\n"
           "           WHERE\n" +
           AtacadoDoItem(true);
}

// The items of one note not cancelled (joined to its header), by its key.
const char kItensDaNota[] =
            "  FROM NFSAIDI\n"
            " INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = NFSAIDI.CODEMPRESA\n"
            "                   AND NFSAIDC.NUMNF = NFSAIDI.NUMNF\n"
            "                   AND NFSAIDC.SERIE = NFSAIDI.SERIE\n"
            " WHERE NFSAIDI.CODEMPRESA = :CODEMPRESA\n"
            "   AND NFSAIDI.NUMNF = :NUMNF\n"
            "   AND NFSAIDI.SERIE = :SERIE\n";

}  // namespace

double TNfsaidiDao::getTotalDescontoItem(const TIdentidadeNota& nota, const std::string& codProd,
                                         const std::string& idItem) {
    // By product: the note's items of the product, read as the batch reads them.
    if (idItem.empty()) return getDescontosItensDaNota(nota, false).Total(codProd, "");
    try {
        // A NULL item discount counts as 0, so the wholesale discounts of the
        // item are summed all the same.
        const std::string sql =
            "SELECT COALESCE(SUM(COALESCE(NFSAIDI.DESCONTOVLR, 0) +\n" + DescontosAtacadoDoItem() +
            "         )), 0) AS DESCONTOITEM\n" + kItensDaNota +
            "   AND NFSAIDI.CODPROD = :CODPROD\n"
            "   AND NFSAIDI.ID_ITEM = :ID_ITEM\n"
            "   AND NFSAIDC.CANCELADO = 'N'";
        SqlQuery query(*conexao_, sql);
        nota.Vincular(query, "CODEMPRESA", "NUMNF", "SERIE");
        query.ParamByName("CODPROD").SetString(codProd);
        query.ParamByName("ID_ITEM").SetString(idItem);
        query.Open();
        return query.FieldByName("DESCONTOITEM").AsFloat();
    } catch (const std::exception& e) {
        throw Erro("Houve um problema ao consultar o total de desconto por item nessa NF.\r" + std::string(e.what()) +
                   "\r" + NomeClasseErro(e));
    }
}

namespace {

const char kErroDescontoItem[] = "Houve um problema ao consultar o total de desconto por item nessa NF.\r";

// A text compared with a VARCHAR column: trailing blanks do not count.
std::string SemBrancosAoFim(const std::string& texto) {
    size_t fim = texto.size();
    while (fim > 0 && texto[fim - 1] == ' ') --fim;
    return texto.substr(0, fim);
}

// An item number as the engine reads it for the INTEGER column.
std::string NumeroItem(const std::string& idItem) {
    const std::string texto = Trim(idItem);
    size_t i = texto.size() > 0 && (texto[0] == '+' || texto[0] == '-') ? 1 : 0;
    if (i == texto.size() || texto.size() > 11) throw Erro("O número do item \"" + idItem + "\" não é um inteiro.");
    for (size_t k = i; k < texto.size(); ++k)
        if (texto[k] < '0' || texto[k] > '9') throw Erro("O número do item \"" + idItem + "\" não é um inteiro.");
    return std::to_string(std::stoll(texto));
}

}  // namespace

std::string TDescontosItensNota::Chave(const std::string& codProd, const std::string& idItem) {
    return SemBrancosAoFim(codProd) + '\0' + idItem;
}

double TDescontosItensNota::Total(const std::string& codProd, const std::string& idItem) const {
    std::string chave;
    try {
        chave = Chave(codProd, porItem_ ? NumeroItem(idItem) : std::string());
    } catch (const std::exception& e) {
        throw Erro(kErroDescontoItem + std::string(e.what()) + "\r" + NomeClasseErro(e));
    }
    auto it = totais_.find(chave);
    return it == totais_.end() ? 0 : it->second;
}

TDescontosItensNota TNfsaidiDao::getDescontosItensDaNota(const TIdentidadeNota& nota, bool porItem) {
    try {
        // Each item's discount (NULL counts as 0) with the wholesale
        // discounts of its own item number. By product, the items' own
        // discounts, then every wholesale discount that belongs to one of
        // the product's items, once however many items it fits.
        const std::string sql =
            "SELECT NFSAIDI.CODPROD, NFSAIDI.ID_ITEM, COALESCE(NFSAIDI.DESCONTOVLR, 0)" +
            (porItem ? " +\n" + DescontosAtacadoDoItem() + "         )" : std::string()) + " AS DESCONTOITEM\n" +
            kItensDaNota +
            "   AND NFSAIDI.CODPROD IS NOT NULL\n"
            "   AND NFSAIDC.CANCELADO = 'N'\n"
            " ORDER BY NFSAIDI.ID_ITEM";
        TDescontosItensNota descontos;
        descontos.porItem_ = porItem;
        {
            SqlQuery query(*conexao_, sql);
            nota.Vincular(query, "CODEMPRESA", "NUMNF", "SERIE");
            for (query.Open(); !query.Eof(); query.Next()) {
                const std::string idItem =
                    porItem ? std::to_string(query.FieldByName("ID_ITEM").AsInt64()) : std::string();
                descontos.totais_[TDescontosItensNota::Chave(query.FieldByName("CODPROD").AsString(), idItem)] +=
                    query.FieldByName("DESCONTOITEM").AsFloat();
            }
        }
        if (porItem) return descontos;
        SqlQuery atacado(*conexao_,
                         "SELECT VALORESDESCONTOATACADO.CODPROD, VALORESDESCONTOATACADO.VLRDESCONTO\n"
                         "  FROM VALORESDESCONTOATACADO\n"
                         " WHERE VALORESDESCONTOATACADO.VLRDESCONTO IS NOT NULL\n"
                         "   AND EXISTS (SELECT 1\n" +
                             std::string(kItensDaNota) +
                             "   AND NFSAIDC.CANCELADO = 'N'\n"
                             "   AND\n" +
                             AtacadoDoItem(false) + ")");
        nota.Vincular(atacado, "CODEMPRESA", "NUMNF", "SERIE");
        for (atacado.Open(); !atacado.Eof(); atacado.Next())
            descontos.totais_[TDescontosItensNota::Chave(atacado.FieldByName("CODPROD").AsString(), "")] +=
                atacado.FieldByName("VLRDESCONTO").AsFloat();
        return descontos;
    } catch (const std::exception& e) {
        throw Erro(kErroDescontoItem + std::string(e.what()) + "\r" + NomeClasseErro(e));
    }
}

}  // namespace foundation
