// The lunger list on the tournament schema: editing, printing in the grid's order, export.
#include "CommonRoutines.h"
#include "Connection.h"
#include "DataGrid.h"
#include "FirebirdHost.h"
#include "MessageUi.h"
#include "RecordSet.h"
#include "SettingsStore.h"
#include "Statement.h"
#include "TestFirebird.h"
#include "TfrmLongenfuehrer.h"
#include "Transaction.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

class Stammdaten : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
        Transaction tr(*db);
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (1, 10400012345, 'Berger', 'RV Alt', '0')"));
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (2, NULL, 'Adler', 'RV Zell', '1')"));
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (3, NULL, 'Claus', 'RV Alt', '0')"));
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        fb.reset();
    }
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

TEST_F(Stammdaten, ANewLungerTakesTheClubFromTheKeyboardAndClosingSendsTheJob)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmLongenfuehrer dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Liste der Longenführer"));
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("3 Einträge"));
    dlg.Verein = QStringLiteral("RV Neu");
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    QTest::keyClick(dlg.grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edName());
    EXPECT_EQ(dlg.edVerein()->text(), QStringLiteral("RV Neu"));
    QTest::keyClicks(dlg.edName(), QStringLiteral("Dietz"));
    QTest::keyClick(dlg.edName(), Qt::Key_Tab);
    QTest::keyClicks(dlg.edPersonennr(), QStringLiteral("10400099999"));
    QTest::keyClick(dlg.edPersonennr(), Qt::Key_Tab);
    QTest::keyClick(dlg.edVerein(), Qt::Key_S, Qt::ControlModifier); // "&Speichern"
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.ID, dlg.qry()->value(QStringLiteral("ID")).toLongLong());
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("FN_NUMMER")).toLongLong(), 10400099999LL);
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("4 Einträge"));
    dlg.btnOK()->click(); // "&Schließen"
    EXPECT_EQ(host.jobs, QList<int>{63});
    EXPECT_TRUE(ui.asked.isEmpty());

    Transaction tr(*db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT VEREIN || '/' || ERSATZ FROM LONGENFUEHRER WHERE NAME = 'Dietz'"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("RV Neu/0"));
}

TEST_F(Stammdaten, TheListPrintsInTheGridsOrderAndExportsOnlyKnownFormats)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmLongenfuehrer dlg;
    dlg.grd()->sortBy(QStringLiteral("VEREIN"), true);
    EXPECT_EQ(dlg.DruckSql(), QStringLiteral("select * from longenfuehrer order by VEREIN DESC"));
    const QString pdf = fb->folder() + QStringLiteral("/lf.pdf");
    dlg.DruckenAlsPdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Liste der Longenführer"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Adler")), text.indexOf(QStringLiteral("Berger"))); // RV Zell first
    EXPECT_TRUE(text.contains(QStringLiteral("10400012345")));

    const QString csv = fb->folder() + QStringLiteral("/lf.csv");
    EXPECT_FALSE(dlg.ExportNach(csv));
    EXPECT_FALSE(QFile::exists(csv));
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Fehler"));
    EXPECT_TRUE(
        ui.asked[0].text.startsWith(QStringLiteral("Die Datei \"lf.csv\" kann nicht exportiert werden.")));

    const QString txt = fb->folder() + QStringLiteral("/lf.TXT");
    EXPECT_TRUE(dlg.ExportNach(txt));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(exported.startsWith(QStringLiteral("\"Personennr.\",\"Name\",\"Verein\",\"Ersatz?\"")))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("\"Adler\",\"RV Zell\",\"Ja\"")));
}

TEST_F(Stammdaten, TheTemplateQuestionIsRememberedOnlyOnceAccepted)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui([](const MessageRequest&) { return mrNo; });
    TfrmLongenfuehrer dlg;
    dlg.btnAnpassen()->click();
    dlg.btnAnpassen()->click();
    ASSERT_EQ(ui.asked.size(), 2); // "Nein" is asked again next time
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Achtung"));
    EXPECT_TRUE(
        ui.asked[0].text.startsWith(QStringLiteral("Das Ändern der Vorlage geschieht auf eigenes Risiko.")));
    EXPECT_FALSE(
        SettingsStore::value(QStringLiteral("frmLongenfuehrer/ReportBuilder"), QStringLiteral("Risiko"), true)
            .toBool());
}
