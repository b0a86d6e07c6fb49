#include "foundation/database/sql_query.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/database/firebird_client.h"
#include "foundation/database/property_table.h"
#include "foundation/database/sql_text.h"
#include "foundation/database/xml_columns.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"

using namespace Firebird;

namespace foundation {
namespace {

using detail::SqlValueAccess;
using fb::Status;

constexpr unsigned kMaxVarying = 32765;
constexpr unsigned kBlobSegment = 65535;  // the largest blob segment

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

uint64_t ColumnIndex::Hash(std::string_view s) {
    constexpr uint64_t kCaixa = 0x2020202020202020ULL;
    uint64_t h = s.size() * 0x9E3779B97F4A7C15ULL;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ (w | kCaixa)) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    if (i < s.size()) {
        uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        h = (h ^ (w | kCaixa)) * 0xFF51AFD7ED558CCDULL;
    }
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 32);
}

ColumnIndex::ColumnIndex(const std::vector<std::string>& names) : names_(names) {
    size_t tamanho = 8;
    while (tamanho < names_.size() * 2) tamanho *= 2;
    slots_.assign(tamanho, 0);
    mask_ = tamanho - 1;
    for (size_t i = 0; i < names_.size(); ++i) {
        for (size_t s = Hash(names_[i]) & mask_;; s = (s + 1) & mask_) {
            if (slots_[s] == 0) {
                slots_[s] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (Equal(names_[slots_[s] - 1], names_[i])) break;  // first of a name wins
        }
    }
}

long ColumnIndex::Find(std::string_view name) const {
    for (size_t s = Hash(name) & mask_;; s = (s + 1) & mask_) {
        const uint32_t v = slots_[s];
        if (v == 0) return -1;
        if (Equal(names_[v - 1], name)) return static_cast<long>(v - 1);
    }
}

const std::vector<long>& ColumnIndex::PropertyColumns(const PropertyTable& table) const {
    std::lock_guard<std::mutex> lock(tables_mutex_);
    for (const auto& t : tables_)
        if (t->table_id == table.id()) return t->columns;
    auto made = std::make_unique<TableColumns>();
    made->table_id = table.id();
    made->columns.reserve(table.properties().size());
    for (const auto& p : table.properties()) made->columns.push_back(Find(p.name));
    tables_.push_back(std::move(made));
    return tables_.back()->columns;
}

namespace {

// Milliseconds of ISC_DATE 0 (17/11/1858) on DateTime's scale.
int64_t IscEpochTicks() {
    static const int64_t ticks = DateTime::FromParts(1858, 11, 17).Ticks();
    return ticks;
}

using Column = OutputColumn;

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

void SqlField::Load() const {
    source_->LoadDeferred(const_cast<SqlField&>(*this));
    source_ = nullptr;
}

struct SqlQuery::Impl final : SqlConnectionClient, detail::DeferredValueSource {
    SqlQuery* owner;
    SqlConnection::Impl* conn;

    // The SQL as sent to the engine and the parameter of each "?".
    std::string parsed_source;
    bool parsed = false;
    ParsedSql parsed_sql;

    // Prepared statement, valid for the attachment it was made on.
    std::unique_ptr<PreparedStatement> prep;
    std::vector<unsigned char> out_buffer;
    std::vector<char> blob_buffer;  // one segment at a time
    std::string raw_text;            // a text as read, before conversion
    std::string sql_for_engine;      // the SQL text in the attachment's character set
    std::vector<std::string> converted_params;  // text parameters in WIN1252
    std::vector<OutputColumn> deferred_forms;  // how each deferred blob's text is read
    std::vector<unsigned char> in_buffer;  // input message of the last execution

    // Text blobs of the current row not fetched yet: their ids, and the
    // transaction they are read in (fetched before it ends).
    std::vector<ISC_QUAD> deferred_ids;
    std::vector<size_t> deferred_columns;
    ITransaction* deferred_transaction = nullptr;
    std::string deferred_failure;  // why they can no longer be fetched

    // Open result.
    IResultSet* cursor = nullptr;
    ITransaction* cursor_transaction = nullptr;  // the transaction the cursor reads in
    ITransaction* own_transaction = nullptr;     // autocommit transaction of this query
    std::shared_ptr<ReadTransaction> reading;    // held while the statement reads in it
    bool active = false;
    bool eof = true;
    bool empty = true;
    // The unit of work the cursor read in ended before its last row: the
    // rows left are lost, so the next read raises instead of ending quietly.
    bool cut_by_unit = false;
    std::vector<SqlField> fields;
    std::shared_ptr<const ColumnIndex> index;  // the statement's, kept with the row

    // Rows kept (KeepRows): read at Open, walked by position.
    bool keep_rows = false;
    bool rows_kept = false;
    std::vector<std::vector<SqlField>> kept;
    size_t position = 0;
    size_t shown = 0;  // the kept row the columns read: the last one stood on

    // The current row's columns: with rows kept, the kept row itself (a
    // walk over them copies no row).
    const std::vector<SqlField>& Row() const { return rows_kept && !kept.empty() ? kept[shown] : fields; }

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
        if (!prep) return;
        if (conn) conn->GiveBack(std::move(prep));
        prep.reset();
    }

    // Fetches the blobs of the current row still unread: their transaction ends.
    void FetchDeferred() noexcept {
        if (deferred_columns.empty()) return;
        try {
            for (size_t i : deferred_columns)
                if (SqlValueAccess::Deferred(fields[i])) fields[i].value();
        } catch (const std::exception& e) {
            // Read later, the value raises this failure.
            deferred_failure = e.what();
        }
        deferred_transaction = nullptr;
    }

    // The row is replaced or dropped: its unread blobs are not needed.
    void DropDeferred() {
        for (size_t i : deferred_columns) SqlValueAccess::Undefer(fields[i]);
        deferred_columns.clear();
        deferred_transaction = nullptr;
        deferred_failure.clear();
    }

    void LoadDeferred(SqlField& field) const override {
        auto* self = const_cast<Impl*>(this);
        const size_t i = static_cast<size_t>(&field - self->fields.data());
        std::string& out = SqlValueAccess::TextBuffer(SqlValueAccess::Value(field), SqlValueAccess::Value(field).kind());
        if (!deferred_failure.empty()) throw Erro(deferred_failure);
        if (!conn || !deferred_transaction) throw Erro("O valor do campo '" + field.name() + "' não pôde ser lido.");
        Status st;
        try {
            self->ReadText(st, deferred_transaction, deferred_ids[i], deferred_forms[i], out);
        } catch (const FbException& e) {
            throw Erro(fb::MessageOf(e.getStatus()));
        }
    }

    void CloseCursor() {
        FetchDeferred();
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
        // A reading transaction ends with the last cursor that holds it.
        reading.reset();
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

    // The same, a failure ending it without a word (the row read stays readable).
    void CommitOwnQuietly() { SqlConnection::Impl::CommitOrEndQuietly(own_transaction); }

    // The same, a failure left to the caller (the transaction stays to be undone).
    void CommitOwnOrThrow(Status& st) {
        if (!own_transaction) return;
        own_transaction->commit(&st);
        own_transaction = nullptr;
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
        if (deferred_transaction == transaction) FetchDeferred();
        if (cursor && cursor_transaction == transaction) {
            CloseCursor();
            eof = true;
        }
    }

    void ReleaseIdleStatement() override {
        if (!cursor) ReleaseStatement();
    }

    void UnitEnding(uint64_t unit) override {
        if (reading && reading->unit() == unit) {
            cut_by_unit = cursor != nullptr;  // Eof stays false: rows may be left
            CloseCursor();
            if (!cut_by_unit) eof = true;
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

    // The statement for the current SQL text: the one held, one kept by the
    // connection's unit of work, or prepared now.
    void Prepare() {
        Conn().EnsureAttached();
        const ParsedSql& p = Parsed();
        if (prep && prep->generation == conn->generation && prep->source == owner->sql_) return;
        ReleaseStatement();
        if (IsDdlText(owner->sql_)) conn->BeforeDdl();
        prep = conn->TakeCached(owner->sql_);
        if (!prep) prep = PrepareNew(p);
        UseOutput();
    }

    std::unique_ptr<PreparedStatement> PrepareNew(const ParsedSql& p) {
        auto made = std::make_unique<PreparedStatement>();
        made->source = owner->sql_;
        made->generation = conn->generation;
        Status st;
        ITransaction* tra = conn->transaction;
        bool own = false;
        // Preparing only reads metadata: in a unit, its read-committed transaction serves.
        std::shared_ptr<ReadTransaction> metadata;
        try {
            if (!tra) {
                own = conn->unit_depth == 0;
                if (own) {
                    tra = conn->Begin(SqlConnection::Impl::TransactionKind::Write);
                } else {
                    metadata = conn->Read(ReadTransaction::Kind::ReadCommitted);
                    tra = metadata->get();
                }
            }
            sql_for_engine = conn->SqlToEngine(p.text);
            ++conn->counts.prepared;
            made->statement = conn->attachment->prepare(&st, tra, static_cast<unsigned>(sql_for_engine.size()),
                                                        sql_for_engine.c_str(),
                                                        static_cast<unsigned>(conn->dialect),
                                                        IStatement::PREPARE_PREFETCH_METADATA);
            if (own) tra->commit(&st);
            own = false;
            made->has_cursor = (made->statement->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
            made->in_declared = made->statement->getInputMetadata(&st);
            made->document_params.clear();
            for (const ParameterTarget& target : ParameterTargets(p.text))
                made->document_params.push_back(IsXmlDocumentColumn(target.table, target.column) ? 1 : 0);
            made->out_meta = made->statement->getOutputMetadata(&st);
            DescribeOutput(st, *made);
        } catch (const FbException& e) {
            if (own) SqlConnection::Impl::EndQuietly(tra);
            made.reset();
            Fail(e);
        }
        return made;
    }

    static void DescribeOutput(Status& st, PreparedStatement& p) {
        IMessageMetadata* out_meta = p.out_meta;
        unsigned count = out_meta->getCount(&st);
        p.columns.assign(count, Column{});
        p.names.assign(count, std::string());
        p.returns_blobs = false;
        for (unsigned i = 0; i < count; ++i) {
            Column& c = p.columns[i];
            c.type = out_meta->getType(&st, i) & ~1u;
            c.subtype = out_meta->getSubType(&st, i);
            c.scale = out_meta->getScale(&st, i);
            c.length = out_meta->getLength(&st, i);
            c.charset = out_meta->getCharSet(&st, i);
            c.offset = out_meta->getOffset(&st, i);
            c.null_offset = out_meta->getNullOffset(&st, i);
            if (c.type == SQL_TEXT && c.charset == kCharsetUtf8) c.char_count = c.length / 4;
            // Texts in the attachment's WIN1252, and NONE texts in any
            // attachment: they come as stored, and what the ERP's program
            // stores there is Windows-1252, but for an XML document's
            // column, which holds the document's own UTF-8. OCTETS and
            // binary blobs stay bytes.
            const bool text = c.type == SQL_TEXT || c.type == SQL_VARYING || (c.type == SQL_BLOB && c.subtype == 1);
            const bool as_stored = text && (c.charset == kCharsetWin1252 || c.charset == kCharsetNone);
            c.document = as_stored && IsXmlDocumentColumn(out_meta->getRelation(&st, i), out_meta->getField(&st, i));
            c.from_win1252 = as_stored && !c.document;
            if (c.type == SQL_BLOB) p.returns_blobs = true;
            const char* alias = out_meta->getAlias(&st, i);
            p.names[i] = alias ? alias : "";
        }
        p.index = std::make_shared<const ColumnIndex>(p.names);
        p.out_length = out_meta->getMessageLength(&st);
    }

    // The row's fields and buffer for the statement's columns.
    void UseOutput() {
        DropDeferred();
        fields.clear();
        fields.reserve(prep->names.size());
        for (const auto& name : prep->names) fields.emplace_back(name, SqlValue());
        out_buffer.assign(prep->out_length, 0);
        deferred_ids.assign(prep->columns.size(), ISC_QUAD{});
        deferred_forms.assign(prep->columns.size(), Column{});
        index = prep->index;
    }

    // Builds the input message from the parameters' values.
    void BuildInput(Status& st, ITransaction* tra) {
        const ParsedSql& p = Parsed();
        IMessageMetadata* in_declared = prep->in_declared;
        IMessageMetadata*& in_meta = prep->in_meta;
        std::vector<std::pair<unsigned, unsigned>>& in_shape = prep->in_shape;
        unsigned count = in_declared->getCount(&st);
        if (count != p.params.size())
            throw Erro("O número de parâmetros da instrução não confere com o texto SQL.");
        // Kind and length of every parameter for this execution.
        std::vector<std::pair<unsigned, unsigned>> shape(count);
        std::vector<const SqlValue*> values(count);
        // The bytes each text parameter goes as, and whether they are WIN1252.
        std::vector<const std::string*> texts(count, nullptr);
        std::vector<char> in_win1252(count, 0);
        if (converted_params.size() < count) converted_params.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            const SqlValue& v = owner->ParamByName(p.params[i]).value();
            values[i] = &v;
            unsigned declared = in_declared->getType(&st, i) & ~1u;
            unsigned type = declared, length = in_declared->getLength(&st, i);
            if (v.kind() == SqlValue::Kind::Text || v.kind() == SqlValue::Kind::Blob) {
                // A text compared with or stored in a WIN1252 text goes in
                // WIN1252, and so does one for a NONE text in any attachment
                // (the engine takes it as it comes); others (OCTETS, binary
                // blobs, numbers given as text) go as UTF-8. An XML
                // document for its column in WIN1252 or NONE goes as its own
                // bytes, declared WIN1252 so that the engine stores them as
                // they come.
                const bool text_param = declared == SQL_TEXT || declared == SQL_VARYING ||
                                        (declared == SQL_BLOB && in_declared->getSubType(&st, i) == 1);
                const unsigned charset = in_declared->getCharSet(&st, i);
                if (text_param && prep->document_params[i] &&
                    (charset == kCharsetWin1252 || charset == kCharsetNone)) {
                    texts[i] = &SqlValueAccess::Text(v);
                    in_win1252[i] = 1;
                } else if (text_param && ((conn->win1252 && charset == kCharsetWin1252) || charset == kCharsetNone)) {
                    SqlConnection::Impl::ToWin1252(SqlValueAccess::Text(v), converted_params[i],
                                                   "O parâmetro :" + p.params[i]);
                    texts[i] = &converted_params[i];
                    in_win1252[i] = 1;
                } else {
                    texts[i] = &SqlValueAccess::Text(v);
                }
            }
            switch (v.kind()) {
                case SqlValue::Kind::Null: break;
                case SqlValue::Kind::Boolean:
                case SqlValue::Kind::Integer: type = SQL_INT64; length = 8; break;
                case SqlValue::Kind::Decimal: type = SQL_INT64; length = 8; break;
                case SqlValue::Kind::Double: type = SQL_DOUBLE; length = 8; break;
                case SqlValue::Kind::DateTime: type = SQL_TIMESTAMP; length = 8; break;
                case SqlValue::Kind::Text:
                case SqlValue::Kind::Blob: {
                    size_t bytes = texts[i]->size();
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
            // So is the character set of a text.
            if (in_win1252[i]) length |= 1u << 31;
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
                            builder->setLength(&st, i, shape[i].second & ~(1u << 31));
                            builder->setCharSet(&st, i, in_win1252[i] ? kCharsetWin1252 : kCharsetUtf8);
                            builder->setScale(&st, i, 0);
                            break;
                        case SQL_BLOB:
                            builder->setLength(&st, i, 8);
                            builder->setScale(&st, i, 0);
                            if ((in_declared->getType(&st, i) & ~1u) != SQL_BLOB) {
                                // A text too long for a VARCHAR message goes as a text blob.
                                builder->setSubType(&st, i, 1);
                                builder->setCharSet(&st, i, in_win1252[i] ? kCharsetWin1252 : kCharsetUtf8);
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
                    const std::string& text = *texts[i];
                    if (shape[i].first == SQL_BLOB) {
                        Store<ISC_QUAD>(data, WriteBlob(st, tra, text, !in_win1252[i]));
                    } else {
                        Store<uint16_t>(data, static_cast<uint16_t>(text.size()));
                        std::memcpy(data + 2, text.data(), text.size());
                    }
                    break;
                }
            }
        }
    }

    ISC_QUAD WriteBlob(Status& st, ITransaction* tra, const std::string& text, bool utf8) {
        ISC_QUAD id{};
        IBlob* blob = conn->attachment->createBlob(&st, tra, &id, 0, nullptr);
        try {
            // UTF-8 segments end on a character boundary: the engine converts
            // a text blob to the column's character set segment by segment.
            size_t pos = 0;
            while (pos < text.size()) {
                size_t n = std::min<size_t>(kBlobSegment, text.size() - pos);
                if (utf8 && pos + n < text.size()) {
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
        ++conn->counts.blobs_read;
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

    // A blob's text, converted to UTF-8 when stored in WIN1252.
    void ReadText(Status& st, ITransaction* tra, ISC_QUAD id, const Column& c, std::string& out) {
        if (!c.from_win1252 && !c.document) return ReadBlob(st, tra, id, out);
        ReadBlob(st, tra, id, raw_text);
        out.clear();
        AppendStored(out, raw_text, c);
    }

    // The UTF-8 text of a WIN1252 or NONE column's stored bytes. A
    // document's bytes are its own; one that is not UTF-8 is a document an
    // earlier build stored converted to Windows-1252 (its text never
    // spells valid UTF-8 where it has an accent), read back as it was.
    static void AppendStored(std::string& out, std::string_view stored, const Column& c) {
        if (c.document && IsValidUtf8(stored)) out.append(stored);
        else AppendWin1252AsUtf8(out, stored);
    }

    // The row in out_buffer into the fields. `defer`: blobs are fetched
    // when first read, in `tra`.
    void ReadRow(Status& st, ITransaction* tra, bool defer) {
        DropDeferred();
        const std::vector<Column>& columns = prep->columns;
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
                    SetText(v, reinterpret_cast<const char*>(data), n, c);
                    break;
                }
                case SQL_VARYING: {
                    uint16_t n = Load<uint16_t>(data);
                    SetText(v, reinterpret_cast<const char*>(data + 2), n, c);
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
                    // A time alone counts from the ERP's date 0 (30/12/1899).
                    SqlValueAccess::SetDateTime(v, DateTime::FromParts(1899, 12, 30).AddMilliseconds(Load<ISC_TIME>(data) / 10));
                    break;
                case SQL_BOOLEAN: SqlValueAccess::SetInteger(v, Load<unsigned char>(data) ? 1 : 0); break;
                case SQL_BLOB: {
                    std::string& text =
                        SqlValueAccess::TextBuffer(v, c.subtype == 1 ? SqlValue::Kind::Text : SqlValue::Kind::Blob);
                    if (defer) {
                        text.clear();
                        deferred_ids[i] = Load<ISC_QUAD>(data);
                        deferred_forms[i] = c;
                        deferred_columns.push_back(i);
                        SqlValueAccess::Defer(fields[i], this);
                        deferred_transaction = tra;
                    } else {
                        ReadText(st, tra, Load<ISC_QUAD>(data), c, text);
                    }
                    break;
                }
                default: SqlValueAccess::SetNull(v); break;
            }
        }
    }

    static void SetText(SqlValue& v, const char* data, size_t n, const Column& c) {
        std::string& text = SqlValueAccess::TextBuffer(v, SqlValue::Kind::Text);
        if (!c.from_win1252 && !c.document) {
            text.assign(data, n);
            return;
        }
        text.clear();
        AppendStored(text, std::string_view(data, n), c);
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
                // A blob waits until it is read: its transaction keeps it.
                ReadRow(st, cursor_transaction, true);
            } else {
                EndResult();
            }
        } catch (const FbException& e) {
            Fail(e);
        }
    }

    // The transaction a statement runs in, as SqlConnection::Impl's rule
    // says: a reading one is held in `reading`, a write one of its own is
    // committed when the statement is done.
    ITransaction* RunTransaction(Status& st) {
        if (conn->transaction) return conn->transaction;
        if (prep->has_cursor && (conn->unit_depth > 0 || prep->returns_blobs)) {
            if (!prep->read_only_select)
                prep->read_only_select = prep->statement->getType(&st) == isc_info_sql_stmt_select &&
                                         conn->ReadOnlySelect(owner->sql_);
            if (*prep->read_only_select) {
                reading = conn->Read(prep->returns_blobs ? ReadTransaction::Kind::Snapshot
                                                         : ReadTransaction::Kind::ReadCommitted);
                return reading->get();
            }
        }
        return own_transaction = conn->Begin(SqlConnection::Impl::TransactionKind::Write);
    }

    // A metadata conflict while statements are kept: they may be the
    // cause. Lets them go; true when the statement is to be tried again.
    bool RetryAfter(const FbException& e, bool& retried) {
        if (retried || !conn || conn->transaction || !fb::IsMetadataConflict(e.getStatus())) return false;
        retried = true;
        CloseCursor();
        SqlConnection::Impl::EndQuietly(own_transaction);
        prep.reset();
        conn->ReleaseKept();
        return true;
    }

    void Open() {
        DropDeferred();
        Close();
        for (bool retried = false;;) {
            Prepare();
            Status st;
            try {
                ITransaction* tra = RunTransaction(st);
                BuildInput(st, tra);
                ++conn->counts.executed;
                active = true;
                if (prep->has_cursor) {
                    cursor = prep->statement->openCursor(&st, tra, prep->in_meta, in_buffer.data(), prep->out_meta, 0);
                    cursor_transaction = tra;
                    eof = false;
                    Fetch();
                    empty = eof;
                    if (keep_rows) KeepAll();
                } else {
                    // A statement with a single row of results (EXECUTE PROCEDURE, RETURNING)
                    prep->statement->execute(&st, tra, prep->in_meta, in_buffer.data(), prep->out_meta,
                                             out_buffer.data());
                    bool row = !prep->columns.empty();
                    if (row) ReadRow(st, tra, false);
                    CommitOwnOrThrow(st);
                    eof = !row;
                    empty = !row;
                    if (keep_rows) KeepAll();
                }
                return;
            } catch (const FbException& e) {
                active = false;
                if (RetryAfter(e, retried)) continue;
                Fail(e);
            } catch (...) {
                active = false;
                CloseCursor();
                SqlConnection::Impl::EndQuietly(own_transaction);
                throw;
            }
        }
    }

    // Reads the rest of the result into `kept` (copies fetch the blobs)
    // and stands on the first row again.
    void KeepAll() {
        kept.clear();
        while (!eof) {
            kept.push_back(fields);
            if (!cursor) break;
            Fetch();
        }
        EndResult();
        rows_kept = true;
        GoTo(0);
    }

    void GoTo(size_t row) {
        position = row;
        eof = row >= kept.size();
        if (!eof) shown = row;
    }

    void Close() {
        if (rows_kept && !kept.empty()) fields = std::move(kept[shown]);  // the row stays readable
        kept.clear();
        rows_kept = false;
        CloseCursor();
        CommitOwnQuietly();
        active = false;
        eof = true;
        empty = true;
        cut_by_unit = false;
    }

    int Exec() {
        Close();
        for (bool retried = false;;) {
            Prepare();
            Status st;
            ITransaction* tra = conn->transaction;
            try {
                if (!tra) tra = own_transaction = conn->Begin(SqlConnection::Impl::TransactionKind::Write);
                BuildInput(st, tra);
                ++conn->counts.executed;
                if (prep->has_cursor) {
                    IResultSet* rs =
                        prep->statement->openCursor(&st, tra, prep->in_meta, in_buffer.data(), prep->out_meta, 0);
                    rs->close(&st);
                } else {
                    prep->statement->execute(&st, tra, prep->in_meta, in_buffer.data(), prep->out_meta,
                                             out_buffer.data());
                }
                int affected = static_cast<int>(prep->statement->getAffectedRecords(&st));
                CommitOwnOrThrow(st);
                return affected;
            } catch (const FbException& e) {
                if (RetryAfter(e, retried)) continue;
                Fail(e);
            } catch (...) {
                SqlConnection::Impl::EndQuietly(own_transaction);
                throw;
            }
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
    if (impl_->rows_kept) {
        if (!impl_->eof) impl_->GoTo(impl_->position + 1);
        return;
    }
    if (impl_->cut_by_unit)
        throw Erro("A leitura da consulta foi interrompida pelo fim da sua unidade de trabalho antes da última linha: " +
                   sql_);
    if (impl_->eof || !impl_->cursor) {
        impl_->eof = true;
        return;
    }
    impl_->Fetch();
}

void SqlQuery::KeepRows(bool keep) { impl_->keep_rows = keep; }

void SqlQuery::First() {
    if (impl_->rows_kept) impl_->GoTo(0);
    else Open();
}

size_t SqlQuery::RowCount() const { return impl_->kept.size(); }

void SqlQuery::GoTo(size_t row) {
    if (!impl_->rows_kept) throw Erro("A consulta não guardou as suas linhas.");
    impl_->GoTo(row);
}

const SqlField& SqlQuery::FieldByName(std::string_view name) const {
    const long i = impl_->index ? impl_->index->Find(name) : -1;
    if (i < 0) throw Erro("Campo '" + std::string(name) + "' não encontrado.");
    return impl_->Row()[static_cast<size_t>(i)];
}

bool SqlQuery::HasColumn(std::string_view name) const { return impl_->index && impl_->index->Find(name) >= 0; }

const std::vector<long>* SqlQuery::PropertyColumns(const PropertyTable& table) const {
    return impl_->index ? &impl_->index->PropertyColumns(table) : nullptr;
}

const std::vector<SqlField>& SqlQuery::Fields() const { return impl_->Row(); }

int SqlQuery::ExecSQL() { return impl_->Exec(); }

}  // namespace foundation
