#include "calculation/DbCalculationTransaction.h"

#include "data/Connection.h"

namespace {
const QString Savepoint = QStringLiteral("NUVIK_BERECHNUNG");
}

DbCalculationTransaction::DbCalculationTransaction(Connection& connection, Transaction* MyTransaction)
    : m_transaction(MyTransaction)
{
    if (!m_transaction) {
        m_own = std::make_unique<Transaction>(connection, TransactionParams::window());
        m_transaction = m_own.get();
    }
}

// An own transaction still active here was abandoned by an exception between begin() and finish();
// the Transaction rolls it back.
DbCalculationTransaction::~DbCalculationTransaction() = default;

void DbCalculationTransaction::begin()
{
    if (m_own) {
        m_own->start();
        m_sinceCommit.start();
        return;
    }
    m_transaction->savepoint(Savepoint);
    m_savepoint = true;
}

void DbCalculationTransaction::rowWritten()
{
    if (m_own && m_sinceCommit.elapsed() >= CommitEveryMs) {
        m_own->commitRetaining();
        m_sinceCommit.restart();
    }
}

// A statement that fails leaves none of its changes behind (Firebird undoes it as a whole), so what
// remains uncommitted are the rows written before it: they are kept.
void DbCalculationTransaction::rowFailed()
{
    if (m_own) {
        m_own->commitRetaining();
        m_sinceCommit.restart();
    }
}

void DbCalculationTransaction::finish()
{
    if (m_own) {
        m_own->commit();
        return;
    }
    if (m_savepoint) {
        m_transaction->releaseSavepoint(Savepoint);
        m_savepoint = false;
    }
}

void DbCalculationTransaction::abandon() noexcept
{
    try {
        if (m_own) {
            // Every statement either did all its work or none of it, so what is uncommitted are
            // whole rows already written (since the last commit): they stay, as the rows before them.
            m_own->commit();
        }
        else if (m_savepoint) {
            m_transaction->rollbackToSavepoint(Savepoint);
            m_transaction->releaseSavepoint(Savepoint);
            m_savepoint = false;
        }
    }
    catch (...) {
        // The error that ended the calculation is the one the caller must see; a transaction that
        // cannot even be ended (connection lost) is the connection's to report, and the destructor
        // rolls back what is left.
    }
}
