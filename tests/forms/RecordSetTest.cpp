/*
 * Checks RecordSet, the query result and the table models above it against an in-memory database.
 * An edit goes from the set through a MemorySource into the tables of a MemoryDatabase, and the
 * tests then compare what the set shows with the rows stored there. Many tests also change those
 * rows behind the set's back and ask it to read again, or count statements in the database's log
 * to prove that a read did or did not happen. The last tests put the grid's models on top of a set
 * and follow the signals that inserts, edits and re-reads send up through them.
 */
#include "forms/RecordSet.h"
#include "MemorySource.h"
#include "forms/GridModels.h"
#include "forms/RecordTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The members are built in this order and destroyed in reverse: tx needs db, and set holds a
// pointer to tx, so the set must go first. The database is shared, which lets a test put a second
// source with its own transaction on the same tables.
struct Horses {
    std::shared_ptr<MemoryDatabase> db = HorseDatabase();
    MemorySource tx{db};
    RecordSet set{&tx};
    // With open = false a test can still define fields, attach a model or choose how the set opens
    // before the first rows are read.
    explicit Horses(bool open = true)
    {
        tx.startTransaction();
        set.setSql(QStringLiteral("select * from PFERDE"));
        set.setUpdatingTable(QStringLiteral("PFERDE"));
        set.setKeyFields(QStringLiteral("ID"));
        set.setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
        set.setLockMode(RecordSet::LockMode::Immediate);
        if (open)
            set.open();
    }
    // Looks past the set into the table itself, by ID and column position: 1 is KOPFNUMMER, 2
    // NAME, 3 VEREIN, 4 AGE. An invalid QVariant means that no row has this ID, which is how the
    // delete test sees that a row is gone.
    QVariant stored(int id, int column) const
    {
        for (const auto& row : db->tables[QStringLiteral("PFERDE")].rows) {
            if (row[0].toInt() == id)
                return row[column];
        }
        return {};
    }
};
} // namespace

TEST(RecordSet, GeneratesItsStatementsFromTableAndKeys)
{
    Horses h;
    h.set.setUpdateColumns({QStringLiteral("ID"), QStringLiteral("NAME")});
    EXPECT_EQ(h.set.sqlInsert(), QStringLiteral("INSERT INTO PFERDE (ID, NAME) VALUES (:ID, :NAME)"));
    // The key appears twice: :ID carries its new value, :OLD_ID finds the row by the value it was
    // read with. With one parameter for both, a changed key would look for a row that does not
    // exist yet.
    EXPECT_EQ(h.set.sqlUpdate(),
              QStringLiteral("UPDATE PFERDE SET ID = :ID, NAME = :NAME WHERE ID = :OLD_ID"));
    EXPECT_EQ(h.set.sqlDelete(), QStringLiteral("DELETE FROM PFERDE WHERE ID = :OLD_ID"));
    EXPECT_EQ(h.set.sqlLock(),
              QStringLiteral("SELECT ID FROM PFERDE WHERE ID = :OLD_ID FOR UPDATE WITH LOCK"));
    // Unlike the other statements this one looks for :ID, because a row is read back under the key
    // it has now.
    EXPECT_EQ(h.set.sqlRefresh(), QStringLiteral("SELECT ID, NAME FROM PFERDE WHERE ID = :ID"));

    // Generating statements needs neither a source nor an open set, only the table and key names.
    RecordSet noten;
    noten.setUpdatingTable(QStringLiteral("NOTEN"));
    // Key fields are separated by semicolons and the blank after one is not part of the name. Each
    // key adds its own condition, joined by AND.
    noten.setKeyFields(QStringLiteral("DATEN_ID; PRUEFUNG_ID"));
    EXPECT_EQ(noten.sqlDelete(),
              QStringLiteral(
                  "DELETE FROM NOTEN WHERE DATEN_ID = :OLD_DATEN_ID AND PRUEFUNG_ID = :OLD_PRUEFUNG_ID"));
    // A statement given by hand takes the place of the generated one.
    noten.setSqlDelete(QStringLiteral("EXECUTE PROCEDURE DISABLEPRUEFUNG(:OLD_DATEN_ID, :OLD_PRUEFUNG_ID)"));
    EXPECT_TRUE(noten.sqlDelete().startsWith(QStringLiteral("EXECUTE PROCEDURE")));
}

TEST(RecordSet, FieldsKeepTheOwnersDefinitionsAndCalculate)
{
    Horses h(false);
    // Defined before the set knows its columns. Opening must add the type from the data and leave
    // the format and label as they were set here.
    h.set.fieldDef(QStringLiteral("KOPFNUMMER"))
        .setDisplayFormat(QStringLiteral("000"))
        .setDisplayLabel(QStringLiteral("Kopfnummer"));
    h.set.addCalculatedField(QStringLiteral("Anzeige"), QMetaType::QString, [](const RecordSet& s) {
        return QVariant(s.value(QStringLiteral("NAME")).toString() + QStringLiteral(" (") +
                        s.displayText(QStringLiteral("KOPFNUMMER")) + QLatin1Char(')'));
    });
    h.set.open();
    EXPECT_EQ(h.set.field(QStringLiteral("KOPFNUMMER")).type(), QMetaType::Int);
    EXPECT_EQ(h.set.field(QStringLiteral("KOPFNUMMER")).displayLabel(), QStringLiteral("Kopfnummer"));
    // Nobody sets this flag here; it comes with the column when the set opens. The tests that
    // insert a row therefore give ERSATZ a value before they post.
    EXPECT_TRUE(h.set.field(QStringLiteral("ERSATZ")).required());
    EXPECT_EQ(h.set.displayText(QStringLiteral("KOPFNUMMER")), QStringLiteral("003"));
    EXPECT_EQ(h.set.value(QStringLiteral("Anzeige")).toString(), QStringLiteral("Amadeus (003)"));
    // The set stands on row 0 while row 2 is asked for. The function reads NAME and KOPFNUMMER
    // through the set without naming a row, so they have to be those of the row being calculated:
    // "Cäsar" and 2, shown as 002.
    EXPECT_EQ(h.set.valueAt(2, h.set.fieldIndex(QStringLiteral("Anzeige"))).toString(),
              QStringLiteral("Cäsar (002)"));
    // A calculated field takes no value, and 101 characters are too many for NAME. Both are
    // refused without leaving the set in an edit, as the state check below shows.
    EXPECT_THROW(h.set.setValue(QStringLiteral("Anzeige"), QStringLiteral("x")), FieldError);
    EXPECT_THROW(h.set.setValue(QStringLiteral("NAME"), QString(101, QLatin1Char('x'))), FieldError);
    EXPECT_EQ(h.set.state(), RecordSet::State::Browse);
}

TEST(RecordSet, NumberFormatsAndRanges)
{
    // Zeros are the least number of digits, so 7 in "000" gives 007 but 1234 keeps all four. A #
    // digit is dropped when it is not needed. The format is written with a decimal point and a
    // grouping comma, the text comes out with the two exchanged. Quoted parts are copied as they
    // are: in '('0'.)' the dot is text and no decimal point, so 12 gives (12.).
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {{7, "000", "007"},
                 {1234, "000", "1234"},
                 {8.5, "0.0", "8,5"},
                 {7.3456, "0.000", "7,346"},
                 {1234567.5, "#,##0.00", "1.234.567,50"},
                 {-2, "000", "-002"},
                 {7.5, "0.##", "7,5"},
                 {7, "0.##", "7"},
                 {1, "'('0'.)'", "(1.)"},
                 {12, "'('0'.)'", "(12.)"}};
    for (const auto& c : cases)
        EXPECT_EQ(Field::formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.format;

    Field note(QStringLiteral("NOTE"), QMetaType::Double);
    // The range covers typed text as well: 10,1 is a valid number and still refused.
    note.setRange(0, 10).setDisplayLabel(QStringLiteral("Note"));
    EXPECT_DOUBLE_EQ(note.fromText(QStringLiteral("7,5")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(note.fromText(QStringLiteral("7.5")).toDouble(), 7.5);
    // Empty input means no value, which is not the same as 0.
    EXPECT_TRUE(note.fromText(QString()).isNull());
    EXPECT_THROW(note.fromText(QStringLiteral("10,1")), FieldError);
    EXPECT_THROW(note.fromText(QStringLiteral("acht")), FieldError);
    Field age(QStringLiteral("AGE"), QMetaType::Int);
    EXPECT_EQ(age.fromText(QStringLiteral("12")).toInt(), 12);
    // A whole-number field refuses a fraction instead of rounding it.
    EXPECT_THROW(age.fromText(QStringLiteral("1,5")), FieldError);
}

TEST(RecordSet, PostWritesTheRowAndCancelRestoresIt)
{
    Horses h;
    // Positions count from 0, so this is the second row, the one with ID 2.
    h.set.moveTo(1);
    // There is no call to edit() before this: setting a value in Browse starts the edit itself.
    h.set.setValue(QStringLiteral("NAME"), QStringLiteral("Bella Donna"));
    EXPECT_EQ(h.set.state(), RecordSet::State::Edit);
    h.set.post();
    EXPECT_EQ(h.set.state(), RecordSet::State::Browse);
    EXPECT_EQ(h.stored(2, 2).toString(), QStringLiteral("Bella Donna"));

    h.set.setText(QStringLiteral("AGE"), QStringLiteral("10"));
    h.set.cancel();
    EXPECT_EQ(h.set.value(QStringLiteral("AGE")).toInt(), 9);
    EXPECT_EQ(h.stored(2, 4).toInt(), 9);

    // A new row takes the next generator value; cancelling it leaves nothing behind.
    h.set.append();
    EXPECT_EQ(h.set.state(), RecordSet::State::Insert);
    // The key is fetched when the row is made, not when it is posted, so a caller can use it
    // before the save.
    EXPECT_EQ(h.set.value(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(h.set.rowCount(), 4);
    h.set.cancel();
    EXPECT_EQ(h.set.rowCount(), 3);
    // The cancelled row used up generator value 4 and it is not given back, so this row gets 5 and
    // is looked up under that ID below.
    h.set.insert();
    h.set.setValue(QStringLiteral("NAME"), QStringLiteral("Dora"));
    h.set.setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    h.set.post();
    EXPECT_EQ(h.stored(5, 2).toString(), QStringLiteral("Dora"));

    // Moving to another row saves the edited one first.
    h.set.setValue(QStringLiteral("AGE"), 4);
    h.set.first();
    EXPECT_EQ(h.stored(5, 4).toInt(), 4);
    EXPECT_EQ(h.set.state(), RecordSet::State::Browse);
}

// Two sources on one database stand for two users, each with a transaction of its own. In
// Immediate mode the lock is taken when the edit starts, so the conflict shows before the second
// user has typed anything and not only at the save.
TEST(RecordSet, ASecondEditorOfALockedRowFailsAtOnce)
{
    Horses first;
    MemorySource otherTx(first.db);
    otherTx.startTransaction();
    RecordSet second(&otherTx);
    second.setSql(QStringLiteral("select * from PFERDE"));
    second.setUpdatingTable(QStringLiteral("PFERDE"));
    second.setKeyFields(QStringLiteral("ID"));
    second.setLockMode(RecordSet::LockMode::Immediate);
    second.open();

    first.set.edit();
    int errors = 0;
    // The failing call below is setValue, but the operation reported is Edit, because the edit it
    // has to start is what fails. Abort reaches the caller as AbortOperation.
    second.events.onError = [&errors](const DatabaseError& e, RecordSet::Operation op) {
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_EQ(op, RecordSet::Operation::Edit);
        ++errors;
        return RecordSet::ErrorAction::Abort;
    };
    EXPECT_THROW(second.setValue(QStringLiteral("NAME"), QStringLiteral("x")), AbortOperation);
    EXPECT_EQ(errors, 1);
    // The refused value must not stick: the set is back in Browse and still shows the name it had
    // read.
    EXPECT_EQ(second.state(), RecordSet::State::Browse);
    EXPECT_EQ(second.value(QStringLiteral("NAME")).toString(), QStringLiteral("Amadeus"));

    // Another row is free; the first row is free again once the first editor's save is committed.
    second.moveTo(1);
    second.edit();
    second.cancel();
    // Both transactions end with a Retaining call, and second is used afterwards without being
    // opened again, so its rows have to outlive the end of the transaction.
    otherTx.rollbackRetaining();
    first.set.setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus II"));
    first.set.post();
    first.tx.commitRetaining();
    second.first();
    second.edit();
    EXPECT_EQ(second.state(), RecordSet::State::Edit);
}

TEST(RecordSet, DeleteAsksItsHandlersAndKeepsReferencedRows)
{
    Horses h;
    // Marks the row with key 1 as used by others, so that the database refuses to delete it with a
    // foreign key error.
    h.tx.referenced.insert(QStringLiteral("1"));
    QList<RecordSet::Operation> ops;
    h.set.events.onError = [&ops](const DatabaseError& e, RecordSet::Operation op) {
        EXPECT_TRUE(e.hasCode(FbError::ForeignKey));
        ops << op;
        return RecordSet::ErrorAction::Abort;
    };
    EXPECT_THROW(h.set.deleteRow(), AbortOperation);
    // The row may leave the set only after the database has deleted it; after a failure the set
    // still has all three.
    EXPECT_EQ(h.set.rowCount(), 3);
    EXPECT_EQ(ops, QList<RecordSet::Operation>{RecordSet::Operation::Delete});

    h.set.events.beforeDelete = [] { throw AbortOperation(); }; // the user said No
    // Row 1 has ID 2, which nothing refers to. Only the handler can be what stops this deletion.
    h.set.moveTo(1);
    EXPECT_THROW(h.set.deleteRow(), AbortOperation);
    EXPECT_EQ(h.set.rowCount(), 3);

    h.set.events.beforeDelete = nullptr;
    h.set.deleteRow();
    EXPECT_EQ(h.set.rowCount(), 2);
    EXPECT_FALSE(h.stored(2, 0).isValid());
    // The set keeps its position when a row goes: it stood at 1, and the row that moved up there
    // has ID 3.
    EXPECT_EQ(h.set.value(QStringLiteral("ID")).toInt(), 3);
}

TEST(RecordSet, PostErrorHandlerMayMendTheRowAndRetry)
{
    Horses h;
    h.db->generators[QStringLiteral("GEN_PFERDEID")] = 0; // the generator lags behind the table
    h.set.append();
    h.set.setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    int tries = 0;
    // Called from inside post(), with the row still open for changes. Retry writes the row again
    // as the handler left it: the appended row has ID 1, fails and gets 2, then 3, then 4, which
    // goes through. Errors other than a duplicate key return Fail, since a new ID would not mend
    // them and Retry would go round without end.
    h.set.events.onError = [&](const DatabaseError& e, RecordSet::Operation) {
        if (!IsDuplicateKey(e))
            return RecordSet::ErrorAction::Fail;
        ++tries;
        h.set.setValue(QStringLiteral("ID"), h.set.nextGeneratorValue());
        return RecordSet::ErrorAction::Retry;
    };
    h.set.post();
    EXPECT_EQ(tries, 3); // 1, 2 and 3 are taken
    EXPECT_EQ(h.set.value(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(h.set.state(), RecordSet::State::Browse);
}

TEST(RecordSet, RefreshReadsAgainAndReturnsToTheRowByItsKey)
{
    Horses h;
    // The order by head number is Bella 1, Cäsar 2, Amadeus 3. The set stood on Amadeus and is now
    // on the first row of the new order.
    h.set.setIndexFieldNames(QStringLiteral("KOPFNUMMER"));
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));
    h.set.locate(QStringLiteral("NAME"), QStringLiteral("Cäsar"));
    EXPECT_EQ(h.set.recNo(), 1);
    // Another station renumbers: Cäsar moves to the end.
    h.db->tables[QStringLiteral("PFERDE")].rows[2][1] = 9;
    h.db->tables[QStringLiteral("PFERDE")].rows
        << QVariantList{7, 0, QStringLiteral("Anton"), QString(), 3, QStringLiteral("0"), QString()};
    QSignalSpy reset(&h.set, &RecordSet::reset);
    h.set.refresh();
    // Listeners get one reset for the whole re-read, however many rows came, went or moved.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(h.set.rowCount(), 4);
    // The head numbers are now Anton 0, Bella 1, Amadeus 3 and Cäsar 9. Going back to the old
    // position 1 would land on Bella; the key finds Cäsar at 3.
    EXPECT_EQ(h.set.recNo(), 3);
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Cäsar"));
    EXPECT_EQ(h.set.rowKey(), QStringLiteral("3"));
    EXPECT_TRUE(h.set.locateRowKey(QStringLiteral("7")));
    EXPECT_EQ(h.set.recNo(), 0);
    // An unknown key is an ordinary answer, false, and no exception.
    EXPECT_FALSE(h.set.locateRowKey(QStringLiteral("99")));

    h.set.edit();
    EXPECT_THROW(h.set.refresh(), std::logic_error); // the owner defers it until the edit ends
}

// refreshColumns takes a few columns from a cheaper query and matches the result to the held rows
// by key. It either applies the result as a whole or returns false and changes nothing, which
// tells the caller to do a full refresh.
TEST(RecordSet, SomeColumnsAreReadAgainOnlyForTheRowsItHolds)
{
    Horses h;
    h.set.locate(QStringLiteral("NAME"), QStringLiteral("Cäsar"));
    auto& stored = h.db->tables[QStringLiteral("PFERDE")].rows;
    // New head numbers and a new order; a name changed too, which a read of the numbers
    // alone does not take.
    stored = {stored[2], stored[0], stored[1]};
    stored[0][1] = 1;
    stored[1][1] = 2;
    stored[2][1] = 3;
    stored[2][2] = QStringLiteral("Berta");
    QSignalSpy reset(&h.set, &RecordSet::reset);
    QSignalSpy changed(&h.set, &RecordSet::rowChanged);
    // The last argument says that the result also gives the order of the rows. It must then hold
    // the same rows as the set, no more and no fewer.
    ASSERT_TRUE(h.set.refreshColumns(QStringLiteral("SELECT ID, KOPFNUMMER FROM PFERDE"), {}, true));
    EXPECT_EQ(reset.count(), 1);
    QStringList names;
    QList<int> numbers;
    for (int r = 0; r < h.set.rowCount(); ++r) {
        names << h.set.valueAt(r, h.set.fieldIndex(QStringLiteral("NAME"))).toString();
        numbers << h.set.valueAt(r, h.set.fieldIndex(QStringLiteral("KOPFNUMMER"))).toInt();
    }
    // The order is that of the table now, yet the third name is still Bella although the table
    // says Berta, since NAME was not among the columns read.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Cäsar"), QStringLiteral("Amadeus"), QStringLiteral("Bella")}));
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    EXPECT_EQ(h.set.value(QStringLiteral("NAME")).toString(),
              QStringLiteral("Cäsar")); // still the current row

    // One row named, the order unchanged: that row changes, nothing is reset.
    stored[1][1] = 7;
    reset.clear();
    // With false the result may cover just some of the rows, here the one with ID 1, and the
    // others keep what they have.
    ASSERT_TRUE(h.set.refreshColumns(QStringLiteral("SELECT ID, KOPFNUMMER FROM PFERDE WHERE ID = :WHICH"),
                                     {{QStringLiteral("WHICH"), 1}}, false));
    EXPECT_EQ(reset.count(), 0);
    // This spy has been listening since before the reordering read and was not cleared, so a count
    // of 1 also shows that the first read sent a reset and no rowChanged.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 1);
    EXPECT_EQ(h.set.valueAt(1, h.set.fieldIndex(QStringLiteral("KOPFNUMMER"))).toInt(), 7);

    // Rows the set does not hold, or a missing one, leave everything as it was for a full re-read.
    stored << QVariantList{4, 4, QStringLiteral("Dora"), QString(), 3, QStringLiteral("0"), QString()};
    stored[0][1] = 9;
    EXPECT_FALSE(h.set.refreshColumns(QStringLiteral("SELECT ID, KOPFNUMMER FROM PFERDE"), {}, true));
    // Cäsar's new number 9 was in the refused result too. He still has 1, so nothing was applied
    // before the unknown row with ID 4 was noticed.
    EXPECT_EQ(h.set.valueAt(0, h.set.fieldIndex(QStringLiteral("KOPFNUMMER"))).toInt(), 1);
    stored.removeLast();
    // Dora is gone again and now Cäsar is too: two rows come back for the three the set holds.
    stored.removeFirst();
    EXPECT_FALSE(h.set.refreshColumns(QStringLiteral("SELECT ID, KOPFNUMMER FROM PFERDE"), {}, true));
    EXPECT_EQ(h.set.rowCount(), 3);
    h.set.edit();
    // During an edit the answer is false, where refresh() throws. The order is not asked for, so
    // the row missing from the table is not the reason.
    EXPECT_FALSE(h.set.refreshColumns(QStringLiteral("SELECT ID, KOPFNUMMER FROM PFERDE"), {}, false));
}

// The detail's :VEREIN parameter is filled from the master's current row, so each move of the
// master to another row reads the detail again with the new value.
TEST(RecordSet, DetailFollowsItsMaster)
{
    Horses master;
    RecordSet detail(&master.tx);
    detail.setSql(QStringLiteral("select * from PFERDE where VEREIN = :VEREIN"));
    detail.setMaster(&master.set, {{QStringLiteral("VEREIN"), QStringLiteral("VEREIN")}});
    detail.open();
    EXPECT_EQ(detail.rowCount(), 2); // RV Ost
    master.set.moveTo(1);
    EXPECT_EQ(detail.rowCount(), 1); // RV West
    EXPECT_EQ(detail.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));

    // A re-read of the master reads the detail once when it stays on its row, and follows the
    // row it finds its key on when that row moved in the meantime.
    const QString detailSql = detail.sql();
    // Emptied so that the count below covers this one refresh and not the reads before it.
    master.db->log.clear();
    master.set.refresh();
    EXPECT_EQ(master.db->log.count(detailSql), 1);
    EXPECT_EQ(detail.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));
    // Bella moves from position 1 to 2. A detail that followed the position would get Amadeus's
    // club, RV Ost, with three rows by now; one that follows the key keeps the single row of RV
    // West.
    master.db->tables[QStringLiteral("PFERDE")].rows.prepend(
        {4, 4, QStringLiteral("Anton"), QStringLiteral("RV Ost"), 7, QStringLiteral("0"), QString()});
    master.set.refresh();
    EXPECT_EQ(master.set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));
    EXPECT_EQ(detail.rowCount(), 1);
    EXPECT_EQ(detail.value(QStringLiteral("NAME")).toString(), QStringLiteral("Bella"));

    master.set.close();
    // A closed master has no current row, so the detail has nothing to show.
    EXPECT_EQ(detail.rowCount(), 0);
}

// A long list shows its first rows first: the set opens with a part of its rows and reads the
// rest when asked, or first thing when an operation needs rows it does not hold.
TEST(RecordSet, AListOpenedWithItsFirstRowsReadsTheRestWhenItNeedsIt)
{
    // Stands in for a query that fetches only the top of a list. It must return the first rows in
    // the set's own order and report in whole how many there are altogether; the count is taken
    // before the result is cut to two.
    const auto firstTwo = [](QuerySource& source, const QVariantMap& params, int& whole) {
        QueryResult r = source.select(QStringLiteral("select * from PFERDE"), params);
        whole = static_cast<int>(r.rows.size());
        r.rows.resize(2);
        return r;
    };
    Horses h(false);
    RecordSet detail(&h.tx);
    detail.setSql(QStringLiteral("select * from PFERDE where VEREIN = :VEREIN"));
    detail.setMaster(&h.set, {{QStringLiteral("VEREIN"), QStringLiteral("VEREIN")}});
    // Counts for the next open only. The set uses it once and then goes back to its own statement.
    h.set.setNextOpenPart(firstTwo);
    h.set.open();
    detail.open();
    EXPECT_TRUE(h.set.isPartial());
    EXPECT_EQ(h.set.rowCount(), 2);
    EXPECT_EQ(h.set.wholeRowCount(), 3);
    // A detail follows a move of its master in one step, not through an empty set.
    QSignalSpy detailReset(&detail, &RecordSet::reset);
    h.set.moveTo(1);
    EXPECT_EQ(detailReset.count(), 1);
    const QString key = h.set.rowKey();
    const int detailRows = detail.rowCount();
    // From here on the log shows only what completing the rows causes.
    h.db->log.clear();
    h.set.completeRows();
    EXPECT_FALSE(h.set.isPartial());
    EXPECT_EQ(h.set.rowCount(), 3);
    EXPECT_EQ(h.set.rowKey(), key);
    // The master stayed on its row: the detail keeps its rows without reading them again.
    EXPECT_EQ(h.db->log.count(detail.sql()), 0);
    EXPECT_EQ(detail.rowCount(), detailRows);
    // Opened again, the set reads the whole query.
    h.set.close();
    h.set.open();
    EXPECT_FALSE(h.set.isPartial());
    EXPECT_EQ(h.set.rowCount(), 3);

    // What these have in common is that a part of the rows could give a wrong answer: last() would
    // stop at row 2 of 3, and locateRowKey("3") would miss a row that exists. Each has to complete
    // the set before doing its work.
    const QList<QPair<const char*, std::function<void(RecordSet&)>>> needAll{
        {"next", [](RecordSet& s) { s.next(); }},
        {"prior", [](RecordSet& s) { s.prior(); }},
        {"last", [](RecordSet& s) { s.last(); }},
        {"locate", [](RecordSet& s) { s.locate(QStringLiteral("NAME"), QStringLiteral("Bella")); }},
        {"locateRowKey", [](RecordSet& s) { s.locateRowKey(QStringLiteral("3")); }},
        {"edit", [](RecordSet& s) { s.edit(); }},
        {"insert", [](RecordSet& s) { s.insert(); }},
        {"refresh", [](RecordSet& s) { s.refresh(); }},
    };
    for (const auto& [name, op] : needAll) {
        // A new set for every operation, because the one before is complete by then and may be in
        // the middle of an edit.
        Horses p(false);
        p.set.setNextOpenPart(firstTwo);
        p.set.open();
        ASSERT_TRUE(p.set.isPartial()) << name;
        op(p.set);
        EXPECT_FALSE(p.set.isPartial()) << name;
        // The new row counts although it is not saved yet: three stored rows and one being
        // inserted make 4.
        EXPECT_EQ(p.set.wholeRowCount(), p.set.state() == RecordSet::State::Insert ? 4 : 3) << name;
    }
}

// Names match without regard to case. findColumn answers -1 for an unknown name, for callers that
// can do without the column; column and value throw, so that a misspelt name cannot pass for an
// empty cell.
TEST(QueryResult, FindsAColumnByNameAndRefusesAMisspeltOne)
{
    Horses h(false);
    const QueryResult r = h.tx.select(QStringLiteral("SELECT ID, NAME FROM PFERDE"), {});
    EXPECT_EQ(r.column(QStringLiteral("name")), 1);
    EXPECT_EQ(r.value(2, QStringLiteral("NAME")).toString(), QStringLiteral("Cäsar"));
    EXPECT_EQ(r.findColumn(QStringLiteral("NAMEN")), -1);
    EXPECT_THROW(r.column(QStringLiteral("NAMEN")), std::logic_error);
    EXPECT_THROW(r.value(0, QStringLiteral("NAMEN")), std::logic_error);
}

TEST(RecordTableModel, ShowsFormattedTextAndEditsThroughTheSet)
{
    Horses h(false);
    h.set.fieldDef(QStringLiteral("KOPFNUMMER"))
        .setDisplayFormat(QStringLiteral("000"))
        .setDisplayLabel(QStringLiteral("Kopfnr."));
    // The model is made over a closed set and has to fill itself from the signals that open()
    // sends.
    RecordTableModel model(&h.set);
    model.setColumns({QStringLiteral("KOPFNUMMER"), QStringLiteral("NAME"), QStringLiteral("AGE")});
    h.set.open();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kopfnr."));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, RecordTableModel::FieldNameRole).toString(),
              QStringLiteral("KOPFNUMMER"));
    // The display text carries the field's format, while the edit role gives the bare number, so
    // that an editor does not start with padded zeros.
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("001"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toInt(), 1);

    // Setting a cell moves the set to that row and starts an edit there. Nothing is written to the
    // table yet.
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("16")));
    EXPECT_EQ(h.set.recNo(), 2);
    EXPECT_EQ(h.set.state(), RecordSet::State::Edit);
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("16"));
    QSignalSpy refused(&model, &RecordTableModel::editRefused);
    // Text that is no number makes setData return false, and the signal lets the view tell the
    // user. The edit goes on with 16, which is what gets posted further down.
    EXPECT_FALSE(model.setData(model.index(2, 2), QStringLiteral("sechzehn")));
    EXPECT_EQ(refused.count(), 1);

    RecordTableModel late(&h.set); // a grid made over a set that is open already
    EXPECT_EQ(late.rowCount(), 3);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    h.set.append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(h.stored(3, 4).toInt(), 16); // leaving the edited row posted it
    h.set.cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

namespace {
// What Qt's model tester finds wrong while it is collected: the tester writes its findings as
// warnings of its own logging category.
class ModelTesterFindings {
public:
    // A message handler is a plain function without an object, so the place to collect into is
    // static and only one collector may live at a time: a second one would get collect itself as
    // the previous handler. The pointer is set first, so that collect has somewhere to write from
    // its first call.
    ModelTesterFindings()
    {
        s_findings = &m_findings;
        s_previous = qInstallMessageHandler(&collect);
    }
    // The old handler goes back before the pointer is cleared, in the reverse order of the
    // constructor.
    ~ModelTesterFindings()
    {
        qInstallMessageHandler(s_previous);
        s_findings = nullptr;
    }
    // The findings so far, emptied.
    std::string take() { return std::exchange(m_findings, {}).join(QLatin1Char('\n')).toStdString(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Everything else, the tester's debug output included, is passed on to the handler that
        // was there before. The category can be null, which qstrcmp accepts.
        if (s_findings && type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0)
            s_findings->append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    QStringList m_findings;
    static inline QStringList* s_findings = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};
} // namespace

// The grid's models one above the other, each watched by Qt's model tester, while the set
// inserts, removes and reads its rows again: a model that shows a row before it announced it,
// or reports rows where it says there are none, is found here rather than by a view or proxy
// that crashes on it.
TEST(RecordTableModel, TheGridsModelStackKeepsQtsModelRules)
{
    // Declared first and so destroyed last: the testers can still report while they and the models
    // are taken down.
    ModelTesterFindings findings;
    Horses h;
    RecordTableModel model(&h.set);
    GridFilterProxy filter(RecordTableModel::FieldNameRole);
    filter.setSourceModel(&model);
    filter.sort(model.columnOf(QStringLiteral("NAME")));
    GroupedRowsModel groups(RecordTableModel::FieldNameRole);
    groups.setSourceModel(&filter);
    groups.setGroupFields({QStringLiteral("VEREIN")});
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // The list type is written out because the three pointers have different types and none could
    // be deduced from them.
    for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{&model, &filter, &groups})
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m, QAbstractItemModelTester::FailureReportingMode::Warning));
    // A tester checks its model as soon as it is made, so this covers the stack before any change.
    ASSERT_EQ(findings.take(), "");

    auto& stored = h.db->tables[QStringLiteral("PFERDE")].rows;
    // Inserts in the middle, where a wrong row number in a signal shows; at the end it could go
    // unnoticed. None of the three starting rows belongs to RV Nord, so the grouping gets a new
    // group as well.
    auto insertBeforeSecond = [&] {
        h.set.moveTo(1);
        h.set.insert();
        h.set.setValue(QStringLiteral("NAME"), QStringLiteral("Dora"));
        h.set.setValue(QStringLiteral("VEREIN"), QStringLiteral("RV Nord"));
        h.set.setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    };
    // The steps run in this order on one set and build on each other. The row counts go 4, 4, 3,
    // 5, 2, 2, 0 and 2.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a row inserted and posted", [&] { insertBeforeSecond(), h.set.post(); }},
        {"a row inserted and cancelled", [&] { insertBeforeSecond(), h.set.cancel(); }},
        {"the first row deleted",
         [&] {
             h.set.first();
             h.set.deleteRow();
         }},
        {"more rows read again",
         [&] {
             stored << QVariantList{8,
                                    4,
                                    QStringLiteral("Anton"),
                                    QStringLiteral("RV Süd"),
                                    3,
                                    QStringLiteral("0"),
                                    QString()}
                    << QVariantList{9,
                                    5,
                                    QStringLiteral("Berta"),
                                    QStringLiteral("RV Ost"),
                                    7,
                                    QStringLiteral("1"),
                                    QString()};
             h.set.refresh();
         }},
        {"fewer rows read again",
         [&] {
             // Takes away the three older rows and leaves Anton and Berta, which were added at the
             // end.
             stored.remove(0, 3);
             h.set.refresh();
         }},
        {"ordered by another field", [&] { h.set.setIndexFieldNames(QStringLiteral("KOPFNUMMER")); }},
        {"closed", [&] { h.set.close(); }},
        {"opened", [&] { h.set.open(); }},
    };
    for (const auto& [step, change] : steps) {
        change();
        EXPECT_EQ(findings.take(), "") << step;
        // The model must agree with the set after every step, also with 0 rows while the set is
        // closed.
        EXPECT_EQ(model.rowCount(), h.set.rowCount()) << step;
        // A group's header row holds no rows beneath it, and says so.
        for (int r = 0; r < groups.rowCount(); ++r) {
            const QModelIndex row = groups.index(r, 0);
            EXPECT_EQ(groups.hasChildren(row), groups.rowCount(row) > 0) << step << ", row " << r;
        }
    }
}
