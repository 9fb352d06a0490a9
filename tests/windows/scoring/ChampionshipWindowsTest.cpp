// The championship definition and the championships window on a copy of the base database,
// through a private server.
#include "ChampionshipData.h"
#include "FirebirdHost.h"
#include "ModalSteps.h"
#include "TestFirebird.h"
#include "common/MessageUi.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmMeisterschaftVorauswahl.h"
#include "windows/scoring/TfrmMeisterschaftenDef.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ChampionshipData;

namespace {
// With NUVIK_SCREENSHOT_DIR set, the window as the user sees it goes there as a PNG.
void SaveScreenshot(QWidget& w, const QString& name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no picture. The result
    // of save() is not looked at, so a failed write does not fail the test.
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The kind choice, answered from the keyboard (0: Esc).
void ChooseKind(int art, QWidget* skip)
{
    // Must be called before the action that opens the choice: the modal dialog holds up its caller
    // until it is closed, so the answer has to be waiting already. The lambda runs after this
    // function has returned, which is why art is captured by value.
    WhenModalOver(skip, [art](QWidget* w) {
        auto* d = qobject_cast<TfrmMeisterschaftVorauswahl*>(w);
        ASSERT_NE(d, nullptr);
        if (art == 0) {
            QTest::keyClick(d, Qt::Key_Escape);
            return;
        }
        // Kind 1 is the preselected one, so a test that asks for 2 also shows that the space key
        // really moves the selection.
        EXPECT_TRUE(d->rbArt(1)->isChecked());
        d->rbArt(art)->setFocus();
        QTest::keyClick(d->rbArt(art), Qt::Key_Space);
        QTest::keyClick(d->rbArt(art), Qt::Key_Return);
    });
}

// A competition chosen in a round's list by its position, as the keyboard does it.
void Choose(QComboBox* box, int id, const QList<int>& ids)
{
    // The index is looked up in ids and then used in the box, so both must list the competitions
    // in the same order. With {601, 602, 603}, id 602 gives index 1.
    box->setFocus();
    const int index = static_cast<int>(ids.indexOf(id));
    ASSERT_GE(index, 0) << id;
    box->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit box->activated(index);
}
} // namespace

// One private server serves the whole suite, while each test works on its own copy of the database
// and cannot disturb the next one.
class ChampionshipWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
    static void TearDownTestSuite() { fb.reset(); }

    void SetUp() override
    {
        // Counts across the tests of the suite, so the copies are called champ1.fdb, champ2.fdb
        // and so on.
        static int n = 0;
        path = fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("champ%1.fdb").arg(++n));
        db = fb->connect(path);
        // The host is built on the open connection, so it comes after connect() and is released
        // before the connection in TearDown.
        host = std::make_unique<FirebirdHost>(*db);
        competitions(*db);
        vaulter(*db, 1, QStringLiteral("Adler"));
        vaulter(*db, 2, QStringLiteral("Berg"));
        vaulter(*db, 3, QStringLiteral("Clausen"));
        // Vaulters 1 and 2 enter both main rounds, vaulter 3 only Pr3. A championship therefore
        // reaches vaulter 3 only if it includes Pr3.
        for (qint64 v : {1, 2})
            for (int p : {Pr1, Pr2})
                enter(*db, v, p);
        enter(*db, 3, Pr3);
    }
    void TearDown() override
    {
        host.reset();
        db.reset();
    }

    int rows(int championship)
    {
        return scalar(*db,
                      QStringLiteral(
                          "SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL WHERE MEISTERSCHAFTEN_ID = :id"),
                      {{"id", championship}})
            .toInt();
    }

    static inline std::unique_ptr<TestFirebird> fb;
    QString path;
    std::unique_ptr<Connection> db;
    std::unique_ptr<FirebirdHost> host;
    QStringList asked;
    ModalResult activationAnswer = mrYes;
    // Keeps each question's text in order, so a test can check both what was asked and what was
    // not. The callback reads activationAnswer when the question comes, so a test may change it
    // halfway.
    ScriptedMessageUi ui{[this](const MessageRequest& r) {
        asked << r.text;
        return r.text == TfrmMeisterschaftenDef::FrageAktivieren ? activationAnswer : mrYes;
    }};
};

TEST_F(ChampionshipWindows, ANewIndividualChampionshipOffersOnlyIndividualCompetitionsAndActivatesItsVaulters)
{
    TfrmMeisterschaftenDef dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Meisterschaften"));

    // Prepared before Ctrl+Insert, because that key opens the kind choice and returns only once it
    // is answered.
    ChooseKind(2, &dlg);
    QTest::keyClick(dlg.grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Insert);
    // The offscreen platform gives no window back its activation after a nested modal dialog.
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.IstNeu());
    EXPECT_EQ(dlg.ChoiceIds(), (QList<int>{Pr1, Pr2, Pr3})); // no group competition
    EXPECT_EQ(dlg.cbArt()->currentText(), QStringLiteral("Einzel"));
    EXPECT_TRUE(dlg.edTitel()->hasFocus());
    QTest::keyClicks(dlg.edTitel(), QStringLiteral("Kreismeisterschaft"));
    // Rounds 3 and 4 stay disabled until the count takes them in.
    dlg.spedUmlaeufe()->setFocus();
    // Two steps up give two rounds: round 2 is enabled, round 3 is not.
    QTest::keyClick(dlg.spedUmlaeufe(), Qt::Key_Up);
    QTest::keyClick(dlg.spedUmlaeufe(), Qt::Key_Up);
    EXPECT_TRUE(dlg.cbPruefung(2, 1)->isEnabled());
    EXPECT_FALSE(dlg.cbPruefung(3, 1)->isEnabled());
    EXPECT_FALSE(dlg.edVornoteFaktor(1)->isEnabled());
    Choose(dlg.cbPruefung(1, 1), Pr1, dlg.ChoiceIds());
    Choose(dlg.cbPruefung(2, 1), Pr2, dlg.ChoiceIds());
    // Pr3 becomes the second competition of round 2, beside Pr2. It is the only one vaulter 3 has
    // entered.
    Choose(dlg.cbPruefung(2, 2), Pr3, dlg.ChoiceIds());
    EXPECT_EQ(dlg.cbPruefung(2, 2)->currentText(), QStringLiteral("Einzel Technik"));
    SaveScreenshot(dlg, QStringLiteral("TfrmMeisterschaftenDef"));
    QTest::keyClick(dlg.edTitel(), Qt::Key_S, Qt::ControlModifier);

    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Browse) << asked.join(QLatin1Char('\n')).toStdString();
    // Comparing the whole list shows that saving asked this one question and no other.
    EXPECT_EQ(asked, QStringList{TfrmMeisterschaftenDef::FrageAktivieren});
    EXPECT_FALSE(dlg.IstNeu());
    EXPECT_EQ(dlg.ChoiceIds(), (QList<int>{Pr1, Pr2, Pr3})); // still the saved row's kind
    EXPECT_EQ(dlg.grd()->view()->model()->index(0, 0).data().toString(), QStringLiteral("Einzel"));
    const int id = dlg.qry()->value(QStringLiteral("ID")).toInt();
    dlg.btnOK()->click(); // "&Schließen" commits
    EXPECT_EQ(host->jobs, QList<int>{77});

    EXPECT_EQ(rows(id), 3); // vaulter 3 is entered in round 2's alternative
    // Counted rounds weigh as typed; what the championship does not count weighs nothing.
    Transaction tr(*db, TransactionParams::reader());
    // Read in a separate transaction after the window has committed, so the values come from the
    // database and not from the form.
    Statement q(
        tr, QStringLiteral("SELECT TITEL, PRUEFUNGSART_ID, VORNOTE1_FAKTOR, VORNOTE2_FAKTOR, UMLAUF1_FAKTOR,"
                           " UMLAUF2_FAKTOR, UMLAUF3_FAKTOR, UMLAUF4_FAKTOR, ONLINE, ANONYM"
                           " FROM MEISTERSCHAFTEN WHERE ID = :id"));
    q.param(QStringLiteral("id")) = id;
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("Kreismeisterschaft"));
    EXPECT_EQ(q.field(1).toInt(), 2);
    // Entry i belongs to column 2 + i. Entries 0 and 1 are the two VORNOTE factors, 2 and 3 are
    // rounds 1 and 2 with weight 1, 4 and 5 are the uncounted rounds 3 and 4.
    const double weights[] = {0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(q.field(2 + i).toDouble(), weights[i]) << i;
    // The test never touches ONLINE and ANONYM, so these are the values a new championship gets by
    // itself.
    EXPECT_EQ(q.field(8).toString(), QStringLiteral("1"));
    EXPECT_EQ(q.field(9).toString(), QStringLiteral("1"));
}

TEST_F(ChampionshipWindows, CancellingTheKindChoiceWritesNothingAndNoSavesWithoutRows)
{
    {
        // The inner block destroys the window before the tables are counted.
        TfrmMeisterschaftenDef dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        ChooseKind(0, &dlg);
        dlg.miEinfuegen()->trigger();
        EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
        EXPECT_TRUE(dlg.qry()->isEmpty());
        EXPECT_FALSE(dlg.IstNeu());

        // From here on the activation question is answered with No; saving itself must still go
        // through.
        activationAnswer = mrNo;
        ChooseKind(2, &dlg);
        dlg.miEinfuegen()->trigger();
        QTest::keyClicks(dlg.edTitel(), QStringLiteral("Ohne Teilnehmer"));
        dlg.spedUmlaeufe()->setValue(1);
        Choose(dlg.cbPruefung(1, 1), Pr1, dlg.ChoiceIds());
        dlg.miSpeichern()->trigger();
        dlg.btnOK()->click();
    }
    // One row: the attempt ended with Esc left nothing, the second one was saved. The answer No
    // shows in the detail table staying empty.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM MEISTERSCHAFTEN")).toInt(), 1);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL")).toInt(), 0);
}

TEST_F(ChampionshipWindows, FewerRoundsClearTheirCompetitionsAndAChangedDefinitionIsRecalculated)
{
    // The helper makes two rounds and activates them. The update below adds a third with Pr3, so
    // there are two rounds to take away again.
    championship(*db, 5, QStringLiteral("Landesmeisterschaft"));
    exec(*db, QStringLiteral("UPDATE MEISTERSCHAFTEN SET ANZ_UMLAEUFE = 3, UMLAUF3_PR1 = :p3 WHERE ID = 5"),
         {{"p3", Pr3}});
    // As after a calculation: every row up to date.
    exec(*db, QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0'"));

    TfrmMeisterschaftenDef dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), 5);
    EXPECT_EQ(dlg.cbPruefung(3, 1)->currentText(), QStringLiteral("Einzel Technik"));
    // Backspace clears a choice.
    dlg.cbPruefung(2, 1)->setFocus();
    QTest::keyClick(dlg.cbPruefung(2, 1), Qt::Key_Backspace);
    EXPECT_TRUE(dlg.qry()->isNull(QStringLiteral("UMLAUF2_PR1")));
    EXPECT_EQ(dlg.cbPruefung(2, 1)->currentIndex(), -1);
    // Round 2 is filled again, so that the null checked below comes from lowering the count and
    // not from the Backspace.
    Choose(dlg.cbPruefung(2, 1), Pr2, dlg.ChoiceIds());

    dlg.spedUmlaeufe()->setFocus();
    // Two steps down take the count from 3 to 1, which empties rounds 2 and 3 and leaves round 1
    // as it was.
    QTest::keyClick(dlg.spedUmlaeufe(), Qt::Key_Down);
    QTest::keyClick(dlg.spedUmlaeufe(), Qt::Key_Down);
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Edit);
    EXPECT_TRUE(dlg.qry()->isNull(QStringLiteral("UMLAUF2_PR1")));
    EXPECT_TRUE(dlg.qry()->isNull(QStringLiteral("UMLAUF3_PR1")));
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("UMLAUF1_PR1")).toInt(), Pr1);
    EXPECT_DOUBLE_EQ(dlg.qry()->value(QStringLiteral("UMLAUF2_FAKTOR")).toDouble(),
                     1.0); // kept while editing
    EXPECT_FALSE(dlg.cbPruefung(2, 1)->isEnabled());
    dlg.miSpeichern()->trigger();
    EXPECT_TRUE(asked.isEmpty()); // no activation question for an existing championship
    // The weight of the dropped round becomes 0 only on saving; until then it was still 1.
    EXPECT_DOUBLE_EQ(dlg.qry()->value(QStringLiteral("UMLAUF2_FAKTOR")).toDouble(), 0.0);

    // Taking round 2 in again weighs it 1 again.
    dlg.spedUmlaeufe()->setValue(2);
    EXPECT_DOUBLE_EQ(dlg.qry()->value(QStringLiteral("UMLAUF2_FAKTOR")).toDouble(), 1.0);
    // Drops the unsaved step back to two rounds, so the count in the database stays at the saved
    // 1.
    dlg.miAbbrechen()->trigger();
    dlg.btnOK()->click();

    // All rows stood at '0' before the window opened. The saved change must have flagged every row
    // of championship 5 with '1'.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL WHERE GEAENDERT = '1'"))
                  .toInt(),
              rows(5));
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT ANZ_UMLAEUFE FROM MEISTERSCHAFTEN WHERE ID = 5")).toInt(),
              1);
}
