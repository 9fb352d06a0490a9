/*
 * Keeps one Firebird attachment in a core that is shared through a shared_ptr, and opens, pings,
 * closes and cancels work on it. Opening builds the parameter block and the target string,
 * attaches through the client's provider and counts the generation up. A deliberate close and a
 * detected loss both end in the core's detach, but only a loss sets the lost flag and runs the
 * handler. The time limit at the end takes its own reference to the attachment and cancels from a
 * second thread, with a mutex and a condition variable between the two.
 */
#include "data/Connection.h"

#include "data/DataCore.h"
#include "data/Statement.h"

#include <ibase.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace detail {

// Both pointers are null afterwards, so a second call on the same entry does nothing.
void ConnectionCore::freeKept(KeptStatement& k) noexcept
{
    if (k.outMeta) {
        k.outMeta->release();
        k.outMeta = nullptr;
    }
    closeQuietly(k.stmt, [](Firebird::IStatement* s, fb::Status* st) { s->free(st); });
}

void ConnectionCore::dropKept() noexcept
{
    for (KeptStatement& k : kept)
        freeKept(k);
    kept.clear();
}

void ConnectionCore::detach() noexcept
{
    if (!attachment)
        return;
    // Goes before the detach, because freeing a statement is still a call on the living
    // attachment.
    dropKept();
    closeQuietly(attachment, [](Firebird::IAttachment* a, fb::Status* st) { a->detach(st); });
    // Handles made on the old attachment died with it; their holders see the new generation and
    // forget them without another call into the client.
    ++generation;
}

Firebird::IAttachment* ConnectionCore::require() const
{
    if (!attachment)
        raise(lost ? QStringLiteral("connection lost") : QStringLiteral("not connected"));
    return attachment;
}

// The null test makes a second report of the same loss silent, since the first one has already
// cleared the attachment.
void ConnectionCore::markLost() noexcept
{
    if (!attachment)
        return;
    detach();
    // Set before the handler runs, so a handler that asks finds the connection closed and lost.
    lost = true;
    if (onLost) {
        try {
            onLost();
        }
        catch (...) {
            // The handler runs inside the failing call's error path; its own failure must not
            // replace the error the caller is about to see.
        }
    }
}

std::optional<FbError> ConnectionCore::pingFailure() noexcept
{
    if (!attachment)
        return std::nullopt;
    try {
        fb::Status st;
        attachment->ping(&st);
    }
    catch (const FbError& e) {
        // Only an error that names a lost connection counts as a failure.
        if (e.isConnectionLost())
            return e;
    }
    catch (...) {
        // Anything else from a ping says nothing about the attachment; treat it as alive.
    }
    return std::nullopt;
}

void raise(const QString& message)
{
    throw FbError({}, 0, QString(), message);
}

} // namespace detail

namespace {
using Builder = fb::XpbBuilder;

Builder dpbFor(const ConnectParams& p, fb::Status& st)
{
    Builder dpb(fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    // An empty user or password is left out of the block instead of being sent as an empty string.
    if (!p.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (p.connectTimeoutSeconds > 0)
        dpb->insertInt(&st, isc_dpb_connect_timeout, p.connectTimeoutSeconds);
    if (!p.databaseTriggers)
        dpb->insertInt(&st, isc_dpb_no_db_triggers, 1);
    return dpb;
}

using Provider = std::unique_ptr<Firebird::IProvider, fb::Releaser<Firebird::IProvider>>;
} // namespace

QString ConnectParams::connectionString() const
{
    if (host.isEmpty())
        return database;
    return port > 0 ? QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(database)
                    : QStringLiteral("%1:%2").arg(host, database);
}

Connection::Connection() : m_core(std::make_shared<detail::ConnectionCore>()) {}

Connection::~Connection()
{
    close();
}

// When attaching throws, the old attachment is already gone and params() still returns the earlier
// values. Reopening an open connection raises the generation twice, from 1 to 2 in the detach and
// to 3 at the end.
void Connection::open(const ConnectParams& params)
{
    close();
    fb::Status st;
    Builder dpb = dpbFor(params, st);
    Provider provider(fb::master()->getDispatcher());
    // Held in a variable because the attach call reads the bytes through a bare pointer.
    const QByteArray target = params.connectionString().toUtf8();
    m_core->attachment =
        provider->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    m_core->params = params;
    m_core->lost = false;
    ++m_core->generation;
}

void Connection::createDatabase(const ConnectParams& params, int pageSize)
{
    fb::Status st;
    Builder dpb = dpbFor(params, st);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, params.charset.toUtf8().constData());
    Provider provider(fb::master()->getDispatcher());
    const QByteArray target = params.connectionString().toUtf8();
    Firebird::IAttachment* att =
        provider->createDatabase(&st, target.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    detail::closeQuietly(att, [](Firebird::IAttachment* a, fb::Status* s) { a->detach(s); });
}

void Connection::close() noexcept
{
    m_core->detach();
    // A close on purpose also clears an earlier loss, so later calls report "not connected"
    // instead of "connection lost".
    m_core->lost = false;
}

bool Connection::isOpen() const
{
    return m_core->attachment != nullptr;
}

bool Connection::isLost() const
{
    return m_core->lost;
}

const ConnectParams& Connection::params() const
{
    return m_core->params;
}

quint64 Connection::generation() const
{
    return m_core->generation;
}

void Connection::setLostHandler(std::function<void()> handler)
{
    m_core->onLost = std::move(handler);
}

bool Connection::ping()
{
    if (!m_core->attachment)
        return false;
    // The lost handler has already run when this returns false for a dead attachment.
    if (const auto cause = m_core->pingFailure()) {
        m_core->markLost();
        return false;
    }
    return true;
}

void Connection::executeImmediate(const QString& sql)
{
    Transaction tr(*this);
    tr.executeImmediate(sql);
    // Not reached when the statement throws; the transaction is then not committed.
    tr.commit();
}

qint64 Connection::serverPid()
{
    Transaction tr(*this, TransactionParams::reader());
    Statement q(tr, QStringLiteral("select MON$SERVER_PID from MON$ATTACHMENTS "
                                   "where MON$ATTACHMENT_ID = current_connection"));
    q.execute();
    // 0 stands for no row found.
    const qint64 pid = q.next() ? q.field(0).toInt64() : 0;
    q.close();
    tr.commit();
    return pid;
}

Firebird::IAttachment* Connection::attachment() const
{
    return m_core->attachment;
}

struct CancelAfter::State {
    Firebird::IAttachment* attachment = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool fired = false;
    std::thread thread;
};

CancelAfter::CancelAfter(const Connection& connection, int ms) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.attachment = connection.attachment();
    if (!s.attachment)
        return;
    // Held until the watcher has ended, whatever the connection does meanwhile.
    s.attachment->addRef();
    s.thread = std::thread([&s, ms] {
        std::unique_lock lock(s.mutex);
        // The predicate is tested before waiting too, so a limit that ends before the thread gets
        // here is not missed. With ms = 20000 the wait returns false after 20 s unless done was
        // set.
        if (s.wake.wait_for(lock, std::chrono::milliseconds(ms), [&s] { return s.done; }))
            return;
        // The mutex stays locked through the cancel call, so the destructor cannot finish while a
        // cancel is still on its way to hit later work.
        s.fired = true;
        try {
            fb::Status st;
            s.attachment->cancelOperation(&st, fb_cancel_raise);
        }
        catch (const FbError&) {
            // Nothing was running any more: the work ended just as the limit was reached.
        }
    });
}

CancelAfter::~CancelAfter()
{
    State& s = *m_state;
    // Without an attachment the constructor started no thread and took no reference.
    if (!s.attachment)
        return;
    {
        // Unlocked again before the join: the watcher needs this mutex to wake, and joining while
        // holding it would deadlock.
        std::lock_guard lock(s.mutex);
        s.done = true;
    }
    s.wake.notify_one();
    s.thread.join();
    // Only after the join, as the watcher may use the attachment until it ends.
    s.attachment->release();
}

// May wait while a cancel is being sent, because the watcher holds the mutex for that time.
bool CancelAfter::fired() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->fired;
}
