#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/date_time.h"

namespace foundation {

class PropertyTable;
class SqlConnection;
class SqlField;
namespace detail {
struct SqlValueAccess;
// Gives a column its value when it is first read (text blobs).
class DeferredValueSource {
public:
    virtual void LoadDeferred(SqlField& field) const = 0;

protected:
    ~DeferredValueSource() = default;
};
}  // namespace detail

// An exact decimal: value = units / 10^scale (NUMERIC/DECIMAL columns).
struct Decimal {
    int64_t units = 0;
    int scale = 0;
    double ToDouble() const;
    std::string ToString() const;  // "." separator, all scale digits: "12.50"
    static Decimal FromDouble(double value, int scale);  // rounds half away from zero
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A value of a parameter or a column: NULL kept apart from 0 and "".
class SqlValue {
public:
    // Boolean serves property values (a parameter binds it as 1 or 0).
    enum class Kind { Null, Integer, Double, Decimal, Text, DateTime, Blob, Boolean };
    SqlValue() = default;  // NULL
    static SqlValue Null() { return {}; }
    static SqlValue Integer(int64_t v);
    static SqlValue Double(double v);
    static SqlValue Dec(foundation::Decimal v);
    static SqlValue Text(std::string v);
    static SqlValue Date(foundation::DateTime v);  // a null DateTime gives NULL
    static SqlValue BlobText(std::string v);       // text for a BLOB SUB_TYPE TEXT column
    static SqlValue Boolean(bool v);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // Conversions as a record reads a column; NULL gives 0, "" or a null date.
    // A text that is not a number raises foundation::Erro.
    int64_t AsInt64() const;
    int AsInteger() const;  // a value beyond 32 bits raises foundation::Erro
    double AsFloat() const;
    foundation::Decimal AsDecimal(int scale) const;
    // Numbers with "." and without trailing zeros ("12.5"); dates in
    // DateTime's text form ("dd/mm/yyyy", " hh:nn:ss" unless midnight).
    std::string AsString() const;
    foundation::DateTime AsDateTime() const;
    // True exactly when the integer value is 1 (a Boolean: its value; a
    // text: "1", "true" or "True").
    bool AsBoolean() const;

private:
    friend struct detail::SqlValueAccess;
    Kind kind_ = Kind::Null;
    int64_t i_ = 0;
    double d_ = 0;
    foundation::Decimal dec_;
    std::string s_;
    foundation::DateTime dt_;
};

// A parameter of a query, set by name (":NAME" in the SQL text; the same
// name may appear several times and binds once).
class SqlParam {
public:
    void Clear() { value_ = SqlValue(); }  // NULL
    void SetString(const std::string& v) { value_ = SqlValue::Text(v); }
    void SetInteger(int64_t v) { value_ = SqlValue::Integer(v); }
    void SetFloat(double v) { value_ = SqlValue::Double(v); }
    void SetDecimal(foundation::Decimal v) { value_ = SqlValue::Dec(v); }
    void SetDateTime(const foundation::DateTime& v) { value_ = SqlValue::Date(v); }
    void SetBlobText(const std::string& v) { value_ = SqlValue::BlobText(v); }
    void SetValue(SqlValue v) { value_ = std::move(v); }
    const SqlValue& value() const { return value_; }

private:
    SqlValue value_;
};

// A column of the current row. A text blob's value is fetched when it is
// first read (whether it is NULL is known at once).
class SqlField {
public:
    SqlField(std::string name, SqlValue value) : name_(std::move(name)), value_(std::move(value)) {}
    SqlField(const SqlField& other) : name_(other.name_), value_(other.value()) {}
    SqlField& operator=(const SqlField& other) {
        if (this != &other) {
            value_ = other.value();
            name_ = other.name_;
            source_ = nullptr;
        }
        return *this;
    }
    SqlField(SqlField&&) = default;
    SqlField& operator=(SqlField&&) = default;

    const std::string& name() const { return name_; }
    bool IsNull() const { return value_.IsNull(); }
    int64_t AsInt64() const { return value().AsInt64(); }
    int AsInteger() const;  // a value beyond 32 bits raises foundation::Erro naming the column
    double AsFloat() const { return value().AsFloat(); }
    foundation::Decimal AsDecimal(int scale) const { return value().AsDecimal(scale); }
    std::string AsString() const { return value().AsString(); }
    foundation::DateTime AsDateTime() const { return value().AsDateTime(); }
    const SqlValue& value() const {
        if (source_) Load();
        return value_;
    }

private:
    friend struct detail::SqlValueAccess;
    void Load() const;
    std::string name_;
    mutable SqlValue value_;
    mutable const detail::DeferredValueSource* source_ = nullptr;
};

// One statement on one connection (the stand-in of TSQLQuery). A query
// with a result is read row by row: Open, then FieldByName until Eof,
// Next to advance. ExecSQL runs a statement without a result set and
// returns the rows it changed.
class SqlQuery {
public:
    explicit SqlQuery(SqlConnection& connection, std::string sql = "");
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    SqlConnection& connection() { return *connection_; }

    // The SQL text; AddLine appends a line (lines are joined with "\n").
    void SetSQL(const std::string& sql);
    void AddLine(const std::string& line);
    const std::string& SQL() const { return sql_; }

    SqlParam& ParamByName(const std::string& name);  // case-insensitive; created on first use
    std::vector<std::string> ParamNames() const;     // names in the order of the SQL text

    void Open();   // closes, then runs the query again
    void Close();
    bool Active() const;
    bool Eof() const;
    bool IsEmpty() const;  // no row at all
    void Next();   // raises when the cursor's unit of work ended before its last row

    // Rows kept: from the next Open, every row is read at once (text blobs
    // with it) and the statement's result ends there; First and GoTo then
    // walk the rows again without running the statement anew. For a result
    // read more than once, or looked up row by row.
    void KeepRows(bool keep = true);
    void First();              // the first row: of the rows kept, else the statement runs again
    size_t RowCount() const;   // rows kept
    void GoTo(size_t row);     // a kept row by position from 0; past the last: Eof

    const SqlField& FieldByName(std::string_view name) const;  // raises when the column does not exist
    bool HasColumn(std::string_view name) const;
    // The column of each property of the table, in the table's order (-1:
    // the result has none of that name); null before the query first ran.
    // Found once per prepared statement and table, and kept with the row
    // after the statement is let go.
    const std::vector<long>* PropertyColumns(const PropertyTable& table) const;
    const std::vector<SqlField>& Fields() const;  // columns of the current row, in order

    int ExecSQL();

    struct Impl;

private:
    SqlConnection* connection_;
    std::string sql_;
    std::map<std::string, SqlParam> params_;  // upper-cased names
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
