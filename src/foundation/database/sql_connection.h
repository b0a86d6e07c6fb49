#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace foundation {

// Where and as whom to attach. `database` is a Firebird connection string:
// a file path (embedded engine) or "host:path" / "host/port:path" (server).
struct ConnectionParams {
    std::string database;
    std::string user = "SYSDBA";
    std::string password = "masterkey";
    std::string role;
};

// One attachment to the ERP database (what a dbExpress TSQLConnection is
// to the ERP's own programs). Not shared between threads.
//
// - Texts in and out are UTF-8. A database whose default character set is
//   WIN1252 (the ERP's) is attached in WIN1252 and texts are converted
//   here: the SQL text, text parameters, text columns and text blobs. A
//   character WIN1252 cannot hold raises foundation::Erro, nothing is
//   written. A database in NONE (older ERP installations) is attached in
//   WIN1252 too, as the ERP's program attaches it. A NONE column holds
//   Windows-1252 text in any attachment; OCTETS columns and binary blobs
//   keep their bytes. A database in another character set is attached as
//   UTF8 and the engine converts.
// - A column that holds an XML document (IsXmlDocumentColumn: the signed
//   note, the batch, SEFAZ's answers, the events, the QR code) keeps the
//   document's own bytes, UTF-8 as it declares and as its signature covers,
//   in WIN1252 and NONE too: read byte for byte, written as given (found
//   in the statement's column list or SET). A stored document that is not
//   UTF-8 was converted to Windows-1252 by an earlier build: read as the
//   UTF-8 it was.
// - Statements are prepared in the database's own SQL dialect (the ERP's
//   is 1: double-quoted text constants).
// - Transactions are read_committed rec_version wait. A statement run
//   while no explicit transaction is active runs in a transaction of its
//   own that commits at once (autocommit). An explicit transaction belongs
//   to this connection object alone.
//
// - A statement on a connection that is not attached attaches first. An
//   attachment found dropped (server shut down, attachment killed) fails
//   that one statement with the engine's text and counts as closed, so the
//   next statement attaches again.
//
// - Units of work (SqlUnitOfWork below): while one is open, statements are
//   prepared once per SQL text and reused, and plain SELECTs run outside an
//   explicit transaction read in read-only transactions of the unit,
//   shared by the cursors open at the same time: read committed, which
//   holds back nothing of the database's garbage collection, or, for a
//   result with blobs, a snapshot (read committed would let the old version
//   of a row it already returned, and that version's blob, be swept once a
//   writer that began earlier commits; outside a unit such a SELECT has a
//   snapshot of its own). Each ends with the last cursor reading in it,
//   never under one. Writes keep their own transactions, and a read sees
//   what the connection wrote before it. The full rule is kept with the
//   connection's transactions (SqlConnection::Impl); its callers' half:
//   close a query before waiting on the signer, a mail server or a person,
//   so that no snapshot stays open meanwhile.
//
// Failures raise foundation::Erro with the engine's message.
class SqlConnection {
public:
    explicit SqlConnection(ConnectionParams params);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const ConnectionParams& params() const;
    // Points the connection at another target: detaches first (as Close);
    // the next Open or statement attaches to the new one. The object stays
    // the same, so whoever holds it keeps a valid reference.
    void SetParams(ConnectionParams params);

    void Open();             // attaches; does nothing when attached
    void Close();            // rolls back an open transaction and detaches
    bool Connected() const;  // attached (a dropped attachment is found on the next statement)
    int Dialect() const;     // SQL dialect of the attached database

    // Explicit transaction of this connection.
    void StartTransaction();  // raises when one is already active
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs a statement without parameters or result (DDL, simple updates).
    void ExecuteDirect(const std::string& sql);

    // Engine settings every later attachment of the process passes along
    // (the text of isc_dpb_config, e.g. "Providers=Engine12"); empty: none.
    // The tests use it so that a database file never falls back to a server
    // on localhost when the embedded engine cannot open it.
    static void SetEngineConfigForTests(const std::string& config);
    bool InUnitOfWork() const;
    // Names the outermost unit of work open on this connection, 0 when
    // none: a number never given twice in the process, so that what a
    // unit reads once can be kept under it.
    uint64_t UnitOfWorkId() const;

    // Statements this connection object has prepared and run so far (a
    // statement taken from a unit of work's kept ones is run, not prepared
    // again), the transactions it started for them (explicit, a
    // statement's own, reading ones) and the blobs it opened to read: what
    // the benchmarks count per note or sale.
    struct StatementCounts {
        uint64_t prepared = 0;
        uint64_t executed = 0;
        uint64_t transactions = 0;
        uint64_t blobs_read = 0;
    };
    StatementCounts Counts() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Marks one unit of work on a connection for as long as the object lives:
// a note's generation, a sale's load, a transmission, one monitor cycle.
//
//     {
//         SqlUnitOfWork unidade(conexao);
//         ... queries on conexao ...
//     }   // the statements kept are let go here
//
// Units nest; the outermost one's end releases everything the connection
// kept, so nothing is held between units of work (another connection's
// DROP TABLE or ALTER TABLE then goes through). A cursor still open in the
// unit's reading transactions at that moment ends, keeping the row it read;
// its next Next raises, since the rows it had not read yet are lost.
// DDL on the connection first lets go of the statements kept; a statement
// failing with "object in use" or a metadata update error while statements
// are kept is tried once more after letting them go.
class SqlUnitOfWork {
public:
    explicit SqlUnitOfWork(SqlConnection& connection);
    ~SqlUnitOfWork();
    SqlUnitOfWork(const SqlUnitOfWork&) = delete;
    SqlUnitOfWork& operator=(const SqlUnitOfWork&) = delete;

private:
    SqlConnection& connection_;
};

}  // namespace foundation
