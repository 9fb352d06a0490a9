/*
 * Pins the exact output of the settings encryption, because text that is already stored can be
 * read back only while key and algorithm stay the same. Most tests go through EncryptSetting and
 * DecryptSetting; one uses TDECEnc directly to set another password.
 */
#include "common/TDECEnc.h"

#include <gtest/gtest.h>

namespace {
// Made with an independent implementation: make_encryption_vectors.py (pycryptodome, hashlib).
struct Vector {
    const char* plain;
    const char* base64;
};
const Vector vectors[] = {
    {"", ""},
    {"a", "Xg=="},
    {"smtp.example.org", "TM/gZjgmUua7kYH+IIeF2g=="},
    {"Passwort123!", "b13tcmrs43bLbL+p"},
    {"Grüße aus Köln – Öl & Ähre", "eEv96yz2M3tq5QtVwjeNtXYaKr47PPdAvObFbcB2H41f"},
    {"Eine etwas längere Einstellung mit vielen Zeichen, damit mehr als ein Schlüsselblock läuft.",
     "els+cSzS3oDybW5JvGPNBSGFUJojW99a1cXpApnzQewWfJh1ZTDu8zyQFcjtahqllGmqVGJ0hdfLQ80wKlm4qmXVEP65WQ2f/"
     "vIMj0Wsu63pXSS+"
     "S8qGFS8Akdc+0g=="},
};
} // namespace

TEST(SettingsEncryption, MatchesIndependentKnownAnswers)
{
    for (const Vector& v : vectors) {
        // Encryption works on the UTF-8 bytes: the 26 characters of the Köln text are 33 bytes and
        // so give 44 Base64 characters.
        const QString plain = QString::fromUtf8(v.plain);
        EXPECT_EQ(EncryptSetting(plain), QString::fromLatin1(v.base64)) << v.plain;
        EXPECT_EQ(DecryptSetting(QString::fromLatin1(v.base64)), plain) << v.plain;
    }
}

TEST(SettingsEncryption, PassPhraseChangesTheResult)
{
    TDECEnc enc;
    enc.setPassword("abcdefghijklmnop");
    EXPECT_EQ(enc.EncryptString("a"), QStringLiteral("0A=="));
}

TEST(SettingsEncryption, LengthAndRepeatability)
{
    for (int n = 0; n < 40; ++n) {
        const QString plain(n, QLatin1Char('x'));
        const QString once = EncryptSetting(plain);
        // One byte out for each byte in, then Base64 in groups of three: n = 4 gives 4 * 2 = 8
        // characters, and n = 0 gives none.
        EXPECT_EQ(once.size(), 4 * ((n + 2) / 3)) << n;
        EXPECT_EQ(EncryptSetting(plain), once) << n;
    }
}

TEST(SettingsEncryption, BadInputGivesDefinedResults)
{
    // Not Base64 at all, wrong length, and Base64 that decrypts to invalid UTF-8.
    EXPECT_EQ(DecryptSetting(QStringLiteral("%%%not base64%%%")), QString());
    // QString's == treats null and empty as equal, so this accepts either, unlike the isNull check
    // below.
    EXPECT_EQ(DecryptSetting(QStringLiteral("Xg=x")), QString());
    const QString garbage = DecryptSetting(QStringLiteral("/////////////w=="));
    EXPECT_FALSE(garbage.isNull());
    EXPECT_EQ(garbage.toUtf8().size() > 0, true);
}
