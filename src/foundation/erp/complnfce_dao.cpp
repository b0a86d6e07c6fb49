#include "foundation/erp/complnfce_dao.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "foundation/database/entity_rows.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"

namespace foundation {

// The row as read: every property's value in table order, and the series
// exactly as the table holds it (the WHERE of the write-back uses it, so a
// series whose numeric form does not convert back still finds its row).
struct TComplnfce::Leitura {
    std::vector<SqlValue> valores;
    std::string serieGravada;
};

namespace {

constexpr size_t kPrimeiraNaoChave = 3;  // Codempresa, Numnfce and Serie come first

const std::string kWhereChave = " WHERE 1=1 AND CODEMPRESA = :CODEMPRESA AND NUMNFCE = :NUMNFCE AND SERIE = :SERIE";

// Long texts travel as text blobs.
constexpr std::array<std::string_view, 9> kTextosLongos = {
    "Nfceassinadaxml", "Retornoautorizacaoxml", "Cancelamentoxml", "Cancelassinadaxml", "Protnfeassinadaxml",
    "Sitservxml",      "Recebimentoxml",        "Xmllote",         "Qrcode"};

bool TextoLongo(std::string_view nome) {
    return std::find(kTextosLongos.begin(), kTextosLongos.end(), nome) != kTextosLongos.end();
}

const std::vector<PropertyInfo>& Colunas() { return TComplnfce::Properties().properties(); }

std::string Atribuicao(const PropertyInfo& p) { return "Complnfce." + p.name + " = :" + p.name; }

// Values as the record's properties give them: texts as Text, integers as
// Integer, date-times as DateTime or NULL.
bool MesmoValor(const SqlValue& a, const SqlValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case SqlValue::Kind::Null: return true;
        case SqlValue::Kind::Integer:
        case SqlValue::Kind::Boolean: return a.AsInt64() == b.AsInt64();
        case SqlValue::Kind::DateTime: return a.AsDateTime() == b.AsDateTime();
        case SqlValue::Kind::Double: return a.AsFloat() == b.AsFloat();
        default: return a.AsString() == b.AsString();
    }
}

std::vector<SqlValue> ValoresDe(const TComplnfce& c) {
    std::vector<SqlValue> valores;
    valores.reserve(Colunas().size());
    for (const auto& p : Colunas()) valores.push_back(p.get(&c));
    return valores;
}

// The date 0 of the stored data (30/12/1899 00:00) means "no value".
void LimparDataZero(DateTime& d) {
    static const DateTime zero = DateTime::FromParts(1899, 12, 30);
    if (d == zero) d = DateTime();
}

}  // namespace

std::unique_ptr<TComplnfce> TComplnfceDao::MontarRegistro(const SqlQuery& consulta) {
    auto c = std::make_unique<TComplnfce>();
    ReadRow(consulta, *c, NullColumns::Clear);
    LimparDataZero(c->Datahoraprotocolo);
    LimparDataZero(c->Datahoraemissao);
    LimparDataZero(c->Ultimatransmissao);
    LimparDataZero(c->DATAHORACONSULTA);
    auto leitura = std::make_shared<TComplnfce::Leitura>();
    leitura->serieGravada = c->Serie;
    c->Serie = TIdentidadeNota::SerieMostradaDe(c->Serie);
    leitura->valores = ValoresDe(*c);
    c->lido_ = std::move(leitura);
    return c;
}

std::string TComplnfceDao::getSqlSelect() {
    std::string sql = "SELECT ";
    bool primeira = true;
    for (const auto& p : Colunas()) {
        sql += (primeira ? "Complnfce." : ", Complnfce.") + p.name;
        primeira = false;
    }
    return sql + " FROM Complnfce" + kWhereChave;
}

std::string TComplnfceDao::getSqlUpdate() {
    std::string sql = "UPDATE Complnfce SET ";
    for (size_t i = kPrimeiraNaoChave; i < Colunas().size(); ++i)
        sql += (i == kPrimeiraNaoChave ? "" : ", ") + Atribuicao(Colunas()[i]);
    return sql + kWhereChave;
}

std::unique_ptr<TComplnfce> TComplnfceDao::buscaPorChave(const TIdentidadeNota& nota) {
    SqlQuery consulta(conexao_, getSqlSelect());
    nota.Vincular(consulta, "CODEMPRESA", "NUMNFCE", "SERIE");
    consulta.Open();
    if (consulta.Eof()) return nullptr;
    return MontarRegistro(consulta);
}

std::unique_ptr<TComplnfce> TComplnfceDao::buscaUltimaDenegada(const std::string& codEmpresa) {
    SqlQuery consulta(conexao_,
                      "SELECT FIRST 1 COMPLNFCE.* FROM COMPLNFCE"
                      " INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA"
                      " AND NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE AND NFSAIDC.SERIE = COMPLNFCE.SERIE"
                      " WHERE COMPLNFCE.CODEMPRESA = :PCODEMPRESA"
                      " ORDER BY NFSAIDC.DT_EMISSAO DESC, NFSAIDC.HORASAIDA DESC");
    consulta.ParamByName("PCODEMPRESA").SetString(codEmpresa);
    consulta.Open();
    if (consulta.Eof() || consulta.FieldByName("STATUS").AsString() != "D") return nullptr;
    return MontarRegistro(consulta);
}

bool TComplnfceDao::atualiza(TComplnfce& complnfce) {
    const auto& colunas = Colunas();
    const std::vector<SqlValue> atuais = ValoresDe(complnfce);

    // The row to write and what it held: the row the record was read from,
    // as long as the caller kept its key (a series counts as kept while it
    // names the same stored series: "1" and "01"); otherwise the record's
    // key and an empty record, so only the columns the caller set are written.
    const TComplnfce::Leitura* lido = complnfce.lido_.get();
    // A key that is no note's raises here: no row is looked for by it.
    const bool mesmaChave = lido && MesmoValor(lido->valores[0], atuais[0]) && MesmoValor(lido->valores[1], atuais[1]) &&
                            MesmoValor(lido->valores[2], atuais[2]);
    std::string serieGravada;
    if (mesmaChave) {
        serieGravada = lido->serieGravada;
    } else {
        try {
            serieGravada = TIdentidadeNota(complnfce.Codempresa, complnfce.Numnfce, complnfce.Serie).SerieGravada();
        } catch (const std::exception& e) {
            throw Erro(std::string("Ocorreu um erro ao tentar atualizar os dados da TComplnfceDao.") + "\r" +
                       "Motivo: " + e.what());
        }
        if (lido && (!MesmoValor(lido->valores[0], atuais[0]) || !MesmoValor(lido->valores[1], atuais[1]) ||
                     serieGravada != lido->serieGravada))
            lido = nullptr;
    }
    const std::vector<SqlValue> vazio = lido ? std::vector<SqlValue>() : ValoresDe(TComplnfce());
    const std::vector<SqlValue>& antes = lido ? lido->valores : vazio;

    std::vector<size_t> alteradas;
    for (size_t i = kPrimeiraNaoChave; i < colunas.size(); ++i)
        if (!MesmoValor(antes[i], atuais[i])) alteradas.push_back(i);

    bool achou = false;
    try {
        SqlQuery comando(conexao_);
        if (alteradas.empty()) {
            comando.SetSQL("SELECT 1 FROM Complnfce" + kWhereChave);
        } else {
            std::string sql = "UPDATE Complnfce SET ";
            for (size_t k = 0; k < alteradas.size(); ++k)
                sql += (k ? ", " : "") + Atribuicao(colunas[alteradas[k]]);
            comando.SetSQL(sql + kWhereChave);
            for (size_t i : alteradas) {
                const PropertyInfo& p = colunas[i];
                if (TextoLongo(p.name)) comando.ParamByName(p.name).SetBlobText(atuais[i].AsString());
                else comando.ParamByName(p.name).SetValue(atuais[i]);
            }
        }
        comando.ParamByName("CODEMPRESA").SetString(complnfce.Codempresa);
        comando.ParamByName("NUMNFCE").SetString(complnfce.Numnfce);
        comando.ParamByName("SERIE").SetString(serieGravada);
        if (alteradas.empty()) {
            comando.Open();
            achou = !comando.Eof();
        } else {
            achou = comando.ExecSQL() > 0;
        }
    } catch (const std::exception& e) {
        throw Erro(std::string("Ocorreu um erro ao tentar atualizar os dados da TComplnfceDao.") + "\r" + "Motivo: " +
                   e.what());
    }

    if (!achou) {
        GetLogArquivo().Erro("TComplnfceDao", "Nenhuma NFC-e em COMPLNFCE com empresa \"" + complnfce.Codempresa +
                                                  "\", número \"" + complnfce.Numnfce + "\" e série \"" +
                                                  serieGravada + "\": nada foi gravado.");
        return false;
    }
    auto leitura = std::make_shared<TComplnfce::Leitura>();
    leitura->valores = atuais;
    leitura->serieGravada = serieGravada;
    complnfce.lido_ = std::move(leitura);
    return true;
}

}  // namespace foundation
