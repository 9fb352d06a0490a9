/*
 * Turns text into Base64 cipher text and back, with a key derived from a pass phrase and a seed. A
 * TDECEnc takes its start vector and seed from EncryptionConstants and needs setPassword() before
 * it is used. Both directions meet in crypt(), which derives the key and builds a new cipher for
 * each call, so no cipher state passes from one text to the next. EncryptSetting and
 * DecryptSetting wrap these steps and read the constants from the settings each time.
 */
#include "common/TDECEnc.h"

#include "common/SettingsStore.h"

#include <botan/cipher_mode.h>
#include <botan/exceptn.h>
#include <botan/kdf.h>
#include <botan/system_rng.h>

namespace {
constexpr std::size_t blowfishKeyBytes = 56;
const QString constantsSection = QStringLiteral("Verschluesselung");

std::vector<std::uint8_t> bytes(const QByteArray& a)
{
    return {a.begin(), a.end()};
}
} // namespace

EncryptionConstants EncryptionConstants::defaults()
{
    return {QByteArrayLiteral("Nv8#qZ2p"),
            QByteArrayLiteral("lunge circle horse vaulter 1952 barrel arena mat"),
            QByteArrayLiteral("kreisvoltigierer")};
}

// Each constant falls back to its default on its own when its setting is missing, so an
// installation can name just one of them.
EncryptionConstants EncryptionConstants::fromSettings()
{
    const EncryptionConstants d = defaults();
    EncryptionConstants c;
    c.iv =
        SettingsStore::readString(constantsSection, QStringLiteral("IV"), QString::fromLatin1(d.iv)).toUtf8();
    c.seed = SettingsStore::readString(constantsSection, QStringLiteral("Seed"), QString::fromLatin1(d.seed))
                 .toUtf8();
    c.passPhrase = SettingsStore::readString(constantsSection, QStringLiteral("Passphrase"),
                                             QString::fromLatin1(d.passPhrase))
                       .toUtf8();
    // CFB needs a start vector of exactly one Blowfish block. The size is counted in UTF-8 bytes:
    // eight characters with one umlaut among them make 9 bytes, and the default is used instead.
    if (c.iv.size() != 8)
        c.iv = d.iv;
    return c;
}

TDECEnc::TDECEnc() : TDECEnc(EncryptionConstants::defaults()) {}

TDECEnc::TDECEnc(const EncryptionConstants& constants) : FIV(constants.iv), m_seed(constants.seed)
{
    std::uint8_t filler = 0;
    Botan::system_rng().randomize(&filler, 1);
    FFiller = filler;
}

QByteArray TDECEnc::DeriveKey() const
{
    // KDF1 of ISO 18033-2: SHA-256(pass phrase || counter as 32-bit big-endian || seed) for
    // counter 0, 1, ..., concatenated and cut to Blowfish's 56 key bytes.
    std::unique_ptr<Botan::KDF> kdf = Botan::KDF::create_or_throw("KDF1-18033(SHA-256)");
    const auto secret = bytes(FPassword);
    const auto seed = bytes(m_seed);
    // SHA-256 gives 32 bytes a round, so the 56 bytes are the whole first hash and the first 24
    // bytes of the second.
    const Botan::secure_vector<std::uint8_t> key =
        kdf->derive_key(blowfishKeyBytes, secret.data(), secret.size(), nullptr, 0, seed.data(), seed.size());
    return QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
}

// Encrypts or decrypts, depending on the flag. CFB with 8-bit segments works byte by byte and
// needs no padding, so the output is as long as the input.
QByteArray TDECEnc::crypt(const QByteArray& input, bool encrypt) const
{
    if (input.isEmpty())
        return {};
    auto mode = Botan::Cipher_Mode::create_or_throw("Blowfish/CFB(8)",
                                                    encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
    const QByteArray key = DeriveKey();
    mode->set_key(reinterpret_cast<const std::uint8_t*>(key.constData()),
                  static_cast<std::size_t>(key.size()));
    // The key must be set before start(), which takes the start vector; finish() then replaces the
    // buffer's content with the result.
    mode->start(reinterpret_cast<const std::uint8_t*>(FIV.constData()), static_cast<std::size_t>(FIV.size()));
    Botan::secure_vector<std::uint8_t> buf(input.begin(), input.end());
    mode->finish(buf);
    return QByteArray(reinterpret_cast<const char*>(buf.data()), static_cast<qsizetype>(buf.size()));
}

QString TDECEnc::EncryptString(const QByteArray& PlainText) const
{
    const QByteArray cipher = crypt(PlainText, true);
    if (cipher.isEmpty())
        return {};
    // Base64 makes the bytes storable as text: 5 bytes of plain text give 5 cipher bytes and 8
    // characters.
    return QString::fromLatin1(cipher.toBase64());
}

QByteArray TDECEnc::DecryptString(const QString& ENC_Base64String) const
{
    // Characters outside Latin-1 turn into "?", which is not in the Base64 alphabet, so the strict
    // decoding below refuses them.
    const QByteArray text = ENC_Base64String.trimmed().toLatin1();
    // Strict: a text that is not Base64 (bad characters, misplaced padding, wrong length) has
    // no defined plain text, so it decrypts to nothing rather than to garbage.
    if (text.isEmpty() || text.size() % 4 != 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    // An empty result can therefore mean an empty text as well as one that was not Base64.
    return crypt(*decoded, false);
}

QString EncryptSetting(const QString& text)
{
    const EncryptionConstants c = EncryptionConstants::fromSettings();
    TDECEnc enc(c);
    enc.setPassword(c.passPhrase);
    return enc.EncryptString(text.toUtf8());
}

QString DecryptSetting(const QString& text)
{
    // The constants must be the same as when the text was encrypted; changing them in the settings
    // in between makes older texts unreadable.
    const EncryptionConstants c = EncryptionConstants::fromSettings();
    TDECEnc enc(c);
    enc.setPassword(c.passPhrase);
    return QString::fromUtf8(enc.DecryptString(text));
}
