// The update program's window on a desktop as the office meets it, against a real HTTP server (the
// list) and a real FTP server (the archives): what it says when something cannot be fetched or
// installed, in its real message boxes, and the programs it installs.
#include "MessageBoxes.h"
#include "UpdateTestSupport.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "update/UpdateFlags.h"
#include "update/UpdateServer.h"
#include "updater/TfrmMain.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace updatetest;

namespace {
class UpdaterProgram : public ::testing::Test {
protected:
    UpdaterProgram() : key(work.path())
    {
        SettingsStore::setDirectory(work.path());
        QDir(work.path()).mkpath(QStringLiteral("app"));
        app = work.file(QStringLiteral("app")) + QLatin1Char('/');
        SetAppPath(app);
        QDir(work.path()).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", work.file(QStringLiteral("tmp")).toLocal8Bit());
        servers.configure();
        servers.writeUpdaterList();
        key.trust();
    }
    ~UpdaterProgram() override
    {
        SetAppPath(QString());
        qunsetenv("TMPDIR");
    }

    // The update program's window with the installation kind "2", run to its end; the restart
    // question is answered No.
    void run()
    {
        MessageBoxes boxes([](const MessageRequest& r) { return r.buttons.contains(mrNo) ? mrNo : mrOk; });
        Zapfel::TfrmMain w({QStringLiteral("2")});
        w.flow().endMainProgram = [] { return true; };
        w.show();
        QEventLoop loop;
        QObject::connect(&w, &Zapfel::TfrmMain::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        asked = boxes.asked;
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(servers.ftp->port()); }

    TempDir work;
    UpdateServers servers;
    SigningKey key;
    QString app;
    QList<MessageRequest> asked;
};
} // namespace

TEST_F(UpdaterProgram, EveryFailureSaysInGermanWhatFailedOnWhichFileAndServer)
{
    const QString list =
        QStringLiteral("http://127.0.0.1:%1").arg(servers.http->port()) + UpdateServer::UpdateProgramListPath;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList said; // in the last box, before the library's own words
    };
    const QString archive = servers.folder() + QStringLiteral("/templates2.zip");
    const auto publish = [&] {
        makeZip(archive, {{QStringLiteral("Templates/Neu.rtm"), "neu"}});
        key.sign(archive, QStringLiteral("2"));
    };
    const Case cases[] = {
        {"the signature is missing",
         [&] {
             publish();
             QFile::remove(archive + QStringLiteral(".sig"));
         },
         {QStringLiteral("Die Signatur templates2.zip.sig konnte nicht vom Update-Server ") + server() +
              QStringLiteral(" geladen werden"),
          QStringLiteral("Die Datei gibt es auf dem Server nicht.")}},
        {"the archive is missing",
         [&] {
             QFile::remove(archive);
             QFile::remove(archive + QStringLiteral(".sig"));
         },
         {QStringLiteral("Das Archiv templates2.zip konnte nicht vom Update-Server ") + server() +
              QStringLiteral(" geladen werden"),
          QStringLiteral("Die Datei gibt es auf dem Server nicht.")}},
        {"the archive is no ZIP",
         [&] {
             writeFile(archive, QByteArray(4096, 'x'));
             key.sign(archive, QStringLiteral("2"));
         },
         {QStringLiteral("Das Archiv templates2.zip ist keine lesbare ZIP-Datei.")}},
        {"the list is missing",
         [&] { QFile::remove(servers.folder() + UpdateServer::UpdateProgramListPath); },
         {QStringLiteral("Die Liste der Updates konnte nicht vom Update-Server geladen werden."),
          list + QStringLiteral(": Die Datei gibt es auf dem Server nicht (Fehler 404).")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        UpdateFlags f;
        f.autoUpdate = true;
        f.templates = {true, 1, 2};
        f.write();
        run();
        ASSERT_FALSE(asked.isEmpty());
        const QString text = asked.last().text;
        // The library's own words come last, as the detail for the support.
        const QString said = text.section(QStringLiteral("Details:"), 0, 0);
        for (const QString& s : c.said)
            EXPECT_TRUE(said.contains(s)) << text.toStdString() << "\n  lacks: " << s.toStdString();
        EXPECT_FALSE(QFile::exists(app + QStringLiteral("Templates/Neu.rtm")));
        EXPECT_EQ(SettingsStore::readString(QStringLiteral("Updates"), QStringLiteral("Templates")),
                  QStringLiteral("1"));
    }
}

TEST_F(UpdaterProgram, TheProgramsOfAnArchiveAreInstalledReadyToStart)
{
    // A program archive made where the execute bits went missing: the main program, the update
    // program and a tool, all with mode 0644; a template beside them.
    const QString archive = servers.folder() + QStringLiteral("/nuvikserver.zip");
    const QByteArray program = readFile(QStringLiteral("/bin/true"));
    ASSERT_FALSE(program.isEmpty());
    makeZip(archive, {{QStringLiteral("nuvik"), program},
                      {QStringLiteral("zapfel"), program},
                      {QStringLiteral("fb/bin/werkzeug"), "#!/bin/sh\nexit 0\n"},
                      {QStringLiteral("Templates/Neu.rtm"), "neu"}});
    key.sign(archive, QStringLiteral("v9.0.0.2"));
    UpdateFlags f;
    f.autoUpdate = true;
    f.programm = true;
    f.write();
    run();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, ExpandLineBreaks(UpdateFlow::Erfolgreich));
    for (const char* file : {"nuvik", "_zapfel", "fb/bin/werkzeug"}) {
        SCOPED_TRACE(file);
        const QFileInfo info(app + QLatin1String(file));
        ASSERT_TRUE(info.exists());
        EXPECT_TRUE(info.isExecutable());
    }
    EXPECT_FALSE(QFileInfo(app + QStringLiteral("Templates/Neu.rtm")).isExecutable());
}
