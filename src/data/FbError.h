#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace Firebird {
class IStatus;
}

// The one error type of the data layer. It carries every ISC code of Firebird's status vector in
// order, the SQLCODE, the SQLSTATE and the server's full message text. Callers ask hasCode() rather
// than look at the first code only: Firebird often puts the interesting code (a lock conflict, a
// foreign key) second or third.
//
//     try { stmt.execute(); }
//     catch (const FbError& e) { if (e.hasCode(FbError::ForeignKey)) ...; }
class FbError : public std::runtime_error {
public:
    // Codes the program reacts to.
    static constexpr long Deadlock = 335544336;              // "deadlock", a row conflict in Firebird 3
    static constexpr long LockConflict = 335544345;          // lock conflict on no wait transaction
    static constexpr long UpdateConflict = 335544451;        // update conflicts with concurrent update
    static constexpr long ForeignKey = 335544466;            // violation of FOREIGN KEY constraint
    static constexpr long ConcurrentTransaction = 335544878; // concurrent transaction number is ...
    static constexpr long UniqueKey = 335544665;             // violation of PRIMARY or UNIQUE KEY
    static constexpr long NoDuplicate = 335544349;           // attempt to store duplicate value
    static constexpr long BadDbFormat = 335544323;           // file is not a valid database
    static constexpr long IoError = 335544344;               // I/O error during a file operation
    static constexpr long Login = 335544472;                 // user name or password not defined

    FbError(QList<long> codes, int sqlCode, QString sqlState, QString message);

    // Built from a status vector after a failed call.
    static FbError fromStatus(Firebird::IStatus* status);

    // The GDS code of the status vector's first entry (what the user is shown), 0 if none.
    long errorNumber() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    const QList<long>& codes() const { return m_codes; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    int sqlCode() const { return m_sqlCode; }
    const QString& sqlState() const { return m_sqlState; }
    const QString& message() const { return m_message; }

    // A row held by another transaction (any of Firebird's ways of saying so).
    bool isLockConflict() const;
    // The attachment is gone: network failure, server shut down, attachment killed.
    bool isConnectionLost() const;

private:
    QList<long> m_codes;
    int m_sqlCode;
    QString m_sqlState;
    QString m_message;
};
