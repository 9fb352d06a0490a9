/*
 * Drives a data dialog from outside, through its buttons, menu actions, key presses and close
 * events, and checks what reaches the table store and the main window. Each test builds a Fixture
 * first and a dialog after it, so the dialog is destroyed while the host and the message script
 * still exist. Edits go through the dialog's record set into the fixture's in-memory database, and
 * commits and rollbacks are counted on the dialog's own transaction. Questions to the user are
 * answered by the script and recorded, so a test can check both that one was asked and that none
 * was.
 */
#include "forms/TfrmBasisDialogData.h"
#include "TestHost.h"
#include "common/MessageUi.h"
#include "common/SettingsStore.h"
#include "data/RefreshRegistry.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Compared as a whole with the text shown, so line breaks and spelling must match character for
// character.
const QString msgLocked = QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster\r\noder von einem anderen Anweder in Bearbeitung.");

// The class name is part of the test data: the layout test looks for the stored grid under the
// settings path "TestHorseDialog/view", so renaming the class breaks it.
class TestHorseDialog : public TfrmBasisDialogData {
    Q_OBJECT
public:
    explicit TestHorseDialog(QWidget* parent = nullptr) : TfrmBasisDialogData(parent, DataJob::Pferde)
    {
        qry()->setSql(QStringLiteral("select * from PFERDE"));
        qry()->setUpdatingTable(QStringLiteral("PFERDE"));
        qry()->setKeyFields(QStringLiteral("ID"));
        qry()->setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
        grd()->setColumns({QStringLiteral("KOPFNUMMER"), QStringLiteral("NAME"), QStringLiteral("VEREIN"),
                           QStringLiteral("AGE")});
        // Runs last because the base constructor has finished before the SQL, the key and the
        // columns are set here; setup that needs them has to be a separate call.
        FormCreate();
    }
    // The cast is unchecked. It holds because TestHost::NewTransaction hands out a MemorySource;
    // with a host that returns another kind of source it would be undefined behaviour.
    MemorySource& tx() { return *static_cast<MemorySource*>(FBTransaction()); }
};

struct Fixture {
    TestHost host{HorseDatabase()};
    ScriptedMessageUi ui;
    ModalResult answer = mrYes;
    // The lambda captures this and reads answer when a question is asked, so a test can change the
    // reply between two questions. It also ties the fixture to its address: a copied or moved
    // Fixture would still answer from the old object.
    Fixture() : ui([this](const MessageRequest&) { return answer; }) {}
    // Looks into the table behind the dialog rather than its record set, so it shows what a post
    // really wrote. Index 0 is the ID and index 2 the NAME; an unknown ID gives a null string,
    // which fails a comparison with a name instead of crashing.
    QString stored(int id) const
    {
        for (const auto& row : host.db->tables[QStringLiteral("PFERDE")].rows) {
            if (row[0].toInt() == id)
                return row[2].toString();
        }
        return {};
    }
};
} // namespace

TEST(TfrmBasisDialogData, EscCancelsAnEditAndClosesAnUnchangedDialog)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("&Schließen"));
    EXPECT_FALSE(dlg.btnAbbruch()->isEnabled());

    // Setting a value is enough to start an edit; the button captions follow the record set's
    // state from here.
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("&Speichern"));
    EXPECT_TRUE(dlg.miSpeichern()->isEnabled());
    EXPECT_TRUE(dlg.btnAbbruch()->isEnabled());
    // The first Esc is used up by the open edit: it restores the old name and leaves the dialog
    // open.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Amadeus"));
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("&Schließen"));

    // With no edit and no change left, Esc acts like the close button, hence Accepted and not
    // Rejected.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(f.host.jobs.isEmpty()); // nothing changed: no job, DatenSindNeu untouched
    EXPECT_TRUE(f.host.datenSindNeu.isEmpty());
    EXPECT_TRUE(f.ui.asked.isEmpty());
}

TEST(TfrmBasisDialogData, SavingAndClosingCommitsAndSendsTheJobOnce)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.show();
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    dlg.btnOK()->click(); // "&Speichern": posts and stays open
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.DataChanged);
    // The post reaches the table at once, before any commit. The commit comes with the close: in
    // the cancel test below a post alone leaves commitsRetaining at 0.
    EXPECT_EQ(f.stored(1), QStringLiteral("Amadeus X"));
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("&Schließen"));
    dlg.btnOK()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.tx().commitsRetaining, 1);
    ASSERT_EQ(f.host.jobs.size(), 1);
    EXPECT_EQ(f.host.jobs[0].first, 62);
    EXPECT_EQ(f.host.jobs[0].second, nullptr);
    // Comparing the whole list proves that the flag was set exactly once, and to false.
    EXPECT_EQ(f.host.datenSindNeu, QList<bool>{false});
}

TEST(TfrmBasisDialogData, CancelAfterAChangeAsksAndRollsBack)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.show();
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    // Posting ends the edit but leaves a change that is not committed, which is what makes the
    // dialog ask before it cancels.
    dlg.qry()->post();
    f.answer = mrNo;
    QTest::keyClick(&dlg, Qt::Key_Escape); // Esc is "&Abbruch" now
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(
        f.ui.asked[0].text,
        QStringLiteral("Möchten Sie wirklich abbrechen?\r\n\r\nEs gehen dann alle Änderungen verloren!"));
    EXPECT_EQ(f.ui.asked[0].defaultButton, mrNo);
    EXPECT_TRUE(dlg.isVisible());
    // A "No" must leave the transaction alone, so that the posted change can still be saved.
    EXPECT_EQ(dlg.tx().rollbacksRetaining, 0);

    f.answer = mrYes;
    dlg.btnAbbruch()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.tx().rollbacksRetaining, 1);
    EXPECT_EQ(dlg.tx().commitsRetaining, 0);
    EXPECT_TRUE(f.host.jobs.isEmpty());
}

TEST(TfrmBasisDialogData, WindowManagerCloseTakesTheCancelPath)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.show();
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    dlg.qry()->post();
    // Now there are two layers: a posted name and an unposted age. Closing has to deal with both.
    dlg.qry()->setValue(QStringLiteral("AGE"), 20); // an edit still open
    f.answer = mrNo;
    QCloseEvent refuse;
    QApplication::sendEvent(&dlg, &refuse);
    EXPECT_TRUE(dlg.isVisible()); // "No" to the question keeps it open
    // The open edit is dropped before the question is asked, so even after "No" the age is back
    // from 20 to 12, while the posted name still waits for a commit or rollback.
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("AGE")).toInt(), 12);

    f.answer = mrYes;
    QCloseEvent close;
    QApplication::sendEvent(&dlg, &close);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.tx().rollbacksRetaining, 1);
    EXPECT_EQ(dlg.tx().commitsRetaining, 0);
    EXPECT_TRUE(f.host.jobs.isEmpty());
}

TEST(TfrmBasisDialogData, ADuplicateKeyTakesTheNextGeneratorValue)
{
    Fixture f;
    TestHorseDialog dlg;
    f.host.db->generators[QStringLiteral("GEN_PFERDEID")] = 0;
    dlg.qry()->append(); // takes 1, which exists
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Dora"));
    dlg.qry()->setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    // The post collides with ID 1 and draws again: 2 and 3 are taken as well, 4 is free. The user
    // sees no message, and the retry counter is back at 0 after the success.
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(f.stored(4), QStringLiteral("Dora"));
    EXPECT_EQ(dlg.FIDRuns, 0);
    EXPECT_TRUE(f.ui.asked.isEmpty());
}

TEST(TfrmBasisDialogData, FiftyDuplicatesInARowGiveUpWithTheWarning)
{
    Fixture f;
    auto& rows = f.host.db->tables[QStringLiteral("PFERDE")].rows;
    // Together with the rows already there, IDs 1 to 60 are taken, more than the retries can get
    // past when the generator starts at 0.
    for (int id = 4; id <= 60; ++id)
        rows << QVariantList{id,       0, QStringLiteral("P%1").arg(id), QString(), 1, QStringLiteral("0"),
                             QString()};
    TestHorseDialog dlg;
    f.host.db->generators[QStringLiteral("GEN_PFERDEID")] = 0;
    dlg.qry()->append();
    dlg.qry()->setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    dlg.btnOK()->click();
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].caption, QStringLiteral("Warnung"));
    EXPECT_EQ(f.ui.asked[0].text,
              QStringLiteral("Es ist ein nicht behebbarer Fehler aufgetreten (doppelte ID).\r\n"
                             "Bitte wenden Sie sich an den Support."));
    // Giving up keeps the new row in Insert state, so the input is not lost and can be posted
    // again.
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Insert);
    EXPECT_EQ(f.host.db->generators[QStringLiteral("GEN_PFERDEID")], 51); // the first value and 50 retries

    // The next post starts counting again: one more retry finds 61 free... after 60 taken ones.
    f.host.db->generators[QStringLiteral("GEN_PFERDEID")] = 59;
    // The row still carries a taken ID, so this post collides too; it then draws 60, which is
    // taken, and 61, which is free. That works only if the 50 retries used up before no longer
    // count.
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), 61);
}

TEST(TfrmBasisDialogData, ASecondDialogCannotEditALockedRow)
{
    Fixture f;
    TestHorseDialog first;
    TestHorseDialog second;
    // The lock is taken when the edit starts, not at the post. Both dialogs share one database but
    // have separate transactions, so the second one runs into it.
    first.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Amadeus X"));
    QTableView* view = second.grd()->view();
    const QModelIndex cell = view->model()->index(0, 1);
    // Writes through the grid's model as a cell editor would; column 1 is NAME. The refused edit
    // comes back as false plus a message.
    EXPECT_FALSE(view->model()->setData(cell, QStringLiteral("Amadeus Y")));
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(f.ui.asked[0].text, msgLocked);
    EXPECT_EQ(second.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(second.btnOK()->text(), QStringLiteral("&Schließen"));
}

TEST(TfrmBasisDialogData, DeleteAsksFirst)
{
    Fixture f;
    TestHorseDialog dlg;
    f.answer = mrNo;
    dlg.miLoeschen()->trigger();
    EXPECT_EQ(dlg.qry()->rowCount(), 3);
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].text, QStringLiteral("Wirklich löschen?"));
    f.answer = mrYes;
    dlg.miLoeschen()->trigger();
    EXPECT_EQ(dlg.qry()->rowCount(), 2);
    EXPECT_TRUE(dlg.DataChanged);
    // A delete counts as a change like a post, so cancelling becomes possible to take it back.
    EXPECT_TRUE(dlg.btnAbbruch()->isEnabled());
}

TEST(TfrmBasisDialogData, ARefreshDuringAnEditWaitsForThePost)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.qry()->moveTo(2);
    dlg.qry()->setValue(QStringLiteral("AGE"), 16);
    // The new row in front moves Cäsar from index 2 to 3. A refresh that returned to the old index
    // would land on Bella, so the name check below proves that the row is found by its key.
    f.host.db->tables[QStringLiteral("PFERDE")].rows.prepend(
        QVariantList{9, 0, QStringLiteral("Neu"), QString(), 1, QStringLiteral("0"), QString()});
    dlg.Refresh();
    EXPECT_TRUE(dlg.DoRefresh);
    EXPECT_EQ(dlg.qry()->rowCount(), 3);
    dlg.btnOK()->click(); // "&Speichern"
    EXPECT_FALSE(dlg.DoRefresh);
    EXPECT_EQ(dlg.qry()->rowCount(), 4);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Cäsar"));
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("AGE")).toInt(), 16);
}

TEST(TfrmBasisDialogData, SelectModeAndSilentCancel)
{
    Fixture f;
    TestHorseDialog dlg;
    dlg.SetOKIsSelect(true);
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("Aus&wählen"));
    dlg.show();
    dlg.qry()->setValue(QStringLiteral("NAME"), QStringLiteral("weg"));
    dlg.SilentCancel();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(f.ui.asked.isEmpty());
    // This path ends the transaction with a full rollback, where the cancel button uses the
    // retaining one.
    EXPECT_EQ(dlg.tx().rollbacks, 1);
    EXPECT_FALSE(dlg.DataChanged);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Amadeus"));
    ASSERT_FALSE(f.host.status.isEmpty());
    EXPECT_EQ(f.host.status[0].first, 7);
}

TEST(TfrmBasisDialogData, GridLayoutIsKeptUnderTheDialogsClassName)
{
    Fixture f;
    // Starts from the default layout, whatever an earlier run has stored.
    SettingsStore::remove(QStringLiteral("TestHorseDialog"));
    {
        TestHorseDialog dlg;
        dlg.show();
        QHeaderView* h = dlg.grd()->view()->horizontalHeader();
        // moveSection takes visual positions, so the logical column 2 is translated first; hiding
        // and resizing below take logical indexes.
        h->moveSection(h->visualIndex(2), 0); // VEREIN first
        h->setSectionHidden(3, true);         // AGE hidden
        h->resizeSection(1, 222);
        dlg.grd()->sortBy(QStringLiteral("NAME"), true);
        dlg.btnOK()->click();
    }
    EXPECT_TRUE(SettingsStore::contains(QStringLiteral("TestHorseDialog/view"), QStringLiteral("Spalten")));
    TestHorseDialog again;
    EXPECT_EQ(again.grd()->visibleFields(),
              (QStringList{QStringLiteral("VEREIN"), QStringLiteral("KOPFNUMMER"), QStringLiteral("NAME")}));
    // Logical column 1 is still NAME, although it now stands third on screen, so its width is
    // found under the same index.
    EXPECT_EQ(again.grd()->view()->horizontalHeader()->sectionSize(1), 222);
    ASSERT_EQ(again.grd()->sortedFields().size(), 1);
    EXPECT_EQ(again.grd()->sortedFields()[0].first, QStringLiteral("NAME"));
    EXPECT_TRUE(again.grd()->sortedFields()[0].second);
    // The grid shows the rows sorted: Cäsar, Bella, Amadeus.
    EXPECT_EQ(again.grd()->view()->model()->index(0, 1).data().toString(), QStringLiteral("Cäsar"));
}

#include "TfrmBasisDialogDataTest.moc"
