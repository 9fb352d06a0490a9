/*
 * Remembers changed report templates as a list of relative paths in the settings; markChanged()
 * adds to it and isChanged() looks a path up.
 */
#include "common/UserTemplates.h"

#include "common/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
const QString section = QStringLiteral("Vorlagen");
const QString name = QStringLiteral("Geaendert");

QStringList changedList()
{
    return SettingsStore::value(section, name).toStringList();
}
} // namespace

void UserTemplates::markChanged(const QString& filePath, const QString& appPath)
{
    const QString root = QDir::cleanPath(QFileInfo(appPath).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    // The added slash keeps a neighbour out: with the root "/opt/app", "/opt/app2/a.rtm" does not
    // match, while "/opt/app/Templates/a.rtm" is stored as "Templates/a.rtm".
    if (!file.startsWith(root + QLatin1Char('/')))
        return;
    const QString relative = file.mid(root.size() + 1);
    QStringList list = changedList();
    if (list.contains(relative))
        return;
    list.append(relative);
    SettingsStore::setValue(section, name, list);
}

bool UserTemplates::isChanged(const QString& relativePath)
{
    // Cleaned like the stored paths, since the list compares plain text.
    return changedList().contains(QDir::cleanPath(relativePath));
}
