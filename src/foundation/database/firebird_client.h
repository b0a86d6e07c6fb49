#pragma once
// Internal to the query wrapper: the Firebird client objects behind
// SqlConnection and SqlQuery. Nothing outside src/foundation/database
// includes this file.
#include <firebird/Interface.h>

#include <cstdint>
#include <set>
#include <string>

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
};

struct SqlConnection::Impl {
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;  // the explicit one
    int dialect = 3;
    uint64_t generation = 0;  // changes with every attach: prepared statements of older ones are stale
    std::set<SqlConnectionClient*> clients;

    ~Impl();
    void Attach();
    void Detach();                // rolls back the explicit transaction, releases everything
    void EnsureAttached();        // attaches when not attached (statements reopen a closed connection)
    Firebird::ITransaction* StartTransaction();  // read_committed rec_version wait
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
};

}  // namespace foundation::detail
