// Tournament files through the whole program in this process: the ribbon's file commands with
// the real file dialog used from the keyboard, a station that hands the database over, the
// close question that saves for real and the file the next start opens.
#include "CommonRoutines.h"
#include "DataMod.h"
#include "NetProtocol.h"
#include "NetworkServer.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "TournamentArchive.h"
#include "TournamentCommands.h"
#include "TournamentFiles.h"
#include "Transaction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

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
    Desktop::WhenFileDialog(path, [screenshot](QWidget* d) {
        if (!screenshot.isEmpty())
            Desktop::Screenshot(d, screenshot);
    });
}

// A script in folder that stands in for a Firebird tool.
QString script(const QString& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
    typeFileName(file, QStringLiteral("save-dialog"));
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
        ASSERT_TRUE(p.Click(QStringLiteral("miBeenden")));
        EXPECT_TRUE(WaitUntil([&] { return !p.Main().isVisible(); }));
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

TEST(TournamentFilesInTheProgram, AnOlderFileOpensMigratedIntoAWorkingDatabaseOfTheOwnerAlone)
{
    TempDir files;
    RunningProgram p;
    // A tournament file of version 8: its database as the older server left it.
    ASSERT_TRUE(
        QFile::copy(p.DataDir() + QStringLiteral("NUVIK.FDB"), files.file(QStringLiteral("NUVIK.FDB"))));
    {
        QFile version(files.file(QStringLiteral("Version.id")));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("[Version]\r\n8.x\r\n");
    }
    const QString older = files.file(QStringLiteral("Hallenturnier 2019.tur"));
    QProcess zip;
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-j"), QStringLiteral("-q"), older, files.file(QStringLiteral("Version.id")),
               files.file(QStringLiteral("NUVIK.FDB"))});
    ASSERT_TRUE(zip.waitForFinished(20000) && zip.exitCode() == 0);
    // Stand-ins for the two servers' backup tools: the older one backs up, ours restores under the
    // user's umask, as the real tool creates its file.
    p.SetSetting(
        QStringLiteral("Firebird/AltGbakProgram"),
        script(files.path(), QStringLiteral("altgbak"),
               "#!/bin/sh\nfor a in \"$@\"; do prev=$last; last=$a; done\ncp \"$prev\" \"$last\"\n"));
    p.SetSetting(QStringLiteral("Firebird/GbakProgram"),
                 script(files.path(), QStringLiteral("gbak"),
                        "#!/bin/sh\nfor a in \"$@\"; do prev=$last; last=$a; done\n"
                        "umask 007\ncat \"$prev\" > \"$last\"\n"));
    ASSERT_TRUE(p.Start());

    p.Answer = [](const MessageRequest& r) {
        // Migrate: yes; save it under a new name now: no.
        return r.text == ExpandLineBreaks(TournamentFiles::FrageMigrieren) ? mrYes : mrNo;
    };
    typeFileName(older);
    p.Click(QStringLiteral("miOeffnen"));
    ASSERT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(TournamentFiles::FrageMigrieren)))
        << p.MessageTexts().join(u'|').toStdString();
    EXPECT_TRUE(p.MessageTexts().contains(TournamentCommands::FrageMigriertSpeichern));
    EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
    const QFile::Permissions perms = QFileInfo(p.DataDir() + QStringLiteral("NUVIK.FDB")).permissions();
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << "the working database is its owner's alone: " << std::hex << perms.toInt();
}
