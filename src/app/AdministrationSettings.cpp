/*
 * Carries an administrator's options between memory and the settings store, and checks the
 * password that guards them. The shared object from current holds defaults until load fills it;
 * store writes the options back, while setPasswort hashes and writes the password at once. A login
 * runs from loginErlaubt through passwortPruefen to checkHash.
 */
#include "app/AdministrationSettings.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "common/TDECEnc.h"

#include <botan/argon2.h>
#include <botan/system_rng.h>

namespace {
// Tells a stored hash from the older encrypted text in load, and lets checkHash turn down anything
// else before parsing.
const QString hashPrefix = QStringLiteral("$argon2");
const QString storeKey = QLatin1String(AdministrationSettings::StoreKey);

// The dialog's property store: one value per control and property, "<control>.<property>".
QString name(const char* component, const char* property)
{
    return QLatin1String(component) + QLatin1Char('.') + QLatin1String(property);
}

QString readText(const char* component)
{
    return SettingsStore::readString(storeKey, name(component, "text"));
}

void writeText(const char* component, const QString& value)
{
    SettingsStore::writeString(storeKey, name(component, "text"), value);
}

bool readChecked(const char* component, bool def)
{
    return RegReadBool(storeKey, name(component, "checked"), def);
}

void writeChecked(const char* component, bool value)
{
    RegWriteBool(storeKey, name(component, "checked"), value);
}

// Argon2id with the memory and time costs recommended for interactive logins.
constexpr std::size_t argonParallelism = 1;
// 19456 KiB is 19 MiB for each hash or check. The costs are written into the hash string, so
// changing them affects new hashes only and existing ones still verify.
constexpr std::size_t argonMemoryKiB = 19456;
constexpr std::size_t argonPasses = 2;
constexpr std::uint8_t argon2id = 2;
} // namespace

AdministrationSettings& AdministrationSettings::current()
{
    static AdministrationSettings instance;
    return instance;
}

bool AdministrationSettings::meansNoPassword(const QString& text)
{
    // The literal is two quote characters, so a single space still counts as a password.
    return text.isEmpty() || text == QLatin1String("\"\"");
}

QString AdministrationSettings::hashPassword(const QString& plain)
{
    // The length passed on counts UTF-8 bytes, not characters: "ä" is one character but two bytes.
    // checkHash must encode the same way or no password would match.
    const QByteArray utf8 = plain.toUtf8();
    Botan::System_RNG rng;
    // Each call draws a new random salt, so hashing one password twice gives different strings;
    // compare through checkHash, never by equality.
    const std::string phc =
        Botan::argon2_generate_pwhash(utf8.constData(), static_cast<std::size_t>(utf8.size()), rng,
                                      argonParallelism, argonMemoryKiB, argonPasses, argon2id);
    return QString::fromStdString(phc);
}

bool AdministrationSettings::checkHash(const QString& plain, const QString& hash)
{
    if (!hash.startsWith(hashPrefix))
        return false;
    const QByteArray utf8 = plain.toUtf8();
    try {
        return Botan::argon2_check_pwhash(utf8.constData(), static_cast<std::size_t>(utf8.size()),
                                          hash.toStdString());
    }
    catch (const std::exception&) {
        return false; // a damaged stored hash matches nothing
    }
}

void AdministrationSettings::load()
{
    // The fallbacks here and below equal the initial values in the header; change both together.
    TabellenSpaltenTauschen = readChecked("chbTabellenSpaltenTauschen", true);
    TabellenSpaltenGroesse = readChecked("chbTabellenSpaltenGroesse", true);
    TabellenSpaltenSortierbar = readChecked("chbTabellenSpaltenSortierbar", true);
    TabellenSpaltenAktivierbar = readChecked("chbTabellenSpaltenAktivierbar", true);
    NetzwerkMenuSperren = readChecked("chbNetzwerkMenuSperren", false);
    SMTPServer = DecryptSetting(readText("edSMTPServer"));
    Pop3Server = DecryptSetting(readText("edPop3Server"));
    Benutzer = DecryptSetting(readText("edBenutzer"));
    MailPasswort = DecryptSetting(readText("edMailPasswort"));
    AbsenderName = readText("edAbsenderName");
    AbsenderEmail = readText("edAbsenderEmail");
    MitAbruf = readChecked("chbMitAbruf", false);
    MitLogin = readChecked("chbMitLogin", false);

    const QString stored = readText("edPasswort");
    // An empty entry means no password and must not reach decryption. Older text goes through
    // setPasswort, which overwrites the entry, so the next load finds a hash or an empty value.
    if (stored.isEmpty() || stored.startsWith(hashPrefix)) {
        m_passwortHash = stored;
    }
    else {
        // Older installations kept the password as encrypted text.
        setPasswort(DecryptSetting(stored));
    }
}

void AdministrationSettings::store() const
{
    writeChecked("chbTabellenSpaltenTauschen", TabellenSpaltenTauschen);
    writeChecked("chbTabellenSpaltenGroesse", TabellenSpaltenGroesse);
    writeChecked("chbTabellenSpaltenSortierbar", TabellenSpaltenSortierbar);
    writeChecked("chbTabellenSpaltenAktivierbar", TabellenSpaltenAktivierbar);
    writeChecked("chbNetzwerkMenuSperren", NetzwerkMenuSperren);
    // The four encrypted fields must match those load decrypts; the sender's name and address are
    // plain on both sides.
    writeText("edSMTPServer", EncryptSetting(SMTPServer));
    writeText("edPop3Server", EncryptSetting(Pop3Server));
    writeText("edBenutzer", EncryptSetting(Benutzer));
    writeText("edMailPasswort", EncryptSetting(MailPasswort));
    writeText("edAbsenderName", AbsenderName);
    writeText("edAbsenderEmail", AbsenderEmail);
    writeChecked("chbMitAbruf", MitAbruf);
    writeChecked("chbMitLogin", MitLogin);
}

void AdministrationSettings::setPasswort(const QString& plain)
{
    // Clearing the password writes an empty string, which load reads back as none.
    m_passwortHash = meansNoPassword(plain) ? QString() : hashPassword(plain);
    writeText("edPasswort", m_passwortHash);
}

bool AdministrationSettings::passwortPruefen(const QString& typed) const
{
    // Without a password any text passes; the test comes first because checkHash rejects an empty
    // hash.
    return !passwortGesetzt() || checkHash(typed, m_passwortHash);
}

bool AdministrationSettings::loginErlaubt(const std::function<std::optional<QString>()>& prompt) const
{
    if (!passwortGesetzt())
        return true;
    const std::optional<QString> typed = prompt();
    // A cancelled prompt refuses entry, whereas an empty answer is still checked against the hash.
    return typed && passwortPruefen(*typed);
}
