#pragma once

#include <QString>

class QWidget;

// The file dialogs of the tournament commands. The program shows real dialogs; tests answer them.
class TournamentFileDialogs {
public:
    virtual ~TournamentFileDialogs() = default;
    // "Öffnen": a tournament file, or empty on cancel.
    virtual QString openFile() = 0;
    // "Speichern &unter ...": in folder, proposing name; empty on cancel.
    virtual QString saveFile(const QString& folder, const QString& name) = 0;
    // "Backup einspielen": a backup copy in the data folder, or empty on cancel.
    virtual QString backupFile(const QString& dataDir) = 0;

    static const QString TurnierFilter; // "NUVIK 9.x (*.tur)"
    static const QString BackupFilter;  // "Backup-Datei (nuvik_backup_*.fdb)"
};

// The dialogs on the screen, over parent. Names match without regard to case.
class QtTournamentFileDialogs : public TournamentFileDialogs {
public:
    explicit QtTournamentFileDialogs(QWidget* parent) : m_parent(parent) {}
    QString openFile() override;
    QString saveFile(const QString& folder, const QString& name) override;
    QString backupFile(const QString& dataDir) override;

private:
    QWidget* m_parent;
};
