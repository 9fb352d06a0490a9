#pragma once

#include <QDialog>

#include <functional>

class AdministrationSettings;
class QCheckBox;
class QLineEdit;

// The administration password prompt.
class TfrmAdministrationLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdministrationLogin(QWidget* parent = nullptr);
    QLineEdit* edPasswort;
};

// Workplace settings an administrator fixes: password, table handling, the lock of the
// workplace-role buttons, the mail-server data of the serial e-mail.
class TfrmAdministration : public QDialog {
    Q_OBJECT
public:
    // applyNetworkLock receives "Das Menü Netzwerk sperren" (the main window's role buttons).
    TfrmAdministration(AdministrationSettings& settings, std::function<void(bool)> applyNetworkLock,
                       QWidget* parent = nullptr);

    // The dialog's controls from the settings, and back.
    void RestoreSettings();
    void StoreSettings();
    void ApplyNetworkLock();

    // The command "Administration": asks for the password when one is set, then shows the dialog.
    // Returns the dialog's result; Rejected when the login failed or was cancelled.
    int execWithLogin(const std::function<int(QDialog&)>& showModal);

    QLineEdit* edPasswort;
    QLineEdit* edSMTPServer;
    QLineEdit* edPop3Server;
    QLineEdit* edBenutzer;
    QLineEdit* edMailPasswort;
    QLineEdit* edAbsenderName;
    QLineEdit* edAbsenderEmail;
    QCheckBox* chbTabellenSpaltenTauschen;
    QCheckBox* chbTabellenSpaltenGroesse;
    QCheckBox* chbTabellenSpaltenSortierbar;
    QCheckBox* chbTabellenSpaltenAktivierbar;
    QCheckBox* chbNetzwerkMenuSperren;
    QCheckBox* chbMitAbruf;
    QCheckBox* chbMitLogin;

private:
    AdministrationSettings& m_settings;
    std::function<void(bool)> m_applyNetworkLock;
};
