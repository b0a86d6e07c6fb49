#pragma once
// Internal to the query wrapper: the Firebird client objects behind
// SqlConnection and SqlQuery. Nothing outside src/foundation/database
// includes this file.
#include <firebird/Interface.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/database/sql_connection.h"

namespace foundation::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

// A status object for one call sequence, disposed with the object.
class Status {
public:
    Status() : raw_(Master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// The engine's text of a failure, lines joined with "\n".
std::string MessageOf(Firebird::IStatus* status);
// True when the failure is a metadata conflict ("object in use",
// "unsuccessful metadata update"): statements kept prepared may be the
// cause, so they are released and the statement tried once more.
bool IsMetadataConflict(Firebird::IStatus* status);
// True when the failure means the attachment is gone (shut down, killed,
// network lost): the connection then counts as closed.
bool IsConnectionLost(Firebird::IStatus* status);

// Releases an interface pointer and clears it.
template <class T>
void ReleaseRef(T*& ref) {
    if (ref) {
        ref->release();
        ref = nullptr;
    }
}

}  // namespace foundation::fb

namespace foundation {

class PropertyTable;

// Firebird's numbers of the character sets the layer deals with.
inline constexpr unsigned kCharsetNone = 0;
inline constexpr unsigned kCharsetOctets = 1;
inline constexpr unsigned kCharsetUtf8 = 4;
inline constexpr unsigned kCharsetWin1252 = 53;

// How one output column is read from the message buffer.
struct OutputColumn {
    unsigned type = 0;
    int subtype = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned null_offset = 0;
    unsigned char_count = 0;  // CHAR(n) in UTF8: n, to cut the engine's padding
    bool from_win1252 = false;  // text in WIN1252: converted to UTF-8 when read
};

// A statement's column positions by name, ASCII case ignored (the first
// of a repeated name wins). Built once when the statement is prepared and
// shared by every query that runs it, so opening a query builds no map; a
// query keeps it after letting the statement go (its row stays readable).
class ColumnIndex {
public:
    explicit ColumnIndex(const std::vector<std::string>& names);
    ColumnIndex(const ColumnIndex&) = delete;
    ColumnIndex& operator=(const ColumnIndex&) = delete;
    // The column's position, or -1.
    long Find(std::string_view name) const;
    // The column of each property of the table, in the table's order (-1
    // for a property without one): found on the first request and kept for
    // every later row of the statement, so reading a row into an entity
    // looks no name up.
    const std::vector<long>& PropertyColumns(const PropertyTable& table) const;

private:
    // Column names are ASCII identifiers: folded inline, without a call to
    // the locale-aware toupper per character.
    static unsigned char Fold(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
    }
    static bool Equal(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Fold(a[i]) != Fold(b[i])) return false;
        return true;
    }
    // Eight bytes at a time with bit 0x20 set on each, so names that differ
    // only in ASCII case hash alike (other names may collide: Equal decides).
    static uint64_t Hash(std::string_view s);

    std::vector<std::string> names_;
    // Open addressing over a power-of-two table: position + 1, 0 when free.
    // The item loops of a document look a column up dozens of times a row.
    std::vector<uint32_t> slots_;
    size_t mask_ = 0;

    struct TableColumns {
        uint64_t table_id;
        std::vector<long> columns;
    };
    // Queries sharing the statement may read their rows on different
    // threads (a shared connection): the tables found so far are guarded.
    // Entries are never removed, so a reference handed out stays valid.
    mutable std::mutex tables_mutex_;
    mutable std::vector<std::unique_ptr<const TableColumns>> tables_;
};

// A prepared statement with what a query needs to run it again. A query
// holds one while it uses it; during a unit of work it then goes back to
// the connection's cache for the next query of the same SQL text.
struct PreparedStatement {
    std::string source;        // the query's SQL text (the cache key)
    uint64_t generation = 0;   // the attachment it was prepared on
    Firebird::IStatement* statement = nullptr;
    bool has_cursor = false;
    std::optional<bool> read_only_select;  // may run in the unit's read-only transaction (found on first need)
    bool returns_blobs = false;            // a column of the result is a blob
    Firebird::IMessageMetadata* in_declared = nullptr;  // parameters as the engine describes them
    Firebird::IMessageMetadata* out_meta = nullptr;
    std::vector<OutputColumn> columns;
    std::vector<std::string> names;  // column aliases
    std::shared_ptr<const ColumnIndex> index;  // positions of `names`
    unsigned out_length = 0;
    // Input message shape built for the last execution's values.
    Firebird::IMessageMetadata* in_meta = nullptr;
    std::vector<std::pair<unsigned, unsigned>> in_shape;

    PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    ~PreparedStatement();  // frees the statement (only released when the attachment is gone)
};

// Idle prepared statements of one connection by SQL text, the least
// recently returned freed beyond kLimit.
class StatementCache {
public:
    static constexpr size_t kLimit = 128;
    std::unique_ptr<PreparedStatement> Take(const std::string& source, uint64_t generation);
    void Put(std::unique_ptr<PreparedStatement> statement);
    void Clear();  // frees every statement
    size_t Size() const { return lru_.size(); }

private:
    using List = std::list<std::unique_ptr<PreparedStatement>>;
    List lru_;  // most recently returned first
    std::unordered_multimap<std::string, List::iterator> index_;
};

// A query with engine resources on a connection: told to let them go when
// the connection detaches or an explicit transaction ends.
class SqlConnectionClient {
public:
    virtual ~SqlConnectionClient() = default;
    // The explicit transaction ends: cursors opened in it are gone.
    virtual void TransactionEnding(Firebird::ITransaction* transaction) = 0;
    // The attachment goes away: release statements, cursors, transactions.
    virtual void Detaching() = 0;
    // The connection object itself is destroyed.
    virtual void ConnectionGone() = 0;
    // Statements kept prepared are let go (DDL follows, or a unit of work
    // ended): a query without an open cursor gives its statement up and
    // prepares again when next run.
    virtual void ReleaseIdleStatement() = 0;
    // A cursor of this query reads in the transaction.
    virtual bool ReadsIn(Firebird::ITransaction* transaction) const = 0;
};

struct SqlConnection::Impl {
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;  // the explicit one
    int dialect = 3;
    // Attached in the database's own WIN1252 (texts converted here, in
    // process); false: attached as UTF8 and the engine converts.
    bool win1252 = false;
    uint64_t generation = 0;  // changes with every attach: prepared statements of older ones are stale
    std::set<SqlConnectionClient*> clients;

    // Unit of work: statements kept for reuse, and one read-only
    // transaction for the plain SELECTs run outside an explicit one.
    int unit_depth = 0;
    uint64_t unit_id = 0;  // of the outermost unit open (0: none), never reused in the process
    StatementCache cache;
    Firebird::ITransaction* read_transaction = nullptr;
    // The unit's read-only snapshot for results with blobs, and older ones
    // still read by a cursor after this connection wrote (RetireSnapshot).
    Firebird::ITransaction* read_snapshot = nullptr;
    std::vector<Firebird::ITransaction*> retired_snapshots;
    std::optional<std::set<std::string>> routines;  // procedure, function and package names of this attachment
    SqlConnection::StatementCounts counts;

    ~Impl();
    void Attach();  // in the database's character set (found on the first attachment)
    void AttachAs(const char* charset);
    // The attachment's default character set name ("WIN1252", "UTF8", "NONE").
    std::string DatabaseCharset();
    // Text for the engine: SQL texts and text parameters go in the
    // attachment's character set. Raises foundation::Erro naming `what`
    // for a character WIN1252 cannot hold.
    void ToEngine(std::string_view utf8, std::string& out, const std::string& what) const;
    std::string SqlToEngine(const std::string& sql) const;
    void Detach();                // rolls back the explicit transaction, releases everything
    void EnsureAttached();        // attaches when not attached (statements reopen a closed connection)
    // Starts a transaction of these parameters; a failure raises Erro.
    Firebird::ITransaction* Begin(const unsigned char* tpb, unsigned length);
    // Read committed, rec_version, wait: the explicit transaction and the
    // own one of a statement that may write. Starting one retires the
    // unit's snapshot: what this connection writes, later reads see.
    Firebird::ITransaction* StartTransaction();
    // A read-only snapshot, for a SELECT that returns blobs: it keeps the
    // row versions it returns, blobs included, until it ends (read
    // committed would let the old version of a row already returned be
    // swept once a writer that began earlier commits).
    Firebird::ITransaction* StartSnapshotRead();
    // The unit's reading transactions, started when one needs them and
    // ended together once no cursor reads in either: the read-only
    // read-committed one of the plain SELECTs without blobs, which holds
    // nothing back, and the read-only snapshot of those with blobs.
    Firebird::ITransaction* ReadTransaction();
    Firebird::ITransaction* SnapshotTransaction();
    // This connection is about to write: the unit's snapshot serves no
    // later read; it ends once no cursor reads in it.
    void RetireSnapshot();
    // Takes a statement of this SQL text from the cache (unit of work only).
    std::unique_ptr<PreparedStatement> TakeCached(const std::string& source);
    // A query is done with its statement: kept for reuse during a unit of
    // work on the same attachment, freed otherwise.
    void GiveBack(std::unique_ptr<PreparedStatement> statement);
    // Lets go of every statement kept prepared and of the unit's read-only
    // transaction when no cursor reads in it (before DDL, at a unit's end,
    // before retrying after a metadata conflict): both keep the tables they
    // used in use.
    void ReleaseKept();
    // DDL follows: what is kept is let go and the routine names read again.
    void BeforeDdl();
    // Commits the unit's reading transactions; cursors reading in them end
    // (their row stays readable).
    void EndReadTransaction();
    // The same once no cursor reads in them: the unit's reads keep no
    // transaction open between statements, so none is open while the
    // program waits on something outside the database.
    void EndReadTransactionWhenIdle();
    // Whether a cursor reads in the transaction.
    bool Reading(Firebird::ITransaction* transaction) const;
    // Whether the SQL text of a SELECT cannot write (routine names read once per attachment).
    bool ReadOnlySelect(const std::string& sql);
    void BeginUnit();
    void EndUnit();
    // Raises foundation::Erro with the engine's text; a lost attachment
    // is dropped first so that the next statement attaches again.
    [[noreturn]] void Fail(const Firebird::FbException& e);
    // Ends a transaction of our own (commit or rollback), ignoring failures
    // when only cleaning up.
    static void EndQuietly(Firebird::ITransaction*& transaction);
};

}  // namespace foundation

#include "foundation/database/sql_query.h"

namespace foundation::detail {

// In-place updates of a row's values: the strings keep their capacity
// from row to row, so reading a result allocates little.
struct SqlValueAccess {
    static SqlValue& Value(SqlField& field) { return field.value_; }
    static void SetNull(SqlValue& v) { v.kind_ = SqlValue::Kind::Null; }
    static void SetInteger(SqlValue& v, int64_t i) { v.kind_ = SqlValue::Kind::Integer; v.i_ = i; }
    static void SetDouble(SqlValue& v, double d) { v.kind_ = SqlValue::Kind::Double; v.d_ = d; }
    static void SetDecimal(SqlValue& v, Decimal d) { v.kind_ = SqlValue::Kind::Decimal; v.dec_ = d; }
    static void SetDateTime(SqlValue& v, DateTime d) { v.kind_ = SqlValue::Kind::DateTime; v.dt_ = d; }
    static std::string& TextBuffer(SqlValue& v, SqlValue::Kind kind) { v.kind_ = kind; return v.s_; }
    static const std::string& Text(const SqlValue& v) { return v.s_; }
    static int64_t Int(const SqlValue& v) { return v.i_; }
    static double Dbl(const SqlValue& v) { return v.d_; }
    static const Decimal& Dec(const SqlValue& v) { return v.dec_; }
    static const DateTime& Date(const SqlValue& v) { return v.dt_; }
    // A field whose value `source` fetches when it is first read.
    static void Defer(SqlField& f, const DeferredValueSource* source) { f.source_ = source; }
    static bool Deferred(const SqlField& f) { return f.source_ != nullptr; }
    static void Undefer(SqlField& f) { f.source_ = nullptr; }
};

}  // namespace foundation::detail
