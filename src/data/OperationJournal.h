#pragma once

#include <QString>
#include <QStringList>

// A note in the data folder of what a tournament-file operation is doing, written before the
// operation touches a file and removed when it is done. A program that does not live to the end
// of an open, a backup restore or a save (a crash, a kill, a power cut) leaves the note behind,
// and the next start finishes or undoes the operation from it before it looks for the working
// database, and removes the partial files the operation was writing.
//
//     OperationJournal journal(dataDir);
//     journal.begin(OperationJournal::Open, {incoming});
//     journal.step(OperationJournal::Replacing);     // right before the working database changes
//     ...
//     journal.end();
//
// At start (before the private server runs): OperationJournal(dataDir).recover().
class OperationJournal {
public:
    enum Operation { Open, Restore, Save };
    enum Step {
        Started,
        OldKept,   // restore: the old working database is kept as the old copy
        Replacing, // the working database is about to be replaced (or has been)
    };

    static const QString FileName;    // "~NUVIK_Vorgang.txt"
    static const QString OldCopyName; // "NUVIK_Alt.FDB"

    explicit OperationJournal(QString dataDir);

    // partials: files the operation may leave half written; a name ending in "*" stands for every
    // file of that folder whose name begins with the rest.
    void begin(Operation operation, const QStringList& partials);
    void step(Step step);
    void end();

    // Finishes or undoes what an interrupted operation left, removes its partial files and every
    // hidden partial file of the data folder ("~NUVIK*"), and returns what it did, one line each
    // for the start-up log. An interrupted open brings back the database from before the open; an
    // interrupted restore that left no working database finishes with the restored copy, or
    // else puts the old copy back.
    QStringList recover();

private:
    void write();
    QString file(const QString& name) const;
    static void removePartial(const QString& pattern, QStringList& log);

    QString m_dataDir;
    Operation m_operation = Open;
    Step m_step = Started;
    QStringList m_partials;
};
