#include "app/TournamentFileDialogs.h"

#include <QFileDialog>

const QString TournamentFileDialogs::TurnierFilter = QStringLiteral("NUVIK 9.x (*.tur)");
const QString TournamentFileDialogs::BackupFilter = QStringLiteral("Backup-Datei (nuvik_backup_*.fdb)");

namespace {
QString run(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter, const QString& suffix,
            const QString& folder, const QString& name)
{
    QFileDialog d(parent);
    // Our own dialog: only it matches the filters without regard to case, as the files are named
    // "NUVIK_Backup_1.FDB" and tournaments come as ".TUR" from other systems.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(mode);
    d.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d.setNameFilter(filter);
    d.setDefaultSuffix(suffix);
    d.setFilter(d.filter() & ~QDir::CaseSensitive);
    // The overwrite question is the command's own.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    if (!folder.isEmpty())
        d.setDirectory(folder);
    if (!name.isEmpty())
        d.selectFile(name);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}
} // namespace

QString QtTournamentFileDialogs::openFile()
{
    return run(m_parent, QFileDialog::AcceptOpen, TurnierFilter, QStringLiteral("tur"), {}, {});
}

QString QtTournamentFileDialogs::saveFile(const QString& folder, const QString& name)
{
    return run(m_parent, QFileDialog::AcceptSave, TurnierFilter, QStringLiteral("tur"), folder, name);
}

QString QtTournamentFileDialogs::backupFile(const QString& dataDir)
{
    return run(m_parent, QFileDialog::AcceptOpen, BackupFilter, QStringLiteral("fdb"), dataDir,
               QStringLiteral("NUVIK_Backup_1.FDB"));
}
