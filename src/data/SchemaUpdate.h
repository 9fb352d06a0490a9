#pragma once

#include <QString>
#include <QStringList>

// The database side of the update scripts: what the data module's connection does for them.
// The data module implements it on its connection and transactions; every method throws the data
// layer's error when the database refuses.
class SchemaUpdateDatabase {
public:
    virtual ~SchemaUpdateDatabase() = default;
    // "select db_version from conf" in the execution transaction, started and committed around it.
    virtual int readVersion() = 0;
    // The execution transaction around one script file: started before, committed after when it
    // is still active.
    virtual void beginFile() = 0;
    virtual void endFile() = 0;
    // One statement of the current block, in the script transaction (started when needed).
    virtual void executeStatement(const QString& statement) = 0;
    // Ends the current block: records in the database, in the block's own transaction, that the
    // script's lines up to `lines` (counted after the version line) are applied, and commits.
    virtual void commitBlock(int script, int lines) = 0;
    // Drops the current block (a failing statement, or a ROLLBACK in the script).
    virtual void rollbackBlock() = 0;
    // The lines of the script recorded as applied by an earlier, interrupted run; 0 for none.
    virtual int readProgress(int script) = 0;
    // "update conf set db_version = :neu" on the script transaction, with the script's progress
    // record removed, committed.
    virtual void writeVersion(int version) = 0;
    // The "UMLAUTE" directive: RepairUmlautText on every text of every BEWERTUNGSBOEGEN row,
    // each row posted, committed at the end.
    virtual void repairUmlauts() = 0;
};

// Splash window and main window status of a running update (priority slot 2). Every hook is
// optional: a start without splash or main window leaves them empty.
class SchemaUpdateProgress {
public:
    virtual ~SchemaUpdateProgress() = default;
    // The splash grows to 213 pixels and its label shows text; the status text shows it too; the
    // pending window messages are processed.
    virtual void showAction(const QString& text) { (void)text; }
    // The splash bar and the status progress get max as their maximum and position 0.
    virtual void startProgress(int max) { (void)max; }
    virtual void stepProgress() {}
    virtual void processMessages() {}
    // The status text of priority 2 is reset after the scripts.
    virtual void resetStatus() {}
};

// The reader of the update scripts "Updates/nuvik<N>.upd": brings the database from its version up
// to the newest script in the program folder, one number after the other, and reports whether the
// database stays below the minimum version.
//
//     SchemaUpdate update(db, progress, AppPath() + "Updates/");
//     StartFailure = !update.run();
//     FDBVersion = update.version();
class SchemaUpdate {
public:
    static constexpr int MinimumVersion = 165;

    SchemaUpdate(SchemaUpdateDatabase& database, SchemaUpdateProgress& progress, QString updatesFolder);

    // DatenbankAktualisieren without the lookups and the about box, which the data module does
    // with the version afterwards. False when the database stays below MinimumVersion (the box
    // "Sie benötigen ein Datenbank-Update..." has been shown then).
    bool run();
    // DBVersionLesen.
    void readVersion();

    // The version as last read or applied. A failed file leaves it at the last version applied.
    int version() const { return m_version; }

    // Updates folder + "nuvik" + n + ".upd".
    QString scriptPath(int n) const;

    // The lines of a script file. A byte-order mark chooses UTF-8 or UTF-16; without one the text
    // is UTF-8 when it is valid UTF-8, else Windows-1252 (the code page the scripts were written
    // in on Windows). Lines end with CR LF, LF or CR. False when the file cannot be read.
    static bool ReadScriptLines(const QString& path, QStringList& lines);
    // Splits collected script text into statements at the terminator, outside quotes and
    // comments; comments are dropped, blank pieces too.
    static QStringList SplitStatements(const QString& text, const QString& terminator);
    // The four replacements of the "UMLAUTE" directive, in their order.
    static QString RepairUmlautText(const QString& text);

private:
    // Runs one file; true when it was applied. Shows the failure boxes itself.
    bool applyFile(int n);
    void runStatements(const QStringList& statements, bool& commitPending);

    SchemaUpdateDatabase& m_db;
    SchemaUpdateProgress& m_progress;
    QString m_folder;
    int m_version = 0;
};
