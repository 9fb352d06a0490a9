// The lookups and the horse list on the real tournament schema: a copy of the base database
// filled with a generated tournament, through a private server.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/DataModLookups.h"
#include "forms/FbQuerySource.h"
#include "forms/FieldTables.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmPferde.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

// Server and database are built once and shared by the tests of the suite, so rows added by one
// test are there for the next. Expected counts are therefore read from the database when needed,
// not written down as numbers.
class FormsTournament : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        TournamentGenerator(*db).generate({6, 40, 80}, 4711);
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, while the server it talks to still exists.
        db.reset();
        fb.reset();
    }
    // Gives the first column of the first row. Each call opens its own transaction, so a value
    // asked for after a save includes what that save committed. Without a row the result is an
    // invalid QVariant, which toInt() turns into 0.
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

TEST_F(FormsTournament, LookupsAndPrintoutQueriesRunOnTheTournamentSchema)
{
    // Declared before the lookups, which keep a pointer to it, so that it is destroyed after them.
    FbQuerySource lookupTx(*db, TransactionParams::reader());
    DataModLookups lookups(&lookupTx);
    lookups.OpenLookupTables();
    EXPECT_EQ(lookups.qryArt->rowCount(),
              scalar(QStringLiteral("select count(*) from PRUEFUNGSARTEN")).toInt());
    EXPECT_EQ(lookups.qryPferde->rowCount(), scalar(QStringLiteral("select count(*) from PFERDE")).toInt());
    EXPECT_EQ(lookups.qryLF->rowCount(),
              scalar(QStringLiteral("select count(*) from LONGENFUEHRER")).toInt());
    EXPECT_GT(lookups.qryStatus->rowCount(), 0);
    EXPECT_GT(lookups.qryIstLPO->rowCount(), 0);
    EXPECT_GT(lookups.qryStreichungen->rowCount(), 0);
    // OpenLookupTables has already run, so the query is closed first and opened again to run with
    // the new parameter.
    lookups.qryBewe->close();
    lookups.qryBewe->setParam(QStringLiteral("ID"), 2);
    lookups.qryBewe->open();
    EXPECT_GT(lookups.qryBewe->rowCount(), 0);
    EXPECT_TRUE(lookups.qryBewe->hasField(QStringLiteral("NAME")));

    EXPECT_TRUE(lookups.TeilnehmerVorhanden(0, 1, 0));
    EXPECT_FALSE(lookups.TeilnehmerVorhanden(0, 7, 0)); // no competition has seven judges

    // The result may be empty; the fields are known from the prepared statement alone, so only
    // their presence is checked.
    for (RecordSet* q : {lookups.qryGruppe, lookups.qryEinzel, lookups.qryDoppel}) {
        q->open(); // prepares against the real tables and joins
        EXPECT_TRUE(q->hasField(QStringLiteral("PFERD"))) << q->objectName().toStdString();
        EXPECT_TRUE(q->hasField(QStringLiteral("ENDNOTE")));
        q->close();
    }
    // These two are still open when CloseLookupTables runs, so the last check shows that the
    // transaction ends even then.
    lookups.qryGruppe->open();
    lookups.qryFNStats->open();
    EXPECT_TRUE(lookups.qryFNStats->hasField(QStringLiteral("ANZAHL")));
    lookups.CloseLookupTables();
    EXPECT_FALSE(lookupTx.inTransaction());
}

TEST_F(FormsTournament, HorseListShowsEveryHorseAndAddsOneWithItsDefaults)
{
    FirebirdHost host(*db);
    // Answers every question with yes and records it in asked, which is read further down.
    ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
    // Both numbers are taken before the dialog adds its horse; the checks below build on them as
    // horses + 1 and highest + 1.
    const int horses = scalar(QStringLiteral("select count(*) from PFERDE")).toInt();
    const int highest = scalar(QStringLiteral("select max(KOPFNUMMER) from PFERDE")).toInt();
    TfrmPferde dlg;
    EXPECT_EQ(dlg.qry()->rowCount(), horses);
    EXPECT_EQ(dlg.grd()->footerText(), QString::number(horses) + QStringLiteral(" Einträge"));

    // Set before the insert, since the new record takes its club from here: the saved row reads
    // "RV Neu" although the test never fills in VEREIN.
    dlg.Verein = QStringLiteral("RV Neu");
    dlg.miEinfuegen()->trigger();
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("KOPFNUMMER")).toInt(), highest + 1);
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Zuckerpuppe"));
    // One button with two roles: while a record is being edited it saves, and in the browse state
    // it closes. That is why it is clicked twice.
    dlg.btnOK()->click(); // "&Speichern"
    // Stops the test if the save failed, because the ID read next would not belong to a stored
    // horse.
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    const qint64 id = dlg.qry()->value(QStringLiteral("ID")).toLongLong();
    dlg.btnOK()->click(); // "&Schließen"
    EXPECT_EQ(host.jobs, QList<int>{62});
    // In SQL a NULL in a concatenation makes the whole result NULL, so one missing default is
    // enough to fail this comparison of three columns.
    EXPECT_EQ(
        scalar(QStringLiteral("select VEREIN || '/' || FN_NUMMER || '/' || ERSATZ from PFERDE where ID = ") +
               QString::number(id))
            .toString(),
        QStringLiteral("RV Neu/DE/0"));

    // A horse of an entry cannot go.
    const int used =
        scalar(QStringLiteral("select first 1 PFERDE_ID from NOTEN where PFERDE_ID is not null")).toInt();
    // The dialog has been closed, but the object and its query live on, so the list can still be
    // searched and used.
    ASSERT_TRUE(dlg.qry()->locate(QStringLiteral("ID"), used));
    dlg.miLoeschen()->trigger();
    // An assertion rather than an expectation, because the next check reads element 1.
    ASSERT_EQ(ui.asked.size(), 2);
    EXPECT_TRUE(
        ui.asked[1].text.startsWith(QStringLiteral("Auf diesen Datensatz wird in einem anderen Datensatz")));
    // The refused horse is still listed, next to the one added above.
    EXPECT_EQ(dlg.qry()->rowCount(), horses + 1);
}

// The columns the windows label in one place are the database's own: a misspelt or dropped one
// fails here rather than leaving a grid column without its label.
TEST_F(FormsTournament, EveryLabelledColumnExistsInItsTable)
{
    FbQuerySource tx(*db, TransactionParams::reader());
    tx.startTransaction();
    for (const FieldTable* table : FieldTables::All()) {
        // Firebird pads the names in its system tables with blanks; without TRIM no label would
        // equal its column.
        const QueryResult columns =
            tx.select(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS WHERE "
                                     "RDB$RELATION_NAME = :TABLE"),
                      {{QStringLiteral("TABLE"), table->table()}});
        QStringList names;
        for (qsizetype row = 0; row < columns.rows.size(); ++row)
            names << columns.value(row, QStringLiteral("NAME")).toString();
        // A table name unknown to the database gives no rows, which is reported once here instead
        // of once per label.
        ASSERT_FALSE(names.isEmpty()) << table->table().toStdString();
        for (const FieldLabel& f : table->fields())
            EXPECT_TRUE(names.contains(f.name))
                << table->table().toStdString() << "." << f.name.toStdString();
    }
    tx.rollback();
    // Asking for a column without a label is a programming error and throws; it does not give back
    // an empty label.
    EXPECT_THROW(FieldTables::Rangfolgen()[QStringLiteral("TITLE")], std::logic_error);
}
