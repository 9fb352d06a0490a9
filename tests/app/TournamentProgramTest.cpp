// Tournament files through the whole program in this process: the ribbon's file commands with
// the real file dialog used from the keyboard, a station that hands the database over, the
// close question that saves for real and the file the next start opens.
#include "DataMod.h"
#include "NetProtocol.h"
#include "NetworkServer.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "TournamentArchive.h"
#include "TournamentCommands.h"
#include "Transaction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
void setVeranstalter(RunningProgram& p, const QString& name)
{
    Transaction tr(p.DataModule().FBConnection);
    tr.start();
    Statement q(tr, QStringLiteral("update CONF set VERANSTALTER = :v"));
    q.param(QStringLiteral("v")) = name;
    q.execute();
    tr.commit();
}

QString veranstalter(RunningProgram& p)
{
    Transaction tr(p.DataModule().FBConnection);
    tr.start();
    Statement q(tr, QStringLiteral("select VERANSTALTER from CONF"));
    q.execute();
    return q.next() ? q.field(0).toString() : QString();
}

// Types a file name into the file dialog and presses Enter, as an office worker would.
void typeFileName(const QString& path, const QString& screenshot = {})
{
    // Waits for the file dialog itself: a dialog of the stations' hand-over may come and go first.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path, screenshot] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (!screenshot.isEmpty())
            d->grab().save(screenshot);
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the file dialog has no name field";
            d->reject();
            return;
        }
        // Typed into a dialog that has the focus, as on a desktop: while the name field has no focus
        // the dialog writes the name of the file its folder list selects into it, in the middle of
        // the typing ("Turnier.tur" + ".tur").
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, path);
        // The name completion, filled while the folder loads, may take the first Enter for its
        // list; Esc closes the list and Enter is pressed again until the dialog takes it.
        const auto open = [d] { return d->isVisible(); };
        for (int i = 0; i < 20 && open(); ++i) {
            if (edit->completer() && edit->completer()->popup()->isVisible())
                QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
            QTest::keyClick(edit, Qt::Key_Return);
            if (open())
                QTest::qWait(100);
        }
        if (open()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString() << " (field: \""
                          << edit->text().toStdString() << "\")";
            d->reject();
        }
    });
    timer->start();
}
} // namespace

TEST(TournamentFilesInTheProgram, SaveNewAndOpenFromTheRibbonWithAStationHandingTheDatabaseOver)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& s = p.Station(QStringLiteral("Meldestelle"));
    // The station lets go of the database whenever it is asked to.
    QObject::connect(&s, &ScriptedStation::JobReceived, &s, [&s](const NetProtocol::JobLine& line) {
        if (line.job == NetJob::NewTournament || line.job == NetJob::OpenTournament ||
            line.job == NetJob::SaveTournament)
            s.Send(NetJob::DatabaseClosed);
        else if (line.job == NetJob::DatabaseFree)
            s.Send(NetJob::DatabaseOpened);
    });
    setVeranstalter(p, QStringLiteral("RV Hohenlinden"));
    p.Main().setDatenSindNeu(false);

    const QString file = p.DataDir() + QStringLiteral("Hallenturnier");
    // NUVIK_TEST_SCREENSHOTS names a folder for a picture of the dialog.
    const QString shots = qEnvironmentVariable("NUVIK_TEST_SCREENSHOTS");
    typeFileName(file, shots.isEmpty() ? QString() : shots + QStringLiteral("/save-dialog.png"));
    p.Click(QStringLiteral("miSpeichernUnter"));
    const QString saved = file + QStringLiteral(".tur");
    ASSERT_TRUE(QFileInfo::exists(saved)) << p.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p.Main().AktuelleDatei, saved);
    EXPECT_TRUE(p.Main().DatenSindNeu());
    EXPECT_EQ(p.Main().recentFiles().value(0), saved);
    EXPECT_TRUE(p.Main().windowTitle().contains(saved));
    EXPECT_TRUE(s.WaitForJob(NetJob::SaveTournament).has_value());
    const auto free = s.WaitForJob(NetJob::DatabaseFree);
    ASSERT_TRUE(free.has_value());
    EXPECT_EQ(free->payload, QStringLiteral(";%1").arg(p.DataModule().Port()));

    p.Click(QStringLiteral("miNeu"));
    EXPECT_TRUE(s.WaitForJob(NetJob::NewTournament).has_value());
    EXPECT_TRUE(veranstalter(p).isEmpty());
    EXPECT_TRUE(p.Main().AktuelleDatei.isEmpty());
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statLastSaved"))->text(),
              TournamentCommands::ZuletztGespeichert + QStringLiteral("n/a"));

    typeFileName(saved);
    p.Click(QStringLiteral("miOeffnen"));
    EXPECT_TRUE(s.WaitForJob(NetJob::OpenTournament).has_value());
    EXPECT_EQ(veranstalter(p), QStringLiteral("RV Hohenlinden"));
    EXPECT_EQ(p.Main().AktuelleDatei, saved);
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(),
              QStringLiteral("RV Hohenlinden"));
    EXPECT_TRUE(s.WaitForJob(NetJob::DatabaseFree).has_value());
    // Every command is free again.
    EXPECT_TRUE(p.Main().action(QStringLiteral("miSpeichern"))->isEnabled());
    EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
}

TEST(TournamentFilesInTheProgram, ClosingWithUnsavedChangesSavesAndTheNextStartOpensTheFile)
{
    TempDir files;
    const QString saved = files.file(QStringLiteral("Sommer.tur"));
    {
        RunningProgram p;
        ASSERT_TRUE(p.Start());
        p.Main().AktuelleDatei = saved;
        setVeranstalter(p, QStringLiteral("Gespeichert beim Beenden"));
        p.Main().setDatenSindNeu(false);
        p.Answer = [](const MessageRequest& r) {
            return r.text == TfrmMain::FrageTurnierSpeichern ? mrYes : r.defaultButton;
        };
        EXPECT_TRUE(p.Main().close());
        EXPECT_EQ(p.MessageTexts(), QStringList{TfrmMain::FrageTurnierSpeichern});
        QString version;
        EXPECT_TRUE(TournamentArchive::readVersion(saved, version));
        EXPECT_EQ(version, QStringLiteral("9.x"));
        p.End();
    }
    RunningProgram next;
    next.SetSetting(QStringLiteral("Menü/1"), saved);
    ASSERT_TRUE(next.Start());
    EXPECT_EQ(next.Main().AktuelleDatei, saved);
    EXPECT_EQ(veranstalter(next), QStringLiteral("Gespeichert beim Beenden"));
}
