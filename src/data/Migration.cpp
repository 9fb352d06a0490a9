#include "data/Migration.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

const QStringList Migration::RepairOptions = {QStringLiteral("-FIX_FSS_METADATA"),
                                              QStringLiteral("ISO8859_1"), QStringLiteral("-FIX_FSS_DATA"),
                                              QStringLiteral("ISO8859_1")};

Migration::Tools Migration::Tools::fromSettings(const QString& database, const QString& password,
                                                const QString& instanceDir)
{
    const QString section = QStringLiteral("Firebird");
    Tools t;
    t.oldGbak = SettingsStore::readString(section, QStringLiteral("AltGbakProgram"));
    t.newGbak =
        SettingsStore::readString(section, QStringLiteral("GbakProgram"), QStringLiteral("/usr/bin/gbak"));
    t.database = database;
    t.password = password;
    t.environment = QProcessEnvironment::systemEnvironment();
    // Our gbak restores without a server, in the private instance's configuration and locks.
    t.environment.insert(QStringLiteral("FIREBIRD"), instanceDir);
    t.environment.insert(QStringLiteral("FIREBIRD_LOCK"), instanceDir + QStringLiteral("/lock"));
    return t;
}

Migration::Migration(Tools tools) : m_tools(std::move(tools)) {}

int Migration::run(const QString& program, const QStringList& args, int failed, int notStarted) const
{
    if (program.isEmpty())
        return notStarted;
    QProcess p;
    QProcessEnvironment env = m_tools.environment;
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), m_tools.password);
    p.setProcessEnvironment(env);
    // The tools' output is not read; it must not fill a pipe and stop them.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return notStarted;
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit)
        return ExitCodeUnknown;
    return p.exitCode() == 0 ? Success : failed;
}

int Migration::BackupOldDatabase(QString& tempFile, bool withRepair)
{
    tempFile = TempFileName();
    QStringList args{QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA")};
    if (withRepair)
        args << RepairOptions;
    args << m_tools.database << tempFile;
    return run(m_tools.oldGbak, args, BackupToolFailed, BackupNotStarted);
}

int Migration::RestoreNewDatabase(const QString& tempFile, bool withRepair)
{
    // The restore builds a file of its own and replaces the database only when it succeeded: the
    // old database must still be there for the next round's backup with the repair options.
    const QString target = m_tools.database + QStringLiteral(".neu");
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return DatabaseNotDeleted;
    QStringList args{QStringLiteral("-c"), QStringLiteral("-v")};
    if (withRepair)
        args << RepairOptions;
    args << tempFile << target;
    const int result = run(m_tools.newGbak, args, RestoreToolFailed, RestoreNotStarted);
    if (result != Success) {
        QFile::remove(target);
        return result;
    }
    // The tool made the file under the user's umask; the working database is its owner's alone,
    // as on every other way it comes to be.
    if (!QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner)) {
        QFile::remove(target);
        return DatabaseNotDeleted;
    }
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(m_tools.database).constData()) !=
        0) {
        QFile::remove(target);
        return DatabaseNotDeleted;
    }
    return Success;
}

bool Migration::MigrateDatabase()
{
    for (int round = 1; round <= 2; ++round) {
        QString tempFile;
        bool done = false;
        if (BackupOldDatabase(tempFile, round == 2) == Success) {
            int restored = RestoreNewDatabase(tempFile, false);
            if (restored == RestoreToolFailed)
                restored = RestoreNewDatabase(tempFile, true);
            done = restored == Success;
        }
        if (!tempFile.isEmpty() && QFileInfo::exists(tempFile))
            QFile::remove(tempFile);
        if (done)
            return true;
    }
    return false;
}
