/*
 * Holds the Firebird attachment of each SqlConnection, with the transactions, prepared statements
 * and registered clients that depend on it. Statements run in the caller's write transaction or in
 * one of their own, and engine errors go to Fail, which raises them as Erro and detaches when the
 * connection is lost. Inside a unit of work, prepared statements are cached and read transactions
 * shared; the end of the outermost unit lets them go. What depends on the attachment has to go
 * before it, an order that Detach keeps.
 */
#include "foundation/database/sql_connection.h"

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <cstring>
#include <vector>

#include "foundation/database/firebird_client.h"
#include "foundation/database/sql_text.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"

using namespace Firebird;

namespace foundation::fb {

IMaster* Master() {
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* Util() {
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

IProvider* Provider() {
    // One dispatcher for the whole process, kept until it ends.
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

// The status does not say which character set its quoted values came in, so text that is not valid
// UTF-8 is taken as WIN1252.
std::string MessageOf(IStatus* status) {
    std::vector<char> buffer(4096);
    Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    std::string text(buffer.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // Values quoted in a message (a duplicate key, a failed check) come in
    // the attachment's character set.
    if (!IsValidUtf8(text)) text = Win1252ToUtf8(text);
    return text;
}

// Searches the whole status vector, since the code for a lost connection may stand behind a more
// general one. The vector is read as pairs of tag and value, and only isc_arg_gds pairs carry an
// engine code.
bool IsConnectionLost(IStatus* status) {
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds) {
            switch (v[1]) {
                case isc_att_shutdown:
                case isc_shutdown:
                case isc_network_error:
                case isc_net_read_err:
                case isc_net_write_err:
                case isc_lost_db_connection:
                case isc_conn_lost:
                case isc_bad_db_handle:
                    return true;
                default:
                    break;
            }
        }
        v += 2;
    }
    return false;
}

// isc_no_meta_update accompanies failed metadata updates in general, so true does not prove that a
// kept statement was in the way; ExecuteDirect tries again just once.
bool IsMetadataConflict(IStatus* status) {
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds && (v[1] == isc_obj_in_use || v[1] == isc_no_meta_update)) return true;
        v += 2;
    }
    return false;
}

}  // namespace foundation::fb

namespace foundation {

using fb::Status;

PreparedStatement::~PreparedStatement() {
    fb::ReleaseRef(in_meta);
    fb::ReleaseRef(in_declared);
    fb::ReleaseRef(out_meta);
    if (statement) {
        Status st;
        try {
            // A successful free also releases the object, so the pointer is only cleared; after a
            // failure the reference is still held and must be released.
            statement->free(&st);
            statement = nullptr;
        } catch (const FbException&) {
            fb::ReleaseRef(statement);
        }
    }
}

// Hands over ownership and drops the entry, so a statement in use cannot be given out a second
// time. Those of another generation were prepared on an earlier attachment and are passed over.
std::unique_ptr<PreparedStatement> StatementCache::Take(const std::string& source, uint64_t generation) {
    auto range = index_.equal_range(source);
    for (auto it = range.first; it != range.second; ++it) {
        if ((*it->second)->generation != generation) continue;
        std::unique_ptr<PreparedStatement> found = std::move(*it->second);
        lru_.erase(it->second);
        index_.erase(it);
        return found;
    }
    return nullptr;
}

void StatementCache::Put(std::unique_ptr<PreparedStatement> statement) {
    const std::string key = statement->source;
    lru_.push_front(std::move(statement));
    index_.emplace(key, lru_.begin());
    while (lru_.size() > kLimit) {
        auto last = std::prev(lru_.end());
        // Entries can share a text, so the one pointing at this very node is removed; left behind,
        // it would refer to a freed node.
        auto range = index_.equal_range((*last)->source);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == last) {
                index_.erase(it);
                break;
            }
        lru_.erase(last);
    }
}

void StatementCache::Clear() {
    index_.clear();
    lru_.clear();
}

SqlConnection::Impl::~Impl() {
    Detach();
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->ConnectionGone();
}

namespace {

std::mutex g_configMotorMutex;
std::string g_configMotor;

std::string ConfigMotor() {
    std::lock_guard lock(g_configMotorMutex);
    return g_configMotor;
}

}  // namespace

// Takes effect at the next attach of any connection in the process; existing attachments keep what
// they were given.
void SqlConnection::SetEngineConfigForTests(const std::string& config) {
    std::lock_guard lock(g_configMotorMutex);
    g_configMotor = config;
}

namespace {

// The character set each database was last found in, by connection
// string: the next attachment starts in it, so a database is attached
// once; found otherwise, it is attached again in the right one.
std::mutex g_charsetsMutex;
std::map<std::string, bool> g_win1252;

bool KnownWin1252(const std::string& database) {
    std::lock_guard lock(g_charsetsMutex);
    auto it = g_win1252.find(database);
    return it == g_win1252.end() ? true : it->second;  // the ERP's databases are WIN1252
}

void RememberWin1252(const std::string& database, bool win1252) {
    std::lock_guard lock(g_charsetsMutex);
    g_win1252[database] = win1252;
}

}  // namespace

void SqlConnection::Impl::Attach() {
    if (attachment) return;
    // The ERP's database is WIN1252: attached in it, the engine sends and
    // takes texts and text blobs as stored and they are converted here;
    // attached as UTF8 it would convert every text blob of every row it
    // sends, read or not. Older ERP databases are declared NONE and hold
    // what the ERP's program, attached in WIN1252, wrote: attached the
    // same way. A database in another character set is attached as UTF8
    // and left to the engine.
    bool as_win1252 = KnownWin1252(params.database);
    // For a UTF8 database seen for the first time, round 0 attaches in WIN1252, finds UTF8,
    // remembers that and detaches; round 1 attaches in UTF8 and stops. The attempt test allows no
    // third round, whatever the second one finds.
    for (int attempt = 0;; ++attempt) {
        AttachAs(as_win1252 ? "WIN1252" : "UTF8");
        win1252 = as_win1252;
        std::string found;
        try {
            found = DatabaseCharset();
        } catch (...) {
            // An attachment left here would make the next Attach return early, with its character
            // set never settled.
            Detach();
            throw;
        }
        const bool database_win1252 = found == "WIN1252" || found == "NONE";
        RememberWin1252(params.database, database_win1252);
        if (database_win1252 == as_win1252 || attempt > 0) break;
        Detach();
        as_win1252 = database_win1252;
    }
}

// Runs in the middle of Attach, so it uses a short read-only transaction of its own and leaves the
// detaching after an error to Attach.
std::string SqlConnection::Impl::DatabaseCharset() {
    Status st;
    ITransaction* tra = nullptr;
    IResultSet* rs = nullptr;
    IMessageMetadata* meta = nullptr;
    try {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        tra = attachment->startTransaction(&st, sizeof tpb, tpb);
        static const char* kSql = "SELECT CAST(TRIM(RDB$CHARACTER_SET_NAME) AS VARCHAR(63)) FROM RDB$DATABASE";
        rs = attachment->openCursor(&st, tra, 0, kSql, 3, nullptr, nullptr, nullptr, nullptr, 0);
        meta = rs->getMetadata(&st);
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        // Stands when the column is NULL or no row comes; Attach then treats the database as
        // WIN1252.
        std::string name = "NONE";
        if (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            short null_flag;
            std::memcpy(&null_flag, buffer.data() + meta->getNullOffset(&st, 0), sizeof null_flag);
            if (!null_flag) {
                uint16_t length;
                const unsigned offset = meta->getOffset(&st, 0);
                // A VARCHAR arrives as a two-byte length followed by its characters.
                std::memcpy(&length, buffer.data() + offset, sizeof length);
                name.assign(reinterpret_cast<const char*>(buffer.data() + offset + 2), length);
            }
        }
        rs->close(&st);
        rs = nullptr;
        fb::ReleaseRef(meta);
        tra->commit(&st);
        return AsciiUpper(name);
    } catch (const FbException& e) {
        fb::ReleaseRef(meta);
        fb::ReleaseRef(rs);
        EndQuietly(tra);
        throw Erro(fb::MessageOf(e.getStatus()));
    }
}

void SqlConnection::Impl::ToEngine(std::string_view utf8, std::string& out, const std::string& what) const {
    if (!win1252) {
        out.assign(utf8);
        return;
    }
    ToWin1252(utf8, out, what);
}

// Refuses the text rather than sending a substitute character. A rejected value of 0xFFFD is
// reported as malformed UTF-8; for an arrow, U+2192, the message shows the character and its code.
void SqlConnection::Impl::ToWin1252(std::string_view utf8, std::string& out, const std::string& what) {
    out.clear();
    char32_t rejected = 0;
    if (Utf8ToWin1252Exact(utf8, out, rejected)) return;
    std::string character;
    if (rejected != 0xFFFD) AppendUtf8(character, rejected);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(rejected));
    throw Erro(what + (rejected == 0xFFFD ? " não é um texto UTF-8 válido"
                                          : " tem o caractere \"" + character + "\" (" + code + ")") +
               ", que o conjunto de caracteres WIN1252 do banco de dados não representa.\n"
               // The engine's own text for the same refusal, which logs and callers know.
               "Cannot transliterate character between character sets");
}

std::string SqlConnection::Impl::SqlToEngine(const std::string& sql) const {
    std::string out;
    ToEngine(sql, out, "O texto da instrução SQL");
    return out;
}

void SqlConnection::Impl::AttachAs(const char* charset) {
    Status st;
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        if (!params.user.empty()) dpb->insertString(&st, isc_dpb_user_name, params.user.c_str());
        if (!params.password.empty()) dpb->insertString(&st, isc_dpb_password, params.password.c_str());
        if (!params.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, params.role.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, charset);
        if (const std::string config = ConfigMotor(); !config.empty())
            dpb->insertString(&st, isc_dpb_config, config.c_str());
        attachment = fb::Provider()->attachDatabase(&st, params.database.c_str(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
        dpb->dispose();
        dpb = nullptr;

        const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
        unsigned char buffer[32] = {};
        attachment->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
        dialect = 3;
        // The reply is the item code, a two-byte length with the low byte first, then the value:
        // after the code, bytes 1, 0, 3 mean length 1 and dialect 3. Any other reply leaves the
        // default of 3.
        if (buffer[0] == isc_info_db_sql_dialect) {
            int length = static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(buffer + 1), 2));
            dialect = static_cast<int>(isc_vax_integer(reinterpret_cast<const char*>(buffer + 3), static_cast<short>(length)));
        }
        // Statements carry the generation they were prepared in, so TakeCached and GiveBack can
        // tell those of an earlier attachment.
        ++generation;
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        std::string message = fb::MessageOf(e.getStatus());
        // Set when attachDatabase worked and a later call failed; if kept, it would make Connected
        // answer true.
        if (attachment) {
            Status quiet;
            try { attachment->detach(&quiet); } catch (const FbException&) {}
            fb::ReleaseRef(attachment);
        }
        throw Erro(message);
    }
}

// For paths where the outcome of the rollback is not reported. tra is null afterwards whether or
// not it worked, so a second call does nothing.
void SqlConnection::Impl::EndQuietly(ITransaction*& tra) {
    if (!tra) return;
    Status st;
    try {
        tra->rollback(&st);
        tra = nullptr;  // rollback released the object
    } catch (const FbException&) {
        fb::ReleaseRef(tra);
    }
}

// Ends read transactions, which have no changes to lose; a failed commit leaves the transaction
// open, so it is then rolled back.
void SqlConnection::Impl::CommitOrEndQuietly(ITransaction*& tra) {
    if (!tra) return;
    Status st;
    try {
        tra->commit(&st);
        tra = nullptr;  // commit released the object
    } catch (const FbException&) {
        EndQuietly(tra);
    }
}

ReadTransaction::ReadTransaction(SqlConnection::Impl& connection, ITransaction* transaction, uint64_t unit)
    : connection_(&connection), transaction_(transaction), unit_(unit) {
    // Registered so that Detach can end this transaction even while a cursor still shares it.
    connection_->reading.push_back(this);
}

ReadTransaction::~ReadTransaction() { End(); }

// May run twice, from Detach and then from the destructor. The first run clears both pointers, so
// the second touches neither the engine nor a connection that may be gone.
void ReadTransaction::End() {
    SqlConnection::Impl::CommitOrEndQuietly(transaction_);
    if (!connection_) return;
    auto& alive = connection_->reading;
    alive.erase(std::find(alive.begin(), alive.end(), this));
    connection_ = nullptr;
}

// The order matters: clients are told while the attachment still works, then cached statements,
// read transactions and the write transaction go, and the attachment last, because freeing the
// others needs it.
void SqlConnection::Impl::Detach() {
    // Copy: a client may unregister itself while being told.
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->Detaching();
    cache.Clear();
    // One still held (a statement failing as the attachment goes) ends first.
    while (!reading.empty()) reading.back()->End();
    routines.reset();
    // Uncommitted work is rolled back, so closing a connection does not commit it.
    EndQuietly(transaction);
    if (attachment) {
        Status st;
        try {
            attachment->detach(&st);
            attachment = nullptr;
        } catch (const FbException&) {
            fb::ReleaseRef(attachment);
        }
    }
}

void SqlConnection::Impl::EnsureAttached() {
    if (!attachment) Attach();
}

ITransaction* SqlConnection::Impl::Begin(TransactionKind kind) {
    static const unsigned char kWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_wait};
    static const unsigned char kReadCommitted[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                   isc_tpb_rec_version, isc_tpb_wait};
    static const unsigned char kSnapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    const unsigned char* tpb = kWrite;
    unsigned length = sizeof kWrite;
    switch (kind) {
        // Only the weak reference goes: cursors holding the old snapshot keep reading in it until
        // they let go.
        case TransactionKind::Write:
            // What this connection writes, later reads see: they start a new snapshot.
            unit_snapshot.reset();
            break;
        case TransactionKind::ReadCommittedRead:
            tpb = kReadCommitted;
            length = sizeof kReadCommitted;
            break;
        case TransactionKind::SnapshotRead:
            tpb = kSnapshot;
            length = sizeof kSnapshot;
            break;
    }
    Status st;
    try {
        ITransaction* started = attachment->startTransaction(&st, length, tpb);
        ++counts.transactions;
        return started;
    } catch (const FbException& e) {
        Fail(e);
    }
}

// Outside a unit each call starts a transaction that ends with its last holder. Inside, one of
// each kind is shared through a weak reference, so it too ends with its last cursor, and a later
// read starts another.
std::shared_ptr<ReadTransaction> SqlConnection::Impl::Read(ReadTransaction::Kind kind) {
    const bool snapshot = kind == ReadTransaction::Kind::Snapshot;
    std::weak_ptr<ReadTransaction>* shared = nullptr;
    if (unit_depth > 0) {
        // Shared while the unit reads: the cursors open at the same time
        // read in one transaction of each kind. A list whose rows carry
        // their blobs, read for one row in ten, reads them all in its
        // cursor's transaction: one per list, not one per blob read.
        shared = snapshot ? &unit_snapshot : &unit_read_committed;
        if (auto alive = shared->lock()) return alive;
    }
    auto started = std::make_shared<ReadTransaction>(
        *this, Begin(snapshot ? TransactionKind::SnapshotRead : TransactionKind::ReadCommittedRead), unit_id);
    if (shared) *shared = started;
    return started;
}

std::unique_ptr<PreparedStatement> SqlConnection::Impl::TakeCached(const std::string& source) {
    if (unit_depth == 0) return nullptr;
    return cache.Take(source, generation);
}

// Takes ownership in either case. A statement from an earlier attachment is not kept, since the
// present one cannot run it.
void SqlConnection::Impl::GiveBack(std::unique_ptr<PreparedStatement> statement) {
    if (!statement) return;
    if (unit_depth > 0 && attachment && statement->generation == generation) cache.Put(std::move(statement));
    // Otherwise freed here.
}

void SqlConnection::Impl::ReleaseKept() {
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->ReleaseIdleStatement();
    cache.Clear();
}

// A prepared statement can hold the objects it uses and make the DDL fail as in use, so idle ones
// are freed. The routine names are dropped because the DDL may add or remove some.
void SqlConnection::Impl::BeforeDdl() {
    ReleaseKept();
    routines.reset();
}

// A SELECT can change data by calling a routine, so the text is judged against the names of those
// in the database. They are read at the first call and kept until BeforeDdl or Detach drops them.
bool SqlConnection::Impl::ReadOnlySelect(const std::string& sql) {
    if (!routines) {
        // Names a SELECT may call that could write: selectable procedures,
        // stored functions and packages.
        std::set<std::string> names;
        Status st;
        IResultSet* rs = nullptr;
        IMessageMetadata* meta = nullptr;
        const std::shared_ptr<ReadTransaction> catalog = Read(ReadTransaction::Kind::ReadCommitted);
        try {
            static const char* kSql =
                "SELECT CAST(TRIM(RDB$PROCEDURE_NAME) AS VARCHAR(63)) FROM RDB$PROCEDURES "
                "UNION SELECT CAST(TRIM(RDB$FUNCTION_NAME) AS VARCHAR(63)) FROM RDB$FUNCTIONS "
                "UNION SELECT CAST(TRIM(RDB$PACKAGE_NAME) AS VARCHAR(63)) FROM RDB$PACKAGES";
            rs = attachment->openCursor(&st, catalog->get(), 0, kSql, 3, nullptr, nullptr, nullptr, nullptr, 0);
            meta = rs->getMetadata(&st);
            std::vector<unsigned char> buffer(meta->getMessageLength(&st));
            const unsigned offset = meta->getOffset(&st, 0), null_offset = meta->getNullOffset(&st, 0);
            while (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
                short null_flag;
                std::memcpy(&null_flag, buffer.data() + null_offset, sizeof null_flag);
                if (null_flag) continue;
                uint16_t length;
                std::memcpy(&length, buffer.data() + offset, sizeof length);
                std::string name(reinterpret_cast<const char*>(buffer.data() + offset + 2), length);
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                names.insert(std::move(name));
            }
            rs->close(&st);
            rs = nullptr;
            fb::ReleaseRef(meta);
        } catch (const FbException& e) {
            fb::ReleaseRef(meta);
            fb::ReleaseRef(rs);
            Fail(e);
        }
        // Set only after a complete read, so a failed one leaves the names unset and the next call
        // reads them again.
        routines = std::move(names);
    }
    return IsReadOnlySelectText(sql, *routines);
}

// Units nest, and an inner one keeps the outer one's id. The counter serves every connection, so
// ids do not repeat within the process, and 0 means that no unit is open.
void SqlConnection::Impl::BeginUnit() {
    static std::atomic<uint64_t> ultima{0};
    if (unit_depth++ == 0) unit_id = ++ultima;
}

void SqlConnection::Impl::EndUnit() {
    // From depth 2 this goes to 1 and returns; from 1 it goes to 0 and the release below runs.
    if (unit_depth == 0 || --unit_depth > 0) return;
    const uint64_t ending = unit_id;
    // Depth and id are both 0 before the clients are told, so a statement given back from here on
    // is freed, not cached.
    unit_id = 0;
    std::set<SqlConnectionClient*> copy = clients;
    for (auto* client : copy) client->UnitEnding(ending);
    unit_read_committed.reset();
    unit_snapshot.reset();
    ReleaseKept();
}

// Always raises, which callers with a return value rely on. After a lost connection it detaches
// first, so the next EnsureAttached attaches anew.
void SqlConnection::Impl::Fail(const FbException& e) {
    std::string message = fb::MessageOf(e.getStatus());
    if (fb::IsConnectionLost(e.getStatus())) Detach();
    throw Erro(message);
}

SqlConnection::SqlConnection(ConnectionParams params) : impl_(std::make_unique<Impl>()) {
    impl_->params = std::move(params);
}

SqlConnection::~SqlConnection() = default;

const ConnectionParams& SqlConnection::params() const { return impl_->params; }

// Detaching rolls back open work; the new parameters apply from the next attach.
void SqlConnection::SetParams(ConnectionParams params) {
    impl_->Detach();
    impl_->params = std::move(params);
}

void SqlConnection::Open() { impl_->Attach(); }

void SqlConnection::Close() { impl_->Detach(); }

bool SqlConnection::Connected() const { return impl_->attachment != nullptr; }

int SqlConnection::Dialect() const { return impl_->dialect; }

void SqlConnection::StartTransaction() {
    if (impl_->transaction) throw Erro("Uma transação já está ativa nesta conexão.");
    impl_->EnsureAttached();
    impl_->transaction = impl_->Begin(Impl::TransactionKind::Write);
}

// Does nothing without an open transaction. Clients are told while it is still active, so they can
// finish what they hold in it.
void SqlConnection::Commit() {
    if (!impl_->transaction) return;
    std::set<SqlConnectionClient*> copy = impl_->clients;
    for (auto* client : copy) client->TransactionEnding(impl_->transaction);
    Status st;
    try {
        impl_->transaction->commit(&st);
        impl_->transaction = nullptr;
    } catch (const FbException& e) {
        // A failed commit leaves the transaction open: undo it so the
        // connection is usable again, then report.
        Impl::EndQuietly(impl_->transaction);
        impl_->Fail(e);
    }
}

void SqlConnection::Rollback() {
    if (!impl_->transaction) return;
    std::set<SqlConnectionClient*> copy = impl_->clients;
    for (auto* client : copy) client->TransactionEnding(impl_->transaction);
    Status st;
    try {
        impl_->transaction->rollback(&st);
        impl_->transaction = nullptr;
    } catch (const FbException& e) {
        // The reference is given up even though the rollback failed, so that a new transaction can
        // be started.
        fb::ReleaseRef(impl_->transaction);
        impl_->Fail(e);
    }
}

bool SqlConnection::InTransaction() const { return impl_->transaction != nullptr; }

// For statements without parameters or result rows. In the caller's transaction nothing is
// committed here; without one, the statement runs in a transaction of its own, committed at once.
void SqlConnection::ExecuteDirect(const std::string& sql) {
    impl_->EnsureAttached();
    const std::string text = impl_->SqlToEngine(sql);
    if (IsDdlText(sql)) impl_->BeforeDdl();
    for (bool retried = false;; retried = true) {
        bool own = impl_->transaction == nullptr;
        ITransaction* tra = own ? impl_->Begin(Impl::TransactionKind::Write) : impl_->transaction;
        Status st;
        try {
            ++impl_->counts.prepared;  // the engine prepares the text for this one run
            ++impl_->counts.executed;
            impl_->attachment->execute(&st, tra, static_cast<unsigned>(text.size()), text.c_str(), static_cast<unsigned>(impl_->dialect), nullptr,
                                       nullptr, nullptr, nullptr);
            // Inside the try, because Firebird does much of a DDL statement's work at commit, and
            // an object in use may be reported only here.
            if (own) tra->commit(&st);
            return;
        } catch (const FbException& e) {
            if (own) Impl::EndQuietly(tra);
            // Only an own transaction is tried again, since one the caller opened may hold earlier
            // work that a retry would not redo. The first conflict frees the kept statements and
            // loops; a second, with retried true, goes to Fail.
            if (own && !retried && fb::IsMetadataConflict(e.getStatus())) {
                impl_->ReleaseKept();
                continue;
            }
            impl_->Fail(e);
        }
    }
}

bool SqlConnection::InUnitOfWork() const { return impl_->unit_depth > 0; }

uint64_t SqlConnection::UnitOfWorkId() const { return impl_->unit_id; }

// A copy of the totals so far. The character set query made by Attach is not among them, as it
// does not go through Begin.
SqlConnection::StatementCounts SqlConnection::Counts() const { return impl_->counts; }

// Ties the unit to a scope, so it also ends when an exception leaves it. The connection must
// outlive this object, whose destructor uses it.
SqlUnitOfWork::SqlUnitOfWork(SqlConnection& connection) : connection_(connection) { connection_.impl().BeginUnit(); }

SqlUnitOfWork::~SqlUnitOfWork() { connection_.impl().EndUnit(); }

}  // namespace foundation
