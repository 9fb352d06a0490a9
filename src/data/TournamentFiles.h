#pragma once

#include "data/TournamentArchive.h"

#include <QString>

#include <functional>

class TDataMod;

// What the tournament-file operations show while they run: the main window implements it.
class TournamentFilesFeedback {
public:
    virtual ~TournamentFilesFeedback() = default;
    // The hourglass; message boxes are shown with the normal cursor.
    virtual void busy(bool on) = 0;
    // Status slot 6 ("Turnier wird gespeichert ..."); an empty text resets the slot.
    virtual void statusText(const QString& text) = 0;
};

// The working database of the data module turned into tournament files and back: new tournament,
// open, save and restore of a backup copy. Each operation disconnects the database (the private
// server keeps running), works on the files and connects again; messages go through the message
// boxes. The working database is replaced only by a complete, checked file, with one rename, so a
// failure at any point leaves the tournament the user had.
//
//     TournamentFiles files(*DataMod, feedback);
//     if (files.DatenSpeichern(path)) ...AktuelleDatei := path...
//
// What the main window shows afterwards (current file, caption, recent files) is the caller's.
class TournamentFiles {
public:
    static const QString MeldungVersionspruefung;
    static const QString MeldungFalscheVersion; // + the line + MeldungFalscheVersionEnde
    static const QString MeldungFalscheVersionEnde;
    static const QString FrageMigrieren;
    static const QString MeldungBeschaedigt;
    static const QString MeldungMigrationFehlgeschlagen;
    static const QString MeldungUnbekannterFehler;
    static const QString MeldungSpeicherFehler;
    static const QString MeldungFehler;
    static const QString MeldungBackupFehler;
    static const QString StatusSpeichern;
    // The disk of the data folder cannot take the tournament; %1 what it needs, %2 what is free.
    static const QString MeldungKeinPlatz;

    // What a message shows of the version line a file carries: at most a short excerpt, with
    // everything that is not printable replaced.
    static QString VersionExcerpt(const QString& versionLine);

    TournamentFiles(TDataMod& dm, TournamentFilesFeedback& feedback);

    // Empties the working database into a new tournament (procedure NEUEDATEN), keeping horses
    // and lungers when asked. False after a database error, which has been shown.
    bool NeueDaten(bool pferdeBehalten, bool longenfuehrerBehalten);

    enum class OpenResult {
        Opened,   // the file's tournament is the working database
        Migrated, // the same, converted from an older version
        Refused,  // nothing opened (wrong or damaged file, migration declined); database as before
        Failed,   // an error was shown; the working database is the one from before the open
    };
    OpenResult DatenOeffnen(const QString& file);

    // True when the file now holds the working database; otherwise the message was shown and the
    // file is as it was.
    bool DatenSpeichern(const QString& file);

    // Replaces the working database by a backup copy (fromOpenCopy: the copy made before the last
    // open). True when it was replaced.
    bool BackupEinspielen(const QString& file, bool fromOpenCopy);

    // Seams for tests: the migration of an extracted older database (in place), the free
    // space of the data folder's disk, and each step an operation reaches (where a test stops the
    // program as a crash would).
    std::function<bool(const QString& database)> migrate;
    TournamentArchive::FreeSpace freeSpace = TournamentArchive::freeSpaceOf;
    std::function<void(const QString& step)> reached;

    // The steps reached tells of.
    static const QString StepExtracted;    // the tournament's database is in the data folder
    static const QString StepReplaced;     // it (or the restored copy) is the working database
    static const QString StepOldCopyKept;  // restore: the old working database is the old copy
    static const QString StepArchiveGrows; // save: the new archive is being written

private:
    QString workingDatabase() const;
    QString openCopy() const;
    bool connect();
    void restartServer();
    // Puts a checked file in place of the working database (with the retries for a server that
    // still holds it); the file is gone afterwards either way.
    bool replaceWorkingDatabase(const QString& file, int attempts);
    // A copy of a database file as the incoming database; false when it could not be made.
    bool privateCopy(const QString& from, const QString& to) const;
    // True when the incoming database holds only the program's own code; else it is removed.
    bool ownDatabase(const QString& file);
    void error(const QString& text);
    void step(const QString& name);

    TDataMod& m_dm;
    TournamentFilesFeedback& m_feedback;
};
