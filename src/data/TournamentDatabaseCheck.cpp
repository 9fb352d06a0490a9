#include "data/TournamentDatabaseCheck.h"

#include "data/FbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCryptographicHash>

#include <functional>

namespace {
// No compiled item of the program comes near this; a larger one is not read into memory at all.
constexpr int maxCodeBytes = 1 << 20;

// A compiled column as the queries read it: its length, and the code itself when it is not
// too large.
QString code(const QString& column)
{
    return QStringLiteral("octet_length(%1), iif(octet_length(%1) > %2, null, %1)")
        .arg(column)
        .arg(maxCodeBytes);
}

struct Source {
    QString kind; // what the log names
    QString sql;  // every column is part of the key; BLOB columns go in as their hash
};

// Every place in the system tables that holds something the server executes, or a file the
// database names. The kinds are German because they end up in the start-up log.
QList<Source> sources()
{
    return {
        {QStringLiteral("Trigger"),
         QStringLiteral("select RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$ENGINE_NAME, "
                        "RDB$ENTRYPOINT, %1 from RDB$TRIGGERS")
             .arg(code(QStringLiteral("RDB$TRIGGER_BLR")))},
        {QStringLiteral("Prozedur"),
         QStringLiteral("select RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME, RDB$ENGINE_NAME, RDB$ENTRYPOINT, %1 "
                        "from RDB$PROCEDURES")
             .arg(code(QStringLiteral("RDB$PROCEDURE_BLR")))},
        {QStringLiteral("Funktion"),
         QStringLiteral("select RDB$PACKAGE_NAME, RDB$FUNCTION_NAME, RDB$ENGINE_NAME, RDB$MODULE_NAME, "
                        "RDB$ENTRYPOINT, %1 from RDB$FUNCTIONS")
             .arg(code(QStringLiteral("RDB$FUNCTION_BLR")))},
        {QStringLiteral("Paket"), QStringLiteral("select RDB$PACKAGE_NAME from RDB$PACKAGES")},
        {QStringLiteral("Sicht oder externe Tabelle"),
         QStringLiteral("select RDB$RELATION_NAME, RDB$EXTERNAL_FILE, %1 from RDB$RELATIONS "
                        "where RDB$VIEW_BLR is not null or RDB$EXTERNAL_FILE is not null")
             .arg(code(QStringLiteral("RDB$VIEW_BLR")))},
        {QStringLiteral("Feld"),
         QStringLiteral("select %1, %2, %3 from RDB$FIELDS where RDB$COMPUTED_BLR is not null or "
                        "RDB$VALIDATION_BLR is not null or RDB$DEFAULT_VALUE is not null")
             .arg(code(QStringLiteral("RDB$COMPUTED_BLR")), code(QStringLiteral("RDB$VALIDATION_BLR")),
                  code(QStringLiteral("RDB$DEFAULT_VALUE")))},
        {QStringLiteral("Spaltenvorgabe"),
         QStringLiteral("select %1 from RDB$RELATION_FIELDS where RDB$DEFAULT_VALUE is not null")
             .arg(code(QStringLiteral("RDB$DEFAULT_VALUE")))},
        {QStringLiteral("Parametervorgabe"),
         QStringLiteral("select %1 from RDB$PROCEDURE_PARAMETERS where RDB$DEFAULT_VALUE is not null")
             .arg(code(QStringLiteral("RDB$DEFAULT_VALUE")))},
        {QStringLiteral("Argumentvorgabe"),
         QStringLiteral("select %1 from RDB$FUNCTION_ARGUMENTS where RDB$DEFAULT_VALUE is not null")
             .arg(code(QStringLiteral("RDB$DEFAULT_VALUE")))},
        {QStringLiteral("Indexausdruck"),
         QStringLiteral("select RDB$INDEX_NAME, %1 from RDB$INDICES where RDB$EXPRESSION_BLR is not null")
             .arg(code(QStringLiteral("RDB$EXPRESSION_BLR")))},
        {QStringLiteral("Datei"), QStringLiteral("select RDB$FILE_NAME, RDB$SHADOW_NUMBER from RDB$FILES")},
    };
}

QString keyOf(const QString& kind, const Statement& q)
{
    QStringList parts{kind};
    for (const Value& v : q.row()) {
        if (v.isNull())
            parts << QStringLiteral("-");
        else if (v.type() == Value::Type::Bytes)
            parts << QString::fromLatin1(
                QCryptographicHash::hash(v.toBytes(), QCryptographicHash::Sha256).toHex());
        else
            parts << v.toString().trimmed();
    }
    return parts.join(QLatin1Char('|'));
}

// Reads every key; visit returns false to stop early.
void readKeys(Connection& db, const std::function<bool(const QString& kind, const QString& key)>& visit)
{
    Transaction tr(db, TransactionParams::reader());
    for (const Source& s : sources()) {
        Statement q(tr, s.sql);
        q.execute();
        while (q.next()) {
            if (!visit(s.kind, keyOf(s.kind, q)))
                return;
        }
        q.close();
    }
    tr.commit();
}
} // namespace

TournamentDatabaseCheck::Reference TournamentDatabaseCheck::Reference::read(Connection& db)
{
    Reference r;
    readKeys(db, [&r](const QString&, const QString& key) {
        r.keys.insert(key);
        return true;
    });
    return r;
}

TournamentDatabaseCheck::Outcome TournamentDatabaseCheck::run(const ConnectParams& database,
                                                              const Reference& own, int timeLimitMs)
{
    Outcome out;
    ConnectParams params = database;
    // Attaching alone must run nothing of the file.
    params.databaseTriggers = false;
    Connection db;
    try {
        db.open(params);
    }
    catch (const FbError& e) {
        out.reason = e.message();
        return out;
    }
    CancelAfter limit(db, timeLimitMs);
    try {
        QString foreign;
        readKeys(db, [&](const QString& kind, const QString& key) {
            if (own.keys.contains(key))
                return true;
            foreign = kind + QStringLiteral(": ") + key.section(QLatin1Char('|'), 1, 2);
            return false;
        });
        if (foreign.isEmpty()) {
            out.result = Result::Own;
        }
        else {
            out.result = Result::Foreign;
            out.reason = foreign;
        }
    }
    catch (const FbError& e) {
        out.result = limit.fired() ? Result::TimedOut : Result::Unreadable;
        out.reason = e.message();
    }
    db.close();
    return out;
}
