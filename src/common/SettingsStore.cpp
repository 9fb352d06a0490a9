#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {
QMutex dirMutex;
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
    f.setPermissions(ownerOnly);
}
} // namespace

QString SettingsStore::directory()
{
    {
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
    if (settings->status() == QSettings::FormatError) {
        settings.reset();
        const QString aside = path + QLatin1String(".damaged");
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
    const int v = value(key, name, def).toInt(&ok);
    return ok ? v : def;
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
    s->remove(name.isEmpty() ? groupKey(QString(), key) : groupKey(key, name));
    sync(*s);
}
