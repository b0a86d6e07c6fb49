#include "foundation/database/sql_query.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/database/firebird_client.h"
#include "foundation/database/sql_text.h"
#include "foundation/util/errors.h"

using namespace Firebird;

namespace foundation {
namespace {

using detail::SqlValueAccess;
using fb::Status;

constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kMaxVarying = 32765;
constexpr unsigned kBlobSegment = 65535;  // the largest blob segment

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct CaseInsensitiveHash {
    size_t operator()(std::string_view s) const {
        size_t h = 1469598103934665603ULL;
        for (char c : s) h = (h ^ static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)))) * 1099511628211ULL;
        return h;
    }
};
struct CaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
        return true;
    }
};

// Milliseconds of ISC_DATE 0 (17/11/1858) on DateTime's scale.
int64_t IscEpochTicks() {
    static const int64_t ticks = DateTime::FromParts(1858, 11, 17).Ticks();
    return ticks;
}

// How one output column is read from the message buffer.
struct Column {
    unsigned type = 0;
    int subtype = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned null_offset = 0;
    unsigned char_count = 0;  // CHAR(n) in UTF8: n, to cut the engine's padding
};

template <class T>
T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Byte length of the first n UTF-8 characters of text.
size_t Utf8Prefix(const char* text, size_t bytes, unsigned n) {
    size_t i = 0;
    for (unsigned count = 0; i < bytes && count < n; ++count) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        i += len;
    }
    return std::min(i, bytes);
}

}  // namespace

struct SqlQuery::Impl final : SqlConnectionClient {
    SqlQuery* owner;
    SqlConnection::Impl* conn;

    // The SQL as sent to the engine and the parameter of each "?".
    std::string parsed_source;
    bool parsed = false;
    ParsedSql parsed_sql;

    // Prepared statement, valid for the attachment it was made on.
    IStatement* statement = nullptr;
    std::string prepared_source;
    uint64_t prepared_generation = 0;
    bool has_cursor = false;
    IMessageMetadata* in_declared = nullptr;  // parameters as the engine describes them
    IMessageMetadata* out_meta = nullptr;
    std::vector<Column> columns;
    std::vector<unsigned char> out_buffer;
    std::vector<char> blob_buffer;  // one segment at a time

    // Input message built from the values of the last execution.
    IMessageMetadata* in_meta = nullptr;
    std::vector<std::pair<unsigned, unsigned>> in_shape;  // type, length of each parameter
    std::vector<unsigned char> in_buffer;

    // Open result.
    IResultSet* cursor = nullptr;
    ITransaction* cursor_transaction = nullptr;  // the transaction the cursor reads in
    ITransaction* own_transaction = nullptr;     // autocommit transaction of this query
    bool active = false;
    bool eof = true;
    bool empty = true;
    std::vector<SqlField> fields;
    std::unordered_map<std::string_view, size_t, CaseInsensitiveHash, CaseInsensitiveEqual> index;

    Impl(SqlQuery* q, SqlConnection::Impl* c) : owner(q), conn(c) { conn->clients.insert(this); }
    ~Impl() override {
        ReleaseAll();
        if (conn) conn->clients.erase(this);
    }

    const ParsedSql& Parsed() {
        if (!parsed || parsed_source != owner->sql_) {
            parsed_sql = ParseNamedParameters(owner->sql_);
            parsed_source = owner->sql_;
            parsed = true;
        }
        return parsed_sql;
    }

    void ReleaseStatement() {
        fb::ReleaseRef(in_meta);
        in_shape.clear();
        fb::ReleaseRef(in_declared);
        fb::ReleaseRef(out_meta);
        if (statement) {
            Status st;
            try {
                statement->free(&st);
                statement = nullptr;
            } catch (const FbException&) {
                fb::ReleaseRef(statement);
            }
        }
        columns.clear();
    }

    void CloseCursor() {
        if (cursor) {
            Status st;
            try {
                cursor->close(&st);
                cursor = nullptr;
            } catch (const FbException&) {
                fb::ReleaseRef(cursor);
            }
        }
        cursor_transaction = nullptr;
    }

    void CommitOwn() {
        if (!own_transaction) return;
        Status st;
        try {
            own_transaction->commit(&st);
            own_transaction = nullptr;
        } catch (const FbException& e) {
            SqlConnection::Impl::EndQuietly(own_transaction);
            Fail(e);
        }
    }

    // Cursor and autocommit transaction gone; the row read stays readable.
    void EndResult() {
        CloseCursor();
        CommitOwn();
        eof = true;
    }

    void ReleaseAll() {
        CloseCursor();
        SqlConnection::Impl::EndQuietly(own_transaction);
        ReleaseStatement();
    }

    void TransactionEnding(ITransaction* transaction) override {
        if (cursor && cursor_transaction == transaction) {
            CloseCursor();
            eof = true;
        }
    }

    void Detaching() override {
        ReleaseAll();
        eof = true;
    }

    void ConnectionGone() override {
        ReleaseAll();
        eof = true;
        active = false;
        conn = nullptr;
    }

    SqlConnection::Impl& Conn() {
        if (!conn) throw Erro("A conexão desta consulta foi destruída.");
        return *conn;
    }

    [[noreturn]] void Fail(const FbException& e) {
        CloseCursor();
        SqlConnection::Impl::EndQuietly(own_transaction);
        if (!conn) throw Erro(fb::MessageOf(e.getStatus()));
        conn->Fail(e);
    }

    void Prepare() {
        Conn().EnsureAttached();
        const ParsedSql& p = Parsed();
        if (statement && prepared_generation == conn->generation && prepared_source == owner->sql_) return;
        ReleaseStatement();
        Status st;
        ITransaction* tra = conn->transaction ? conn->transaction : conn->StartTransaction();
        try {
            statement = conn->attachment->prepare(&st, tra, static_cast<unsigned>(p.text.size()), p.text.c_str(),
                                                  static_cast<unsigned>(conn->dialect),
                                                  IStatement::PREPARE_PREFETCH_METADATA);
            if (tra != conn->transaction) tra->commit(&st);
            tra = nullptr;
            has_cursor = (statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
            in_declared = statement->getInputMetadata(&st);
            out_meta = statement->getOutputMetadata(&st);
            DescribeOutput(st);
        } catch (const FbException& e) {
            if (tra && tra != conn->transaction) SqlConnection::Impl::EndQuietly(tra);
            ReleaseStatement();
            Fail(e);
        }
        prepared_source = owner->sql_;
        prepared_generation = conn->generation;
    }

    void DescribeOutput(Status& st) {
        unsigned count = out_meta->getCount(&st);
        columns.assign(count, Column{});
        fields.clear();
        fields.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            Column& c = columns[i];
            c.type = out_meta->getType(&st, i) & ~1u;
            c.subtype = out_meta->getSubType(&st, i);
            c.scale = out_meta->getScale(&st, i);
            c.length = out_meta->getLength(&st, i);
            c.charset = out_meta->getCharSet(&st, i);
            c.offset = out_meta->getOffset(&st, i);
            c.null_offset = out_meta->getNullOffset(&st, i);
            if (c.type == SQL_TEXT && c.charset == kCharsetUtf8) c.char_count = c.length / 4;
            const char* alias = out_meta->getAlias(&st, i);
            fields.emplace_back(alias ? alias : "", SqlValue());
        }
        out_buffer.assign(out_meta->getMessageLength(&st), 0);
        index.clear();
        for (size_t i = 0; i < fields.size(); ++i) index.emplace(fields[i].name(), i);  // first of a name wins
    }

    // Builds the input message from the parameters' values.
    void BuildInput(Status& st, ITransaction* tra) {
        const ParsedSql& p = Parsed();
        unsigned count = in_declared->getCount(&st);
        if (count != p.params.size())
            throw Erro("O número de parâmetros da instrução não confere com o texto SQL.");
        // Kind and length of every parameter for this execution.
        std::vector<std::pair<unsigned, unsigned>> shape(count);
        std::vector<const SqlValue*> values(count);
        for (unsigned i = 0; i < count; ++i) {
            const SqlValue& v = owner->ParamByName(p.params[i]).value();
            values[i] = &v;
            unsigned declared = in_declared->getType(&st, i) & ~1u;
            unsigned type = declared, length = in_declared->getLength(&st, i);
            switch (v.kind()) {
                case SqlValue::Kind::Null: break;
                case SqlValue::Kind::Boolean:
                case SqlValue::Kind::Integer: type = SQL_INT64; length = 8; break;
                case SqlValue::Kind::Decimal: type = SQL_INT64; length = 8; break;
                case SqlValue::Kind::Double: type = SQL_DOUBLE; length = 8; break;
                case SqlValue::Kind::DateTime: type = SQL_TIMESTAMP; length = 8; break;
                case SqlValue::Kind::Text:
                case SqlValue::Kind::Blob: {
                    size_t bytes = SqlValueAccess::Text(v).size();
                    if (declared == SQL_BLOB || bytes > kMaxVarying) {
                        type = SQL_BLOB;
                        length = 8;
                    } else {
                        type = SQL_VARYING;
                        length = 64;
                        while (length < bytes) length *= 2;
                        length = std::min(length, kMaxVarying);
                    }
                    break;
                }
            }
            // The scale of a decimal is part of the message's shape.
            if (v.kind() == SqlValue::Kind::Decimal) length = 8 | (static_cast<unsigned>(SqlValueAccess::Dec(v).scale) << 8);
            shape[i] = {type, length};
        }
        if (!in_meta || shape != in_shape) {
            fb::ReleaseRef(in_meta);
            IMetadataBuilder* builder = in_declared->getBuilder(&st);
            try {
                for (unsigned i = 0; i < count; ++i) {
                    const SqlValue& v = *values[i];
                    if (v.kind() == SqlValue::Kind::Null) continue;
                    unsigned type = shape[i].first;
                    builder->setType(&st, i, type | 1u);
                    switch (type) {
                        case SQL_INT64:
                            builder->setLength(&st, i, 8);
                            builder->setScale(&st, i,
                                              v.kind() == SqlValue::Kind::Decimal ? -SqlValueAccess::Dec(v).scale : 0);
                            break;
                        case SQL_DOUBLE:
                        case SQL_TIMESTAMP:
                            builder->setLength(&st, i, 8);
                            builder->setScale(&st, i, 0);
                            break;
                        case SQL_VARYING:
                            builder->setLength(&st, i, shape[i].second);
                            builder->setCharSet(&st, i, kCharsetUtf8);
                            builder->setScale(&st, i, 0);
                            break;
                        case SQL_BLOB:
                            builder->setLength(&st, i, 8);
                            builder->setScale(&st, i, 0);
                            if ((in_declared->getType(&st, i) & ~1u) != SQL_BLOB) {
                                // A text too long for a VARCHAR message goes as a text blob.
                                builder->setSubType(&st, i, 1);
                                builder->setCharSet(&st, i, kCharsetUtf8);
                            }
                            break;
                        default:
                            break;
                    }
                }
                in_meta = builder->getMetadata(&st);
                builder->release();
            } catch (...) {
                builder->release();
                throw;
            }
            in_shape = shape;
        }
        in_buffer.assign(in_meta->getMessageLength(&st), 0);
        for (unsigned i = 0; i < count; ++i) {
            const SqlValue& v = *values[i];
            unsigned char* data = in_buffer.data() + in_meta->getOffset(&st, i);
            unsigned char* null_flag = in_buffer.data() + in_meta->getNullOffset(&st, i);
            Store<short>(null_flag, v.IsNull() ? -1 : 0);
            switch (v.kind()) {
                case SqlValue::Kind::Null: break;
                case SqlValue::Kind::Boolean:
                case SqlValue::Kind::Integer: Store<int64_t>(data, SqlValueAccess::Int(v)); break;
                case SqlValue::Kind::Decimal: Store<int64_t>(data, SqlValueAccess::Dec(v).units); break;
                case SqlValue::Kind::Double: Store<double>(data, SqlValueAccess::Dbl(v)); break;
                case SqlValue::Kind::DateTime: {
                    int64_t ms = SqlValueAccess::Date(v).Ticks() - IscEpochTicks();
                    int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
                    int64_t rest = ms - days * 86400000;
                    ISC_TIMESTAMP ts{static_cast<ISC_DATE>(days), static_cast<ISC_TIME>(rest * 10)};
                    Store<ISC_TIMESTAMP>(data, ts);
                    break;
                }
                case SqlValue::Kind::Text:
                case SqlValue::Kind::Blob: {
                    const std::string& text = SqlValueAccess::Text(v);
                    if (shape[i].first == SQL_BLOB) {
                        Store<ISC_QUAD>(data, WriteBlob(st, tra, text));
                    } else {
                        Store<uint16_t>(data, static_cast<uint16_t>(text.size()));
                        std::memcpy(data + 2, text.data(), text.size());
                    }
                    break;
                }
            }
        }
    }

    ISC_QUAD WriteBlob(Status& st, ITransaction* tra, const std::string& text) {
        ISC_QUAD id{};
        IBlob* blob = conn->attachment->createBlob(&st, tra, &id, 0, nullptr);
        try {
            // Segments end on a character boundary: the engine converts a
            // text blob to the column's character set segment by segment.
            size_t pos = 0;
            while (pos < text.size()) {
                size_t n = std::min<size_t>(kBlobSegment, text.size() - pos);
                if (pos + n < text.size()) {
                    size_t cut = n;
                    while (cut > n - 4 && (static_cast<unsigned char>(text[pos + cut]) & 0xC0) == 0x80) --cut;
                    if ((static_cast<unsigned char>(text[pos + cut]) & 0xC0) != 0x80) n = cut;
                }
                blob->putSegment(&st, static_cast<unsigned>(n), text.data() + pos);
                pos += n;
            }
            blob->close(&st);
        } catch (...) {
            Status quiet;
            try { blob->cancel(&quiet); } catch (const FbException&) { blob->release(); }
            throw;
        }
        return id;
    }

    void ReadBlob(Status& st, ITransaction* tra, ISC_QUAD id, std::string& out) {
        out.clear();
        if (blob_buffer.empty()) blob_buffer.resize(kBlobSegment);
        IBlob* blob = conn->attachment->openBlob(&st, tra, &id, 0, nullptr);
        try {
            for (;;) {
                unsigned got = 0;
                int result = blob->getSegment(&st, kBlobSegment, blob_buffer.data(), &got);
                if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
                out.append(blob_buffer.data(), got);
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
    }

    void ReadRow(Status& st, ITransaction* tra) {
        const unsigned char* buf = out_buffer.data();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            SqlValue& v = SqlValueAccess::Value(fields[i]);
            if (Load<short>(buf + c.null_offset) != 0) {
                SqlValueAccess::SetNull(v);
                continue;
            }
            const unsigned char* data = buf + c.offset;
            switch (c.type) {
                case SQL_TEXT: {
                    size_t n = c.length;
                    if (c.char_count) n = Utf8Prefix(reinterpret_cast<const char*>(data), n, c.char_count);
                    SqlValueAccess::TextBuffer(v, SqlValue::Kind::Text).assign(reinterpret_cast<const char*>(data), n);
                    break;
                }
                case SQL_VARYING: {
                    uint16_t n = Load<uint16_t>(data);
                    SqlValueAccess::TextBuffer(v, SqlValue::Kind::Text).assign(reinterpret_cast<const char*>(data + 2), n);
                    break;
                }
                case SQL_SHORT: SetScaled(v, Load<int16_t>(data), c.scale); break;
                case SQL_LONG: SetScaled(v, Load<int32_t>(data), c.scale); break;
                case SQL_INT64: SetScaled(v, Load<int64_t>(data), c.scale); break;
                case SQL_FLOAT: {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(Load<float>(data)));
                    SetFloating(v, std::strtod(text, nullptr), c.scale);
                    break;
                }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: SetFloating(v, Load<double>(data), c.scale); break;
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP ts = Load<ISC_TIMESTAMP>(data);
                    SqlValueAccess::SetDateTime(
                        v, DateTime::FromTicks(IscEpochTicks() + int64_t{ts.timestamp_date} * 86400000 + ts.timestamp_time / 10));
                    break;
                }
                case SQL_TYPE_DATE:
                    SqlValueAccess::SetDateTime(
                        v, DateTime::FromTicks(IscEpochTicks() + int64_t{Load<ISC_DATE>(data)} * 86400000));
                    break;
                case SQL_TYPE_TIME:
                    // A time alone counts from the specified system's date 0.
                    SqlValueAccess::SetDateTime(v, DateTime::FromParts(1899, 12, 30).AddMilliseconds(Load<ISC_TIME>(data) / 10));
                    break;
                case SQL_BOOLEAN: SqlValueAccess::SetInteger(v, Load<unsigned char>(data) ? 1 : 0); break;
                case SQL_BLOB:
                    ReadBlob(st, tra, Load<ISC_QUAD>(data),
                             SqlValueAccess::TextBuffer(v, c.subtype == 1 ? SqlValue::Kind::Text : SqlValue::Kind::Blob));
                    break;
                default: SqlValueAccess::SetNull(v); break;
            }
        }
    }

    static void SetScaled(SqlValue& v, int64_t units, int scale) {
        if (scale < 0) SqlValueAccess::SetDecimal(v, Decimal{units, -scale});
        else if (scale == 0) SqlValueAccess::SetInteger(v, units);
        else SqlValueAccess::SetInteger(v, units * static_cast<int64_t>(std::pow(10, scale)));
    }

    // NUMERIC of a dialect-1 database with more than 9 digits is stored as
    // a double with a scale: read it back as the exact decimal it stands for.
    static void SetFloating(SqlValue& v, double d, int scale) {
        if (scale < 0) SqlValueAccess::SetDecimal(v, Decimal::FromDouble(d, -scale));
        else SqlValueAccess::SetDouble(v, d);
    }

    void Fetch() {
        Status st;
        try {
            int result = cursor->fetchNext(&st, out_buffer.data());
            if (result == IStatus::RESULT_OK) {
                ReadRow(st, cursor_transaction);
            } else {
                EndResult();
            }
        } catch (const FbException& e) {
            Fail(e);
        }
    }

    void Open() {
        Close();
        Prepare();
        Status st;
        ITransaction* tra = conn->transaction;
        try {
            if (!tra) tra = own_transaction = conn->StartTransaction();
            BuildInput(st, tra);
            active = true;
            if (has_cursor) {
                cursor = statement->openCursor(&st, tra, in_meta, in_buffer.data(), out_meta, 0);
                cursor_transaction = tra;
                eof = false;
                Fetch();
                empty = eof;
            } else {
                // A statement with a single row of results (EXECUTE PROCEDURE, RETURNING)
                statement->execute(&st, tra, in_meta, in_buffer.data(), out_meta, out_buffer.data());
                bool row = !columns.empty();
                if (row) ReadRow(st, tra);
                CommitOwn();
                eof = !row;
                empty = !row;
            }
        } catch (const FbException& e) {
            active = false;
            Fail(e);
        } catch (...) {
            active = false;
            CloseCursor();
            SqlConnection::Impl::EndQuietly(own_transaction);
            throw;
        }
    }

    void Close() {
        CloseCursor();
        if (own_transaction) {
            Status st;
            try {
                own_transaction->commit(&st);
                own_transaction = nullptr;
            } catch (const FbException&) {
                SqlConnection::Impl::EndQuietly(own_transaction);
            }
        }
        active = false;
        eof = true;
        empty = true;
    }

    int Exec() {
        Close();
        Prepare();
        Status st;
        ITransaction* tra = conn->transaction;
        try {
            if (!tra) tra = own_transaction = conn->StartTransaction();
            BuildInput(st, tra);
            if (has_cursor) {
                IResultSet* rs = statement->openCursor(&st, tra, in_meta, in_buffer.data(), out_meta, 0);
                rs->close(&st);
            } else {
                statement->execute(&st, tra, in_meta, in_buffer.data(), out_meta, out_buffer.data());
            }
            int affected = static_cast<int>(statement->getAffectedRecords(&st));
            CommitOwn();
            return affected;
        } catch (const FbException& e) {
            Fail(e);
        } catch (...) {
            SqlConnection::Impl::EndQuietly(own_transaction);
            throw;
        }
    }
};

SqlQuery::SqlQuery(SqlConnection& connection, std::string sql)
    : connection_(&connection), sql_(std::move(sql)), impl_(std::make_unique<Impl>(this, &connection.impl())) {}

SqlQuery::~SqlQuery() = default;

void SqlQuery::SetSQL(const std::string& sql) {
    impl_->Close();
    sql_ = sql;
}

void SqlQuery::AddLine(const std::string& line) {
    impl_->Close();
    if (!sql_.empty()) sql_ += "\n";
    sql_ += line;
}

SqlParam& SqlQuery::ParamByName(const std::string& name) { return params_[Upper(name)]; }

std::vector<std::string> SqlQuery::ParamNames() const {
    ParsedSql parsed = ParseNamedParameters(sql_);
    std::vector<std::string> names;
    for (const auto& n : parsed.params)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return names;
}

void SqlQuery::Open() { impl_->Open(); }

void SqlQuery::Close() { impl_->Close(); }

bool SqlQuery::Active() const { return impl_->active; }

bool SqlQuery::Eof() const { return impl_->eof; }

bool SqlQuery::IsEmpty() const { return impl_->empty; }

void SqlQuery::Next() {
    if (impl_->eof || !impl_->cursor) {
        impl_->eof = true;
        return;
    }
    impl_->Fetch();
}

const SqlField& SqlQuery::FieldByName(const std::string& name) const {
    auto it = impl_->index.find(name);
    if (it == impl_->index.end()) throw Erro("Campo '" + name + "' não encontrado.");
    return impl_->fields[it->second];
}

bool SqlQuery::HasColumn(const std::string& name) const { return impl_->index.count(name) != 0; }

const std::vector<SqlField>& SqlQuery::Fields() const { return impl_->fields; }

int SqlQuery::ExecSQL() { return impl_->Exec(); }

}  // namespace foundation
