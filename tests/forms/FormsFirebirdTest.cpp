// The record layer, the base dialogs and windows, the lookups and the horse list against a real
// private Firebird server.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "common/MessageUi.h"
#include "common/SettingsStore.h"
#include "data/Connection.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/DataModLookups.h"
#include "forms/FbQuerySource.h"
#include "forms/RecordSet.h"
#include "forms/TfrmBasisFensterData3.h"
#include "windows/administration/TfrmPferde.h"

#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Both messages are compared whole with what the forms show, line breaks included, so a change of
// the wording there has to be made here too.
const QString msgLocked = QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster\r\noder von einem anderen Anweder in Bearbeitung.");
const QString msgReferenced = QStringLiteral(
    "Auf diesen Datensatz wird in einem anderen Datensatz verwiesen.\r\nSie können daher nicht löschen.");

// Windows and dialogs get their transactions on the test connection and report their jobs here.

// The participants, three kinds, each row with its row key.
class Teilnehmer : public TfrmBasisFensterData3PageControl {
    Q_OBJECT
public:
    // Supplies what differs from window to window: the statement, the writable columns, the grid
    // and the layout. FormCreate comes last because it works with what the lines before it set up;
    // the rows are there as soon as the constructor is done.
    Teilnehmer() : TfrmBasisFensterData3PageControl(nullptr, DataJob::Teilnehmer, WindowKind::Participants)
    {
        // The ID is selected a second time as text, because a row is found and returned to by a
        // text key, as in Locate("3"). The parameter Art_ID limits the rows to one kind and gets
        // its value outside this class.
        qry()->setSql(QStringLiteral("select d.*, cast(d.ID as varchar(20)) as RowID from DATEN d "
                                     "where d.ART_ID = :Art_ID order by d.NAME"));
        qry()->setUpdatingTable(QStringLiteral("DATEN"));
        qry()->setKeyFields(QStringLiteral("ID"));
        // Limits what is written back to real columns of DATEN. RowID exists only in the select
        // and must not get into a generated statement.
        qry()->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("ART_ID"), QStringLiteral("NAME"),
                                 QStringLiteral("VORNAME"), QStringLiteral("VEREIN")});
        MyGrid = new DataGrid(qry(), QStringLiteral("viewDaten"), this);
        MyGrid->setColumns({QStringLiteral("NAME"), QStringLiteral("VEREIN")});
        MyGrid->setFooterVisible(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(pgc());
        layout->addWidget(MyGrid);
        FormCreate();
    }
};
} // namespace

class FormsFirebird : public ::testing::Test {
protected:
    // Server and schema are set up once for the whole suite and shared by its tests; SetUp resets
    // just the rows that the tests change most.
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        auto db = fb->connect();
        // NOTEN comes after DATEN and PFERDE because its foreign keys name them. NEUEKOPFNUMMER
        // never returns a number at or below the highest one in use: if that is 3 and the sequence
        // yields 1, it advances the sequence by another 3 + 1 - 1 = 3 and returns 4.
        for (const char* ddl : {
                 "create sequence GEN_PFERDEID",
                 "create sequence GEN_LONGENFUEHRERID",
                 "create table PFERDE (ID integer not null primary key, KOPFNUMMER integer, NAME "
                 "varchar(100), "
                 "VEREIN varchar(100), BESITZER varchar(100), AGE integer, GESCHL varchar(20), FARBE "
                 "varchar(20), "
                 "ERSATZ char(1) default '0' not null, FN_NUMMER varchar(20), LANDESVERBAND varchar(100))",
                 "create sequence GEN_KOPFNUMMER",
                 "create procedure NEUEKOPFNUMMER returns (OKOPFNUMMER integer) as "
                 "declare variable VMAX integer; declare variable VNR bigint; begin "
                 "select coalesce(max(KOPFNUMMER), 0) from PFERDE into :VMAX; "
                 "VNR = gen_id(GEN_KOPFNUMMER, 1); "
                 "if (VNR <= VMAX) then VNR = gen_id(GEN_KOPFNUMMER, VMAX + 1 - VNR); "
                 "OKOPFNUMMER = VNR; suspend; end",
                 "create table LONGENFUEHRER (ID bigint not null primary key, FN_NUMMER bigint, NAME "
                 "varchar(100), "
                 "VEREIN varchar(100), ERSATZ char(1) default '0' not null)",
                 "create table PRUEFUNGSARTEN (ID integer not null primary key, PRUEFUNGSART varchar(50))",
                 "create table BEWERTUNGSBOEGEN (ID integer not null primary key, PRUEFUNGSART_ID integer, "
                 "NAME varchar(50), GELOESCHT char(1) default '0')",
                 "create table STREICHUNGEN (ID integer not null primary key, BESCHREIBUNG varchar(100))",
                 "create table STATUS (ID integer not null primary key, BESCHREIBUNG varchar(50))",
                 "create table PRUEFUNGSTYP2 (ID char(1) not null primary key, BESCHREIBUNG varchar(50))",
                 "create table CONF (DB_VERSION integer not null primary key, VERANSTALTER varchar(100), "
                 "VEREINSNUMMER varchar(50), ANSPRECHPARTNER varchar(100), ADRESSE varchar(100), KAT "
                 "varchar(8), "
                 "DATUMTEXT varchar(100))",
                 "create table PRUEFUNGEN (ID integer not null primary key, DURCHGANG integer, RICHTERANZAHL "
                 "integer, "
                 "ISTLPO char(1), RICHTERA varchar(50), RICHTERB varchar(50), RICHTERC varchar(50), "
                 "RICHTERD varchar(50), RICHTERE varchar(50))",
                 "create table DATEN (ID bigint not null primary key, ART_ID integer not null, VEREIN "
                 "varchar(100), "
                 "GRUPPE varchar(100), NAME varchar(100), VORNAME varchar(100), NAME2 varchar(100), "
                 "VORNAME2 varchar(100), STARTNR integer, LK varchar(8), FN_NUMMER bigint, FN_NUMMER2 "
                 "bigint, "
                 "LANDESVERBAND varchar(100))",
                 "create table NOTEN (DATEN_ID bigint not null references DATEN(ID), PRUEFUNG_ID integer not "
                 "null, "
                 "PFERDE_ID integer references PFERDE(ID), LONGENFUEHRER_ID bigint, VOLTIS integer, "
                 "V1 varchar(100), N1 varchar(100), V2 varchar(100), N2 varchar(100), V3 varchar(100), N3 "
                 "varchar(100), "
                 "V4 varchar(100), N4 varchar(100), V5 varchar(100), N5 varchar(100), V6 varchar(100), N6 "
                 "varchar(100), "
                 "V7 varchar(100), N7 varchar(100), V8 varchar(100), N8 varchar(100), V9 varchar(100), N9 "
                 "varchar(100), "
                 "V10 varchar(100), N10 varchar(100), V11 varchar(100), N11 varchar(100), V12 varchar(100), "
                 "N12 varchar(100), primary key (DATEN_ID, PRUEFUNG_ID))",
                 "create table RANGFOLGEN (ID integer not null primary key, ART_ID integer, PRUEFUNG_ID "
                 "integer, "
                 "PRUEFUNGEN varchar(50), RICHTERANZAHL integer, TITEL varchar(100), LEISTUNGSKLASSEN "
                 "varchar(50), "
                 "ABTEILUNGEN integer, INDERPRUEFUNG varchar(50))",
                 "create table RANGFOLGENDETAIL (ID integer not null primary key, RANGFOLGEN_ID integer, "
                 "DATEN_ID bigint, PRUEFUNG_ID integer, ABTEILUNG integer, PLATZ integer, ENDNOTE double "
                 "precision, "
                 "PFERDENOTE double precision)",
             })
            db->executeImmediate(QString::fromLatin1(ddl));
        // SetUp does not touch these tables, so what a test adds to them stays for the tests after
        // it; the lookup test adds a second row to LONGENFUEHRER. The second sheet in
        // BEWERTUNGSBOEGEN is marked as deleted so that a lookup has something to leave out.
        for (const char* dml : {
                 "insert into PRUEFUNGSARTEN values (1, 'Gruppe')",
                 "insert into PRUEFUNGSARTEN values (2, 'Einzel')",
                 "insert into BEWERTUNGSBOEGEN values (1, 2, 'Einzel A', '0')",
                 "insert into BEWERTUNGSBOEGEN values (2, 2, 'Alt', '1')",
                 "insert into STREICHUNGEN values (0, 'keine')",
                 "insert into STATUS values (0, 'gemeldet')",
                 "insert into PRUEFUNGSTYP2 values ('1', 'LPO')",
                 "insert into PRUEFUNGSTYP2 values ('2', 'FEI')",
                 "insert into CONF (DB_VERSION, VERANSTALTER, DATUMTEXT) values (1, 'RV Muster', "
                 "'14.06.2025')",
                 "insert into PRUEFUNGEN values (10, 1, 3, '1', 'Ah', 'Be', 'Ce', null, null)",
                 "insert into LONGENFUEHRER values (1, 5001, 'Lunge', 'RV Ost', '0')",
             })
            db->executeImmediate(QString::fromLatin1(dml));
    }
    // Ends the server with the suite instead of leaving it to the destruction of static objects at
    // program exit.
    static void TearDownTestSuite() { fb.reset(); }

    void SetUp() override
    {
        db = fb->connect();
        // Every test starts from the same horses and participants.
        db->executeImmediate(QStringLiteral("delete from RANGFOLGENDETAIL"));
        // NOTEN has to be emptied before PFERDE and DATEN, because its foreign keys would refuse
        // the deletion of rows still in use.
        db->executeImmediate(QStringLiteral("delete from NOTEN"));
        db->executeImmediate(QStringLiteral("delete from PFERDE"));
        db->executeImmediate(QStringLiteral("delete from DATEN"));
        // The sequence is set to 3, the highest ID in use, so the next generated horse gets 4.
        // These texts contain umlauts and are therefore read as UTF-8.
        for (const char* dml : {
                 "insert into PFERDE (ID, KOPFNUMMER, NAME, VEREIN, AGE, ERSATZ) values (1, 3, 'Amadeus', "
                 "'RV Ost', 12, '0')",
                 "insert into PFERDE (ID, KOPFNUMMER, NAME, VEREIN, AGE, ERSATZ) values (2, 1, 'Bella', 'RV "
                 "West', 9, '1')",
                 "insert into PFERDE (ID, KOPFNUMMER, NAME, VEREIN, AGE, ERSATZ) values (3, 2, 'Cäsar', 'RV "
                 "Ost', 15, '0')",
                 "insert into DATEN (ID, ART_ID, NAME, VEREIN) values (1, 1, 'Gruppe Nord', 'RV Nord')",
                 "insert into DATEN (ID, ART_ID, NAME, VORNAME, VEREIN) values (2, 2, 'Anna', 'A', 'RV Ost')",
                 "insert into DATEN (ID, ART_ID, NAME, VORNAME, VEREIN) values (3, 2, 'Berta', 'B', 'RV "
                 "Süd')",
                 "insert into DATEN (ID, ART_ID, NAME, VEREIN) values (5, 3, 'Dora', 'RV Ost')",
                 "alter sequence GEN_PFERDEID restart with 3",
             })
            db->executeImmediate(QString::fromUtf8(dml));
        // Layouts stored by an earlier test or run would change the columns and the sorting the
        // next window starts with.
        SettingsStore::remove(QStringLiteral("TfrmPferde"));
        SettingsStore::remove(QStringLiteral("Teilnehmer"));
    }

    // Reads the first field of the first row through a connection and transaction of its own, so
    // it sees only what has been committed; the tests use it to prove a commit. Without a row the
    // result is an invalid QVariant. Statement, transaction and connection go out of scope in that
    // order, each before the one it depends on.
    QVariant scalar(const QString& sql)
    {
        auto other = fb->connect();
        Transaction tr(*other);
        Statement st(tr, sql);
        st.execute();
        return st.next() ? st.field(0).toVariant() : QVariant();
    }

    static inline std::unique_ptr<TestFirebird> fb;
    // Belongs to the fixture, so it outlives the sources, hosts and windows a test body builds on
    // it.
    std::unique_ptr<Connection> db;
};

// Takes one set through update, insert, lock, refresh and delete. The checks through scalar come
// after a commitRetaining, since a separate connection cannot see the changes earlier.
TEST_F(FormsFirebird, GeneratedStatementsReadWriteAndLockOnTheServer)
{
    FbQuerySource tx(*db);
    tx.startTransaction();
    RecordSet set(&tx);
    // The order by ID puts the same horse first in both sets, which the lock check below needs.
    set.setSql(QStringLiteral("select * from PFERDE order by ID"));
    set.setUpdatingTable(QStringLiteral("PFERDE"));
    set.setKeyFields(QStringLiteral("ID"));
    set.setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
    // Immediate takes the lock when the edit starts and not when the row is posted, so a conflict
    // shows up before anything is typed.
    set.setLockMode(RecordSet::LockMode::Immediate);
    set.open();
    ASSERT_EQ(set.rowCount(), 3);
    EXPECT_EQ(set.field(QStringLiteral("KOPFNUMMER")).type(), QMetaType::Int);
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Amadeus"));

    // No edit() is needed: setting a value on a browsed row starts the edit.
    set.setValue(QStringLiteral("AGE"), 13);
    set.post();
    set.append();
    // The key is drawn from the generator at the append already, not at the post.
    EXPECT_EQ(set.value(QStringLiteral("ID")).toInt(), 4);
    set.setValue(QStringLiteral("NAME"), QStringLiteral("Dora"));
    set.setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    set.post();
    tx.commitRetaining();
    EXPECT_EQ(scalar(QStringLiteral("select AGE from PFERDE where ID = 1")).toInt(), 13);
    EXPECT_EQ(scalar(QStringLiteral("select NAME from PFERDE where ID = 4")).toString(),
              QStringLiteral("Dora"));

    // Another transaction cannot edit a row while this one has it locked.
    FbQuerySource otherTx(*db);
    otherTx.startTransaction();
    RecordSet other(&otherTx);
    other.setSql(set.sql());
    other.setUpdatingTable(QStringLiteral("PFERDE"));
    other.setKeyFields(QStringLiteral("ID"));
    other.setLockMode(RecordSet::LockMode::Immediate);
    other.open();
    // Back to Amadeus, the row on which the other set has stood since it was opened.
    set.first();
    set.edit();
    // Caught by hand instead of with EXPECT_THROW, so that the error can also be checked to be a
    // lock conflict and not some other failure.
    try {
        other.edit();
        FAIL() << "the second edit started";
    }
    catch (const FbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
    // The refused edit must leave the set browsing, or the later edit() would not start from a
    // clean state.
    EXPECT_EQ(other.state(), RecordSet::State::Browse);
    set.cancel();
    // In Firebird a row lock lasts until its transaction ends, so after the cancel this commit is
    // what frees the row.
    tx.commitRetaining();
    other.edit(); // free again
    other.cancel();
    otherTx.rollbackRetaining();

    // A refresh sees what others committed and stays on the row.
    set.locate(QStringLiteral("ID"), 3);
    db->executeImmediate(QStringLiteral("update PFERDE set NAME = 'Cäsar II' where ID = 3"));
    tx.commitRetaining();
    set.refresh();
    EXPECT_EQ(set.value(QStringLiteral("NAME")).toString(), QStringLiteral("Cäsar II"));

    // Deletes Cäsar, since the refresh has kept the set on ID 3.
    set.deleteRow();
    tx.commitRetaining();
    EXPECT_FALSE(scalar(QStringLiteral("select ID from PFERDE where ID = 3")).isValid());
}

TEST_F(FormsFirebird, ASecondHorseListCannotEditALockedHorse)
{
    // The host must exist before the dialogs, which get their transactions from it, and must
    // outlive them.
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmPferde first;
    TfrmPferde second;
    ASSERT_TRUE(first.qry()->locate(QStringLiteral("ID"), 1)); // Amadeus, the grid's first row
    // Setting the value starts the edit and with it the lock; nothing has been posted yet.
    first.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    QAbstractItemModel* model = second.grd()->view()->model();
    // Goes through the grid's model, the way an entry typed in a cell does. The lock conflict has
    // to come back as a plain false with a message and not as an exception.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("Amadeus Y")));
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, msgLocked);
    EXPECT_EQ(second.qry()->state(), RecordSet::State::Browse);

    first.btnOK()->click(); // "&Speichern"
    first.btnOK()->click(); // "&Schließen": commits
    // Saving and closing together report job 62 just once.
    EXPECT_EQ(host.jobs, QList<int>{62});
    EXPECT_EQ(scalar(QStringLiteral("select NAME from PFERDE where ID = 1")).toString(),
              QStringLiteral("Amadeus X"));
    // The second list still holds the old row. After the refresh the same cell entry succeeds,
    // because the first dialog's commit has released the lock.
    second.Refresh();
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Amadeus Y")));
    second.btnOK()->click();
    EXPECT_EQ(second.qry()->state(), RecordSet::State::Browse);
}

TEST_F(FormsFirebird, ADuplicateHorseKeyIsRetriedWithTheNextGeneratorValue)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    // Sets the sequence back so that it yields 1, 2 and 3 again, the keys the three horses already
    // have.
    db->executeImmediate(QStringLiteral("alter sequence GEN_PFERDEID restart with 0"));
    TfrmPferde dlg;
    dlg.miEinfuegen()->trigger();
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), 1);
    // The highest number in use is 3, so the procedure gives 4, whatever the key generator does.
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("KOPFNUMMER")).toInt(), 4);
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Emil"));
    dlg.btnOK()->click();
    // The post meets the taken keys 1, 2 and 3 and draws a new value each time until 4 is free.
    // The user must not be asked anything on the way.
    EXPECT_TRUE(ui.asked.isEmpty());
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), 4);
    // The first click only posted the row; this one closes the dialog and commits, so the separate
    // connection can read it.
    dlg.btnOK()->click();
    EXPECT_EQ(scalar(QStringLiteral("select NAME from PFERDE where ID = 4")).toString(),
              QStringLiteral("Emil"));
    // The test never sets this field: the value comes from the dialog's defaults for a new horse.
    EXPECT_EQ(scalar(QStringLiteral("select FN_NUMMER from PFERDE where ID = 4")).toString(),
              QStringLiteral("DE"));
}

TEST_F(FormsFirebird, ADeleteOfAHorseInUseGivesTheReferenceMessage)
{
    FirebirdHost host(*db);
    // Every question is answered with yes, so the deletion is confirmed and really reaches the
    // server.
    ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
    // This entry refers to horse 1 through the foreign key, and that reference is what makes the
    // server refuse the deletion.
    db->executeImmediate(
        QStringLiteral("insert into NOTEN (DATEN_ID, PRUEFUNG_ID, PFERDE_ID) values (2, 10, 1)"));
    TfrmPferde dlg;
    ASSERT_TRUE(dlg.qry()->locate(QStringLiteral("ID"), 1));
    dlg.miLoeschen()->trigger();
    ASSERT_EQ(ui.asked.size(), 2); // "Wirklich löschen?", then the message
    EXPECT_EQ(ui.asked[1].text, msgReferenced);
    // The refused horse must still be in the list.
    EXPECT_EQ(dlg.qry()->rowCount(), 3);
}

TEST_F(FormsFirebird, ARefreshDuringAnEditRunsAfterThePostAndReturnsToTheRow)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    auto* w = new Teilnehmer;
    // The tabs count from 0, so this is kind 2 with Anna and Berta.
    w->pgc()->setCurrentIndex(1);
    ASSERT_EQ(w->qry()->rowCount(), 2);
    ASSERT_TRUE(w->Locate(QStringLiteral("3")));
    // Opens an edit on Berta, the state in which a refresh would throw away the user's input.
    w->qry()->setValue(QStringLiteral("VEREIN"), QStringLiteral("RV Mitte"));
    db->executeImmediate(QStringLiteral("insert into DATEN (ID, ART_ID, NAME) values (7, 2, 'Aaron')"));
    // The refresh is only noted in DoRefresh for now: the row count stays at 2 although Aaron is
    // already in the table.
    w->RefreshNw();
    EXPECT_TRUE(w->DoRefresh);
    EXPECT_EQ(w->qry()->rowCount(), 2);
    w->qry()->post(); // the kind windows commit every saved row at once, then refresh
    EXPECT_FALSE(w->DoRefresh);
    EXPECT_EQ(w->qry()->rowCount(), 3);
    // The position is kept by key and not by row number. Berta was row 1 and is row 2 after Aaron
    // has come in.
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("3"));
    EXPECT_EQ(w->qry()->recNo(), 2); // Aaron sorts first now
    EXPECT_EQ(scalar(QStringLiteral("select VEREIN from DATEN where ID = 3")).toString(),
              QStringLiteral("RV Mitte"));
    EXPECT_EQ(host.jobs, QList<int>{71});
    w->close();
}

TEST_F(FormsFirebird, TheKindSwitchSavesTheEditedRowFirst)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    auto* w = new Teilnehmer;
    // The window starts with kind 1, which has one row; the footer then uses the singular.
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("1 Eintrag"));
    w->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Gruppe Nordwest"));
    // The switch happens with the changed name still unposted, so the window has to post and
    // commit it before it reads the rows of the other kind.
    w->miEinzel()->trigger();
    EXPECT_EQ(w->Art(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select NAME from DATEN where ID = 1")).toString(),
              QStringLiteral("Gruppe Nordwest"));
    EXPECT_EQ(host.jobs, QList<int>{71});
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("2 Einträge"));
    // The rows are ordered by name, and the set stands on the first one of the new kind.
    EXPECT_EQ(w->qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Anna"));
    w->miDoppel()->trigger();
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("1 Eintrag"));
    w->close();
}

TEST_F(FormsFirebird, HorseListLayoutIsStoredAndRestored)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    {
        // The first dialog lives in a block of its own, so the second one can know its layout only
        // from the stored settings.
        TfrmPferde dlg;
        dlg.show();
        QHeaderView* h = dlg.grd()->view()->horizontalHeader();
        // moveSection takes visual positions, so the logical column 3 is translated first. Hiding
        // takes the logical number, which the move does not change.
        h->moveSection(h->visualIndex(3), 0); // "Verein" first
        h->setSectionHidden(2, true);         // no "Eintragungsnr."
        dlg.grd()->sortBy(QStringLiteral("AGE"), true);
        // Nothing is being edited, so a single click is enough to close the dialog and store the
        // layout.
        dlg.btnOK()->click();
    }
    TfrmPferde again;
    // The fields are listed in the order they are shown, so the moved column comes first and the
    // hidden one is absent.
    const QStringList fields = again.grd()->visibleFields();
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("VEREIN"));
    EXPECT_FALSE(fields.contains(QStringLiteral("FN_NUMMER")));
    // Restored sorting: oldest first (Cäsar 15, Amadeus 12, Bella 9); the constructor's own
    // sort by name comes after the stored layout only when none is stored.
    EXPECT_EQ(again.grd()->view()->model()->index(0, 1).data().toString(), QStringLiteral("Cäsar"));
}

// One transaction serves all lookup queries. It starts when they are opened, carries the refreshes
// between and ends when they are closed.
TEST_F(FormsFirebird, LookupsOpenAndCloseWithTheirTransactionAndCheckEntries)
{
    FbQuerySource lookupTx(*db, TransactionParams::reader());
    DataModLookups lookups(&lookupTx);
    lookups.OpenLookupTables();
    EXPECT_TRUE(lookupTx.inTransaction());
    EXPECT_EQ(lookups.qryArt->rowCount(), 2);
    EXPECT_EQ(lookups.qryBewe->rowCount(), 0); // kind 0 has no sheets
    // The query is closed, given its parameter and opened again, so that it runs with the new
    // kind.
    lookups.qryBewe->close();
    lookups.qryBewe->setParam(QStringLiteral("ID"), 2);
    lookups.qryBewe->open();
    EXPECT_EQ(lookups.qryBewe->rowCount(), 1); // the deleted sheet is left out
    EXPECT_EQ(lookups.qryPferde->rowCount(), 3);
    ASSERT_TRUE(lookups.qryPferde->locate(QStringLiteral("ID"), 1));
    // The stored 3 is shown with leading zeros to three digits; value() would give the plain
    // number.
    EXPECT_EQ(lookups.qryPferde->displayText(QStringLiteral("KOPFNUMMER")), QStringLiteral("003"));
    EXPECT_EQ(lookups.qryIstLPO->rowCount(), 2);

    // A horse added elsewhere shows after job 62, a lunger after job 63.
    RefreshRegistry registry;
    lookups.RegisterJobs(registry);
    db->executeImmediate(QStringLiteral("insert into PFERDE (ID, NAME, ERSATZ) values (8, 'Hugo', '0')"));
    db->executeImmediate(QStringLiteral("insert into LONGENFUEHRER (ID, NAME) values (2, 'Longe Zwei')"));
    EXPECT_EQ(lookups.qryPferde->rowCount(), 3);
    // Each job refreshes its own lookup: 62 brings in the new horse while the LONGENFUEHRER rows
    // stay at 1 until job 63.
    registry.Dispatch(62, nullptr);
    EXPECT_EQ(lookups.qryPferde->rowCount(), 4);
    EXPECT_EQ(lookups.qryLF->rowCount(), 1);
    registry.Dispatch(63, nullptr);
    EXPECT_EQ(lookups.qryLF->rowCount(), 2);

    // SetUp has emptied NOTEN, so there is no entry yet to be found.
    EXPECT_FALSE(lookups.TeilnehmerVorhanden(0, 1, 0));
    db->executeImmediate(
        QStringLiteral("insert into NOTEN (DATEN_ID, PRUEFUNG_ID, PFERDE_ID, LONGENFUEHRER_ID, V1, N1) "
                       "values (2, 10, 1, 1, 'Anna', 'A')"));
    lookups.RefreshLF(); // a refresh of the lookups sees the new commit
    // The arguments are the kind, the least number of judges and the type of competition. Anna's
    // entry is of kind 2 in competition 10, which has 3 judges and ISTLPO '1', so (2, 3, 1) finds
    // it. The calls below each fail on one of these demands.
    EXPECT_TRUE(lookups.TeilnehmerVorhanden(2, 3, 1));
    EXPECT_FALSE(lookups.TeilnehmerVorhanden(2, 4, 0)); // not enough judges
    EXPECT_FALSE(lookups.TeilnehmerVorhanden(1, 1, 0)); // no group entry
    EXPECT_FALSE(lookups.TeilnehmerVorhanden(0, 1, 2)); // not an FEI competition

    // The ranking queries of the federation printouts prepare and join on the server.
    db->executeImmediate(
        QStringLiteral("insert into RANGFOLGEN (ID, ART_ID, PRUEFUNG_ID, TITEL) values (1, 2, 10, 'E1')"));
    // Links the ranking to participant 2 in competition 10, the pair that also identifies the
    // entry in NOTEN. Through that entry the query reaches horse 1 and LONGENFUEHRER 1, whose
    // names are checked below.
    db->executeImmediate(
        QStringLiteral("insert into RANGFOLGENDETAIL (ID, RANGFOLGEN_ID, DATEN_ID, PRUEFUNG_ID, PLATZ, "
                       "ENDNOTE) values (1, 1, 2, 10, 1, 7.25)"));
    lookupTx.commitRetaining();
    lookups.qryEinzel->open();
    ASSERT_EQ(lookups.qryEinzel->rowCount(), 1);
    EXPECT_EQ(lookups.qryEinzel->value(QStringLiteral("VOLTIGIERER")).toString(), QStringLiteral("Anna, A"));
    EXPECT_EQ(lookups.qryEinzel->value(QStringLiteral("PFERD")).toString(), QStringLiteral("Amadeus"));
    EXPECT_EQ(lookups.qryEinzel->value(QStringLiteral("LONGE")).toString(), QStringLiteral("Lunge"));
    lookups.qryGruppe->open();
    lookups.qryDoppel->open();
    // The ranking is of kind 2, so the query for groups runs but finds nothing.
    EXPECT_EQ(lookups.qryGruppe->rowCount(), 0);
    lookups.qryEinzel->close();

    // Closing must end the transaction as well as the queries, so that no transaction stays open
    // on the server.
    lookups.CloseLookupTables();
    EXPECT_FALSE(lookups.qryArt->isOpen());
    EXPECT_FALSE(lookupTx.inTransaction());
}

#include "FormsFirebirdTest.moc"
