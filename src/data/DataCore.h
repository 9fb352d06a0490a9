#pragma once

// Private to the data layer: the shared state behind Connection and Transaction.

#include "data/Connection.h"
#include "data/FbApi.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <functional>
#include <optional>
#include <vector>

namespace detail {

// A prepared statement kept on the attachment for the next Statement with the same SQL text, on any
// transaction of the connection.
struct KeptStatement {
    QString sql;
    Firebird::IStatement* stmt = nullptr;
    unsigned type = 0;
    Firebird::IMessageMetadata* outMeta = nullptr;
    QStringList aliases;
    QStringList fieldNames;
    QList<ColumnInfo> columns;
};

struct ConnectionCore {
    Firebird::IAttachment* attachment = nullptr;
    ConnectParams params;
    // Changes whenever the attachment goes or comes: handles of another generation are dead.
    quint64 generation = 0;
    bool lost = false;
    std::function<void()> onLost;
    // Statements made with Statement::Keep that are not in use, the most recently used last.
    std::vector<KeptStatement> kept;
    static constexpr std::size_t MaxKept = 32;

    ~ConnectionCore() { detach(); }

    // Detaches, or releases a handle that cannot be detached any more.
    void detach() noexcept;
    // The attachment, or an FbError when there is none.
    Firebird::IAttachment* require() const;
    void markLost() noexcept;
    // Frees the kept statements (before a change of the schema, or when the attachment goes).
    void dropKept() noexcept;
    static void freeKept(KeptStatement& k) noexcept;

    // Runs f; an error that comes from a dead attachment marks the connection lost first. Firebird
    // does not always say so in the first error (a killed attachment may first report a confused
    // cursor state), so any error is followed by a ping; when that fails too, its error - the
    // real cause - is what the caller gets.
    template <typename F> decltype(auto) guard(F&& f)
    {
        try {
            return f();
        }
        catch (const FbError& e) {
            if (e.isConnectionLost()) {
                markLost();
                throw;
            }
            if (const auto cause = pingFailure()) {
                markLost();
                throw *cause;
            }
            throw;
        }
    }
    // The error of a failing ping that says the attachment is gone; nothing when it lives.
    std::optional<FbError> pingFailure() noexcept;
};

struct TransactionCore {
    std::shared_ptr<ConnectionCore> connection;
    TransactionParams params;
    Firebird::ITransaction* handle = nullptr;
    quint64 generation = 0;

    ~TransactionCore() { finish(false); }

    bool isActive() const;
    // Forgets a handle that belongs to an earlier attachment.
    void dropStale() noexcept;
    Firebird::ITransaction* require();
    void start();
    // Ends the transaction by commit or rollback; never throws (destructor and clean-up use).
    void finish(bool commit) noexcept;
};

// Closes or frees a Firebird object whose successful close also releases it; a failed close
// releases it by hand. Used on clean-up paths that must not throw.
template <typename T, typename Close> void closeQuietly(T*& handle, Close close) noexcept
{
    if (!handle)
        return;
    try {
        fb::Status st;
        close(handle, &st);
    }
    catch (...) {
        // A dead attachment or server cannot close it cleanly; give back our reference instead.
        handle->release();
    }
    handle = nullptr;
}

// An error raised by the data layer itself (not by the server), with the given message.
[[noreturn]] void raise(const QString& message);

} // namespace detail
