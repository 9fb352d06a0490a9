#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}
namespace detail {
struct ConnectionCore;
}

// Where and as whom to attach. An empty host attaches in embedded mode (tools and the set-up of a
// server instance); otherwise "host/port:database" over TCP.
struct ConnectParams {
    QString host = QStringLiteral("localhost");
    int port = 0; // 0: the client's default port
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");
    int connectTimeoutSeconds = 0; // 0: the client's default
    // The database's own connection and transaction triggers. The program's schema has none, and
    // a database from a file must not run code of its own when it is merely attached (only the
    // administrator may switch them off, which every connection of the program is).
    bool databaseTriggers = false;

    QString connectionString() const;
};

// One attachment to a Firebird database. Transactions and statements made on it keep its core
// alive, so destroying a Connection first is safe (their handles simply die with it).
//
//     Connection db;
//     db.open(params);                    // throws FbError
//     Transaction tr(db, TransactionParams::window());
//     Statement q(tr, "select NAME from PFERDE where ID = :id");
//     q.param("id") = 7;  q.execute();  while (q.next()) use(q.field("NAME").toString());
//     tr.commit();
//
// When any call finds the attachment gone (network failure, server stopped, attachment deleted
// from MON$ATTACHMENTS) the connection forgets the dead attachment, counts as lost and calls the
// lost handler once; open() again attaches anew. Transactions and statements notice the new
// attachment by themselves: a transaction of the old one counts as not active, a statement is
// prepared again.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attaches (closing a previous attachment first). Throws FbError.
    void open(const ConnectParams& params);
    // Creates a new database with the connection's default character set; does not keep it open.
    static void createDatabase(const ConnectParams& params, int pageSize = 8192);
    // Detaches. Never throws: a dead attachment cannot be detached cleanly and is just released.
    void close() noexcept;

    bool isOpen() const;
    bool isLost() const;
    const ConnectParams& params() const;
    // Counts up with every successful open(); lets holders see that the attachment changed.
    quint64 generation() const;

    // Called once each time the attachment is found lost (not on close()).
    void setLostHandler(std::function<void()> handler);
    // Asks the server whether the attachment still lives; a dead one is handled as lost.
    bool ping();
    // Runs one statement without parameters (DDL, PSQL blocks) in a transaction of its own.
    void executeImmediate(const QString& sql);
    // The id of the server process that serves this attachment (MON$SERVER_PID).
    qint64 serverPid();

    Firebird::IAttachment* attachment() const;
    const std::shared_ptr<detail::ConnectionCore>& core() const { return m_core; }

private:
    std::shared_ptr<detail::ConnectionCore> m_core;
};

// A time limit for the server's work on a connection: when it is still alive after ms, the
// server's current work on the attachment is cancelled from a thread of its own, and the call
// that waits for it fails with Firebird's cancellation error (this server has no statement
// time-out of its own). The connection must stay open while the limit lives.
//
//     CancelAfter limit(db, 20000);
//     q.execute();                     // throws FbError (cancelled) after 20 s
//     if (limit.fired()) ...
class CancelAfter {
public:
    CancelAfter(const Connection& connection, int ms);
    ~CancelAfter();
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;

    bool fired() const;

    // The error code of a cancelled operation.
    static constexpr long Cancelled = 335544794;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
