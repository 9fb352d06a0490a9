// Serial e-mail against a real database (the participants' contacts) and real mail servers on
// 127.0.0.1: aiosmtpd with STARTTLS and login, a plain SMTP server and a small POP3 mailbox.
#include "administration/SerienEmail.h"
#include "FirebirdHost.h"
#include "PythonPeer.h"
#include "TempDir.h"
#include "TestFirebird.h"
#include "common/MessageUi.h"
#include "common/SettingsStore.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/FbQuerySource.h"
#include "transfer/MailMessage.h"
#include "windows/administration/TfrmSerienEmail.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// One script plays both servers; the first argument, "smtp" or "pop3", selects which, and the
// second is the directory it works in.
const QString mailPeers = QStringLiteral(MAIL_PEERS);

// A file that can't be opened reads as empty, so a check that some text is absent also holds when
// the server has written no such file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The decoded text part of a message the server received.
QString bodyOf(const QByteArray& eml)
{
    // The marker is 37 characters long, so the encoded text starts at start + 37. Its own blank
    // line begins at start + 33, and searching from start + 40 skips it to find the one that ends
    // the part. The first base64 part is taken, which is the message text and not an attachment.
    // Single line breaks inside the encoded text don't matter, as fromBase64 skips them.
    const qsizetype start = eml.indexOf("Content-Transfer-Encoding: base64\r\n\r\n");
    const qsizetype end = eml.indexOf("\r\n\r\n", start + 40);
    return QString::fromUtf8(QByteArray::fromBase64(eml.mid(start + 37, end - start - 37)));
}

// The database with the contacts is filled once for the suite, while each test gets its own
// settings and server directory, since googletest builds a new fixture object per test. Progress
// of a sending is kept in the state of each MailRecipient in the list, so a test that sends twice
// must pass the same list again. The tests then compare those states with the files the server
// stored.
class SerienEmailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("mail.fdb")));
        Transaction tr(*db);
        // A null QVariant is bound as an empty Value, so a contact can be stored without a name or
        // address.
        const auto add = [&tr](int id, const QVariant& name, const QVariant& email) {
            Statement q(tr,
                        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ANSPRECHPARTNER, EMAIL) "
                                       "VALUES (:ID, 2, 'Teilnehmer', 'RV Süd', :AP, :EMAIL)"));
            q.bind(QStringLiteral("ID"), Value(qint64(id)));
            q.bind(QStringLiteral("AP"), name.isNull() ? Value() : Value(name.toString()));
            q.bind(QStringLiteral("EMAIL"), email.isNull() ? Value() : Value(email.toString()));
            q.execute();
        };
        for (int i = 1; i <= 49; ++i)
            add(i, QStringLiteral("Kontakt %1").arg(i), QStringLiteral("k%1@verein.test").arg(i));
        // The mixed case of the prefix is intended: it must be recognised in any spelling and be
        // gone from the address used for sending.
        add(50, QStringLiteral("Jürgen Öztürk"), QStringLiteral("MailTo:juergen@verein.test"));
        // The same contact for a second participant gets one message.
        add(51, QStringLiteral("Kontakt 7"), QStringLiteral("k7@verein.test"));
        // A name that would add a header of its own.
        add(52, QStringLiteral("Eva\r\nBcc: alle@fremd.test"), QStringLiteral("eva@verein.test"));
        // Neither a missing nor an empty address may yield a recipient; the count of 51 in the
        // first test depends on both being left out.
        add(53, QStringLiteral("Ohne Adresse"), QVariant());
        add(54, QStringLiteral("Leere Adresse"), QString());
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        fb.reset();
    }
    // A fresh directory keeps remembered inputs and the certificate setting of one test from
    // reaching the next.
    void SetUp() override { SettingsStore::setDirectory(settings.path()); }

    SerienEmailDaten daten(quint16 smtpPort) const
    {
        SerienEmailDaten d;
        d.smtpServer = QStringLiteral("127.0.0.1:%1").arg(smtpPort);
        d.benutzer = QStringLiteral("buero");
        d.passwort = QStringLiteral("geheim");
        d.absenderName = QStringLiteral("Turnierbüro");
        d.absenderEmail = QStringLiteral("buero@turnier.test");
        d.betreff = QStringLiteral("Zeitplan für Samstag");
        // The placeholder appears in two spellings, so one message shows that both are replaced.
        d.text = QStringLiteral("Hallo %Name%,\nanbei der Zeitplan.\nGruß an %NAME%!");
        d.mitLogin = true;
        return d;
    }
    QList<MailRecipient> recipients() const
    {
        FbQuerySource tx(*db);
        QList<MailRecipient> list = SerienEmail::readRecipients(tx);
        // Reading must end its transaction itself, so none stays open while the messages go out.
        EXPECT_FALSE(tx.inTransaction());
        return list;
    }
    // The names come sorted, and the server numbers its files from 001.eml, so the last entry is
    // the newest message. A folder that doesn't exist gives an empty list.
    static QStringList mails(const QString& folder)
    {
        return QDir(folder + QStringLiteral("/mail")).entryList(QDir::Files);
    }

    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    TempDir settings;
    TempDir serverDir;
};

TEST_F(SerienEmailTest, FiftyContactsOneRefusedOneServerErrorThenTheRetryServesOnlyTheRest)
{
    // The server turns this one address away with a 451 the first time and accepts it on the next
    // attempt.
    PythonPeer smtp(mailPeers,
                    {QStringLiteral("smtp"), serverDir.path(), QStringLiteral("failonce=k25@verein.test")});
    // The setting points to the certificate in the server's directory and has to be written before
    // the first sending.
    SettingsStore::writeString(QStringLiteral("SerienEmail"), QStringLiteral("Zertifikate"),
                               serverDir.file(QStringLiteral("cert.pem")));
    QList<MailRecipient> list = recipients();
    // Of the 54 participants, one repeats contact 7 and two have no address, which leaves 51.
    ASSERT_EQ(list.size(), 51);
    // The contact with a line break in its name is marked while reading, before anything is sent.
    // It stays in the list, so the user can be told about it, but is left out of the sending.
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Ungueltig), 1);

    QStringList status;
    int resets = 0;
    int asked = 0;
    // The callbacks go by position: status text, status reset, the question about an unencrypted
    // login, and a last one left empty. An empty callback is allowed.
    SerienEmail::Feedback feedback{[&](const QString& t) { status.append(t); },
                                   [&] { ++resets; },
                                   [&](const QString&) {
                                       ++asked;
                                       // False refuses the unencrypted login, so a question asked
                                       // by mistake would also stop the sending.
                                       return false;
                                   },
                                   {}};
    SerienEmail::send(list, daten(smtp.port()), feedback);

    // 51 recipients less the invalid one and the one refused by the server make 49; a single
    // failure must not stop those after it.
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Gesendet), 49);
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Fehler), 1);
    EXPECT_EQ(asked, 0); // the server offers STARTTLS, so the login is encrypted
    // The status is reset once per sending, not once per recipient, and also when one of them
    // failed.
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(status.contains(SerienEmail::StatusVerbinden));
    EXPECT_EQ(mails(serverDir.path()).size(), 49);
    const auto failed = std::find_if(list.begin(), list.end(), [](const MailRecipient& r) {
        return r.state == MailRecipient::State::Fehler;
    });
    EXPECT_EQ(failed->email, QStringLiteral("k25@verein.test"));
    EXPECT_TRUE(failed->meldung.contains(QStringLiteral("451"))) << failed->meldung.toStdString();

    // The retry sends to the one that failed, not again to the others or the refused one.
    SerienEmail::send(list, daten(smtp.port()), feedback);
    // The list still carries the states of the first run, and only the failed entry is tried
    // again.
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Gesendet), 50);
    const QStringList all = mails(serverDir.path());
    // Sending everything again would leave 99 files, 49 from before and 50 new ones.
    ASSERT_EQ(all.size(), 50);
    EXPECT_TRUE(
        readFile(serverDir.path() + QStringLiteral("/mail/") + all.last()).contains("k25@verein.test"));

    // What one message looks like: encrypted, logged in, placeholder replaced, "mailto:" gone,
    // names and subject encoded.
    QByteArray juergen;
    for (const QString& f : all) {
        const QByteArray eml = readFile(serverDir.path() + QStringLiteral("/mail/") + f);
        // These lines record how the message reached the server: over TLS and after a login as
        // this user.
        EXPECT_TRUE(eml.contains("X-TLS: ja\r\nX-Login: buero\r\n")) << eml.left(300).toStdString();
        // The address smuggled in by the line break must be in no message, neither as a header nor
        // in the text.
        EXPECT_FALSE(eml.contains("alle@fremd.test"));
        // The envelope address shows what was handed to the server, here without the "MailTo:"
        // stored in the database.
        if (eml.contains("X-Envelope-To: juergen@verein.test\r\n"))
            juergen = eml;
    }
    ASSERT_FALSE(juergen.isEmpty());
    EXPECT_EQ(bodyOf(juergen),
              QStringLiteral("Hallo Jürgen Öztürk,\nanbei der Zeitplan.\nGruß an Jürgen Öztürk!"));
    // Headers are limited to ASCII, so the umlauts in the subject and sender name need the encoded
    // form; the address after the name stays readable.
    EXPECT_TRUE(juergen.contains("Subject: =?UTF-8?B?")) << juergen.toStdString();
    EXPECT_TRUE(juergen.contains("From: =?UTF-8?B?")) << juergen.toStdString();
    EXPECT_TRUE(juergen.contains(" <buero@turnier.test>\r\n"));
}

TEST_F(SerienEmailTest, ALoginGoesUnencryptedOnlyWithTheUsersConsentForThatServer)
{
    // In this mode the server offers no encryption, so the login depends on the user's answer.
    PythonPeer smtp(mailPeers, {QStringLiteral("smtp"), serverDir.path(), QStringLiteral("plain")});
    TempDir popDir;
    PythonPeer pop3(mailPeers, {QStringLiteral("pop3"), popDir.path()});
    QList<MailRecipient> list = recipients();
    SerienEmailDaten d = daten(smtp.port());
    // With this set, the mailbox is logged in to before the messages are sent, so the password is
    // at stake on two servers.
    d.mitAbruf = true;
    d.pop3Server = QStringLiteral("127.0.0.1:%1").arg(pop3.port());

    QStringList askedFor;
    // The callback captures this by reference, so changing it later changes the answer without
    // building a new Feedback.
    bool consent = false;
    SerienEmail::Feedback feedback{{},
                                   {},
                                   [&](const QString& host) {
                                       askedFor.append(host);
                                       return consent;
                                   },
                                   {}};
    try {
        SerienEmail::send(list, d, feedback);
        FAIL() << "sent without encryption";
    }
    catch (const TransferError& e) {
        // A refusal ends the sending with an exception that can be told apart from other transfer
        // errors.
        EXPECT_TRUE(MailClient::useSslFailed(e));
    }
    // The question names the host without its port and comes once.
    EXPECT_EQ(askedFor, QStringList{QStringLiteral("127.0.0.1")});
    // The refusal must take effect before the password is sent, not after.
    EXPECT_FALSE(readFile(popDir.file(QStringLiteral("pop3.log"))).contains("PASS"));
    EXPECT_TRUE(mails(serverDir.path()).isEmpty());
    // No recipient has changed to sent, so the same list can be used for the next attempt.
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Gesendet), 0);

    consent = true;
    SerienEmail::send(list, d, feedback);
    EXPECT_EQ(SerienEmail::count(list, MailRecipient::State::Gesendet), 50);
    // The password is followed by a request for the list, which shows that the mailbox accepted
    // the login.
    EXPECT_TRUE(readFile(popDir.file(QStringLiteral("pop3.log"))).contains("PASS geheim\nLIST"));
    // Once allowed, the server is not asked about again.
    askedFor.clear();
    // Entries marked as sent would be skipped, so they are opened again; the invalid one keeps its
    // state.
    for (MailRecipient& r : list)
        if (r.state == MailRecipient::State::Gesendet)
            r.state = MailRecipient::State::Offen;
    SerienEmail::send(list, d, feedback);
    EXPECT_TRUE(askedFor.isEmpty());
    // 50 messages from the run with consent and 50 from this one.
    EXPECT_EQ(mails(serverDir.path()).size(), 100);
}

// The status slot of the main window, as the dialog uses it.
class StatusHost : public FirebirdHost {
public:
    using FirebirdHost::FirebirdHost;
    // Slot and text are joined into one entry, so a text in slot 4 reads "4Stelle ..." and a reset
    // of it "4-". One list thus keeps the order of both kinds of call.
    void StatusTextSet(int slot, const QString& text) override
    {
        status.append(QString::number(slot) + text);
    }
    void StatusTextReset(int slot) override { status.append(QString::number(slot) + QStringLiteral("-")); }
    QStringList status;
};

TEST_F(SerienEmailTest, TheDialogSendsFromTheKeyboardListsEachResultAndRetries)
{
    PythonPeer smtp(mailPeers,
                    {QStringLiteral("smtp"), serverDir.path(), QStringLiteral("failonce=k3@verein.test")});
    SettingsStore::writeString(QStringLiteral("SerienEmail"), QStringLiteral("Zertifikate"),
                               serverDir.file(QStringLiteral("cert.pem")));
    TempDir files;
    const QString anhang = files.file(QStringLiteral("Zeitplan.txt"));
    {
        QFile f(anhang);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Samstag 9 Uhr");
    }
    // The dialog is not handed this object, yet its status texts arrive here, so the host must
    // exist before the dialog and outlive it.
    StatusHost host(*db);
    SerienEmailDaten v;
    v.smtpServer = QStringLiteral("127.0.0.1:%1").arg(smtp.port());
    v.benutzer = QStringLiteral("buero");
    v.passwort = QStringLiteral("geheim");
    // The sender's name is left out on purpose: as an empty preset it must stay open for typing.
    v.absenderEmail = QStringLiteral("buero@turnier.test");
    v.mitLogin = true;
    QStringList asked;
    // Each message box is recorded and answered with its default button, so no box waits for a
    // user.
    ScriptedMessageUi boxes([&asked](const MessageRequest& r) {
        asked.append(r.text);
        return r.defaultButton;
    });
    {
        TfrmSerienEmail dlg(v, nullptr);
        dlg.show();
        // Keyboard focus needs a window that is really shown; without the wait the keys below
        // could go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Serien-E-Mail verschicken"));
        // Presets are fixed; the account stays hidden, an empty preset stays free.
        EXPECT_FALSE(dlg.edBenutzer->isEnabled());
        EXPECT_EQ(dlg.edBenutzer->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dlg.edAbsenderName->isEnabled());
        EXPECT_TRUE(dlg.chbMitLogin->isChecked());

        // The keys go to whatever widget has the focus after the shortcut, so a shortcut leading
        // to the wrong field shows up as wrong content later.
        QTest::keyClick(&dlg, Qt::Key_N, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Turnierbuero"));
        QTest::keyClick(&dlg, Qt::Key_G, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), anhang);
        QTest::keyClick(&dlg, Qt::Key_T, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zeitplan"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab must lead from the subject to the text and not be lost on the way.
        EXPECT_EQ(QApplication::focusWidget(), dlg.meText);
        QTest::keyClicks(dlg.meText, QStringLiteral("Hallo %Name%"));
        // A button's mnemonic clicks it a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // Waits up to 10 seconds (400 times 25 ms) and stops at the first message box. qWait keeps
        // the event loop running, which the delayed click needs.
        for (int i = 0; i < 400 && asked.isEmpty(); ++i)
            QTest::qWait(25);

        // One failed: the dialog stays open and says so; the list shows every result.
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(asked.size(), 1);
        // The count covers only the server's refusal of k3, while the total of 51 includes the
        // contact that was never tried.
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Die E-Mail konnte an 1 von 51 Empfängern")))
            << asked[0].toStdString();
        EXPECT_EQ(dlg.lvErgebnis->topLevelItemCount(), 51);
        EXPECT_EQ(host.status.first(), QStringLiteral("4Stelle Verbindung zum Mail-Server her ..."));
        // The last entry must be a reset, so no text stays behind in the main window.
        EXPECT_EQ(host.status.last(), QStringLiteral("4-"));
        dlg.grab().save(QDir::tempPath() + QStringLiteral("/serienemail.png"));

        QTest::keyClick(&dlg, Qt::Key_S, Qt::AltModifier);
        // The retry also ends with a message box, this time the second one recorded.
        for (int i = 0; i < 400 && asked.size() < 2; ++i)
            QTest::qWait(25);
        // With everything that could be sent now gone, the dialog closes by itself, although one
        // contact remains invalid.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(asked.size(), 2);
        // The closing message names the contact left out, since closing the dialog also removes
        // the result list.
        EXPECT_TRUE(asked[1].contains(QStringLiteral("Eva"))) << asked[1].toStdString();
    }
    // 49 from the first run and one from the retry.
    EXPECT_EQ(mails(serverDir.path()).size(), 50);
    const QByteArray first = readFile(serverDir.path() + QStringLiteral("/mail/001.eml"));
    EXPECT_TRUE(first.contains("filename=\"Zeitplan.txt\"")) << first.toStdString();
    // The 13 bytes encode to 20 characters, short enough to stand on one line, so the text can be
    // searched for unbroken.
    EXPECT_TRUE(first.contains(QByteArray("Samstag 9 Uhr").toBase64()));
    // Subject, text and attachment come back with the next dialog; presets do not.
    TfrmSerienEmail again(SerienEmailDaten{}, nullptr);
    // The second dialog gets no presets, so these values can only come from what the first one
    // stored in the settings directory of this test.
    EXPECT_EQ(again.edBetreff->text(), QStringLiteral("Zeitplan"));
    EXPECT_EQ(again.meText->toPlainText(), QStringLiteral("Hallo %Name%"));
    EXPECT_EQ(again.edAnhang->text(), anhang);
    // The account came from the presets and must not be stored; without a preset the field is open
    // for typing.
    EXPECT_TRUE(again.edBenutzer->text().isEmpty());
    EXPECT_TRUE(again.edBenutzer->isEnabled());
}

TEST(SerienEmailText, PlaceholderAndAddressRules)
{
    struct Case {
        QString text, name, expected;
    };
    // The last case shows that a name is inserted literally: "\1" and "$1" are not taken as
    // references to a match, and a "%Name%" inside the name is not replaced again. An empty name
    // leaves the text around the placeholder as it is.
    for (const Case& c :
         {Case{QStringLiteral("Hallo %Name%"), QStringLiteral("Eva"), QStringLiteral("Hallo Eva")},
          Case{QStringLiteral("%name%/%NAME%"), QStringLiteral("A"), QStringLiteral("A/A")},
          Case{QStringLiteral("Hallo %Name%!"), QString(), QStringLiteral("Hallo !")},
          Case{QStringLiteral("%Name%"), QStringLiteral("\\1 $1 %Name%"), QStringLiteral("\\1 $1 %Name%")}})
        EXPECT_EQ(SerienEmail::textFor(c.text, c.name), c.expected) << c.text.toStdString();
    EXPECT_EQ(SerienEmail::plainAddress(QStringLiteral("MAILTO:a@b.de")), QStringLiteral("a@b.de"));

    MailMessage m{QStringLiteral("Büro"),
                  QStringLiteral("b@t.de"),
                  QStringLiteral("Eva"),
                  QStringLiteral("e@t.de"),
                  QStringLiteral("Betreff"),
                  QStringLiteral("Text"),
                  {},
                  {}};
    // The unchanged message must be accepted first, so that each rejection below can be put down
    // to the one field changed.
    EXPECT_TRUE(m.problem().isEmpty());
    // A line break would start a new header, and a space, a missing @ or angle brackets of its own
    // don't make a plain address.
    for (const QString& bad : {QStringLiteral("e@t.de\r\nBcc: x@y"), QStringLiteral("a b@t.de"),
                               QStringLiteral("ohne-at"), QStringLiteral("<e@t.de>")}) {
        m.toAddress = bad;
        EXPECT_FALSE(m.problem().isEmpty()) << bad.toStdString();
    }
    // The valid address is restored so that only the subject can cause the next rejection.
    m.toAddress = QStringLiteral("e@t.de");
    m.subject = QStringLiteral("Hallo\nBcc: x@y");
    EXPECT_FALSE(m.problem().isEmpty());
    // A name in plain ASCII is quoted and not encoded, with a backslash before each quotation mark
    // inside it.
    EXPECT_EQ(MailMessage::mailbox(QStringLiteral("Eva \"E\" Muster"), QStringLiteral("e@t.de")),
              QByteArray("\"Eva \\\"E\\\" Muster\" <e@t.de>"));
}
} // namespace
