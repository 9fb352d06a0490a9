/*
 * Builds the administration dialog and its password prompt, and moves values between the fields
 * and the settings object. execWithLogin() is the guarded way in: it lets the settings decide on
 * the login, refills the fields and shows the dialog. OK applies the network lock, stores the
 * fields and accepts; cancelling reloads the stored values over whatever was typed. The
 * administration password takes a path of its own, since its field is not filled from the
 * settings.
 */
#include "app/TfrmAdministration.h"

#include "app/AdministrationSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Makes a named line edit. Masking changes only what is displayed; text() still returns what was
// typed.
QLineEdit* edit(const char* name, QWidget* parent, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox* box(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Shown as placeholder in the empty password field while a password is set, since the field itself
// cannot show that there is one.
const QString passwortGesetztHinweis = QStringLiteral("(gesetzt – leer lassen, um es zu behalten)");
} // namespace

// The prompt only collects the text and does not check it; execWithLogin() reads edPasswort after
// the dialog was accepted.
TfrmAdministrationLogin::TfrmAdministrationLogin(QWidget* parent) : TfrmBasisDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAdministrationLogin"));
    setWindowTitle(QStringLiteral("Administration - Login"));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Bitte geben Sie das Passwort ein:"), Body()));
    // Has the same object name as the password field of the administration dialog, so a search by
    // name has to start from the right dialog.
    edPasswort = edit("edPasswort", Body(), true);
    layout->addWidget(edPasswort);
    FormCreate();
}

// Builds all fields first and fills them afterwards: RestoreSettings() writes to the fields of
// both tabs, so a new field must be created before FormCreate() is called. An empty
// applyNetworkLock is allowed and means that nothing is locked from here.
TfrmAdministration::TfrmAdministration(AdministrationSettings& settings,
                                       std::function<void(bool)> applyNetworkLock, QWidget* parent)
    : TfrmBasisDialog(parent), m_settings(settings), m_applyNetworkLock(std::move(applyNetworkLock))
{
    setObjectName(QStringLiteral("TfrmAdministration"));
    setWindowTitle(QStringLiteral("Administration"));

    auto* tabs = new QTabWidget(Body());
    auto* allgemein = new QWidget(tabs);
    auto* aLayout = new QVBoxLayout(allgemein);
    auto* pwForm = new QFormLayout;
    // The password is typed masked and never shown: only a hash of it is kept.
    edPasswort = edit("edPasswort", allgemein, true);
    pwForm->addRow(QStringLiteral("Passwort (nicht erforderlich)"), edPasswort);
    aLayout->addLayout(pwForm);
    auto* tabellen = new QGroupBox(QStringLiteral("Tabellen-Behandlung"), allgemein);
    auto* tLayout = new QVBoxLayout(tabellen);
    chbTabellenSpaltenTauschen =
        box("chbTabellenSpaltenTauschen", QStringLiteral("Tabellen-Spalten verschiebbar"), tabellen);
    chbTabellenSpaltenGroesse =
        box("chbTabellenSpaltenGroesse", QStringLiteral("Größe der Tabellen-Spalten änderbar"), tabellen);
    chbTabellenSpaltenSortierbar =
        box("chbTabellenSpaltenSortierbar", QStringLiteral("Sortierung kann geändert werden"), tabellen);
    chbTabellenSpaltenAktivierbar =
        box("chbTabellenSpaltenAktivierbar", QStringLiteral("Spalten de- / aktivierbar"), tabellen);
    for (QCheckBox* c : {chbTabellenSpaltenTauschen, chbTabellenSpaltenGroesse, chbTabellenSpaltenSortierbar,
                         chbTabellenSpaltenAktivierbar})
        tLayout->addWidget(c);
    aLayout->addWidget(tabellen);
    auto* netz = new QGroupBox(QStringLiteral("Netzwerk"), allgemein);
    auto* nLayout = new QVBoxLayout(netz);
    chbNetzwerkMenuSperren = box("chbNetzwerkMenuSperren", QStringLiteral("Das Menü Netzwerk sperren"), netz);
    nLayout->addWidget(chbNetzwerkMenuSperren);
    aLayout->addWidget(netz);
    // Takes up the spare height, so the groups stay at the top when the dialog is enlarged.
    aLayout->addStretch();
    tabs->addTab(allgemein, QStringLiteral("Allgemein"));

    auto* mail = new QWidget(tabs);
    auto* mLayout = new QVBoxLayout(mail);
    auto* hint = new QLabel(QStringLiteral("Wenn Sie die Daten hier eingeben, sind die Felder im Fenster für "
                                           "den E-Mail-Versand nicht einsehbar und "
                                           "nicht editierbar. Die Daten werden verschlüsselt in der Registry "
                                           "gespeichert. Sie können auch einzelne "
                                           "Felder vorbelegen und z.B. das Passwort weglassen."),
                            mail);
    // Without wrapping, the long text would stand on one line and force the dialog to that width.
    hint->setWordWrap(true);
    mLayout->addWidget(hint);
    auto* form = new QFormLayout;
    edSMTPServer = edit("edSMTPServer", mail);
    edPop3Server = edit("edPop3Server", mail);
    edBenutzer = edit("edBenutzer", mail);
    // Masked like the administration password, but filled from the settings in RestoreSettings(),
    // so an unchanged field writes the same value back.
    edMailPasswort = edit("edMailPasswort", mail, true);
    edAbsenderName = edit("edAbsenderName", mail);
    edAbsenderEmail = edit("edAbsenderEmail", mail);
    form->addRow(QStringLiteral("SMTP-Server"), edSMTPServer);
    form->addRow(QStringLiteral("POP3-Server"), edPop3Server);
    form->addRow(QStringLiteral("Benutzer"), edBenutzer);
    form->addRow(QStringLiteral("Passwort"), edMailPasswort);
    form->addRow(QStringLiteral("Absender (Name)"), edAbsenderName);
    form->addRow(QStringLiteral("Absender (E-Mail)"), edAbsenderEmail);
    mLayout->addLayout(form);
    chbMitAbruf =
        box("chbMitAbruf", QStringLiteral("Postfach muss vor dem Senden geprüft werden (z.B. Strato)"), mail);
    chbMitLogin = box("chbMitLogin", QStringLiteral("Versenden erfordert Passwort"), mail);
    mLayout->addWidget(chbMitAbruf);
    mLayout->addWidget(chbMitLogin);
    mLayout->addStretch();
    tabs->addTab(mail, QStringLiteral("Serien-E-Mail"));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    resize(460, 400);

    // Creation: restore, then the role lock.
    FormCreate();
    // Reports the restored state of the box to the owner, so the lock takes effect as soon as the
    // dialog is created and not only after an OK.
    ApplyNetworkLock();
}

// The lock is taken from the check box and not from the settings, so it does not depend on the
// store that follows. accept() comes last because it ends the modal run, and the caller should
// then find the values stored.
void TfrmAdministration::btnOKClick()
{
    ApplyNetworkLock();
    StoreSettings();
    accept();
}

// Leads to the override below, so the button and Esc discard the changes in the same way.
void TfrmAdministration::btnAbbruchClick()
{
    reject();
}

// The network lock needs no undoing here: ticking the box does not apply it, only creation and OK
// do.
void TfrmAdministration::reject()
{
    // Every change made in the dialog is discarded, also when Esc closes it.
    RestoreSettings();
    TfrmBasisDialog::reject();
}

// Loads the settings again before filling the fields, so values left in the settings object
// without being stored are dropped too. Each field set here has its counterpart in
// StoreSettings(); a new setting must be added to both, or it is lost on OK or shows an old value.
void TfrmAdministration::RestoreSettings()
{
    m_settings.load();
    // The password is not put into the field; the placeholder only tells whether one is set.
    edPasswort->clear();
    edPasswort->setPlaceholderText(m_settings.passwortGesetzt() ? passwortGesetztHinweis : QString());
    chbTabellenSpaltenTauschen->setChecked(m_settings.TabellenSpaltenTauschen);
    chbTabellenSpaltenGroesse->setChecked(m_settings.TabellenSpaltenGroesse);
    chbTabellenSpaltenSortierbar->setChecked(m_settings.TabellenSpaltenSortierbar);
    chbTabellenSpaltenAktivierbar->setChecked(m_settings.TabellenSpaltenAktivierbar);
    chbNetzwerkMenuSperren->setChecked(m_settings.NetzwerkMenuSperren);
    edSMTPServer->setText(m_settings.SMTPServer);
    edPop3Server->setText(m_settings.Pop3Server);
    edBenutzer->setText(m_settings.Benutzer);
    edMailPasswort->setText(m_settings.MailPasswort);
    edAbsenderName->setText(m_settings.AbsenderName);
    edAbsenderEmail->setText(m_settings.AbsenderEmail);
    chbMitAbruf->setChecked(m_settings.MitAbruf);
    chbMitLogin->setChecked(m_settings.MitLogin);
}

// Copies the fields into the settings and stores them in one call; the password follows separately
// because an empty field has a meaning of its own. With a password set, an empty field changes
// nothing, while "abc" replaces it. With none set, the field is passed on even when empty.
void TfrmAdministration::StoreSettings()
{
    m_settings.TabellenSpaltenTauschen = chbTabellenSpaltenTauschen->isChecked();
    m_settings.TabellenSpaltenGroesse = chbTabellenSpaltenGroesse->isChecked();
    m_settings.TabellenSpaltenSortierbar = chbTabellenSpaltenSortierbar->isChecked();
    m_settings.TabellenSpaltenAktivierbar = chbTabellenSpaltenAktivierbar->isChecked();
    m_settings.NetzwerkMenuSperren = chbNetzwerkMenuSperren->isChecked();
    m_settings.SMTPServer = edSMTPServer->text();
    m_settings.Pop3Server = edPop3Server->text();
    m_settings.Benutzer = edBenutzer->text();
    m_settings.MailPasswort = edMailPasswort->text();
    m_settings.AbsenderName = edAbsenderName->text();
    m_settings.AbsenderEmail = edAbsenderEmail->text();
    m_settings.MitAbruf = chbMitAbruf->isChecked();
    m_settings.MitLogin = chbMitLogin->isChecked();
    m_settings.store();
    // An empty field keeps the password; two double quotes remove it.
    if (!edPasswort->text().isEmpty() || !m_settings.passwortGesetzt())
        m_settings.setPasswort(edPasswort->text());
    // The dialog object can be shown again, so the typed password must not stay in the field, and
    // the hint has to follow a password just set or removed.
    edPasswort->clear();
    edPasswort->setPlaceholderText(m_settings.passwortGesetzt() ? passwortGesetztHinweis : QString());
}

void TfrmAdministration::ApplyNetworkLock()
{
    if (m_applyNetworkLock)
        m_applyNetworkLock(chbNetzwerkMenuSperren->isChecked());
}

// Returns the result of the administration dialog, or Rejected when the login fails. showModal
// runs both dialogs, so a caller can supply its own way of showing them.
int TfrmAdministration::execWithLogin(const std::function<int(QDialog&)>& showModal)
{
    // The settings call this function when they want a password. An empty optional means the
    // prompt was cancelled, which differs from an accepted prompt with nothing typed. The text is
    // returned as a copy because the prompt is destroyed on return.
    const bool allowed = m_settings.loginErlaubt([&]() -> std::optional<QString> {
        TfrmAdministrationLogin login(parentWidget());
        if (showModal(login) != QDialog::Accepted)
            return std::nullopt;
        return login.edPasswort->text();
    });
    if (!allowed)
        return QDialog::Rejected; // a wrong password opens nothing and says nothing
    // Done only after the login and on each opening, so the dialog starts from the stored values,
    // even if they changed since it was created.
    RestoreSettings();
    return showModal(*this);
}
