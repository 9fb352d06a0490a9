/*
 * Gathers the three version numbers and detects the first start of a program version by comparing
 * it with the one stored at the last run.
 */
#include "app/VersionBookkeeping.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"

#include <QFile>

namespace {
const QString settingsKey = QStringLiteral("Settings");
}

int VersionBookkeeping::readTemplateVersion(const QString& appPath)
{
    // appPath must end with a separator, as the name is appended directly.
    QFile f(appPath + QStringLiteral("Templates/version.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int v = QString::fromUtf8(f.readLine()).trimmed().toInt(&ok);
    return ok ? v : 0;
}

VersionBookkeeping VersionBookkeeping::run(const QString& fileVersion, int dbVersion, const QString& appPath)
{
    VersionBookkeeping b;
    b.Version = QLatin1Char('v') + fileVersion;
    // Compared before the new version is written below; afterwards the two would match.
    b.ErstStart = SettingsStore::readString(settingsKey, QStringLiteral("Version")) != b.Version;
    b.AutoUpdate = RegReadBool(settingsKey, QStringLiteral("AutoUpdate"), false);
    if (b.ErstStart) {
        SettingsStore::writeString(settingsKey, QStringLiteral("Version"), b.Version);
        // Clears only the stored flag: this start still reports the value read above, the next one
        // reads false.
        RegWriteBool(settingsKey, QStringLiteral("AutoUpdate"), false);
    }
    b.TemplateVersion = readTemplateVersion(appPath);
    b.DBVersion = dbVersion;
    return b;
}

QString VersionBookkeeping::label() const
{
    return Version + QStringLiteral(" / ") + QString::number(DBVersion) + QStringLiteral(" / ") +
           QString::number(TemplateVersion);
}
