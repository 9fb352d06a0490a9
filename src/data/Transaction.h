#pragma once

#include <QString>

#include <memory>

class Connection;
namespace Firebird {
class ITransaction;
}
namespace detail {
struct TransactionCore;
}

enum class Isolation { ReadCommittedRecordVersion, ReadCommittedNoRecordVersion, Snapshot, TableStability };

// What end() does with an active transaction (the default close action of the transaction).
enum class CloseAction { Commit, CommitRetaining, Rollback };

// The parameters a transaction starts with; nothing is implicit.
struct TransactionParams {
    Isolation isolation = Isolation::ReadCommittedRecordVersion;
    bool wait = false;   // false: a conflict fails at once
    int lockTimeout = 0; // seconds, only with wait
    bool readOnly = false;
    CloseAction closeAction = CloseAction::Commit;

    // Windows and dialogs: read committed, record version, no wait, ended by commit-retaining.
    static TransactionParams window();
    // A short read-only reader (lookups): read committed, record version, read only.
    static TransactionParams reader();
};

// A Firebird transaction with explicit parameters. It starts on first use (a statement executing
// on it, or start()); commit/rollback of a transaction that is not active do nothing. The
// destructor rolls an active transaction back: work is kept only by an explicit commit or end().
//
//     Transaction tr(db, TransactionParams::window());
//     ...statements...;  tr.commitRetaining();   // stays active, the window keeps it
//     tr.savepoint("BEFORE_IMPORT"); ...; tr.rollbackToSavepoint("BEFORE_IMPORT");
class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionParams params = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    // Active on the connection's current attachment (a transaction of a lost attachment is not).
    bool isActive() const;
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // The close action of the parameters.
    void end();

    // Savepoint names are SQL identifiers chosen by the program (letters, digits, "_", "$").
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    // Runs one statement without parameters in this transaction.
    void executeImmediate(const QString& sql);

    const TransactionParams& params() const;
    // The started handle (starting the transaction if needed).
    Firebird::ITransaction* handle();
    const std::shared_ptr<detail::TransactionCore>& core() const { return m_core; }

private:
    // Savepoints change no schema: they leave the kept statements alone.
    void runImmediate(const QString& sql);
    std::shared_ptr<detail::TransactionCore> m_core;
};
