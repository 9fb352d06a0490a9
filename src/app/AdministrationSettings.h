#pragma once

#include <QString>

#include <functional>
#include <optional>

// What an administrator fixes for a workplace, kept under "TfrmAdministration" as
// "<control>.<property>" (the dialog's property store; the grids read the table options there).
// The mail-server fields are stored encrypted (EncryptSetting) and held here as plain text. The
// administration password is never stored in a readable form: only a salted Argon2id hash.
class AdministrationSettings {
public:
    static constexpr const char* StoreKey = "TfrmAdministration";

    // Table handling
    bool TabellenSpaltenTauschen = true;
    bool TabellenSpaltenGroesse = true;
    bool TabellenSpaltenSortierbar = true;
    bool TabellenSpaltenAktivierbar = true;
    // Network
    bool NetzwerkMenuSperren = false;
    // Serial e-mail
    QString SMTPServer;
    QString Pop3Server;
    QString Benutzer;
    QString MailPasswort;
    QString AbsenderName;
    QString AbsenderEmail;
    bool MitAbruf = false;
    bool MitLogin = false;

    static AdministrationSettings& current();

    // Reads everything; a password kept by an older installation as encrypted text is turned into
    // a hash and stored so.
    void load();
    // Stores everything but the password, which setPasswort stores.
    void store() const;

    // The password: empty, or two double-quote characters, means none.
    bool passwortGesetzt() const { return !m_passwortHash.isEmpty(); }
    bool passwortPruefen(const QString& typed) const;
    void setPasswort(const QString& plain);

    // The command "Administration": true when the dialog may open. prompt asks for the password
    // and returns nothing when the user cancelled; it is only called when a password is set.
    bool loginErlaubt(const std::function<std::optional<QString>()>& prompt) const;

    static bool meansNoPassword(const QString& text);
    static QString hashPassword(const QString& plain);
    static bool checkHash(const QString& plain, const QString& hash);

private:
    QString m_passwortHash;
};
