/*
 * Keeps settings as key/name pairs in one INI file, which is opened anew for each access rather
 * than held open. Reads and writes both go through open(), which first sees to the file and its
 * rights and swaps a damaged file for a fresh one. Writers then call sync() before they return, so
 * a later open(), also in another program, finds the new value. The one piece of state shared
 * between calls is the folder override, guarded by a mutex.
 */
#include "common/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {
QMutex dirMutex;
// Empty means no override: setDirectory() with an empty text goes back to the environment variable
// or the default folder.
QString overrideDir;

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void ensureOwnerOnlyFile(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Created empty with owner-only rights before QSettings ever writes it; QSettings
        // replaces the file through QSaveFile, which keeps these rights.
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    // Also runs for a file that already existed, so rights widened from outside are narrowed again
    // at each open.
    f.setPermissions(ownerOnly);
}
} // namespace

QString SettingsStore::directory()
{
    {
        // The lock covers only the read of the override; the environment and the standard path are
        // looked up without it.
        QMutexLocker lock(&dirMutex);
        if (!overrideDir.isEmpty())
            return overrideDir;
    }
    const QByteArray env = qgetenv("NUVIK_SETTINGS_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(Organisation);
}

void SettingsStore::setDirectory(const QString& dir)
{
    QMutexLocker lock(&dirMutex);
    overrideDir = dir;
}

QString SettingsStore::filePath()
{
    return directory() + QLatin1Char('/') + QLatin1String(Application) + QLatin1String(".ini");
}

std::unique_ptr<QSettings> SettingsStore::open()
{
    const QString path = filePath();
    ensureOwnerOnlyFile(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // QSettings parses the file in its constructor, so a format error is known here, before a
    // value is read.
    if (settings->status() == QSettings::FormatError) {
        settings.reset();
        const QString aside = path + QLatin1String(".damaged");
        // QFile::rename does not overwrite, so an earlier ".damaged" file has to go first; only
        // the latest damaged file is kept.
        QFile::remove(aside);
        QFile::rename(path, aside);
        ensureOwnerOnlyFile(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return settings;
}

void SettingsStore::sync(QSettings& settings)
{
    settings.sync();
    QFile::setPermissions(settings.fileName(), ownerOnly);
}

QString SettingsStore::groupKey(const QString& key, const QString& name)
{
    // Backslashes become slashes and outer slashes are cut, so "\frmMain\Menu\" with the name
    // "Left" gives "frmMain/Menu/Left". A key of nothing but slashes leaves the name alone, at the
    // top level of the file.
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.startsWith(QLatin1Char('/')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('/')))
        k.chop(1);
    return k.isEmpty() ? name : k + QLatin1Char('/') + name;
}

QVariant SettingsStore::value(const QString& key, const QString& name, const QVariant& def)
{
    auto s = open();
    return s->value(groupKey(key, name), def);
}

void SettingsStore::setValue(const QString& key, const QString& name, const QVariant& value)
{
    auto s = open();
    s->setValue(groupKey(key, name), value);
    sync(*s);
}

QString SettingsStore::readString(const QString& key, const QString& name, const QString& def)
{
    return value(key, name, def).toString();
}

void SettingsStore::writeString(const QString& key, const QString& name, const QString& v)
{
    setValue(key, name, v);
}

int SettingsStore::readInt(const QString& key, const QString& name, int def)
{
    bool ok = false;
    // A stored text that is no whole number, such as "abc", makes toInt() fail, and the default is
    // returned without a message.
    const int v = value(key, name, def).toInt(&ok);
    return ok ? v : def;
}

int SettingsStore::readIntInRange(const QString& key, const QString& name, int def, int min, int max,
                                  QString& refused)
{
    refused.clear();
    // Read without a default, so that a missing setting (an invalid QVariant) can be told from a
    // stored but unusable one. Only the latter fills refused: with the range 1 to 10 and default
    // 5, a stored "12" returns 5 and a message, a missing value returns 5 and none.
    const QVariant stored = value(key, name);
    if (!stored.isValid())
        return def;
    bool ok = false;
    const int v = stored.toInt(&ok);
    if (ok && v >= min && v <= max)
        return v;
    // The value comes from a file anyone may have edited: the message shows a short, printable
    // piece of it.
    QString shown = stored.toString().left(40);
    for (QChar& c : shown)
        if (!c.isPrint())
            c = u'?';
    // The numbers first: the last arg() puts the texts in without reading them for placeholders.
    refused = QStringLiteral("Die Einstellung „%4/%5“ enthält „%6“; erlaubt ist eine ganze Zahl von %1 bis "
                             "%2.||Stattdessen gilt %3.")
                  .arg(min)
                  .arg(max)
                  .arg(def)
                  .arg(key, name, shown);
    return def;
}

void SettingsStore::writeInt(const QString& key, const QString& name, int v)
{
    setValue(key, name, v);
}

bool SettingsStore::contains(const QString& key, const QString& name)
{
    auto s = open();
    return s->contains(groupKey(key, name));
}

void SettingsStore::remove(const QString& key, const QString& name)
{
    auto s = open();
    // Without a name the key itself is the entry to remove, and QSettings::remove() takes its
    // children along: "frmMain" deletes the whole group.
    s->remove(name.isEmpty() ? groupKey(QString(), key) : groupKey(key, name));
    sync(*s);
}
