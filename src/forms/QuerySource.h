#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

// A database error as the record layer sees it: every ISC code of the status vector, the
// SQLCODE and the server's message. The adapter over the database layer converts its errors
// into this one, so windows and dialogs handle one type.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(QList<qint64> codes, int sqlCode, const QString& message);

    static constexpr qint64 LockConflict = 335544345;
    static constexpr qint64 UpdateConflict = 335544336;
    static constexpr qint64 DeadlockUpdate = 335544451;
    static constexpr qint64 RecordLockedNoWait = 335544878;
    static constexpr qint64 ForeignKey = 335544466;
    static constexpr qint64 UniqueKey = 335544665;

    const QList<qint64>& codes() const { return m_codes; }
    // The first code of the status vector, the one a message reports.
    qint64 errorNumber() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    int sqlCode() const { return m_sqlCode; }
    QString message() const { return m_message; }

    bool has(qint64 code) const { return m_codes.contains(code); }
    // A row held by another transaction; Firebird reports it under one of several codes.
    bool isLockConflict() const;
    bool isUniqueViolation() const { return has(UniqueKey); }
    bool isForeignKeyViolation() const { return has(ForeignKey); }

private:
    QList<qint64> m_codes;
    int m_sqlCode;
    QString m_message;
};

// A column of a query's result as the database describes it.
struct ColumnInfo {
    QString name;
    // UnknownType when the source cannot tell (an empty result); the owner's definition holds.
    QMetaType::Type type = QMetaType::QString;
    bool required = false; // NOT NULL
    int length = 0;        // characters of a text column, 0 otherwise
};

struct QueryResult {
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
};

// What the record layer needs of the database: statements with named parameters (":NAME"),
// run in one transaction that the owner (a window or dialog) controls. Values are QVariants;
// a null QVariant is SQL NULL. Errors arrive as DatabaseError.
class QuerySource {
public:
    virtual ~QuerySource() = default;

    virtual QueryResult select(const QString& sql, const QVariantMap& params) = 0;
    // Returns the number of rows the statement changed.
    virtual qint64 execute(const QString& sql, const QVariantMap& params) = 0;

    virtual bool inTransaction() const = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void commitRetaining() = 0;
    virtual void rollback() = 0;
    virtual void rollbackRetaining() = 0;
};
