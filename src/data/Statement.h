#pragma once

#include "data/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Transaction;
namespace detail {
struct TransactionCore;
struct StatementState;
} // namespace detail

// What the server says about one result column.
struct ColumnInfo {
    QString alias;                        // the name in the result (upper-case unless quoted)
    QString field;                        // the column of the table or view, if it is one
    QString relation;                     // the table or view, if the column comes from one
    Value::Type type = Value::Type::Null; // the type its values are read as
    int length = 0;                       // bytes (text columns: in the connection's character set)
    int scale = 0;
    bool nullable = true;
};

// A prepared statement with named parameters on a transaction. SQL text is fixed when the
// statement is made; values go only through parameters.
//
//     Statement q(tr, "select ID, NAME from PFERDE where VEREIN = :verein order by NAME");
//     q.param("verein") = verein;
//     q.execute();                        // opens the cursor of a select
//     while (q.next()) list << q.field("NAME").toString();
//
//     Statement p(tr, "execute procedure GETSTARTNR(:art)");
//     p.param("art") = 2;  p.execute();   // the output row is there at once
//     int nr = p.field("STARTNR").toInt();
//
// The statement is prepared on first execute and again after the connection was re-opened. It
// keeps the transaction's core, so it stays valid even if the Transaction object goes first.
class Statement {
public:
    // Keep: when this object goes, the prepared statement stays on the connection, and the next
    // Statement with the same SQL (on any transaction of the connection) runs without preparing
    // again. For statements run over and over, such as those of the calculations; a statement
    // that changes the schema, executeImmediate() or a new attachment frees them.
    enum Reuse { PrepareEachTime, Keep };

    Statement(Transaction& transaction, const QString& sql, Reuse reuse = PrepareEachTime);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The value of a named parameter (name without ":", any case). Throws std::invalid_argument
    // for a name the SQL does not have. Values stay set between executions.
    Value& param(const QString& name);
    Statement& bind(const QString& name, const Value& value);
    // The value of the parameter at this position of paramNames(), for statements bound over and
    // over again with many parameters. Throws std::out_of_range beyond them.
    Value& paramAt(qsizetype position);
    QStringList paramNames() const;

    // Runs the statement. A select opens its cursor (rows come with next()); an EXECUTE PROCEDURE
    // or a statement with RETURNING delivers its one output row at once; others just run.
    void execute();
    // The next row of an open cursor; false at the end (the cursor is then closed). For a
    // statement with one output row: true once.
    bool next();
    void close();

    // Prepares now (otherwise the first execute does), so columns() is known before running.
    void prepare();
    const QList<ColumnInfo>& columns() const;

    // The current row. Columns by position or by name (alias or column name, any case).
    int columnCount() const;
    QString columnName(int index) const;
    const Value& field(int index) const;
    const Value& field(const QString& name) const;
    bool hasField(const QString& name) const;
    const QList<Value>& row() const;

    // Rows changed by the last insert, update or delete.
    qint64 affectedRows() const;
    const QString& sql() const;

    // Runs it on another transaction of the same connection from now on; it stays prepared.
    void setTransaction(Transaction& transaction);

private:
    std::unique_ptr<detail::StatementState> d;
};
