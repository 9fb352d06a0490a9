// The update check, the hand-over to the update program and the serial e-mail through the real
// program in this process, against an HTTP update server and a mail server on 127.0.0.1.
#include "AdministrationSettings.h"
#include "Connection.h"
#include "DataMod.h"
#include "ProgramStart.h"
#include "PythonPeer.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "TfrmSerienEmail.h"
#include "Transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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
    AdministrationSettings admin;
    admin.load();
    admin.SMTPServer = QStringLiteral("127.0.0.1:%1").arg(smtp.port());
    admin.Benutzer = QStringLiteral("buero");
    admin.MailPasswort = QStringLiteral("geheim");
    admin.AbsenderEmail = QStringLiteral("buero@turnier.test");
    admin.MitLogin = true;
    admin.store();
    QString title;
    bool fixed = false;
    RunningProgram::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TfrmSerienEmail*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        fixed = !d->edSMTPServer->isEnabled() && !d->edPasswort->isEnabled() && d->chbMitLogin->isChecked();
        d->edBetreff->setText(QStringLiteral("Zeitplan"));
        d->meText->setPlainText(QStringLiteral("Hallo %Name%"));
        d->btnOK()->click();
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
