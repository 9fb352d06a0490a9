#pragma once

#include "data/Transaction.h"
#include "scoring/CalculationStore.h"

#include <QElapsedTimer>

#include <memory>

class Connection;

// The transaction of a ranking or championship calculation over the database: the caller's when one
// is passed (the calculation is one savepoint in it), otherwise one of its own on the connection
// (read committed, record version, no wait), whose written rows are committed (retaining) as they
// come, so other stations see the rows as they are finished. A commit waits for the disk, which
// after every single row would make a large ranking take a second per hundred rows; the rows are
// therefore committed together once CommitEveryMs have passed since the last commit, and at the end.
class DbCalculationTransaction : public CalculationTransaction {
public:
    DbCalculationTransaction(Connection& connection, Transaction* MyTransaction);
    ~DbCalculationTransaction() override;

    Transaction& transaction() { return *m_transaction; }

    bool isOwn() const override { return m_own != nullptr; }
    void begin() override;
    void rowWritten() override;
    void rowFailed() override;
    void finish() override;
    void abandon() noexcept override;

private:
    static constexpr qint64 CommitEveryMs = 200;

    std::unique_ptr<Transaction> m_own;
    QElapsedTimer m_sinceCommit;
    Transaction* m_transaction;
    bool m_savepoint = false;
};
