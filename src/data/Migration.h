#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Converts a database of the older on-disk format (tournament files "7.x" and "8.x") into this
// server's format: a backup with the older server's gbak, then a restore with ours, first plainly
// and then with the character-set repair options.
//
//     Migration m(Migration::Tools::fromSettings(database, password, instanceDir));
//     if (m.MigrateDatabase()) ...database now holds the converted tournament...
//
// Settings (section "Firebird"): "AltGbakProgram", the older server's gbak (none is shipped for
// this platform; without it the backup cannot start and the migration fails), "GbakProgram"
// (default /usr/bin/gbak). The administrator password goes to the tools in their environment
// (ISC_PASSWORD), never on their command line, where any user of the machine could read it.
class Migration {
public:
    struct Tools {
        QString oldGbak;
        QString newGbak;
        QString database; // converted in place
        QString password;
        QProcessEnvironment environment; // the tools' environment without the credentials

        static Tools fromSettings(const QString& database, const QString& password,
                                  const QString& instanceDir);
    };

    // Result codes of the two steps.
    enum : int {
        Success = 1,
        ExitCodeUnknown = 0,
        BackupToolFailed = 254,
        BackupNotStarted = 255,
        RestoreToolFailed = 253,
        RestoreNotStarted = 254,
        DatabaseNotDeleted = 255, // the database (or a restore left over) could not be replaced
    };

    // The repair options as the tools take them.
    static const QStringList RepairOptions;

    explicit Migration(Tools tools);

    // True when the database was converted. Leaves no temporary backup behind.
    bool MigrateDatabase();
    // Backs the database up into a new temporary file (its name returned in tempFile).
    int BackupOldDatabase(QString& tempFile, bool withRepair);
    // Restores tempFile into a new file and puts it in place of the database.
    int RestoreNewDatabase(const QString& tempFile, bool withRepair);

private:
    // The tool's exit code mapped: 0 -> success, else failed; notStarted when it could not run;
    // ExitCodeUnknown when it ended without one (killed by a signal).
    int run(const QString& program, const QStringList& args, int failed, int notStarted) const;

    Tools m_tools;
};
