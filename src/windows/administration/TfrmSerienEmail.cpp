/*
 * Collects server, sender and message in form fields and hands them to SerienEmail::send, which
 * does the mailing. The constructor builds the form and lets the presets lock their fields;
 * daten() turns the fields back into a plain value on each click. btnOKClick reads the recipients
 * once into m_recipients, whose order the result rows copy, so zeigeErgebnis can find a
 * recipient's row by its position. The states kept in that list carry over from one click to the
 * next and decide whether the dialog closes or stays open for another attempt.
 */
#include "windows/administration/TfrmSerienEmail.h"

#include "common/CommonRoutines.h"
#include "forms/FormsHost.h"
#include "transfer/CurlEasy.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString TfrmSerienEmail::Titel = QStringLiteral("Serien-E-Mail verschicken");
const QString TfrmSerienEmail::Hinweis =
    QStringLiteral("Wenn Sie %Name% in den Text einbauen, wird dieser Platzhalter durch den Namen des "
                   "Ansprechpartners ersetzt.");
// btnOKClick fills %1 with the server name that the allowPlainLogin callback receives.
const QString TfrmSerienEmail::FrageUnverschluesselt = QStringLiteral(
    "Der Mail-Server %1 bietet keine verschlüsselte Verbindung an.||Sollen Benutzer und Passwort trotzdem "
    "unverschlüsselt übertragen werden?||||Die Antwort gilt für diesen Server auch künftig.");

namespace {
QString stateText(MailRecipient::State s)
{
    // The switch has no default, so a compiler can warn when a new state lacks its text. Offen
    // leaves through the break and shares the final return.
    switch (s) {
    case MailRecipient::State::Gesendet:
        return QStringLiteral("verschickt");
    case MailRecipient::State::Ungueltig:
        return QStringLiteral("abgelehnt");
    case MailRecipient::State::Fehler:
        return QStringLiteral("Fehler");
    case MailRecipient::State::Offen:
        break;
    }
    return QStringLiteral("offen");
}

// The hourglass while the mails go out, restored however the run ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so this push needs exactly the one pop in the
    // destructor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TfrmSerienEmail::TfrmSerienEmail(const SerienEmailDaten& vorgaben, QWidget* parent) : TfrmBasisDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSerienEmail"));
    setWindowTitle(Titel);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edSMTPServer = edit("edSMTPServer");
    edPop3Server = edit("edPop3Server");
    edBenutzer = edit("edBenutzer");
    edPasswort = edit("edPasswort");
    edPasswort->setEchoMode(QLineEdit::Password);
    edAbsenderName = edit("edAbsenderName");
    edAbsenderEmail = edit("edAbsenderEmail");
    edAnhang = edit("edAnhang");
    QAction* browse =
        edAnhang->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Anhang auswählen (F4)"));
    connect(browse, &QAction::triggered, this, &TfrmSerienEmail::edAnhangPropertiesButtonClick);
    // A second action carries the key alone: added without a position, it shows no icon in the
    // edit. WidgetShortcut limits F4 to the time the attachment field has the focus.
    auto* browseKey = new QAction(edAnhang);
    browseKey->setShortcut(Qt::Key_F4);
    browseKey->setShortcutContext(Qt::WidgetShortcut);
    edAnhang->addAction(browseKey);
    connect(browseKey, &QAction::triggered, this, &TfrmSerienEmail::edAnhangPropertiesButtonClick);
    chbMitAbruf =
        new QCheckBox(QStringLiteral("Postfach muss vor dem Senden geprüft werden (z.B. Strato)"), this);
    chbMitAbruf->setObjectName(QStringLiteral("chbMitAbruf"));
    chbMitLogin = new QCheckBox(QStringLiteral("Versenden erfordert Passwort"), this);
    chbMitLogin->setObjectName(QStringLiteral("chbMitLogin"));
    edBetreff = edit("edBetreff");
    meText = new QPlainTextEdit(this);
    meText->setObjectName(QStringLiteral("meText"));
    // Tab moves on to the next control instead of putting a tab character into the mail text.
    meText->setTabChangesFocus(true);
    auto* hint = new QLabel(Hinweis, this);
    hint->setWordWrap(true);
    lvErgebnis = new QTreeWidget(this);
    lvErgebnis->setObjectName(QStringLiteral("lvErgebnis"));
    lvErgebnis->setHeaderLabels(
        {QStringLiteral("Ansprechpartner"), QStringLiteral("E-Mail"), QStringLiteral("Ergebnis")});
    lvErgebnis->setRootIsDecorated(false);
    lvErgebnis->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvErgebnis->setMinimumHeight(90);

    auto* form = new QFormLayout;
    // The buddy makes the letter marked with & in the label move the focus to the field. The label
    // gets its parent when the form layout takes it in.
    const auto row = [form](const QString& label, QWidget* w) {
        auto* l = new QLabel(label);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    row(QStringLiteral("S&MTP-Server"), edSMTPServer);
    row(QStringLiteral("P&OP3-Server"), edPop3Server);
    row(QStringLiteral("&Benutzer"), edBenutzer);
    row(QStringLiteral("&Passwort"), edPasswort);
    row(QStringLiteral("Absender (&Name)"), edAbsenderName);
    row(QStringLiteral("Absender (&E-Mail)"), edAbsenderEmail);
    form->addRow(QString(), chbMitAbruf);
    form->addRow(QString(), chbMitLogin);
    row(QStringLiteral("Anhan&g"), edAnhang);
    row(QStringLiteral("Be&treff"), edBetreff);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    // Only the mail text has a stretch factor, so it takes the extra height when the dialog grows.
    layout->addWidget(meText, 1);
    layout->addWidget(hint);
    layout->addWidget(lvErgebnis);
    btnOK()->setText(QStringLiteral("&Senden"));
    resize(560, 620);

    // Attachment, subject and text are kept with the dialog's settings.
    cxPropStore().add(edAnhang, "text");
    cxPropStore().add(edBetreff, "text");
    cxPropStore().add(meText, "plainText");
    // Comes before the presets are applied, so a preset overwrites whatever the field holds by
    // then.
    FormCreate();

    // The administration's presets fix their fields; the password and the account stay hidden.
    const auto preset = [](QLineEdit* e, const QString& value, bool masked) {
        // An empty preset leaves the field as it is and open for typing. Otherwise the field is
        // locked, and with masked set its content shows as dots, while text() still returns the
        // real value that daten() needs.
        if (value.isEmpty())
            return;
        e->setText(value);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        e->setEnabled(false);
    };
    preset(edSMTPServer, vorgaben.smtpServer, true);
    preset(edPop3Server, vorgaben.pop3Server, true);
    preset(edBenutzer, vorgaben.benutzer, true);
    preset(edPasswort, vorgaben.passwort, true);
    preset(edAbsenderName, vorgaben.absenderName, false);
    preset(edAbsenderEmail, vorgaben.absenderEmail, false);
    // Unlike the edits, both boxes take over the preset in either state and stay open to change.
    chbMitAbruf->setChecked(vorgaben.mitAbruf);
    chbMitLogin->setChecked(vorgaben.mitLogin);
}

SerienEmailDaten TfrmSerienEmail::daten() const
{
    // Blanks around servers, sender address and attachment path are dropped, as they easily slip
    // in when pasting. User and password stay exactly as typed, because a blank can belong to
    // them.
    SerienEmailDaten d;
    d.smtpServer = edSMTPServer->text().trimmed();
    d.pop3Server = edPop3Server->text().trimmed();
    d.benutzer = edBenutzer->text();
    d.passwort = edPasswort->text();
    d.absenderName = edAbsenderName->text();
    d.absenderEmail = edAbsenderEmail->text().trimmed();
    d.anhang = edAnhang->text().trimmed();
    d.betreff = edBetreff->text();
    d.text = meText->toPlainText();
    d.mitAbruf = chbMitAbruf->isChecked();
    d.mitLogin = chbMitLogin->isChecked();
    return d;
}

void TfrmSerienEmail::edAnhangPropertiesButtonClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Anhang"), edAnhang->text());
    // A cancelled file dialog returns an empty string; the attachment chosen before then stays.
    if (!file.isEmpty())
        edAnhang->setText(file);
}

void TfrmSerienEmail::zeigeErgebnis(const MailRecipient& r)
{
    // The row number is the distance from the start of the list, so r must be a reference to an
    // element of m_recipients itself and not to a copy. The third recipient gives 2, which is the
    // third row because btnOKClick adds the rows in list order.
    const int index = int(&r - m_recipients.constData());
    QTreeWidgetItem* item = lvErgebnis->topLevelItem(index);
    if (!item)
        return;
    // State Fehler with the message "Timeout" shows as "Fehler: Timeout"; without a message the
    // state stands alone.
    item->setText(2, r.meldung.isEmpty() ? stateText(r.state)
                                         : stateText(r.state) + QStringLiteral(": ") + r.meldung);
    // A long reason does not fit the column; the whole of it shows under the mouse.
    item->setToolTip(2, item->text(2));
    lvErgebnis->scrollToItem(item);
    // Lets the list repaint between two mails, since the run blocks the event loop. Mouse and key
    // input waits until later, so a second click on the send button cannot start a run inside this
    // one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmSerienEmail::btnOKClick()
{
    WaitCursor wait;
    FormsHost& host = FormsHost::current();
    try {
        // The contacts are read once; sending again serves those of this list not yet reached.
        if (!m_gelesen) {
            std::unique_ptr<QuerySource> transaction = host.NewTransaction();
            // Without a transaction nothing is marked as read, so the next click tries again.
            if (!transaction)
                return;
            m_recipients = SerienEmail::readRecipients(*transaction);
            // Set only after the read has succeeded: an exception above leaves it false and the
            // next click reads anew. Once true, the list and its states are kept, which is what
            // lets a retry skip those already served.
            m_gelesen = true;
            lvErgebnis->clear();
            // One row per recipient in list order, which zeigeErgebnis depends on. State and
            // message are shown already here, before the first mail goes out.
            for (const MailRecipient& r : std::as_const(m_recipients))
                new QTreeWidgetItem(
                    lvErgebnis, {r.name, r.email,
                                 stateText(r.state) +
                                     (r.meldung.isEmpty() ? QString() : QStringLiteral(": ") + r.meldung)});
        }
        // The callbacks refer to the host and this dialog without owning them and are meant for
        // the duration of this call. Status text 4 is set and reset through the same index.
        SerienEmail::Feedback feedback;
        feedback.statusText = [&host](const QString& text) { host.StatusTextSet(4, text); };
        feedback.statusReset = [&host] { host.StatusTextReset(4); };
        feedback.allowPlainLogin = [](const QString& server) {
            return AskWarningYesNoDefaultNo(FrageUnverschluesselt.arg(server)) == mrYes;
        };
        feedback.recipientDone = [this](const MailRecipient& r) { zeigeErgebnis(r); };
        // The fields are read afresh on each click, so a corrected server or password counts for
        // the retry.
        SerienEmail::send(m_recipients, daten(), feedback);
    }
    catch (const DatabaseError& e) {
        // All three handlers return without closing the dialog, and m_recipients keeps the states
        // reached so far for the next click.
        host.FBFehlerBehandlung(e, false);
        return;
    }
    catch (const TransferError& e) {
        ShowError(e.message());
        return;
    }
    catch (const MailSetupError& e) {
        ShowError(e.message());
        return;
    }
    // Refused recipients are left out of this count, as sending again would not change their
    // details. With 10 recipients, 2 in Fehler, 1 in Offen and 1 in Ungueltig, the warning says 3
    // of 10 and the dialog stays open.
    const int offen = SerienEmail::count(m_recipients, MailRecipient::State::Fehler) +
                      SerienEmail::count(m_recipients, MailRecipient::State::Offen);
    if (offen > 0) {
        ShowWarning(QStringLiteral("Die E-Mail konnte an %1 von %2 Empfängern nicht verschickt werden.||"
                                   "\"Senden\" verschickt sie nur an diese noch einmal.")
                        .arg(offen)
                        .arg(m_recipients.size()));
        return;
    }
    // Reached only when nothing is left to repeat. Refused recipients are named with their address
    // so the user can correct them, but they do not keep the dialog open; an empty recipient list
    // also ends here and closes it.
    QStringList abgelehnt;
    for (const MailRecipient& r : std::as_const(m_recipients))
        if (r.state == MailRecipient::State::Ungueltig)
            abgelehnt.append(r.name + QStringLiteral(" (") + r.email + QLatin1Char(')'));
    if (!abgelehnt.isEmpty())
        ShowWarning(QStringLiteral("Diese Empfänger wurden wegen ungültiger Angaben nicht angeschrieben:||") +
                    abgelehnt.join(QStringLiteral("||")));
    accept();
}
