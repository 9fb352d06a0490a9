// The update check, the hand-over to the update program and the serial e-mail through the real
// program in this process, against an HTTP update server and a mail server on 127.0.0.1.
#include "PythonPeer.h"
#include "RunningProgram.h"
#include "app/AdministrationSettings.h"
#include "app/Optionen.h"
#include "app/ProgramStart.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "windows/administration/TfrmSerienEmail.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The administration dialog's mail presets: the login of the test's mail server, the server when
// one is given (empty: the office types it).
void presetMail(const QString& smtpServer)
{
    AdministrationSettings admin;
    admin.load();
    admin.SMTPServer = smtpServer;
    admin.Benutzer = QStringLiteral("buero");
    admin.MailPasswort = QStringLiteral("geheim");
    admin.AbsenderEmail = QStringLiteral("buero@turnier.test");
    admin.MitLogin = true;
    admin.store();
}

const QString updateQuestion =
    QStringLiteral("Es gibt eine neuere Version, soll das Auto-Update gestartet werden?");
const QString closeQuestion = QStringLiteral(
    "Für das automatische Update muss NUVIK geschlossen werden.\r\nMöchten Sie dennoch fortfahren?");

TEST(SerienEmailProgram, TheCommandMailsTheContactsWithTheAdministrationsPresets)
{
    TempDir mailDir;
    PythonPeer smtp(QStringLiteral(MAIL_PEERS), {QStringLiteral("smtp"), mailDir.path()});
    RunningProgram p;
    p.SetSetting(QStringLiteral("SerienEmail/Zertifikate"), mailDir.file(QStringLiteral("cert.pem")));
    ASSERT_TRUE(p.Start());
    {
        Transaction tr(p.DataModule().FBConnection);
        tr.executeImmediate(
            QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ANSPRECHPARTNER, EMAIL) VALUES "
                           "(9001, 2, 'Abel', 'RV Süd', 'Frau Abel', 'abel@verein.test')"));
        tr.executeImmediate(
            QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ANSPRECHPARTNER, EMAIL) VALUES "
                           "(9002, 2, 'Bach', 'RV Süd', 'Herr Bach', 'mailto:bach@verein.test')"));
        tr.commit();
    }
    // The administration dialog's presets, as an administrator keeps them.
    presetMail(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
    QString title;
    bool fixed = false;
    RunningProgram::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSerienEmail*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        fixed = !d->edSMTPServer->isEnabled() && !d->edPasswort->isEnabled() && d->chbMitLogin->isChecked();
        // Subject and text typed, sent with the button.
        Desktop::Fill(d->edBetreff, QStringLiteral("Zeitplan"));
        Desktop::Fill(d->meText, QStringLiteral("Hallo %Name%"));
        Desktop::ClickButton(d, QStringLiteral("&Senden"));
    });
    p.Click(QStringLiteral("miSerienEmail"));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(title, QStringLiteral("Serien-E-Mail verschicken"))
        << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const QStringList mails = QDir(mailDir.file(QStringLiteral("mail"))).entryList(QDir::Files);
    ASSERT_EQ(mails.size(), 2) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    QByteArray all;
    for (const QString& m : mails)
        all += readFile(mailDir.file(QStringLiteral("mail/") + m));
    EXPECT_TRUE(all.contains("X-Envelope-To: bach@verein.test\r\n"));
    EXPECT_TRUE(all.contains("X-TLS: ja\r\nX-Login: buero\r\n"));
    EXPECT_TRUE(all.contains(QByteArray("Hallo Frau Abel").toBase64()));
    // The status slot is free again.
    EXPECT_FALSE(p.Main().statusText().contains(QStringLiteral("Mail-Server")));
}

TEST(SerienEmailProgram, AFailureSaysInGermanWhichServerOrAddressFailed)
{
    TempDir mailDir;
    PythonPeer smtp(QStringLiteral(MAIL_PEERS),
                    {QStringLiteral("smtp"), mailDir.path(), QStringLiteral("reject=abel@verein.test")});
    RunningProgram p;
    p.SetSetting(QStringLiteral("SerienEmail/Zertifikate"), mailDir.file(QStringLiteral("cert.pem")));
    ASSERT_TRUE(p.Start());
    p.ExecSql({QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, ANSPRECHPARTNER, EMAIL) VALUES "
                              "(9001, 2, 'Abel', 'Frau Abel', 'abel@verein.test')"),
               QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, ANSPRECHPARTNER, EMAIL) VALUES "
                              "(9002, 2, 'Bach', 'Herr Bach', 'bach@verein.test')")});
    // The login is preset; the office types the server itself.
    presetMail({});
    QStringList results;
    RunningProgram::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSerienEmail*>(w);
        ASSERT_NE(d, nullptr);
        Desktop::Fill(d->edBetreff, QStringLiteral("Zeitplan"));
        // First a server that is not there, then the right one.
        Desktop::Fill(d->edSMTPServer, QStringLiteral("127.0.0.1:1"));
        Desktop::ClickButton(d, QStringLiteral("&Senden"));
        Desktop::Fill(d->edSMTPServer, QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        Desktop::ClickButton(d, QStringLiteral("&Senden"));
        for (int i = 0; i < d->lvErgebnis->topLevelItemCount(); ++i)
            results << d->lvErgebnis->topLevelItem(i)->text(1) + QLatin1Char(' ') +
                           d->lvErgebnis->topLevelItem(i)->text(2);
        Desktop::Screenshot(d, QStringLiteral("serial-mail-failed"));
        Desktop::ClickButton(d, QStringLiteral("&Abbruch"));
    });
    p.Click(QStringLiteral("miSerienEmail"));
    const QStringList texts = p.MessageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    // What the office is told, before the library's own words for the support.
    const auto said = [](const QString& text) { return text.section(QStringLiteral("Details:"), 0, 0); };
    EXPECT_TRUE(said(texts[0]).contains(
        QStringLiteral("Die E-Mails konnten nicht über den Mail-Server 127.0.0.1:1 verschickt werden: Der "
                       "Server ist nicht erreichbar.")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Details:")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Die E-Mail konnte an 1 von 2 Empfängern nicht")))
        << texts[1].toStdString();
    ASSERT_EQ(results.size(), 2);
    const QString abel = results.filter(QStringLiteral("abel@")).value(0);
    EXPECT_TRUE(said(abel).contains(QStringLiteral("Fehler: Der Mail-Server 127.0.0.1:%1 nimmt die Nachricht "
                                                   "an abel@verein.test nicht an: Der Server lehnt ab "
                                                   "(Antwort 550).")
                                        .arg(smtp.port())))
        << abel.toStdString();
    EXPECT_TRUE(results.filter(QStringLiteral("bach@")).value(0).endsWith(QStringLiteral("verschickt")));
}

class UpdateProgramTest : public ::testing::Test {
protected:
    UpdateProgramTest() : http(QStringLiteral(UPDATE_PEERS), {QStringLiteral("http"), server.path()})
    {
        // A list with newer templates than the staged ones.
        writeFile(server.file(QStringLiteral("nuvik7auto.php")), "h\nu\np\nf\nv9.0.0.0\n\n999\n");
        p.SetSetting(QStringLiteral("Update/Server"), QStringLiteral("http://127.0.0.1:%1").arg(http.port()));
    }
    int listRequests() const
    {
        return int(readFile(server.file(QStringLiteral("requests.log"))).count("/nuvik7auto.php"));
    }
    TempDir server;
    PythonPeer http;
    RunningProgram p;
};

TEST_F(UpdateProgramTest, TheSilentCheckAfterStartFindsTheUpdateAndTheCommandAsksBeforeTheHandOver)
{
    p.Answer = [](const MessageRequest& r) { return r.buttons.contains(mrNo) ? mrNo : r.defaultButton; };
    ASSERT_TRUE(p.Start());
    QAction* autoUpdate = p.Main().action(QStringLiteral("miAutoUpdate"));
    EXPECT_FALSE(autoUpdate->isEnabled());
    // The silent check runs half a second after the main window is up.
    ASSERT_TRUE(WaitUntil([&] { return autoUpdate->isEnabled(); }, 10000));
    EXPECT_EQ(p.MessageTexts(), QStringList{updateQuestion});
    EXPECT_EQ(p.Setting(QStringLiteral("Updates/Templates")).toString(), QStringLiteral("1"));
    EXPECT_EQ(p.Setting(QStringLiteral("Updates/BisTemplates")).toString(), QStringLiteral("999"));

    // "Auf Updates prüfen" asks again; the hand-over asks whether NUVIK may close, then the
    // close questions: Cancel on "Turnier speichern?" keeps the program and the update pending.
    p.Click(QStringLiteral("miUpdateCheck"));
    EXPECT_EQ(listRequests(), 2);
    p.Main().setDatenSindNeu(false);
    p.Answer = [](const MessageRequest& r) {
        if (r.text.startsWith(QStringLiteral("Für das automatische Update")))
            return mrYes;
        return r.buttons.contains(mrCancel) ? mrCancel : mrNo;
    };
    p.Click(QStringLiteral("miAutoUpdate"));
    const QStringList texts = p.MessageTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2].toStdString(), closeQuestion.toStdString());
    EXPECT_EQ(texts.last(), QStringLiteral("Turnier speichern?"));
    EXPECT_FALSE(p.Program().updateProgramRequested());
    EXPECT_TRUE(autoUpdate->isEnabled());

    // Nothing unsaved: Yes ends the program for the update program. (This ends the event loops
    // of the process, so it comes last.)
    p.Main().setDatenSindNeu(true);
    p.Answer = [](const MessageRequest&) { return mrYes; };
    p.Click(QStringLiteral("miAutoUpdate"));
    EXPECT_TRUE(p.Program().updateProgramRequested());
}

TEST_F(UpdateProgramTest, AnOlderProgramOnTheServerIsNoUpdate)
{
    // The server still names an older program (and no newer database or templates).
    writeFile(server.file(QStringLiteral("nuvik7auto.php")), "h\nu\np\nf\nv8.5.0.0\n\n\n");
    ASSERT_TRUE(p.Start());
    // The silent check after the start finds nothing to offer and says nothing.
    ASSERT_TRUE(WaitUntil([&] { return listRequests() == 1; }, 10000));
    Desktop::Pause(500);
    EXPECT_TRUE(p.MessageTexts().isEmpty());
    p.Click(QStringLiteral("miUpdateCheck"));
    EXPECT_EQ(listRequests(), 2);
    EXPECT_EQ(p.MessageTexts(), QStringList{QStringLiteral("Es konnte kein Update gefunden werden")});
    EXPECT_FALSE(p.Main().action(QStringLiteral("miAutoUpdate"))->isEnabled());
    EXPECT_NE(p.Setting(QStringLiteral("Updates/Programm")).toString(), QStringLiteral("1"));
    EXPECT_NE(p.Setting(QStringLiteral("Settings/AutoUpdate")).toString(), QStringLiteral("1"));
}

TEST_F(UpdateProgramTest, AListTheServerDoesNotHaveIsReportedInGermanWithItsAddress)
{
    QFile::remove(server.file(QStringLiteral("nuvik7auto.php")));
    Optionen o; // no silent check at the start: the command alone asks
    o.load();
    o.setChecked(Opt::AutoUpdate, false);
    o.store();
    ASSERT_TRUE(p.Start());
    p.Click(QStringLiteral("miUpdateCheck"));
    ASSERT_EQ(p.MessageTexts().size(), 1);
    const QString text = p.MessageTexts().first();
    const QString said = text.section(QStringLiteral("Details:"), 0, 0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Die Liste der Updates konnte nicht vom Update-Server geladen "
                                               "werden.")))
        << text.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("http://127.0.0.1:%1/nuvik7auto.php: Die Datei gibt es auf dem "
                                             "Server nicht (Fehler 404).")
                                  .arg(http.port())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Details:"))) << "the library's words stay for the support";
    EXPECT_EQ(p.Messages().asked.first().caption, QStringLiteral("Fehler"));
    EXPECT_FALSE(p.Main().action(QStringLiteral("miAutoUpdate"))->isEnabled());
}

TEST_F(UpdateProgramTest, TheHandOverStartsTheUpdateProgramAnUpdateDeliveredWithoutItsExecuteBit)
{
    Optionen o;
    o.load();
    o.setChecked(Opt::AutoUpdate, false);
    o.store();
    ASSERT_TRUE(p.Start());
    // The program folder: the update program, and the new one an earlier update left beside it,
    // its execute bit lost on the way.
    TempDir folder;
    const QString app = folder.path() + QLatin1Char('/');
    const auto script = [&](const QByteArray& tag) {
        return "#!/bin/sh\necho " + tag + " \"$@\" > '" + QFile::encodeName(app) + "ran'\n";
    };
    writeFile(app + QStringLiteral("zapfel"), script("alt"));
    QFile::setPermissions(app + QStringLiteral("zapfel"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(app + QStringLiteral("_zapfel"), script("neu"));
    QFile::setPermissions(app + QStringLiteral("_zapfel"), QFile::ReadOwner | QFile::WriteOwner);
    SetAppPath(app);
    p.Answer = [](const MessageRequest&) { return mrYes; };
    p.Click(QStringLiteral("miUpdateCheck"));
    ASSERT_TRUE(p.Program().updateProgramRequested()) << p.MessageTexts().join(u'|').toStdString();
    p.End(); // the program has let go of everything; then the update program starts
    SetAppPath(QString());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(app + QStringLiteral("ran")); }, 10000));
    Desktop::Pause(100);
    EXPECT_EQ(readFile(app + QStringLiteral("ran")), "neu 2\n");
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("zapfel")).isExecutable());
}

TEST_F(UpdateProgramTest, WithAnUpdatePendingNoCheckRunsAtStart)
{
    p.SetSetting(QStringLiteral("Settings/AutoUpdate"), QStringLiteral("1"));
    ASSERT_TRUE(p.Start());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miAutoUpdate"))->isEnabled());
    QTest::qWait(1500);
    EXPECT_EQ(listRequests(), 0);
    EXPECT_TRUE(p.MessageTexts().isEmpty());
}

} // namespace
