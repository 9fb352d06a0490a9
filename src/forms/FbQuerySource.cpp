/*
 * Runs the record layer's SQL on a Firebird transaction that is either its own or borrowed. The
 * select, execute and perform calls go through prepared, which finds or creates the statement for
 * the SQL text and binds its parameters. A select copies the whole result into memory together
 * with its column descriptions. The transaction calls are passed straight on.
 */
#include "forms/FbQuerySource.h"

#include "data/Statement.h"

// Relies on m_own being declared before m_transaction, as members are initialised in that order.
FbQuerySource::FbQuerySource(Connection& connection, TransactionParams params)
    : m_own(std::make_unique<Transaction>(connection, params)), m_transaction(m_own.get())
{
}

// m_own stays empty, so destroying this object leaves the borrowed transaction to its owner.
FbQuerySource::FbQuerySource(Transaction& transaction) : m_transaction(&transaction) {}

FbQuerySource::~FbQuerySource()
{
    m_statements.clear(); // statements before their transaction
}

QMetaType::Type FbQuerySource::TypeOf(const Value& value, Value::Type described)
{
    // A null value carries no type of its own, so the described type decides; without one the
    // result is UnknownType.
    switch (value.isNull() ? described : value.type()) {
    case Value::Type::Bool:
        return QMetaType::Bool;
    case Value::Type::Int32:
        return QMetaType::Int;
    case Value::Type::Int64:
        return QMetaType::LongLong;
    case Value::Type::Double:
    case Value::Type::Numeric:
        return QMetaType::Double;
    case Value::Type::Text:
    case Value::Type::TextBlob:
        return QMetaType::QString;
    case Value::Type::Bytes:
        return QMetaType::QByteArray;
    case Value::Type::Date:
        return QMetaType::QDate;
    case Value::Type::Time:
        return QMetaType::QTime;
    case Value::Type::Timestamp:
        return QMetaType::QDateTime;
    case Value::Type::Null:
        break;
    }
    return QMetaType::UnknownType;
}

// The reference is to the kept statement: another call with the same SQL binds and runs that same
// object again.
Statement& FbQuerySource::prepared(const QString& sql, const QVariantMap& params)
{
    // The key is the exact text, so a different blank or letter case makes a second statement.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<Statement>(*m_transaction, sql));
    Statement& st = **it;
    // The record layer offers every value of the row; a statement takes the ones it names.
    for (const QString& name : st.paramNames()) {
        // Tries the upper-case name first, which is a quick lookup; the loop over all values is
        // for keys written otherwise.
        const auto p = params.constFind(name.toUpper());
        if (p != params.constEnd())
            st.param(name) = Value::fromVariant(*p);
        else {
            // Parameter names are matched without regard to case, as in the SQL.
            bool found = false;
            for (auto q = params.constBegin(); q != params.constEnd(); ++q) {
                if (q.key().compare(name, Qt::CaseInsensitive) == 0) {
                    st.param(name) = Value::fromVariant(q.value());
                    found = true;
                    break;
                }
            }
            // A name without a value is bound as null, so that nothing from the statement's
            // previous run remains.
            if (!found)
                st.param(name) = Value();
        }
    }
    return st;
}

QueryResult FbQuerySource::select(const QString& sql, const QVariantMap& params)
{
    Statement& st = prepared(sql, params);
    st.execute();
    QueryResult r;
    const QList<ColumnInfo>& described = st.columns();
    const int columns = st.columnCount();
    for (int c = 0; c < columns; ++c) {
        QueryColumn info;
        info.name = st.columnName(c);
        info.type = QMetaType::UnknownType;
        if (c < described.size()) {
            // Passing a null value makes TypeOf use the described type.
            info.type = TypeOf(Value::fromVariant({}), described[c].type);
            info.required = !described[c].nullable;
            // Text lengths come in bytes of the connection's character set (UTF8: 4 a character);
            // a text blob's described length is that of its id and no limit of the text.
            if (info.type == QMetaType::QString && described[c].type != Value::Type::TextBlob &&
                described[c].length > 0)
                info.length = described[c].length / 4;
        }
        r.columns << info;
    }
    while (st.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const Value& v = st.field(c);
            // A column still without a type takes that of its first value that is not null; if all
            // are null it stays unknown.
            if (r.columns[c].type == QMetaType::UnknownType && !v.isNull())
                r.columns[c].type = TypeOf(v);
            row << v.toVariant();
        }
        r.rows << row;
    }
    return r;
}

qint64 FbQuerySource::execute(const QString& sql, const QVariantMap& params)
{
    Statement& st = prepared(sql, params);
    st.execute();
    // The count is read before the statement is closed.
    const qint64 affected = st.affectedRows();
    st.close();
    return affected;
}

void FbQuerySource::perform(const QString& sql, const QVariantMap& params)
{
    Statement& st = prepared(sql, params);
    st.execute();
    st.close();
}

bool FbQuerySource::inTransaction() const
{
    return m_transaction->isActive();
}

void FbQuerySource::startTransaction()
{
    m_transaction->start();
}

// On a borrowed transaction this also commits the work of its other users.
void FbQuerySource::commit()
{
    m_transaction->commit();
}

// Makes the changes permanent but keeps the transaction active, so reading can go on.
void FbQuerySource::commitRetaining()
{
    m_transaction->commitRetaining();
}

void FbQuerySource::rollback()
{
    m_transaction->rollback();
}

void FbQuerySource::rollbackRetaining()
{
    m_transaction->rollbackRetaining();
}

void FbQuerySource::savepoint(const QString& name)
{
    m_transaction->savepoint(name);
}

void FbQuerySource::releaseSavepoint(const QString& name)
{
    m_transaction->releaseSavepoint(name);
}

void FbQuerySource::rollbackToSavepoint(const QString& name)
{
    m_transaction->rollbackToSavepoint(name);
}
