/*
 * Starts and ends Firebird transactions and runs plain SQL in them. The raw handle lives in a
 * shared TransactionCore together with the generation number of the attachment it was started on.
 * A handle whose number no longer matches the connection's is dropped before use, so after a
 * reconnect the next statement gets a new transaction while commit or rollback does nothing.
 * Statements go through require(), which starts a transaction on demand, whereas the ending calls
 * go through endWith(), which does not.
 */
#include "data/Transaction.h"

#include "data/DataCore.h"

#include <QRegularExpression>

#include <ibase.h>

namespace detail {

// Only compares and changes nothing: a handle stamped with generation 3 counts as inactive once
// the connection is at 4, though it stays set until dropStale() runs.
bool TransactionCore::isActive() const
{
    return handle && connection->attachment && generation == connection->generation;
}

void TransactionCore::dropStale() noexcept
{
    if (handle && generation != connection->generation) {
        // The attachment it belonged to is gone and the server has rolled it back. The client
        // destroyed the handle with its attachment, so it is forgotten, not released.
        handle = nullptr;
    }
}

// The stale check must come first, because a handle of a lost attachment is still non-null and
// would be returned as usable. Uncommitted work of the lost transaction is not carried into the
// new one.
Firebird::ITransaction* TransactionCore::require()
{
    dropStale();
    if (!handle)
        start();
    return handle;
}

// Does nothing on an active transaction, so parameters changed after the start take effect only
// with the next one.
void TransactionCore::start()
{
    dropStale();
    if (handle)
        return;
    Firebird::IAttachment* att = connection->require();
    connection->guard([&] {
        fb::Status st;
        fb::XpbBuilder tpb(fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0));
        switch (params.isolation) {
        case Isolation::ReadCommittedRecordVersion:
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
            break;
        case Isolation::ReadCommittedNoRecordVersion:
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_no_rec_version);
            break;
        case Isolation::Snapshot:
            tpb->insertTag(&st, isc_tpb_concurrency);
            break;
        case Isolation::TableStability:
            tpb->insertTag(&st, isc_tpb_consistency);
            break;
        }
        tpb->insertTag(&st, params.wait ? isc_tpb_wait : isc_tpb_nowait);
        // With wait set and a timeout of 0, no timeout tag is written and the wait has no limit
        // from this side.
        if (params.wait && params.lockTimeout > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, params.lockTimeout);
        tpb->insertTag(&st, params.readOnly ? isc_tpb_read : isc_tpb_write);
        handle = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        // The stamp ties the handle to its attachment; isActive() and dropStale() rely on it.
        generation = connection->generation;
    });
}

// The ending for destructors, where no exception may escape. A stale handle is forgotten first,
// since calling into it would touch an object the client has already destroyed.
void TransactionCore::finish(bool commit) noexcept
{
    dropStale();
    if (commit)
        closeQuietly(handle, [](Firebird::ITransaction* t, fb::Status* st) { t->commit(st); });
    else
        closeQuietly(handle, [](Firebird::ITransaction* t, fb::Status* st) { t->rollback(st); });
}

} // namespace detail

namespace {
QString checkedSavepointName(const QString& name)
{
    // The name is pasted into the SQL text because a savepoint name cannot be a parameter. One
    // letter plus up to 62 more characters gives at most 63; BEFORE_IMPORT passes, 1ST and A-B
    // raise an error.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identifier.match(name).hasMatch())
        detail::raise(QStringLiteral("invalid savepoint name: %1").arg(name));
    return name;
}
} // namespace

TransactionParams TransactionParams::window()
{
    TransactionParams p;
    p.isolation = Isolation::ReadCommittedRecordVersion;
    p.wait = false;
    // The one setting here that differs from the defaults: end() then saves the work but leaves
    // the transaction active.
    p.closeAction = CloseAction::CommitRetaining;
    return p;
}

TransactionParams TransactionParams::reader()
{
    TransactionParams p;
    p.readOnly = true;
    return p;
}

// Nothing is started here, so the connection need not be open yet.
Transaction::Transaction(Connection& connection, TransactionParams params)
    : m_core(std::make_shared<detail::TransactionCore>())
{
    m_core->connection = connection.core();
    m_core->params = params;
}

Transaction::~Transaction()
{
    // Called explicitly because core() hands out shared pointers: another holder can keep the core
    // alive beyond this object, and the transaction must not stay open with it.
    m_core->finish(false);
}

void Transaction::start()
{
    m_core->start();
}

bool Transaction::isActive() const
{
    return m_core->isActive();
}

namespace {
// Runs one ending call on an active transaction; does nothing when none is active. A hard commit
// or rollback releases the handle on success.
template <typename Call> void endWith(detail::TransactionCore& core, bool releases, Call call)
{
    core.dropStale();
    if (!core.handle)
        return;
    core.connection->guard([&] {
        fb::Status st;
        call(core.handle, &st);
        // Reached only when the call did not throw. After a failed commit the handle is therefore
        // still there and rollback() can be called on it.
        if (releases)
            core.handle = nullptr;
    });
}
} // namespace

void Transaction::commit()
{
    endWith(*m_core, true, [](Firebird::ITransaction* t, fb::Status* st) { t->commit(st); });
}

void Transaction::commitRetaining()
{
    endWith(*m_core, false, [](Firebird::ITransaction* t, fb::Status* st) { t->commitRetaining(st); });
}

void Transaction::rollback()
{
    endWith(*m_core, true, [](Firebird::ITransaction* t, fb::Status* st) { t->rollback(st); });
}

void Transaction::rollbackRetaining()
{
    endWith(*m_core, false, [](Firebird::ITransaction* t, fb::Status* st) { t->rollbackRetaining(st); });
}

// After Commit or Rollback the next statement starts a new transaction; after CommitRetaining it
// continues in the same handle.
void Transaction::end()
{
    switch (m_core->params.closeAction) {
    case CloseAction::Commit:
        commit();
        break;
    case CloseAction::CommitRetaining:
        commitRetaining();
        break;
    case CloseAction::Rollback:
        rollback();
        break;
    }
}

// Starts the transaction if none is active, so a savepoint can be the first thing done in it.
void Transaction::savepoint(const QString& name)
{
    runImmediate(QStringLiteral("SAVEPOINT ") + checkedSavepointName(name));
}

void Transaction::releaseSavepoint(const QString& name)
{
    runImmediate(QStringLiteral("RELEASE SAVEPOINT ") + checkedSavepointName(name));
}

// Undoes the work since the savepoint but leaves the transaction active, so a commit or rollback
// must still follow.
void Transaction::rollbackToSavepoint(const QString& name)
{
    runImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + checkedSavepointName(name));
}

void Transaction::executeImmediate(const QString& sql)
{
    // It may change the schema the kept statements were prepared on.
    m_core->connection->dropKept();
    runImmediate(sql);
}

void Transaction::runImmediate(const QString& sql)
{
    Firebird::ITransaction* tra = m_core->require();
    Firebird::IAttachment* att = m_core->connection->require();
    const QByteArray text = sql.toUtf8();
    m_core->connection->guard([&] {
        fb::Status st;
        // The length 0 tells Firebird that the text ends at its null byte; the local byte array
        // keeps it alive during the call. The four null pointers mean no input parameters and no
        // output row.
        att->execute(&st, tra, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    });
}

const TransactionParams& Transaction::params() const
{
    return m_core->params;
}

// The pointer is valid only until the transaction ends or the attachment is lost, so fetch it
// again for each use.
Firebird::ITransaction* Transaction::handle()
{
    return m_core->require();
}
