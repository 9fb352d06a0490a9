/*
 * Makes database copies in the data folder, either the single open backup or one step of the
 * numbered series, in which each file moves up one number and a new copy becomes number 1.
 */
#include "data/Backups.h"

#include "common/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
const QString databaseFile = QStringLiteral("NUVIK.FDB");
}

QString Backups::BackupName(int i)
{
    return QStringLiteral("NUVIK_Backup_%1.FDB").arg(i);
}

QString Backups::OpenBackupName()
{
    return QStringLiteral("NUVIK_OpenBackup.FDB");
}

int Backups::ClampedCount(int n)
{
    return std::clamp(n, MinCount, MaxCount);
}

int Backups::StoredBackupCount()
{
    return ClampedCount(
        SettingsStore::readInt(QStringLiteral("frmOptionen/edAnzahlBackups"), QStringLiteral("Value"), 25));
}

Backups::Backups(QString dataDir, Copier copier) : m_dataDir(std::move(dataDir)), m_copier(std::move(copier))
{
}

QString Backups::file(const QString& name) const
{
    return QDir(m_dataDir).filePath(name);
}

void Backups::AutoBackupErstellen(bool blOeffnen, std::optional<BackupOptions> dialog)
{
    if (!blOeffnen && dialog && !dialog->autoBackup)
        return;
    const QString source = file(databaseFile);
    if (blOeffnen) {
        QFile::remove(file(OpenBackupName()));
        m_copier(source, file(OpenBackupName()));
        return;
    }
    const int n = dialog ? ClampedCount(dialog->count) : StoredBackupCount();
    QFile::remove(file(BackupName(n)));
    // Runs from the highest number down so that each target is already free. With n = 3: file 3 is
    // deleted, 2 becomes 3, 1 becomes 2. With n = 1 the loop does nothing.
    for (int i = n - 1; i >= 1; --i) {
        if (QFile::exists(file(BackupName(i))))
            QFile::rename(file(BackupName(i)), file(BackupName(i + 1)));
    }
    // If number 1 is still there because its rename failed, no copy is made and that backup stays
    // as it is.
    if (QFile::exists(source) && !QFile::exists(file(BackupName(1))))
        m_copier(source, file(BackupName(1)));
}
