#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised when an archive cannot be installed at all; nothing of it was written then. It says in
// German what is wrong with the archive (the words after "Das Archiv <name>") and keeps the ZIP
// library's own words as the detail.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& text, const QString& detail = {});
    // The text for the archive of that name, the detail after it.
    QString text(const QString& archiveName) const;

private:
    QString m_text;
    QString m_detail;
};

// Unpacks a verified update archive into the program folder with the paths its entries carry.
// Before anything is written every entry is checked: a name that is absolute, climbs out with
// "..", is a link, or lands outside the program folder (also through a link already in it)
// refuses the whole archive. Every file is written beside its target and renamed over it, so a
// program file is never left half written; a program (its archive entry says so, or the file is a
// program of this system by its first bytes) is installed ready to start. The entry "zapfel" (the running
// update program) is placed as "_zapfel"; the main program puts it in place before it next starts the update
// program. A template the user changed in the designer is kept; the delivered one goes beside it
// as "<name>.neu".
class ArchiveInstaller {
public:
    struct Result {
        QStringList written; // paths inside the program folder
        QStringList kept;    // user-changed templates left as they were
        QStringList skipped; // entries that could not be extracted
    };

    explicit ArchiveInstaller(QString programFolder, QString selfName = QStringLiteral("zapfel"));

    Result install(const QString& zipPath) const;

    // The entry's path inside the program folder, cleaned ("\" read as "/"); empty when the name
    // is unsafe.
    static QString safeRelativePath(const QString& entryName);

private:
    QString m_root;
    QString m_selfName;
};
