#pragma once

#include "data/FbError.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

// Database errors arrive as the data layer's FbError, with every ISC code of the status vector.
using DatabaseError = FbError;

// Firebird's ways of saying that a unique or primary key already holds the value.
inline bool IsDuplicateKey(const FbError& e)
{
    return e.hasCode(FbError::UniqueKey) || e.hasCode(FbError::NoDuplicate);
}

// A column of a query's result as the database describes it.
struct QueryColumn {
    QString name;
    // UnknownType when the source cannot tell (an empty result); the owner's definition holds.
    QMetaType::Type type = QMetaType::QString;
    bool required = false; // NOT NULL
    int length = 0;        // characters of a text column, 0 otherwise
};

struct QueryResult {
    QList<QueryColumn> columns;
    QList<QVariantList> rows;

    // The position of the named column, case aside; -1 when the result has none.
    int findColumn(const QString& name) const
    {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // The position of a column the statement selects. A name the result lacks is a mistake in
    // the code (misspelt, or dropped from the statement): it throws, so that a test finds it
    // rather than a user finding an empty field.
    int column(const QString& name) const
    {
        const int i = findColumn(name);
        if (i < 0)
            throw std::logic_error("the query result has no column " + name.toStdString());
        return i;
    }
    // The value of a column the statement selects in the row at `row`.
    QVariant value(qsizetype row, const QString& name) const { return rows.at(row).value(column(name)); }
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
    // The same for a caller that does not read the count, which a source may then not ask for
    // (over the network that is a round trip of its own).
    virtual void perform(const QString& sql, const QVariantMap& params) { execute(sql, params); }

    virtual bool inTransaction() const = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void commitRetaining() = 0;
    virtual void rollback() = 0;
    virtual void rollbackRetaining() = 0;

    // Savepoints inside the running transaction, for steps that must succeed or fail together.
    // Names are identifiers the program chooses. A source without them raises.
    virtual void savepoint(const QString& name);
    virtual void releaseSavepoint(const QString& name);
    virtual void rollbackToSavepoint(const QString& name);
};

inline void QuerySource::savepoint(const QString&)
{
    throw std::logic_error("this query source has no savepoints");
}
inline void QuerySource::releaseSavepoint(const QString&)
{
    throw std::logic_error("this query source has no savepoints");
}
inline void QuerySource::rollbackToSavepoint(const QString&)
{
    throw std::logic_error("this query source has no savepoints");
}
