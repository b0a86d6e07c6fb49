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
    // A column of an XML document stored in WIN1252 or NONE
    // (IsXmlDocumentColumn): its bytes are the document's own UTF-8.
    bool document = false;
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
    std::vector<char> document_params;  // the parameter is written to an XML document's column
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
// the connection detaches, an explicit transaction ends or a unit of work
// ends.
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
    // The unit of work `unit` ends: a cursor reading in one of its reading
    // transactions ends, keeping the row it read.
    virtual void UnitEnding(uint64_t unit) = 0;
};

// A transaction that only reads, held by whoever reads in it: a cursor
// while it is open, a statement while it is prepared or checked. The last
// holder to let go ends it (a commit; a failure ends it quietly), so it
// never outlives the reads that need it and never ends under one.
class ReadTransaction {
public:
    enum class Kind {
        // Read-only read committed: the engine counts it committed from its
        // start, so it holds back no garbage collection of the ERP. For
        // that same reason it serves no result with blobs: once another
        // connection replaces a row already fetched (a sorted result holds
        // its rows from the start), nothing would keep that row's old blob
        // from being swept before it is read.
        ReadCommitted,
        // A read-only snapshot, for a SELECT that returns blobs: it keeps
        // the row versions it returns, blobs included, until it ends, and
        // with them the database's oldest snapshot.
        Snapshot,
    };
    ReadTransaction(SqlConnection::Impl& connection, Firebird::ITransaction* transaction, uint64_t unit);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    Firebird::ITransaction* get() const { return transaction_; }
    // The unit of work it serves (0: none, it is its statement's own).
    uint64_t unit() const { return unit_; }
    // Ends it now, whoever still holds it: the attachment goes away.
    void End();

private:
    SqlConnection::Impl* connection_;
    Firebird::ITransaction* transaction_;
    uint64_t unit_;
};

struct SqlConnection::Impl {
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;  // the explicit one
    int dialect = 3;
    // Attached in WIN1252, the character set of a database in WIN1252 or
    // NONE (texts converted here, in process); false: attached as UTF8 and
    // the engine converts.
    bool win1252 = false;
    uint64_t generation = 0;  // changes with every attach: prepared statements of older ones are stale
    std::set<SqlConnectionClient*> clients;

    // The transactions of this connection and the rule that governs them:
    //
    // - A statement runs in the explicit transaction while there is one.
    //   Outside it, a SELECT that cannot write reads, during a unit of work,
    //   in the unit's ReadTransaction of its kind (read committed, or the
    //   snapshot for a result with blobs), shared by the cursors open at the
    //   same time; outside a unit a result with blobs has a snapshot of its
    //   own. Any other statement runs in a write transaction of its own,
    //   committed when it is done (autocommit).
    // - No reading transaction outlives its last cursor, and none ends
    //   under a cursor: it ends when its last holder lets it go, each on its
    //   own. Only the unit's end (which ends the cursors still reading in
    //   it, keeping their row) and the attachment's end cut a read short.
    // - Starting a write transaction retires the unit's snapshot: later
    //   reads start a new one and see what this connection wrote; cursors
    //   already open go on in the old one, which ends with the last of them.
    // - The callers' half: no cursor stays open across a wait on the outside
    //   world (the signer, a mail server, a person at a dialog, a DANFE).
    //   Read what is needed, close the query, then write and ask; a
    //   snapshot held open holds back the ERP's garbage collection.
    int unit_depth = 0;
    uint64_t unit_id = 0;  // of the outermost unit open (0: none), never reused in the process
    StatementCache cache;  // statements kept for reuse during a unit
    std::weak_ptr<ReadTransaction> unit_read_committed;
    std::weak_ptr<ReadTransaction> unit_snapshot;
    std::vector<ReadTransaction*> reading;  // every ReadTransaction alive, ended before detaching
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
    // The same into Windows-1252 whatever the attachment (a NONE column's text).
    static void ToWin1252(std::string_view utf8, std::string& out, const std::string& what);
    std::string SqlToEngine(const std::string& sql) const;
    void Detach();                // rolls back the explicit transaction, releases everything
    void EnsureAttached();        // attaches when not attached (statements reopen a closed connection)
    // The one place a transaction for a statement starts (a failure
    // raises Erro; the attachment's character set is read before, in one
    // of its own). Write: read committed, rec_version, wait; the explicit
    // transaction and a statement's own; it retires the unit's snapshot.
    enum class TransactionKind { Write, ReadCommittedRead, SnapshotRead };
    Firebird::ITransaction* Begin(TransactionKind kind);
    // A reading transaction of this kind: during a unit of work the unit's
    // own (started when none is alive), else one for this statement alone.
    std::shared_ptr<ReadTransaction> Read(ReadTransaction::Kind kind);
    // Takes a statement of this SQL text from the cache (unit of work only).
    std::unique_ptr<PreparedStatement> TakeCached(const std::string& source);
    // A query is done with its statement: kept for reuse during a unit of
    // work on the same attachment, freed otherwise.
    void GiveBack(std::unique_ptr<PreparedStatement> statement);
    // Lets go of every statement kept prepared (before DDL, at a unit's
    // end, before retrying after a metadata conflict): they keep the
    // tables they used in use.
    void ReleaseKept();
    // DDL follows: what is kept is let go and the routine names read again.
    void BeforeDdl();
    // Whether the SQL text of a SELECT cannot write (routine names read once per attachment).
    bool ReadOnlySelect(const std::string& sql);
    void BeginUnit();
    void EndUnit();
    // Raises foundation::Erro with the engine's text; a lost attachment
    // is dropped first so that the next statement attaches again.
    [[noreturn]] void Fail(const Firebird::FbException& e);
    // Ends a transaction of our own with a rollback, ignoring failures
    // when only cleaning up.
    static void EndQuietly(Firebird::ITransaction*& transaction);
    // Commits a transaction that is done; a failed commit ends it quietly.
    static void CommitOrEndQuietly(Firebird::ITransaction*& transaction);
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
