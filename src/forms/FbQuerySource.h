#pragma once

#include "data/Transaction.h"
#include "data/Value.h"
#include "forms/QuerySource.h"

#include <QHash>

#include <memory>

class Connection;
class Statement;

// The record layer's statements on a real Firebird transaction: each window and data dialog
// owns one of these on the data module's connection (read committed, record versions, no
// wait). Statements are prepared once per SQL text and kept; only the parameters a statement
// names are bound.
class FbQuerySource : public QuerySource {
public:
    // A transaction of its own on the connection.
    explicit FbQuerySource(Connection& connection, TransactionParams params = TransactionParams::window());
    // An existing transaction that another owner keeps (the data module's lookup transaction).
    explicit FbQuerySource(Transaction& transaction);
    ~FbQuerySource() override;

    QueryResult select(const QString& sql, const QVariantMap& params) override;
    qint64 execute(const QString& sql, const QVariantMap& params) override;
    void perform(const QString& sql, const QVariantMap& params) override;

    bool inTransaction() const override;
    void startTransaction() override;
    void commit() override;
    void commitRetaining() override;
    void rollback() override;
    void rollbackRetaining() override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    Transaction& transaction() { return *m_transaction; }

    // The record layer's type of a value, or of a column as the server describes it.
    static QMetaType::Type TypeOf(const Value& value, Value::Type described = Value::Type::Null);

private:
    Statement& prepared(const QString& sql, const QVariantMap& params);

    std::unique_ptr<Transaction> m_own;
    Transaction* m_transaction;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};
