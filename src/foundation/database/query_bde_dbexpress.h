#pragma once
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace foundation {

// A query over whichever connection its caller holds, so that one routine
// runs the same SQL on any of them. This system has one kind of connection;
// the wrapper keeps the routine's shape.
class TQueryBdeDbExpress {
public:
    // Raises "Objeto de conexão não informado" without a connection.
    explicit TQueryBdeDbExpress(SqlConnection* conexao);

    // The SQL text as a list of lines.
    class Linhas {
    public:
        explicit Linhas(SqlQuery& query) : query_(&query) {}
        void Add(const std::string& linha) { query_->AddLine(linha); }
        void Clear() { query_->SetSQL(""); }
        void SetText(const std::string& texto) { query_->SetSQL(texto); }
        const std::string& Text() const { return query_->SQL(); }

    private:
        SqlQuery* query_;
    };

    Linhas SQL() { return Linhas(query_); }
    std::vector<std::string> Params() const { return query_.ParamNames(); }
    SqlParam& ParamByName(const std::string& nome) { return query_.ParamByName(nome); }
    void Open() { query_.Open(); }  // closes first, so the query always runs again
    void Close() { query_.Close(); }
    const SqlField& FieldByName(const std::string& nome) const { return query_.FieldByName(nome); }
    bool Eof() const { return query_.Eof(); }
    void Next() { query_.Next(); }
    bool IsEmpty() const { return query_.IsEmpty(); }
    SqlQuery& Dataset() { return query_; }

private:
    static SqlConnection& Checked(SqlConnection* conexao);
    SqlQuery query_;
};

}  // namespace foundation
