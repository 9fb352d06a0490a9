#pragma once

#include "forms/TfrmBasisDialog.h"

#include <functional>

class AdministrationSettings;
class QCheckBox;
class QLineEdit;

// The administration password prompt.
class TfrmAdministrationLogin : public TfrmBasisDialog {
    Q_OBJECT
public:
    explicit TfrmAdministrationLogin(QWidget* parent = nullptr);
    QLineEdit* edPasswort;
};

// Workplace settings an administrator fixes: password, table handling, the lock of the
// workplace-role buttons, the mail-server data of the serial e-mail.
class TfrmAdministration : public TfrmBasisDialog {
    Q_OBJECT
public:
    // applyNetworkLock receives "Das Menü Netzwerk sperren" (the main window's role buttons).
    TfrmAdministration(AdministrationSettings& settings, std::function<void(bool)> applyNetworkLock,
                       QWidget* parent = nullptr);

    // The dialog's controls from the settings, and back.
    void RestoreSettings() override;
    void StoreSettings() override;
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

protected:
    void btnOKClick() override;
    void btnAbbruchClick() override;
    void reject() override;

private:
    AdministrationSettings& m_settings;
    std::function<void(bool)> m_applyNetworkLock;
};
