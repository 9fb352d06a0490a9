#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The three constants of the settings encryption. Stored settings, contact data and update lists
// can only be read with the values they were written with, so the defaults never change; an
// installation may still name other values in the settings store (section "Verschluesselung").
struct EncryptionConstants {
    QByteArray iv;         // 8 printable ASCII characters: one Blowfish block
    QByteArray seed;       // 48 characters, the key-derivation seed
    QByteArray passPhrase; // 16 lower-case letters, used by EncryptSetting/DecryptSetting

    static EncryptionConstants defaults();
    static EncryptionConstants fromSettings();
};

// Text encryption for stored settings and contact fields: Blowfish in CFB mode with 8-bit
// segments, the 56-byte key derived by KDF1 (ISO 18033) with SHA-256, the result as Base64.
class TDECEnc {
public:
    TDECEnc();
    explicit TDECEnc(const EncryptionConstants& constants);

    void setPassword(const QByteArray& utf8PassPhrase) { FPassword = utf8PassPhrase; }

    // UTF-8 bytes in, Base64 text out; the same plain text always gives the same result.
    QString EncryptString(const QByteArray& PlainText) const;
    // Base64 text in, bytes out. Text that is not Base64 gives an empty result.
    QByteArray DecryptString(const QString& ENC_Base64String) const;

private:
    QByteArray DeriveKey() const;
    QByteArray crypt(const QByteArray& input, bool encrypt) const;

    QByteArray FIV;
    QByteArray m_seed;
    QByteArray FPassword;
    std::uint8_t FFiller = 0; // has no effect: the vector fills the whole block
};

// Encrypt/decrypt a setting with the program's fixed pass phrase. A decrypted value that is not
// valid UTF-8 has its bad sequences replaced; text that is not Base64 decrypts to "".
QString EncryptSetting(const QString& text);
QString DecryptSetting(const QString& text);
