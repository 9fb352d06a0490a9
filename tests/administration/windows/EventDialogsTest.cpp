// The organiser dialog and the competitions dialog on a copy of the base database, through a
// private server.
#include "Connection.h"
#include "EventDateText.h"
#include "FirebirdHost.h"
#include "MessageUi.h"
#include "RecordSet.h"
#include "Statement.h"
#include "TDECEnc.h"
#include "TestFirebird.h"
#include "TfrmVeranstalter.h"
#include "Transaction.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// With NUVIK_SCREENSHOT_DIR set, the dialog as the user sees it goes there as a PNG.
void SaveScreenshot(QWidget& w, const QString& name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no picture.
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// The suite shares one server, one database copy and one connection. What a test commits stays
// there for the next one, so each test first sets the CONF and base data rows it relies on. The
// members host and ui are built anew for each test.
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
        // The connection is closed while the server behind it still exists.
        db.reset();
        fb.reset();
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row; both a
    // missing row and a null then show up as an empty text or date in the comparisons.
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // Binds the parameters by name and commits, so that later transactions, such as those of
    // scalar, see the change.
    static void exec(const QString& sql, const QVariantMap& params = {})
    {
        Transaction tr(*db);
        Statement q(tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.param(it.key()) = Value::fromVariant(it.value());
        q.execute();
        tr.commit();
    }
    static void show(QDialog& dlg)
    {
        dlg.show();
        dlg.activateWindow();
        // Keyboard focus works only in an active window, and the tests below move the focus
        // between fields. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        // Key events count as user input in a line edit; setText would not emit textEdited.
        QTest::keyClicks(w, text);
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    static inline QString path;
    // Non-static members are built after SetUpTestSuite has run, so db already points to a
    // connection here.
    FirebirdHost host{*db};
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
};

TEST_F(EventDialogs, ANewTournamentOpensWithTodayAndOkStoresTheEventButNotTheImportFlags)
{
    // Null dates show that the dialog proposes today by itself. MITNEON gets a known value that
    // must still be there after saving.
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
    // This first day lies after the proposed last day, which is today, so the last day has to
    // follow to 5 July 2099.
    dlg.dbedDatumVon()->setDate(QDate(2099, 7, 5));
    dlg.dbedDatumBis()->setFocus();
    EXPECT_EQ(dlg.dbedDatumBis()->date(), QDate(2099, 7, 5));
    // A last day after the first one is kept as entered, which gives the range 5 to 7 July for the
    // text checked below.
    dlg.dbedDatumBis()->setDate(QDate(2099, 7, 7));
    dlg.edit(QStringLiteral("ADRESSE"))->setFocus();
    EXPECT_EQ(dlg.edit(QStringLiteral("DATUMTEXT"))->text(),
              EventDateText(QDate(2099, 7, 5), QDate(2099, 7, 7)));
    SaveScreenshot(dlg, QStringLiteral("TfrmVeranstalter"));
    dlg.btnOK()->click(); // "&Speichern"
    dlg.btnOK()->click(); // "&Schließen"
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The button is clicked twice, but the host hears of exactly one job.
    EXPECT_EQ(host.jobs, QList<int>{TfrmVeranstalter::JobVeranstalter});

    EXPECT_EQ(scalar(QStringLiteral("select VNR from CONF")).toString(), QStringLiteral("312345678"));
    EXPECT_EQ(scalar(QStringLiteral("select VERANSTALTER from CONF")).toString(), QStringLiteral("RV Nord"));
    EXPECT_EQ(scalar(QStringLiteral("select DATUMBIS from CONF")).toDate(), QDate(2099, 7, 7));
    // The year was today's on opening and now follows the entered dates.
    EXPECT_EQ(scalar(QStringLiteral("select JAHR from CONF")).toString(), QStringLiteral("2099"));
    EXPECT_EQ(scalar(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("1"));
}

TEST_F(EventDialogs, TheClubNumberFillsOrganiserAndContactFromTheBaseDataWithoutReplacingTypedOnes)
{
    // Row 4711 leads to its contact through number 77. The matching clause replaces a row with the
    // same key instead of adding a second one.
    exec(
        QStringLiteral("update or insert into GRUNDDATEN_G (GRUPPENNR, VEREINSNR, VEREIN, ANSPRECHPARTNERNR) "
                       "values (1, 4711, 'RFV Hohenbuch', 77) matching (GRUPPENNR)"));
    // The contact's names are kept encrypted in the table, so the dialog has to decrypt both parts
    // and join them to "Jana Körner".
    exec(QStringLiteral("update or insert into GRUNDDATEN_AP (PERSONENNR, VORNAME, NAME) values (77, :v, :n) "
                        "matching (PERSONENNR)"),
         {{QStringLiteral("v"), EncryptSetting(QStringLiteral("Jana"))},
          {QStringLiteral("n"), EncryptSetting(QStringLiteral("Körner"))}});
    // The second case keeps the typed organiser and still fills the empty contact. 47a1 is not a
    // number and 9999 has no row; both leave the two fields empty.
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
        // Resets the shared CONF row in each round, so that a name found in one case cannot pass
        // for the result of the next.
        exec(QStringLiteral("update CONF set VNR = '1', VEREINSNUMMER = null, ANSPRECHPARTNER = null, "
                            "VERANSTALTER = :v"),
             {{QStringLiteral("v"), QString::fromUtf8(c.veranstalter)}});
        TfrmVeranstalter dlg;
        show(dlg);
        type(dlg.edit(QStringLiteral("VEREINSNUMMER")), QString::fromLatin1(c.nummer));
        // The lookup result is read only after the number field has lost the focus.
        dlg.edit(QStringLiteral("ADRESSE"))->setFocus();
        EXPECT_EQ(dlg.edit(QStringLiteral("VERANSTALTER"))->text(),
                  QString::fromUtf8(c.expectedVeranstalter));
        EXPECT_EQ(dlg.edit(QStringLiteral("ANSPRECHPARTNER"))->text(),
                  QString::fromUtf8(c.expectedAnsprechpartner));
        dlg.btnAbbruch()->click();
        dlg.btnAbbruch()->click();
    }
}
