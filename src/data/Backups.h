#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the options dialog says about backups, when it exists.
struct BackupOptions {
    bool autoBackup = true; // "Automatische Backups beim Speichern"
    int count = 25;         // number of rotating backups
};

// The copies of the working database in the data folder: the rotating series
// "NUVIK_Backup_1.FDB" (newest) .. "NUVIK_Backup_<n>.FDB" made at every connect, and the open
// backup "NUVIK_OpenBackup.FDB" made before a tournament file replaces the working database.
// Every file operation fails silently; the copy itself is done by the given copier, which must
// never produce a torn copy (the data module copies through the server while it holds the file).
//
//     Backups b(dataDir, copier);
//     b.AutoBackupErstellen(false, DataMod->BackupOptionsFromDialog());
class Backups {
public:
    using Copier = std::function<bool(const QString& from, const QString& to)>;

    // The numbers of backups the options dialog offers; any other number is taken as the nearest
    // of them (a number in the billions would keep the start busy renaming for hours).
    static constexpr int MinCount = 1;
    static constexpr int MaxCount = 999;
    static int ClampedCount(int n);

    static QString BackupName(int i);
    static QString OpenBackupName();
    // The number of backups when the options dialog does not exist: its stored spin edit value
    // (clamped as above), or 25.
    static int StoredBackupCount();

    Backups(QString dataDir, Copier copier);

    // blOeffnen: the open backup; otherwise one rotation step. dialog: the options dialog's
    // settings, or nothing when the dialog does not exist (then the rotation always runs).
    void AutoBackupErstellen(bool blOeffnen, std::optional<BackupOptions> dialog);

private:
    QString file(const QString& name) const;

    QString m_dataDir;
    Copier m_copier;
};
