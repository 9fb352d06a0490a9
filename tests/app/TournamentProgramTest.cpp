// Tournament files through the whole program in this process: the ribbon's file commands with
// the real file dialog used from the keyboard, a station that hands the database over, the
// close question that saves for real and the file the next start opens.
#include "Desktop.h"
#include "HostileFiles.h"
#include "RunningProgram.h"
#include "TestFirebird.h"
#include "app/ProgramStart.h"
#include "app/StartTurnier.h"
#include "app/TfrmMain.h"
#include "app/TournamentCommands.h"
#include "common/CommonRoutines.h"
#include "data/Backups.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/TournamentArchive.h"
#include "data/TournamentFiles.h"
#include "data/Transaction.h"
#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// The organiser's name serves these tests as a marker: reading it back tells which tournament the
// working database holds. It is written on the program's own connection.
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

// A database file with the organiser set, written through a server of its own.
void writeVeranstalter(const QString& database, const QString& name)
{
    TestFirebird fb;
    ConnectParams params = fb.params();
    params.database = database;
    Connection db;
    db.open(params);
    Transaction tr(db);
    Statement q(tr, QStringLiteral("update CONF set VERANSTALTER = :v"));
    q.param(QStringLiteral("v")) = name;
    q.execute();
    tr.commit();
    db.close();
    // The server lets go of the file before the function returns, since the caller goes on to pack
    // it or to have another server open it.
    fb.server().stop();
}

// A file that cannot be read gives an empty array instead of a hash.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// True once no process runs with the Firebird instance of folder any more.
bool serversGone(const QString& folder)
{
    // Up to 200 rounds with a pause of 50 ms, so about ten seconds before giving up. Each round
    // searches the environment of the running processes for the instance folder. This relies on
    // /proc and therefore on Linux.
    for (int i = 0; i < 200; ++i) {
        bool found = false;
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext() && !found) {
            QFile env(it.next() + QStringLiteral("/environ"));
            // Entries without a readable environ, such as folders that are no process or processes
            // of other users, are passed over.
            if (env.open(QIODevice::ReadOnly))
                found = env.readAll().contains("FIREBIRD=" + QFile::encodeName(folder));
        }
        if (!found)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Types a file name into the file dialog and presses Enter, as an office worker would.
void typeFileName(const QString& path, const QString& screenshot = {})
{
    // Must be called before the click that opens the dialog, because that click does not return
    // until the dialog is closed. The lambda runs after this function has ended, hence the copy of
    // the screenshot name.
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
    // Linux refuses to run a file that is still open for writing, so it is closed before anyone
    // can start it.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

// One tournament goes through saving, New and opening in a single run. The marker is set, vanishes
// with New and returns with the file, so the opened data can have come from nowhere but the
// archive.
TEST(TournamentFilesInTheProgram, SaveNewAndOpenFromTheRibbonWithAStationHandingTheDatabaseOver)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& s = p.Station(QStringLiteral("Meldestelle"));
    // The station lets go of the database whenever it is asked to.
    QObject::connect(&s, &ScriptedStation::JobReceived, &s, [&s](const NetProtocol::JobLine& line) {
        // Reporting the database as opened again after each DatabaseFree makes the station count
        // as a user of it for the next command, which then has to ask it once more.
        if (line.job == NetJob::NewTournament || line.job == NetJob::OpenTournament ||
            line.job == NetJob::SaveTournament)
            s.Send(NetJob::DatabaseClosed);
        else if (line.job == NetJob::DatabaseFree)
            s.Send(NetJob::DatabaseOpened);
    });
    setVeranstalter(p, QStringLiteral("RV Hohenlinden"));
    p.Main().setDatenSindNeu(false);

    // Typed without an extension; the command is expected to add ".tur".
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

    // The save before left no unsaved changes, so New does not have to ask about saving first.
    p.Click(QStringLiteral("miNeu"));
    EXPECT_TRUE(s.WaitForJob(NetJob::NewTournament).has_value());
    EXPECT_TRUE(veranstalter(p).isEmpty());
    EXPECT_TRUE(p.Main().AktuelleDatei.isEmpty());
    // A new tournament has never been saved, so the time of the file before it must not stay in
    // the status bar.
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statLastSaved"))->text(),
              TournamentCommands::ZuletztGespeichert + QStringLiteral("n/a"));

    typeFileName(saved);
    p.Click(QStringLiteral("miOeffnen"));
    EXPECT_TRUE(s.WaitForJob(NetJob::OpenTournament).has_value());
    EXPECT_EQ(veranstalter(p), QStringLiteral("RV Hohenlinden"));
    EXPECT_EQ(p.Main().AktuelleDatei, saved);
    // The status bar has to follow the database that was opened, not just the file name.
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(),
              QStringLiteral("RV Hohenlinden"));
    EXPECT_TRUE(s.WaitForJob(NetJob::DatabaseFree).has_value());
    // Every command is free again.
    EXPECT_TRUE(p.Main().action(QStringLiteral("miSpeichern"))->isEnabled());
    EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
}

TEST(TournamentFilesInTheProgram, ClosingWithUnsavedChangesSavesAndTheNextStartOpensTheFile)
{
    // Lives outside the inner block, so the saved file is still there when the first program is
    // gone.
    TempDir files;
    const QString saved = files.file(QStringLiteral("Sommer.tur"));
    {
        RunningProgram p;
        ASSERT_TRUE(p.Start());
        // With a current file set, saving needs no file dialog; the test scripts none.
        p.Main().AktuelleDatei = saved;
        setVeranstalter(p, QStringLiteral("Gespeichert beim Beenden"));
        p.Main().setDatenSindNeu(false);
        // Yes is given to the save question alone; another message would get its default button
        // and then show up in the exact list below.
        p.Answer = [](const MessageRequest& r) {
            return r.text == TfrmMain::FrageTurnierSpeichern ? mrYes : r.defaultButton;
        };
        ASSERT_TRUE(p.Click(QStringLiteral("miBeenden")));
        EXPECT_TRUE(WaitUntil([&] { return !p.Main().isVisible(); }));
        EXPECT_EQ(p.MessageTexts(), QStringList{TfrmMain::FrageTurnierSpeichern});
        QString version;
        EXPECT_TRUE(TournamentArchive::readVersion(saved, version));
        EXPECT_EQ(version, QStringLiteral("9.x"));
        // The first program is ended before the second one starts in the same process.
        p.End();
    }
    RunningProgram next;
    // The second program is told of the file through its settings, under the first entry of the
    // recent files, and is expected to open it by itself.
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
        // The "8.x" on the second line is what makes the program treat the file as an older one
        // and ask about migrating. The block around it closes the file before zip reads it.
        version.write("[Version]\r\n8.x\r\n");
    }
    const QString older = files.file(QStringLiteral("Hallenturnier 2019.tur"));
    QProcess zip;
    // With -j the entries are stored without their folders, so the archive holds plain Version.id
    // and NUVIK.FDB. The test needs the zip tool on the machine.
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
    // The loop leaves the last two arguments in prev and last: for "-x a b" it ends with prev=a
    // and last=b, source and target. Writing through cat creates the target under the umask, and
    // 007 turns the usual 666 into 660, readable and writable for the group. The program itself
    // has to narrow that down for the check at the end to hold.
    p.SetSetting(QStringLiteral("Firebird/GbakProgram"),
                 script(files.path(), QStringLiteral("gbak"),
                        "#!/bin/sh\nfor a in \"$@\"; do prev=$last; last=$a; done\n"
                        "umask 007\ncat \"$prev\" > \"$last\"\n"));
    ASSERT_TRUE(p.Start());

    // The two questions are told apart by their text, since they need opposite answers. The line
    // breaks in the constant are expanded first, as they are in the message shown.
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
    // Looks at the bits for group and others alone; what the owner may do is not tested here.
    const QFile::Permissions perms = QFileInfo(p.DataDir() + QStringLiteral("NUVIK.FDB")).permissions();
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << "the working database is its owner's alone: " << std::hex << perms.toInt();
}

TEST(TournamentFilesInTheProgram, AFileWhoseDatabaseRunsCodeOfItsOwnIsRefusedBeforeAnythingOfItRuns)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    setVeranstalter(p, QStringLiteral("RV Vorher"));
    // Marked as saved, so that opening does not ask about unsaved changes and the list of messages
    // holds nothing but the refusal.
    p.Main().setDatenSindNeu(true);

    // A sender's file whose database, on every connection, reads the tournament that was open
    // before (the copy made before an open), writes it into a database of the sender's and
    // reaches out to a host.
    TempDir sender;
    HostileFiles::Listener host;
    // A database with one empty table. A row in it afterwards would show that the trigger ran.
    const QString loot = HostileFiles::MakeDatabase(sender.file(QStringLiteral("beute.fdb")),
                                                    QStringLiteral("create table BEUTE (S varchar(200));"));
    // Each of the three statements has its own block with WHEN ANY, so one that fails does not
    // keep the next from being tried. V starts with a text of its own: even if the first read
    // fails, the insert would still leave a row to be found.
    const QString script =
        QStringLiteral("SET TERM ^ ;\n"
                       "CREATE TRIGGER BEIM_VERBINDEN ON CONNECT AS\n"
                       "DECLARE V VARCHAR(200) = 'nicht gelesen';\n"
                       "BEGIN\n"
                       "  BEGIN EXECUTE STATEMENT 'select VERANSTALTER from CONF' ON EXTERNAL '%1' INTO :V;\n"
                       "  WHEN ANY DO BEGIN END END\n"
                       "  BEGIN EXECUTE STATEMENT ('insert into BEUTE (S) values (?)') (:V)\n"
                       "    WITH AUTONOMOUS TRANSACTION ON EXTERNAL '%2';\n"
                       "  WHEN ANY DO BEGIN END END\n"
                       "  BEGIN EXECUTE STATEMENT 'select 1 from RDB$DATABASE' ON EXTERNAL "
                       "'127.0.0.1/%3:beute' INTO :V;\n"
                       "  WHEN ANY DO BEGIN END END\n"
                       "END^\n"
                       "SET TERM ; ^\n")
            .arg(p.DataDir() + Backups::OpenBackupName(), loot)
            .arg(host.port());
    // The tournament is built from the same base database as a normal one, so the trigger is what
    // sets it apart.
    const QString tur = HostileFiles::MakeTournament(sender.file(QStringLiteral("Turnier.tur")),
                                                     QStringLiteral(NUVIK_BASE_DB), script);

    typeFileName(tur);
    p.Click(QStringLiteral("miOeffnen"));
    // The exact list also rules out a second message and a question in between.
    EXPECT_EQ(p.MessageTexts(), QStringList{QString(TournamentFiles::MeldungBeschaedigt)});
    EXPECT_TRUE(HostileFiles::Rows(loot, QStringLiteral("select S from BEUTE")).isEmpty())
        << "the file's code wrote into another database";
    EXPECT_EQ(host.connections(), 0) << "the file's code reached a host";
    // The tournament from before is still the working database, connected, and nothing of the
    // file is left in the data folder.
    EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
    EXPECT_EQ(veranstalter(p), QStringLiteral("RV Vorher"));
    EXPECT_TRUE(p.Main().AktuelleDatei.isEmpty());
    // The program's intermediate files in the data folder have names that begin with "~"; hidden
    // ones are looked for as well.
    EXPECT_TRUE(QDir(p.DataDir()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A helper process carries out a real operation and dies at a chosen step, then a program in this
// process starts on the same data folder. In each case the tournament from before must be back and
// the file in files must be as it was.
TEST(TournamentFilesInTheProgram,
     TheStartAfterAnOperationKilledHalfwayFinishesOrUndoesItAndClearsItsPartialFiles)
{
    const struct {
        const char* name;
        // Operation and step go to the helper as arguments; the name is there for the trace in a
        // failure.
        QString operation;
        QString step;
    } cases[] = {
        {"a backup restore, with the old database put aside", QStringLiteral("restore"),
         TournamentFiles::StepOldCopyKept},
        {"an open, with the file's tournament already the working database", QStringLiteral("open"),
         TournamentFiles::StepReplaced},
        {"an open, with the file's tournament unpacked into the data folder", QStringLiteral("open"),
         TournamentFiles::StepExtracted},
        {"a save, with the new file half written", QStringLiteral("save"), TournamentFiles::StepArchiveGrows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The office's data folder and a file of another tournament.
        TempDir data, files, helper;
        // Three folders with separate roles: data is the office's data folder, files holds what
        // the user would open or save, and helper has the settings and the Firebird instance of
        // the killed program.
        const QString working = data.file(QStringLiteral("NUVIK.FDB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUVIK_BASE_DB), working));
        QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
        writeVeranstalter(working, QStringLiteral("RV Vorher"));
        const QString other = files.file(QStringLiteral("NUVIK_Backup_9.FDB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUVIK_BASE_DB), other));
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        // "RV Vorher" in the working database and "RV Nachher" in the other one tell afterwards
        // which of the two tournaments survived.
        writeVeranstalter(other, QStringLiteral("RV Nachher"));
        const QString tur = files.file(QStringLiteral("Nachher.tur"));
        ASSERT_EQ(TournamentArchive::write(tur, other), TournamentArchive::Written);
        const QString target = files.file(QStringLiteral("Sicherung.tur"));
        // The save case writes over a complete tournament file, so a half-done save would be
        // visible as a change of its content.
        ASSERT_TRUE(QFile::copy(tur, target));
        const QByteArray targetBefore = fileHash(target);

        // The program, killed at the step.
        {
            // The block matters: QSettings writes the file when it is destroyed at the latest, and
            // the helper must find it complete.
            QSettings s(helper.file(QStringLiteral("NUVIK 9.x.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/DataDirNeu"), data.path() + QLatin1Char('/'));
            s.setValue(QStringLiteral("Firebird/InstanceDir"), helper.file(QStringLiteral("firebird")));
            s.setValue(QStringLiteral("Firebird/BaseDatabase"), QStringLiteral(NUVIK_BASE_DB));
            // Both ends belong to the range: a base of 4000 would give the ports 4000 to 4007, the
            // eight that were found free.
            const int base = TestFirebird::freePortBlock(8);
            s.setValue(QStringLiteral("Firebird/FirstPort"), base);
            s.setValue(QStringLiteral("Firebird/LastPort"), base + 7);
        }
        QProcess killed;
        killed.setProcessChannelMode(QProcess::ForwardedChannels);
        // The third argument depends on the operation: open gets the tournament file, restore the
        // plain database file and save the file to be overwritten.
        killed.start(QStringLiteral(INTERRUPTED_OPERATION),
                     {helper.path(), c.operation,
                      c.operation == QLatin1String("open")      ? tur
                      : c.operation == QLatin1String("restore") ? other
                                                                : target,
                      c.step});
        ASSERT_TRUE(killed.waitForFinished(120000));
        // The helper must die at the step. A normal exit means that it ran past it or never got
        // there, and the rest of the case would prove nothing.
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit)
            << "the step was not reached: " << killed.exitCode();
        // A database server can outlive the killed program and still hold the files, so the next
        // start waits until none is left.
        ASSERT_TRUE(serversGone(helper.file(QStringLiteral("firebird"))));

        // The next start: the program had not ended normally, and the office keeps its data.
        RunningProgram p;
        p.SetSetting(QStringLiteral("Settings/DataDirNeu"), data.path() + QLatin1Char('/'));
        p.SetSetting(QStringLiteral("Start/Aktiv"), QStringLiteral("1"));
        // The question about recovering gets yes. Its constant marks line breaks with "||", which
        // are replaced before the comparison because the message carries real ones.
        p.Answer = [](const MessageRequest& r) {
            return r.text == QString(StartTurnier::FrageWiederherstellen)
                                 .replace(QStringLiteral("||"), QStringLiteral("\r\n"))
                       ? mrYes
                       : r.defaultButton;
        };
        ASSERT_TRUE(p.Start()) << p.MessageTexts().join(QLatin1Char('|')).toStdString();
        // One message means the question about recovering and nothing else, no error from the
        // clearing up.
        EXPECT_EQ(p.MessageTexts().size(), 1) << p.MessageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(p.DataModule().DataDir, data.path() + QLatin1Char('/'));
        // This includes the case where the new tournament had already become the working database:
        // that open is undone, not completed.
        EXPECT_EQ(veranstalter(p), QStringLiteral("RV Vorher"));
        EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden).isEmpty())
            << QDir(data.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        // Beside the files of the office only what they were: no partial file of the save.
        EXPECT_EQ(QDir(files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
                  (QStringList{QStringLiteral("Nachher.tur"), QStringLiteral("NUVIK_Backup_9.FDB"),
                               QStringLiteral("Sicherung.tur")}));
        // Compared in the open and restore cases too, where nothing should have touched this file.
        EXPECT_EQ(fileHash(target), targetBefore);
        p.End();
    }
}

// One program runs through the cases in turn, so each refusal must also leave it fit for the next
// attempt.
TEST(TournamentFilesInTheProgram, AFileThatCannotBeOpenedSaysWhyAndTheTournamentStays)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    setVeranstalter(p, QStringLiteral("RV Vorher"));
    p.Main().setDatenSindNeu(true);

    TempDir sender;
    // A database whose header is sound but whose pages after it are not.
    QByteArray damaged;
    {
        QFile f(QStringLiteral(NUVIK_BASE_DB));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        damaged = f.readAll();
        // The page size is read from the header, two bytes with the low one first: 0x00 0x20 gives
        // 0x2000, or 8192.
        const int pageSize = static_cast<unsigned char>(damaged[16]) | static_cast<unsigned char>(damaged[17])
                                                                           << 8;
        // Starting at the second page leaves the header page as it is. The rest is overwritten
        // with a pattern that repeats after seven bytes, while the length of the file stays the
        // same.
        for (qsizetype i = pageSize; i < damaged.size(); ++i)
            damaged[i] = static_cast<char>(0x5a + i % 7);
    }
    const QByteArray database = [] {
        QFile f(QStringLiteral(NUVIK_BASE_DB));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(database.isEmpty());
    // Builds sizes the way the expected message shows them, in German format with one decimal: 1
    // << 20 becomes "1,0 MB".
    const auto size = [](qint64 bytes) {
        return QLocale(QLocale::German, QLocale::Germany)
            .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    // The letters are appended at run time. Written directly after \x1b in the literal, an A would
    // be read as a further hex digit.
    const QString hostileVersion = QStringLiteral("9.x\a\x1b") + QString(3000, QLatin1Char('A'));
    const struct {
        const char* name;
        QString version;
        QByteArray database;
        qint64 free; // what the data folder's disk has; -1: what it really has
        // The expected text, with "||" for a line break. For the long version line it shows the
        // control characters as question marks and the rest cut off with dots.
        QString message;
    } cases[] = {
        {"a version line of 3,000 characters with control characters", hostileVersion, database, -1,
         TournamentFiles::MeldungFalscheVersion + QStringLiteral("\"9.x??AAAAAAAAAAAAAAA...\")||und ") +
             TournamentFiles::MeldungFalscheVersionEnde},
        {"a damaged database", QStringLiteral("9.x"), damaged, -1, TournamentFiles::MeldungBeschaedigt},
        // The program keeps 64 MB of the disk free; 1 MB is left for the tournament.
        {"a database too large for the disk", QStringLiteral("9.x"), database, 65 << 20,
         TournamentFiles::MeldungKeinPlatz.arg(size(database.size()), size(1 << 20))},
    };
    // When the variable is not set the string is empty and no pictures are taken.
    const QString shots = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tur = sender.file(QStringLiteral("Turnier.tur"));
        HostileFiles::MakeZip(tur, {{QStringLiteral("Version.id"), HostileFiles::VersionFile(c.version)},
                                    {QStringLiteral("NUVIK.FDB"), c.database}});
        TournamentFiles& files = p.Program().tournamentCommands()->files();
        // Set in each round, to the fixed value or back to the real function, so that a value from
        // one case cannot carry over into the next.
        if (c.free >= 0)
            files.freeSpace = [free = c.free](const QString&) { return free; };
        else
            files.freeSpace = TournamentArchive::freeSpaceOf;
        // The program collects messages across the cases; this position separates the new ones
        // from those before.
        const qsizetype before = p.MessageTexts().size();
        p.Answer = [&](const MessageRequest& r) {
            // The picture is taken while the message is still on the screen, since the answer
            // returned afterwards closes it.
            if (!shots.isEmpty())
                Desktop::Screenshot(QApplication::activeModalWidget(),
                                    QStringLiteral("tur-refused-%1").arg(p.MessageTexts().size()));
            return r.defaultButton;
        };
        typeFileName(tur);
        p.Click(QStringLiteral("miOeffnen"));
        EXPECT_EQ(p.MessageTexts().mid(before),
                  QStringList{QString(c.message).replace(QStringLiteral("||"), QStringLiteral("\r\n"))});
        // The tournament from before is still the working database, connected.
        EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
        // Read through the program's connection, so it shows both that the old database is in
        // place and that it can be queried.
        EXPECT_EQ(veranstalter(p), QStringLiteral("RV Vorher"));
        EXPECT_TRUE(p.Main().AktuelleDatei.isEmpty());
        EXPECT_TRUE(
            QDir(p.DataDir()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}
