// The organiser dialog and the competitions dialog on a copy of the base database, through a
// private server.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "administration/EventDateText.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "common/TDECEnc.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmPruefungen.h"
#include "windows/administration/TfrmVeranstalter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {
// With NUVIK_SCREENSHOT_DIR set, the dialog as the user sees it goes there as a PNG.
void SaveScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// One private server and one copy of the base database serve all tests of a suite, so changes to
// the tables outlive a test. Each test therefore first writes the rows it depends on. The host and
// the message answers are created anew for each test, so their records of jobs and questions start
// empty.
class EventDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        path = fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb"));
        db = fb->connect(path);
    }
    static void TearDownTestSuite()
    {
        // The connection is closed before the server it talks to goes away.
        db.reset();
        fb.reset();
    }
    // Returns the first column of the first row, or an invalid QVariant when there is no row. It
    // reads in a transaction of its own, so it sees only what the dialog has committed.
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // Commits at once, because a dialog opened afterwards reads in another transaction and would
    // not see the change otherwise.
    static void exec(const QString& sql, const QVariantMap& params = {})
    {
        Transaction tr(*db);
        Statement q(tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.param(it.key()) = Value::fromVariant(it.value());
        q.execute();
        tr.commit();
    }
    // Focus changes and key presses need an active window. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    static void show(QDialog& dlg)
    {
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    // The focus stays in the field afterwards. A test that checks what happens on leaving the
    // field has to move the focus on itself.
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    static inline QString path;
    FirebirdHost host{*db};
    // Questions are answered Yes without a real box, and each one is kept in ui.asked for the
    // checks.
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
};

TEST_F(EventDialogs, ANewTournamentOpensWithTodayAndOkStoresTheEventButNotTheImportFlags)
{
    // No event number and no dates make this a new event. MITNEON is set to 1 so that the end of
    // the test can tell whether saving touched it.
    exec(QStringLiteral("update CONF set VNR = null, MITNEON = '1', DATUMVON = null, DATUMBIS = null"));
    TfrmVeranstalter dlg;
    show(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Veranstalterdaten"));
    RecordSet* q = dlg.qry();
    ASSERT_EQ(q->state(), RecordSet::State::Edit);
    EXPECT_EQ(q->value(QStringLiteral("DATUMVON")).toDate(), QDate::currentDate());
    EXPECT_EQ(q->value(QStringLiteral("DATUMBIS")).toDate(), QDate::currentDate());
    EXPECT_FALSE(q->value(QStringLiteral("DATUMTEXT")).toString().isEmpty());
    EXPECT_EQ(q->value(QStringLiteral("JAHR")).toString(), QString::number(QDate::currentDate().year()));

    type(dlg.edit(QStringLiteral("VNR")), QStringLiteral("312345678"));
    type(dlg.edit(QStringLiteral("VERANSTALTER")), QStringLiteral("RV Nord"));
    // A first day after the last moves the last day along.
    dlg.dbedDatumVon()->setFocus();
    dlg.dbedDatumVon()->setDate(QDate(2099, 7, 5));
    // Moving the focus on is what makes the dialog compare the two days: the last day still holds
    // today and is pulled up to 5 July 2099.
    dlg.dbedDatumBis()->setFocus();
    EXPECT_EQ(dlg.dbedDatumBis()->date(), QDate(2099, 7, 5));
    dlg.dbedDatumBis()->setDate(QDate(2099, 7, 7));
    dlg.edit(QStringLiteral("ADRESSE"))->setFocus();
    // The expected text comes from the same function the program has for it, so this checks that
    // the dialog refreshes the text for 5 to 7 July and not how the text is worded.
    EXPECT_EQ(dlg.edit(QStringLiteral("DATUMTEXT"))->text(),
              EventDateText(QDate(2099, 7, 5), QDate(2099, 7, 7)));
    SaveScreenshot(dlg, QStringLiteral("TfrmVeranstalter"));
    dlg.btnOK()->click(); // "&Speichern"
    dlg.btnOK()->click(); // "&Schließen"
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Two clicks on the button, but exactly one job: saving and closing do not each report one.
    EXPECT_EQ(host.jobs, QList<int>{TfrmVeranstalter::JobVeranstalter});

    EXPECT_EQ(scalar(QStringLiteral("select VNR from CONF")).toString(), QStringLiteral("312345678"));
    EXPECT_EQ(scalar(QStringLiteral("select VERANSTALTER from CONF")).toString(), QStringLiteral("RV Nord"));
    EXPECT_EQ(scalar(QStringLiteral("select DATUMBIS from CONF")).toDate(), QDate(2099, 7, 7));
    // The year was filled with the current one on opening and has to follow the changed first day.
    EXPECT_EQ(scalar(QStringLiteral("select JAHR from CONF")).toString(), QStringLiteral("2099"));
    EXPECT_EQ(scalar(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("1"));
}

TEST_F(EventDialogs, TheClubNumberFillsOrganiserAndContactFromTheBaseDataWithoutReplacingTypedOnes)
{
    // With "update or insert" the test works whether or not the base database already has a row
    // with this key.
    exec(
        QStringLiteral("update or insert into GRUNDDATEN_G (GRUPPENNR, VEREINSNR, VEREIN, ANSPRECHPARTNERNR) "
                       "values (1, 4711, 'RFV Hohenbuch', 77) matching (GRUPPENNR)"));
    // The contact's names are stored encrypted, unlike the club's name, so the dialog has to
    // decrypt them before it can show "Jana Körner".
    exec(QStringLiteral("update or insert into GRUNDDATEN_AP (PERSONENNR, VORNAME, NAME) values (77, :v, :n) "
                        "matching (PERSONENNR)"),
         {{QStringLiteral("v"), EncryptSetting(QStringLiteral("Jana"))},
          {QStringLiteral("n"), EncryptSetting(QStringLiteral("Körner"))}});
    // The first case fills both fields. In the second the organiser already there stays while the
    // empty contact is still filled. "47a1" is no number and 9999 is a number without a club, so
    // both leave the fields empty.
    const struct {
        const char* nummer;
        const char* veranstalter;
        const char* expectedVeranstalter;
        const char* expectedAnsprechpartner;
    } cases[] = {
        {"4711", "", "RFV Hohenbuch", "Jana Körner"},
        {"4711", "Eigener Verein", "Eigener Verein", "Jana Körner"},
        {"47a1", "", "", ""},
        {"9999", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nummer);
        // A set VNR keeps the dialog from treating the event as new, and clearing the number and
        // the contact keeps one case from leaking into the next.
        exec(QStringLiteral("update CONF set VNR = '1', VEREINSNUMMER = null, ANSPRECHPARTNER = null, "
                            "VERANSTALTER = :v"),
             {{QStringLiteral("v"), QString::fromUtf8(c.veranstalter)}});
        TfrmVeranstalter dlg;
        show(dlg);
        type(dlg.edit(QStringLiteral("VEREINSNUMMER")), QString::fromLatin1(c.nummer));
        // The lookup runs when the number field is left, not while typing.
        dlg.edit(QStringLiteral("ADRESSE"))->setFocus();
        EXPECT_EQ(dlg.edit(QStringLiteral("VERANSTALTER"))->text(),
                  QString::fromUtf8(c.expectedVeranstalter));
        EXPECT_EQ(dlg.edit(QStringLiteral("ANSPRECHPARTNER"))->text(),
                  QString::fromUtf8(c.expectedAnsprechpartner));
        // The case ends with cancel, since the fields are what is checked here and not the table.
        dlg.btnAbbruch()->click();
        dlg.btnAbbruch()->click();
    }
}

namespace {
// A choice from a list as the user makes it.
void choose(QComboBox* box, const QString& text)
{
    // Takes the first entry that contains the text, so a short text such as "2" must not occur in
    // an earlier entry.
    const int i = box->findText(text, Qt::MatchContains);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so it is
    // sent by hand for the dialog to react.
    emit box->activated(i);
}

// Writes the ticked roles of the six judge positions as text: P for chbPferd, G for chbArtistic,
// and a dot closing each position. "P..G...." thus means P at the first position, G at the third
// and nothing at the other four.
QString roles(const TfrmPruefungen& dlg)
{
    QString s;
    for (int p = 0; p < 6; ++p)
        s += QString::fromLatin1(dlg.chbPferd(p)->isChecked() ? "P" : "") +
             QString::fromLatin1(dlg.chbArtistic(p)->isChecked() ? "G" : "") + QLatin1Char('.');
    return s;
}
} // namespace

class CompetitionsDialog : public EventDialogs {
protected:
    // Without competitions the dialog starts a new one by itself, and the counts in the tests
    // start at zero. Day and organiser in CONF are the values a new competition takes over.
    void SetUp() override
    {
        exec(QStringLiteral("delete from PRUEFUNGEN"));
        exec(QStringLiteral("update CONF set VNR = '1', VERANSTALTER = 'RV Nord', DATUMVON = '2025-07-05'"));
    }
    // Lies in the server's folder, which exists by the time a test object is built. The tests of
    // the suite share this one file.
    QString richterDatei = fb->folder() + QStringLiteral("/Richter.txt");
};

TEST_F(CompetitionsDialog, AnEmptyEventStartsANewCompetitionThatCancelTakesAwayAgain)
{
    TfrmPruefungen dlg({QStringLiteral("Anna Berg")}, richterDatei);
    show(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Prüfungen einrichten"));
    RecordSet* q = dlg.qry();
    ASSERT_EQ(q->state(), RecordSet::State::Edit);
    // The record set is in the Edit state for a new competition too, so this flag is what marks it
    // as new.
    EXPECT_TRUE(dlg.blIstInsert);
    EXPECT_EQ(q->value(QStringLiteral("ISTLPO")).toString(), QStringLiteral("1"));
    EXPECT_EQ(q->value(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt(), 1);
    EXPECT_EQ(q->value(QStringLiteral("RICHTERANZAHL")).toInt(), 3);
    EXPECT_EQ(q->value(QStringLiteral("DURCHGANG")).toInt(), 1);
    EXPECT_EQ(q->value(QStringLiteral("DATUM")).toDate(), QDate(2025, 7, 5));
    EXPECT_EQ(q->value(QStringLiteral("VERANSTALTER")).toString(), QStringLiteral("RV Nord"));
    // The sheet's start-list times came along.
    EXPECT_EQ(q->value(QStringLiteral("ST_ZEIT1")).toTime(), QTime(0, 2));
    EXPECT_EQ(dlg.lblZeit2()->text(), QStringLiteral("Zeit pro Gruppe"));
    // The test number belongs to the FEI rule set, and a new competition starts with the other
    // one.
    EXPECT_FALSE(dlg.dbcbTestNr()->isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.edit(QStringLiteral("NUMMER")));

    dlg.miAbbrechen()->trigger();
    EXPECT_TRUE(q->isEmpty());
    EXPECT_FALSE(dlg.btnAbbruch()->isEnabled()); // nothing is left to throw away
    // With the new row cancelled there is nothing to save, so closing must neither report a job
    // nor leave a row in the table.
    dlg.btnOK()->click();
    EXPECT_TRUE(host.jobs.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PRUEFUNGEN")).toInt(), 0);
}

TEST_F(CompetitionsDialog, JudgeCountsAndRolesFollowRuleSetAndSheetAndAreStored)
{
    TfrmPruefungen dlg({}, richterDatei);
    show(dlg);
    RecordSet* q = dlg.qry();
    type(dlg.edit(QStringLiteral("NUMMER")), QStringLiteral("5"));
    type(dlg.edit(QStringLiteral("TITEL")), QStringLiteral("Gruppe Kl. S"));
    choose(dlg.dbcbBewe(), QStringLiteral("Gruppe Kür"));
    EXPECT_EQ(q->value(QStringLiteral("RICHTERANZAHL")).toInt(), 3);
    // Three judges: P at the first position, G at the third.
    EXPECT_EQ(roles(dlg), QStringLiteral("P..G...."));
    choose(dlg.dbcbAnzahl(), QStringLiteral("6"));
    // Six judges repeat the pattern of the first three, so the fourth gets P and the sixth gets G.
    EXPECT_EQ(roles(dlg), QStringLiteral("P..G.P..G."));
    EXPECT_TRUE(dlg.dbcbRichter(5)->isEnabled());

    // FEI: the four-judge sheets allow exactly four, positions are numbered, a test is chosen.
    choose(dlg.dbcbIstLpo(), QStringLiteral("FEI"));
    EXPECT_EQ(dlg.lblRichter(1)->text(), QStringLiteral("Nr. 2"));
    choose(dlg.dbcbBewe(), QStringLiteral("FEI Squad Freestyle"));
    // The sheet forces the count from 6 down to 4 and locks the choice. Positions count from 0, so
    // index 4 is the fifth judge, the first one no longer used.
    EXPECT_EQ(q->value(QStringLiteral("RICHTERANZAHL")).toInt(), 4);
    EXPECT_FALSE(dlg.dbcbAnzahl()->isEnabled());
    EXPECT_FALSE(dlg.dbcbRichter(4)->isEnabled());
    // The roles return to one P and one G; those the fourth and sixth judge had with six judges
    // must be gone.
    EXPECT_EQ(roles(dlg), QStringLiteral("P..G...."));
    // Test 3 can be chosen in the list but does not exist for groups, so the refusal has to come
    // on saving and leave the row open for correction.
    choose(dlg.dbcbTestNr(), QStringLiteral("3"));
    SaveScreenshot(dlg, QStringLiteral("TfrmPruefungen"));
    dlg.btnOK()->click();
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_EQ(ui.asked.last().text, QStringLiteral("Bei Gruppen gibt es nur Test 1-2."));
    EXPECT_TRUE(q->isEditing());
    choose(dlg.dbcbTestNr(), QStringLiteral("2"));
    // The first click saves, which ends editing; the second closes the dialog.
    dlg.btnOK()->click();
    ASSERT_FALSE(q->isEditing());
    dlg.btnOK()->click();
    EXPECT_EQ(host.jobs, QList<int>{TfrmPruefungen::JobPruefungen});

    Transaction tr(*db, TransactionParams::reader());
    Statement row(tr,
                  QStringLiteral(
                      "select NUMMER, PRUEFUNGSART_ID, RICHTERANZAHL, PFERDERICHTER, PFERDERICHTERA, "
                      "ARTISTICRICHTER, ARTISTICRICHTERC, ARTISTICRICHTERF, TESTNR, ISTLPO from PRUEFUNGEN"));
    row.execute();
    ASSERT_TRUE(row.next());
    QStringList got;
    for (int i = 0; i < 10; ++i)
        got << row.field(i).toVariant().toString();
    // In the order of the select: number 5, sheet type 1, four judges, then one P judge at A and
    // one G judge at C. The 0 for position F shows that the role from the six-judge choice was not
    // stored. The last two values are test 2 and rule set 2, the FEI.
    EXPECT_EQ(got.join(QLatin1Char(' ')), QStringLiteral("5 1 4 1 1 1 1 0 2 2"));
}

TEST_F(CompetitionsDialog, NumberAndRoundAreUniqueAndLongJudgeNamesAreCutAndRemembered)
{
    TfrmPruefungen dlg({QStringLiteral("Anna Berg")}, richterDatei);
    show(dlg);
    RecordSet* q = dlg.qry();
    type(dlg.edit(QStringLiteral("NUMMER")), QStringLiteral("5"));
    dlg.dbcbRichter(0)->setFocus();
    // Empties the box first, so that the typed name does not get appended to one already there.
    dlg.dbcbRichter(0)->setCurrentText(QString());
    QTest::keyClicks(dlg.dbcbRichter(0), QStringLiteral("Carl Dorn"));
    dlg.edit(QStringLiteral("TITEL"))->setFocus();
    // Set directly in the record, past the input field, so that the cut from 45 to 40 characters
    // must happen on saving.
    q->setValue(QStringLiteral("RICHTERB"), QString(45, QLatin1Char('x')));
    dlg.btnOK()->click();
    ASSERT_FALSE(q->isEditing());
    EXPECT_EQ(q->value(QStringLiteral("RICHTERB")).toString(), QString(40, QLatin1Char('x')));

    // The next competition takes day and judges from this one; 5 in round 1 exists already.
    dlg.miEinfuegen()->trigger();
    EXPECT_EQ(q->value(QStringLiteral("RICHTERA")).toString(), QStringLiteral("Carl Dorn"));
    // The round is left at its preset 1, so number and round together repeat the stored
    // competition. Either one alone may occur again.
    type(dlg.edit(QStringLiteral("NUMMER")), QStringLiteral("5"));
    dlg.btnOK()->click();
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(TfrmPruefungen::MsgDoppelt));
    EXPECT_TRUE(q->isEditing());
    dlg.edit(QStringLiteral("DURCHGANG"))->setFocus();
    // Selecting the old 1 makes the typed 2 replace it; otherwise the round would have two digits.
    dlg.edit(QStringLiteral("DURCHGANG"))->selectAll();
    QTest::keyClicks(dlg.edit(QStringLiteral("DURCHGANG")), QStringLiteral("2"));
    dlg.btnOK()->click();
    EXPECT_FALSE(q->isEditing());
    dlg.btnOK()->click();
    // Both rows with number 5 are stored, one for round 1 and one for round 2.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PRUEFUNGEN where NUMMER = 5")).toInt(), 2);

    QFile f(richterDatei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList names = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The file holds one name per line, with the name given to the constructor before the newly
    // typed one. Only the first two are compared; names after them are left open.
    EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("Anna Berg"), QStringLiteral("Carl Dorn")}));
}
