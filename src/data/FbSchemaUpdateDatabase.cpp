/*
 * Applies update scripts in blocks that can be resumed. executeStatement opens the script
 * transaction when needed, and commitBlock stores the line count reached and commits it with the
 * block, or rollbackBlock drops the block. readProgress must run before the first commitBlock or
 * writeVersion, because it creates the table both use. The execution transaction is separate and
 * serves only readVersion and the span between beginFile and endFile.
 */
#include "data/FbSchemaUpdateDatabase.h"

#include "data/Statement.h"
#include "data/Transaction.h"

namespace {

const QString kSelectVersion = QStringLiteral("select db_version from conf");
const QString kUpdateVersion = QStringLiteral("update conf set db_version = :neu");
const QString kProgressTableExists =
    QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'UPDATEFORTSCHRITT'");
const QString kCreateProgressTable =
    QStringLiteral("CREATE TABLE UPDATEFORTSCHRITT (SKRIPT INTEGER NOT NULL, ZEILEN INTEGER NOT NULL, "
                   "CONSTRAINT PK_UPDATEFORTSCHRITT PRIMARY KEY (SKRIPT))");
const QString kReadProgress = QStringLiteral("select zeilen from updatefortschritt where skript = :skript");
// One row per script: progress 40 followed by 80 leaves a single row with 80.
const QString kWriteProgress = QStringLiteral(
    "update or insert into updatefortschritt (skript, zeilen) values (:skript, :zeilen) matching (skript)");
const QString kClearProgress = QStringLiteral("delete from updatefortschritt where skript = :skript");
// The text columns of the judging sheets, from the system tables (CHAR, VARCHAR, text BLOB).
const QString kSheetTextColumns = QStringLiteral(
    "select trim(rf.rdb$field_name) from rdb$relation_fields rf "
    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = 'BEWERTUNGSBOEGEN' "
    "and (f.rdb$field_type in (14, 37) or (f.rdb$field_type = 261 and f.rdb$field_sub_type = 1)) "
    "order by rf.rdb$field_position");

} // namespace

FbSchemaUpdateDatabase::FbSchemaUpdateDatabase(Transaction& scriptTransaction, Transaction& execTransaction)
    : m_script(scriptTransaction), m_exec(execTransaction)
{
}

// Starts and commits the execution transaction itself, so it belongs outside beginFile and
// endFile. An empty conf table gives version 0.
int FbSchemaUpdateDatabase::readVersion()
{
    m_exec.start();
    Statement q(m_exec, kSelectVersion);
    q.execute();
    const int version = q.next() ? q.field(0).toInt() : 0;
    q.close();
    m_exec.commit();
    return version;
}

// Does nothing when the transaction is already running, just as endFile does nothing when none is,
// so repeated calls do no harm.
void FbSchemaUpdateDatabase::beginFile()
{
    if (!m_exec.isActive())
        m_exec.start();
}

void FbSchemaUpdateDatabase::endFile()
{
    if (m_exec.isActive())
        m_exec.commit();
}

// Leaves the transaction open on purpose: the statement becomes permanent only with commitBlock,
// and an error leaves the block for rollbackBlock to undo.
void FbSchemaUpdateDatabase::executeStatement(const QString& statement)
{
    if (!m_script.isActive())
        m_script.start();
    m_script.executeImmediate(statement);
}

// Here lines is the position reached in the script, which readProgress returns later. A block
// without statements is recorded too, since the transaction is started if necessary.
void FbSchemaUpdateDatabase::commitBlock(int script, int lines)
{
    if (!m_script.isActive())
        m_script.start();
    Statement w(m_script, kWriteProgress);
    w.param(QStringLiteral("skript")) = script;
    w.param(QStringLiteral("zeilen")) = lines;
    w.execute();
    m_script.commit();
}

void FbSchemaUpdateDatabase::rollbackBlock()
{
    // The failing block leaves nothing half done; the blocks before it are committed.
    if (m_script.isActive())
        m_script.rollback();
}

// Returns how many lines of the script are already done, 0 if none are recorded. Work still open
// in the script transaction is committed first, so do not call this in the middle of a block that
// may have to be rolled back.
int FbSchemaUpdateDatabase::readProgress(int script)
{
    if (m_script.isActive())
        m_script.commit();
    m_script.start();
    bool exists = false;
    {
        // The inner scope ends the statement before the table is created and the transaction
        // committed.
        Statement q(m_script, kProgressTableExists);
        q.execute();
        exists = q.next() && q.field(0).toInt() > 0;
    }
    if (!exists) {
        m_script.executeImmediate(kCreateProgressTable);
        // Firebird makes a new table usable only after the commit, so it must be committed before
        // commitBlock can write to it. A new table holds no progress, hence the 0.
        m_script.commit();
        return 0;
    }
    int lines = 0;
    {
        Statement q(m_script, kReadProgress);
        q.param(QStringLiteral("skript")) = script;
        q.execute();
        if (q.next())
            lines = q.field(0).toInt();
    }
    m_script.commit();
    return lines;
}

// The version also serves as the script number whose progress is deleted. Both changes share one
// commit, so there is never a new version with leftover progress, nor deleted progress under the
// old version.
void FbSchemaUpdateDatabase::writeVersion(int version)
{
    if (!m_script.isActive())
        m_script.start();
    Statement u(m_script, kUpdateVersion);
    u.param(QStringLiteral("neu")) = version;
    u.execute();
    Statement c(m_script, kClearProgress);
    c.param(QStringLiteral("skript")) = version;
    c.execute();
    m_script.commit();
}

// Passes the text columns of BEWERTUNGSBOEGEN through RepairUmlautText and writes back only rows
// in which a text changed. The whole repair is one transaction.
void FbSchemaUpdateDatabase::repairUmlauts()
{
    if (!m_script.isActive())
        m_script.start();
    QStringList columns;
    {
        Statement c(m_script, kSheetTextColumns);
        c.execute();
        while (c.next())
            columns << c.field(0).toString();
    }
    // Without columns the SQL built below would be invalid.
    if (columns.isEmpty()) {
        m_script.commit();
        return;
    }
    // Column names come from the system tables, never from outside; values only go as parameters.
    Statement rows(m_script, QStringLiteral("select ID, ") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(" from BEWERTUNGSBOEGEN"));
    QStringList sets;
    // Column i gets parameter :p followed by i; the update loop below uses the same numbering.
    for (int i = 0; i < columns.size(); ++i)
        sets << columns[i] + QStringLiteral(" = :p") + QString::number(i);
    Statement update(m_script, QStringLiteral("update BEWERTUNGSBOEGEN set ") +
                                   sets.join(QStringLiteral(", ")) + QStringLiteral(" where ID = :id"));
    rows.execute();
    // Changes are collected first and written after the last fetch, so the updates do not touch
    // the table while its cursor is still being read.
    QList<QList<Value>> changed;
    while (rows.next()) {
        bool any = false;
        // Index 0 holds the ID, so column i sits at i + 1, both in the fetched row and in this
        // list.
        QList<Value> values{rows.field(0)};
        for (int i = 0; i < columns.size(); ++i) {
            const Value& v = rows.field(i + 1);
            if (v.isNull()) {
                // A null is kept as null and takes its place in the list, otherwise the following
                // columns would shift.
                values << v;
                continue;
            }
            const QString repaired = SchemaUpdate::RepairUmlautText(v.toString());
            any = any || repaired != v.toString();
            // A text BLOB goes back as a text BLOB, other columns as plain strings. Unchanged
            // values are stored too, because the update sets every text column of the row.
            values << (v.type() == Value::Type::TextBlob ? Value::textBlob(repaired) : Value(repaired));
        }
        if (any)
            changed << values;
    }
    for (const QList<Value>& values : changed) {
        update.param(QStringLiteral("id")) = values[0];
        for (int i = 0; i < columns.size(); ++i)
            update.param(QStringLiteral("p") + QString::number(i)) = values[i + 1];
        update.execute();
    }
    m_script.commit();
}
