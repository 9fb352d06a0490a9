// The program's connection through the real start: what the user is told when the database
// cannot be used, and how the program comes back after its connection was lost.
#include "RunningProgram.h"
#include "TestFirebird.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "forms/DataModLookups.h"
#include "forms/RecordSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

// Each case starts a fresh program whose database server cannot run, then compares only the end of
// the last message. An unset line leaves no gap behind: with both settings empty the text stops at
// "in Verbindung:", with only the phone number set it follows directly after the blank line, and
// with both set the e-mail comes first.
TEST(ProgramDatabase, TheConnectMessageNamesOnlyTheSupportLinesThatAreSet)
{
    struct Case {
        const char* email;
        const char* telefon;
        QString ending;
    };
    const Case cases[] = {
        {"", "", QStringLiteral("in Verbindung:")},
        {"hilfe@example.org", "", QStringLiteral("in Verbindung:||||hilfe@example.org")},
        {"", "0123 456", QStringLiteral("in Verbindung:||||0123 456")},
        {"hilfe@example.org", "0123 456", QStringLiteral("in Verbindung:||||hilfe@example.org||0123 456")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email + std::string(" / ") + c.telefon);
        RunningProgram p;
        p.SetSetting(QStringLiteral("Support/EMail"), QString::fromUtf8(c.email));
        p.SetSetting(QStringLiteral("Support/Telefon"), QString::fromUtf8(c.telefon));
        // Nothing in this test creates a file of that name, so the server cannot be started and
        // Start has to fail. All three settings are made before Start, because the start is what
        // reads them.
        p.SetSetting(QStringLiteral("Firebird/ServerProgram"), p.DataDir() + QStringLiteral("kein-server"));
        EXPECT_FALSE(p.Start());
        const QStringList texts = p.MessageTexts();
        // Fatal on purpose: last() on an empty list is not allowed.
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().endsWith(ExpandLineBreaks(c.ending))) << texts.last().toStdString();
    }
}

TEST(ProgramDatabase, AFileThatIsNoTournamentDatabaseEndsTheStartWithAMessage)
{
    RunningProgram p;
    {
        TestFirebird fb(QStringLiteral("leer.fdb"));
        // The server is stopped before the file is copied, so that the copy is not taken from a
        // database still in use.
        fb.server().stop();
        const QString target = p.DataDir() + QStringLiteral("NUVIK.FDB");
        // QFile::copy refuses to overwrite, so a file already at the target has to go first. The
        // result is ignored because there may be none.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(fb.databasePath(), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_FALSE(p.Start());
    EXPECT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(TDataMod::FehlerBeimOeffnen)))
        << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramDatabase, LookupsThatCannotOpenAreToldAndEndTheStart)
{
    RunningProgram p;
    {
        // A database whose rule-set table is gone.
        TestFirebird fb;
        ConnectParams params = fb.params();
        params.database = p.DataDir() + QStringLiteral("NUVIK.FDB");
        Connection db;
        db.open(params);
        // The foreign key goes first, since Firebird does not drop a table that another table
        // still references.
        db.executeImmediate(QStringLiteral("ALTER TABLE PRUEFUNGEN DROP CONSTRAINT FK_PRUEFUNGEN_ISTLPO"));
        db.executeImmediate(QStringLiteral("DROP TABLE PRUEFUNGSTYP2"));
        // Connection and test server both let go of the file here, before the program's own server
        // opens it in Start.
        db.close();
        fb.server().stop();
    }
    EXPECT_FALSE(p.Start());
    // Compared as a whole list: the failure is told once, with no second message for the single
    // lookup.
    EXPECT_EQ(p.MessageTexts(), QStringList{ExpandLineBreaks(TDataMod::FehlerBeimOeffnen)});
}

TEST(ProgramDatabase, ALaterConnectRunsItsStepsAgainAndTheServerRestartsOnItsPort)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TDataMod& dm = p.DataModule();
    // A failure left from an earlier attempt (a tournament that could not be opened).
    dm.StartFailure = true;
    // Disconnecting closes the lookups too. Connecten must therefore open them again and reset
    // StartFailure, otherwise the failure set above would outlive a connect that succeeded.
    dm.DisConnecten(false);
    EXPECT_FALSE(p.Lookups().qryPferde->isOpen());
    ASSERT_TRUE(dm.Connecten());
    EXPECT_FALSE(dm.StartFailure);
    EXPECT_TRUE(dm.DBErfolgreichGeoeffnet);
    EXPECT_TRUE(p.Lookups().qryPferde->isOpen());

    // A save's retry stops the server and starts it again on the port it had.
    const int port = dm.Port();
    dm.DisConnecten(false);
    dm.FirebirdServerShutDown();
    // The port number survives the shutdown, and the restart below relies on that when it passes
    // dm.Port() back in.
    EXPECT_EQ(dm.Port(), port);
    ASSERT_TRUE(dm.FirebirdServerStart(QString::number(dm.Port())));
    ASSERT_TRUE(dm.Connecten());
    EXPECT_EQ(dm.Port(), port);
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramDatabase, AfterALostConnectionTheProgramReconnectsWithItsLookupsAndEventData)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TDataMod& dm = p.DataModule();
    QLabel* veranstalter = p.Main().statusItem(QStringLiteral("statVeranstalter"));
    const QString shown = veranstalter->text();
    // A marker that only a reload of the event data replaces. Without it the label would still
    // hold its old text and the comparison at the end would prove nothing.
    veranstalter->setText(QStringLiteral("vor dem Verlust"));

    dm.Server().stop(); // the server goes away under the program
    // The failing read has to reach the caller as an exception; the reconnect is then waited for
    // below.
    EXPECT_ANY_THROW(p.Lookups().RefreshPferde());

    // Both conditions are needed: an open connection alone does not yet say that the program
    // counts its database as successfully opened.
    ASSERT_TRUE(WaitUntil([&] { return dm.FBConnection.isOpen() && dm.DBErfolgreichGeoeffnet; }, 30000));
    EXPECT_TRUE(p.Lookups().qryPferde->isOpen());
    EXPECT_NO_THROW(p.Lookups().RefreshPferde());
    EXPECT_EQ(veranstalter->text(), shown);
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramDatabase, AFirstStartMakesTheWorkingDatabaseInTheDataFolderFromTheBaseDatabase)
{
    RunningProgram p;
    // A data folder that does not exist yet; the program folder holds the base database.
    const QString data = p.DataDir() + QStringLiteral("Turnierdaten/");
    p.SetSetting(QStringLiteral("Settings/DataDirNeu"), data);
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    const QString base = QStringLiteral(NUVIK_STAGE_DIR) + QStringLiteral("NUVIK.FDB");
    // Gives an empty array when the file cannot be opened or read. The check on "before" rules out
    // that value, so a failed read at the end cannot pass as an unchanged file.
    const auto digest = [](const QString& file) {
        QFile f(file);
        QCryptographicHash h(QCryptographicHash::Sha256);
        return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
    };
    const QByteArray before = digest(base);
    ASSERT_FALSE(before.isEmpty());
    // The result is kept so that the application path is reset before the ASSERT, which would
    // leave the test at once.
    const bool started = p.Start();
    SetAppPath(QString());
    ASSERT_TRUE(started) << p.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(p.DataModule().DatabaseName, data + QStringLiteral("NUVIK.FDB"));
    EXPECT_TRUE(p.DataModule().FBConnection.isOpen());
    // Masks out the owner's bits: what remains must be empty, so neither group nor others may read
    // or write the working database.
    EXPECT_EQ(QFileInfo(data + QStringLiteral("NUVIK.FDB")).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // The program is ended before the second digest, so that writes made while it shuts down would
    // show as well.
    p.End();
    EXPECT_EQ(digest(base), before) << "the program's own base database stays as it was shipped";
}
