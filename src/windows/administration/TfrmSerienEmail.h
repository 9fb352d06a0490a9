#pragma once

#include "administration/SerienEmail.h"
#include "forms/TfrmBasisDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// "Serien-E-Mail verschicken": server, sender, subject, text and attachment; "&Senden" mails every
// contact person of the participants. The result per recipient is listed; after a failure the
// dialog stays open and "&Senden" serves only the recipients not yet reached.
class TfrmSerienEmail : public TfrmBasisDialog {
    Q_OBJECT
public:
    static const QString Titel;
    static const QString Hinweis;
    static const QString FrageUnverschluesselt;

    // vorgaben: the administration dialog's presets (server, account, sender, the two boxes; it
    // keeps them encrypted). A preset that is not empty fixes its field.
    explicit TfrmSerienEmail(const SerienEmailDaten& vorgaben, QWidget* parent = nullptr);

    QLineEdit* edSMTPServer;
    QLineEdit* edPop3Server;
    QLineEdit* edBenutzer;
    QLineEdit* edPasswort;
    QLineEdit* edAbsenderName;
    QLineEdit* edAbsenderEmail;
    QLineEdit* edAnhang;
    QCheckBox* chbMitAbruf;
    QCheckBox* chbMitLogin;
    QLineEdit* edBetreff;
    QPlainTextEdit* meText;
    QTreeWidget* lvErgebnis;

    const QList<MailRecipient>& empfaenger() const { return m_recipients; }
    SerienEmailDaten daten() const;

protected:
    void btnOKClick() override;

private:
    void edAnhangPropertiesButtonClick();
    void zeigeErgebnis(const MailRecipient& r);

    QList<MailRecipient> m_recipients;
    bool m_gelesen = false;
};
