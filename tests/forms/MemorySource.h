/*
 * Runs SQL strings by matching them against a few regular expressions and working on lists held in
 * a MemoryDatabase. Several sources can share one database, so a test can let one source lock a
 * row and watch another fail on it. Statements change the shared rows at once; ending a
 * transaction only releases the source's locks and counts the call. A statement that matches no
 * pattern throws, so new SQL in the record layer needs a new pattern here.
 */
#pragma once

#include "forms/QuerySource.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <memory>

// A small table store standing in for the database in the record layer's unit tests. It
// understands the statements the record layer generates (and "SELECT * FROM <table>
// [WHERE <column> = :<param>]"), keeps row locks per source until that source ends its
// transaction, and reports lock conflicts and duplicate keys with Firebird's codes. The
// record layer's SQL itself is tested against the real server in the database tests.
struct MemoryTable {
    // Columns and row values belong together by position. A row may be shorter than this list.
    QList<QueryColumn> columns;
    QList<QVariantList> rows; // the first column is the unique key
};

struct MemoryDatabase {
    // The keys must be upper case, because table() looks names up that way.
    QMap<QString, MemoryTable> tables;
    // The last number handed out; a select raises it first and returns the result, so 3 is
    // followed by 4.
    QMap<QString, qint64> generators;
    // table + "/" + key -> the source holding the lock
    QMap<QString, const void*> locks;
    // Holds the statements of all sources in the order they came, including those that then
    // failed.
    QStringList log;
};

class MemorySource : public QuerySource {
public:
    explicit MemorySource(std::shared_ptr<MemoryDatabase> db) : m_db(std::move(db)) {}
    // Locks are told apart by the source's address, so none may stay behind once that address can
    // belong to another object.
    ~MemorySource() override { releaseLocks(); }

    QueryResult select(const QString& sql, const QVariantMap& params) override
    {
        m_db->log << sql;
        static const QRegularExpression gen(
            QStringLiteral("^SELECT GEN_ID\\((\\w+), 1\\) FROM RDB\\$DATABASE$"));
        static const QRegularExpression sel(
            QStringLiteral("^SELECT (.+?) FROM (\\w+)(?: WHERE (\\w+) = :(\\w+))?( FOR UPDATE WITH LOCK)?$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression max(QStringLiteral("^SELECT MAX\\((\\w+)\\) FROM (\\w+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        // Tried before the general pattern, which would match "SELECT MAX(ID) FROM PFERDE" as well
        // and then look for a column named "MAX(ID)".
        if (auto m = max.match(sql); m.hasMatch()) {
            MemoryTable& t = table(m.captured(2));
            const int c = column(t, m.captured(1));
            // Stays NULL when the table is empty or the column holds nothing but NULL, as MAX does
            // in SQL.
            QVariant highest;
            for (const QVariantList& row : t.rows) {
                if (!row.value(c).isNull() &&
                    (highest.isNull() || row[c].toLongLong() > highest.toLongLong()))
                    highest = row[c];
            }
            return QueryResult{{QueryColumn{QStringLiteral("MAX"), QMetaType::Int}}, {{highest}}};
        }
        if (auto m = gen.match(sql); m.hasMatch()) {
            // A generator not in the map starts at 0, so its first value is 1.
            const qint64 v = ++m_db->generators[m.captured(1)];
            return QueryResult{{QueryColumn{QStringLiteral("GEN_ID"), QMetaType::LongLong}}, {{v}}};
        }
        const auto m = sel.match(sql);
        if (!m.hasMatch())
            throw FbError({335544569}, -104, QString(), QStringLiteral("Dynamic SQL Error: ") + sql);
        const QString tableName = m.captured(2).toUpper();
        MemoryTable& t = table(tableName);
        QList<int> cols;
        QueryResult r;
        // "SELECT NULL" is answered with one NULL per matching row and no column descriptions.
        // Together with the lock clause it locks a row without reading it.
        if (m.captured(1) == QLatin1String("*") || m.captured(1) == QLatin1String("NULL")) {
            for (int c = 0; c < t.columns.size(); ++c)
                cols << c;
        }
        else {
            // The separator is a comma and one blank; a list written differently would not be
            // split into its names.
            for (const QString& name : m.captured(1).split(QStringLiteral(", ")))
                cols << column(t, name);
        }
        if (m.captured(1) != QLatin1String("NULL")) {
            for (int c : cols)
                r.columns << t.columns[c];
        }
        const int whereCol = m.captured(3).isEmpty() ? -1 : column(t, m.captured(3));
        for (const QVariantList& row : t.rows) {
            // Values are compared as text, so the number 2 matches the string "2".
            if (whereCol >= 0 && row[whereCol].toString() != params.value(m.captured(4)).toString())
                continue;
            // Rows are locked as they are found. If a later one is held by another source, the
            // locks taken so far stay until this source ends its transaction.
            if (!m.captured(5).isEmpty())
                lock(tableName, row[0]);
            QVariantList out;
            for (int c : cols)
                out << row.value(c); // rows written shorter than the table read as NULL there
            r.rows << (m.captured(1) == QLatin1String("NULL") ? QVariantList{QVariant()} : out);
        }
        return r;
    }

    // Returns the number of rows changed, 1 or 0: update and delete stop at the first row with the
    // key.
    qint64 execute(const QString& sql, const QVariantMap& params) override
    {
        m_db->log << sql;
        if (failNext) {
            // Cleared before the throw, so the prepared error hits one statement and a second
            // attempt goes through.
            auto e = *failNext;
            failNext.reset();
            throw e;
        }
        static const QRegularExpression ins(
            QStringLiteral("^INSERT INTO (\\w+) \\((.+)\\) VALUES \\((.+)\\)$"));
        static const QRegularExpression upd(
            QStringLiteral("^UPDATE (\\w+) SET (.+) WHERE (\\w+) = :(\\w+)$"));
        static const QRegularExpression del(QStringLiteral("^DELETE FROM (\\w+) WHERE (\\w+) = :(\\w+)$"));
        if (auto m = ins.match(sql); m.hasMatch()) {
            MemoryTable& t = table(m.captured(1));
            // Made as wide as the table, so columns the statement does not name stay NULL.
            QVariantList row(t.columns.size());
            const QStringList names = m.captured(2).split(QStringLiteral(", "));
            // The VALUES part is not evaluated: each parameter is expected to carry the name of
            // its column.
            for (const QString& n : names)
                row[column(t, n)] = params.value(n);
            // Checked before the lock and the append, so a rejected insert leaves both the rows
            // and the locks as they were.
            for (const QVariantList& other : t.rows) {
                if (other[0].toString() == row[0].toString())
                    throw FbError({335544665, 335545072}, -803, QString(),
                                  QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"));
            }
            lock(m.captured(1), row[0]);
            t.rows << row;
            return 1;
        }
        if (auto m = upd.match(sql); m.hasMatch()) {
            MemoryTable& t = table(m.captured(1));
            const QVariant key = params.value(m.captured(4));
            // Taken before the row is looked for, so a conflict is reported ahead of a result of
            // 0. The key is compared with the first column, whatever column the WHERE clause
            // names.
            lock(m.captured(1), key);
            for (QVariantList& row : t.rows) {
                if (row[0].toString() != key.toString())
                    continue;
                // A row written short has to be widened first: the third horse has seven values,
                // and FARBE is at index 10.
                row.resize(t.columns.size());
                for (const QString& set : m.captured(2).split(QStringLiteral(", "))) {
                    // From "NAME = :NAME" the part before the first blank is taken, and it serves
                    // as both column and parameter name.
                    const QString name = set.section(QLatin1Char(' '), 0, 0);
                    row[column(t, name)] = params.value(name);
                }
                return 1;
            }
            return 0;
        }
        if (auto m = del.match(sql); m.hasMatch()) {
            MemoryTable& t = table(m.captured(1));
            const QVariant key = params.value(m.captured(3));
            lock(m.captured(1), key);
            for (qsizetype i = 0; i < t.rows.size(); ++i) {
                if (t.rows[i][0].toString() == key.toString()) {
                    // Thrown before the removal, so the row stays; the lock taken above stays too,
                    // until the transaction ends.
                    if (referenced.contains(key.toString()))
                        throw FbError({335544466}, -530, QString(),
                                      QStringLiteral("violation of FOREIGN KEY constraint"));
                    t.rows.removeAt(i);
                    return 1;
                }
            }
            return 0;
        }
        throw FbError({335544569}, -104, QString(), QStringLiteral("Dynamic SQL Error: ") + sql);
    }

    bool inTransaction() const override { return m_active; }
    void startTransaction() override
    {
        m_active = true;
        ++starts;
    }
    void commit() override
    {
        releaseLocks();
        m_active = false;
        ++commits;
    }
    // The retaining variants give up the locks but leave m_active alone, so the source still
    // reports an open transaction.
    void commitRetaining() override
    {
        releaseLocks();
        ++commitsRetaining;
    }
    void rollback() override
    {
        releaseLocks();
        m_active = false;
        ++rollbacks;
    }
    void rollbackRetaining() override
    {
        releaseLocks();
        ++rollbacksRetaining;
    }

    // Set by a test to make the next execute() fail; select() does not look at it.
    std::optional<DatabaseError> failNext;
    QSet<QString> referenced; // keys that another table refers to
    // Separate counters let a test tell which way a transaction ended.
    int starts = 0, commits = 0, commitsRetaining = 0, rollbacks = 0, rollbacksRetaining = 0;

private:
    MemoryTable& table(const QString& name)
    {
        auto it = m_db->tables.find(name.toUpper());
        if (it == m_db->tables.end())
            throw FbError({335544580}, -204, QString(), QStringLiteral("Table unknown ") + name);
        return *it;
    }
    static int column(const MemoryTable& t, const QString& name)
    {
        for (int c = 0; c < t.columns.size(); ++c) {
            if (t.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
        throw FbError({335544578}, -206, QString(), QStringLiteral("Column unknown ") + name);
    }
    // Taking a lock twice from the same source is allowed. A key held by another source, such as
    // "PFERDE/2", throws at once and never waits.
    void lock(const QString& table, const QVariant& key)
    {
        const QString k = table.toUpper() + QLatin1Char('/') + key.toString();
        auto it = m_db->locks.find(k);
        if (it != m_db->locks.end() && it.value() != this)
            throw FbError({335544345, 335544878}, -901, QString(),
                          QStringLiteral("lock conflict on no wait transaction"));
        m_db->locks.insert(k, this);
    }
    void releaseLocks()
    {
        // erase() returns the following entry, so the loop steps on by itself only when nothing
        // was removed.
        for (auto it = m_db->locks.begin(); it != m_db->locks.end();)
            it = it.value() == this ? m_db->locks.erase(it) : std::next(it);
    }

    std::shared_ptr<MemoryDatabase> m_db;
    bool m_active = false;
};

// The horse table as the tests need it.
inline std::shared_ptr<MemoryDatabase> HorseDatabase()
{
    auto db = std::make_shared<MemoryDatabase>();
    MemoryTable t;
    t.columns = {QueryColumn{QStringLiteral("ID"), QMetaType::Int, true},
                 QueryColumn{QStringLiteral("KOPFNUMMER"), QMetaType::Int},
                 QueryColumn{QStringLiteral("NAME"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("VEREIN"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("AGE"), QMetaType::Int},
                 QueryColumn{QStringLiteral("ERSATZ"), QMetaType::QString, true, 1},
                 QueryColumn{QStringLiteral("FN_NUMMER"), QMetaType::QString, false, 20},
                 QueryColumn{QStringLiteral("LANDESVERBAND"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("BESITZER"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("GESCHL"), QMetaType::QString, false, 20},
                 QueryColumn{QStringLiteral("FARBE"), QMetaType::QString, false, 20}};
    // Seven values for eleven columns: the last four read as NULL. Head numbers run 3, 1, 2
    // against the IDs 1, 2, 3, so sorting by one differs visibly from sorting by the other.
    t.rows = {{1, 3, QStringLiteral("Amadeus"), QStringLiteral("RV Ost"), 12, QStringLiteral("0"),
               QStringLiteral("DE1")},
              {2, 1, QStringLiteral("Bella"), QStringLiteral("RV West"), 9, QStringLiteral("1"),
               QStringLiteral("DE2")},
              {3, 2, QStringLiteral("Cäsar"), QStringLiteral("RV Ost"), 15, QStringLiteral("0"), QString()}};
    db->tables.insert(QStringLiteral("PFERDE"), t);
    // Matches the highest ID above, so the next horse gets 4 and does not collide with an existing
    // key.
    db->generators.insert(QStringLiteral("GEN_PFERDEID"), 3);
    return db;
}
