#pragma once

#include "administration/NeonReader.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;
class Transaction;

// What the NeOn import needs from the program around it: the questions, messages and dialogs
// of the window layer and the state of the main window. The main window implements it; tests
// script it.
class NeonImportHost {
public:
    virtual ~NeonImportHost() = default;

    // The main window's state: nothing unsaved, and the current tournament file.
    virtual bool DatenSindNeu() const = 0;
    virtual void setDatenSindNeu(bool value) = 0;
    virtual QString AktuelleDatei() const = 0;

    // The warning question (caption "Achtung", default "&Nein"); true for "&Ja".
    virtual bool warningQuestion(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    virtual void error(const QString& text) = 0;

    // The file dialog for "Schnittstellendatei (*.dat)"; an empty text when cancelled.
    virtual QString chooseFile() = 0;
    // Empties the working database into a new tournament before a full import.
    virtual void newTournament() = 0;
    // The competitions dialog, shown modally with the Alt+F4 hot key off; the user picks the
    // judging sheets there and the dialog commits its own work.
    virtual void editCompetitions() = 0;
    // Hourglass on or off.
    virtual void busy(bool on) = 0;
    // Progress of the participants phase (done of total rows) for the status line.
    virtual void progress(int done, int total) = 0;
    // The organiser and date text for the status line.
    virtual void showEvent(const QString& veranstalter, const QString& datumText) = 0;
    // After the final commit: the lookups of horses and lungers read again, and the change jobs
    // of horses, lungers, competitions and participants sent.
    virtual void afterImport(const QList<int>& jobs) = 0;
};

// The NeOn import (the main window's command "NeOn"): reads a NeOn interface file into the open
// tournament, either as a full import into a new tournament or as late entries into a tournament
// that was itself filled from a file of the same event. Runs on the given transaction (the data
// module's execution transaction); values always go through parameters.
//
//     NeonImport(dm.FBExecTransaction, host, {startnummernProTeilnehmer, dm.DataDir}).miNEONClick();
//
// A full import runs in two phases: organiser and competitions are committed before the
// competitions dialog; horses, lungers, fee items, participants, entries and fees follow in a
// second transaction. While the second phase has not succeeded, CONF.MITNEON is "2", and reading
// the file again takes up the second phase.
class NeonImport {
public:
    struct Options {
        // Option "Startnummern (Einzel / Doppel)" is "Einmal pro Teilnehmer".
        bool startnummerProTeilnehmer = true;
        // Folder of the import log "NeOn-Import.txt" (the data folder); none: no log.
        QString logFolder;
    };

    enum class Mode { Full, LateEntries, SecondPhase };

    // One row of the file that could not be taken over.
    struct Failure {
        int line = 0;
        QString what; // "Pferd", "Teilnehmer", "Nennung", ...
        QString text;
    };

    NeonImport(Transaction& exec, NeonImportHost& host, Options options);

    // The whole command; it ends with a message.
    void miNEONClick();

    // The last run's rows that were not taken over, in file order.
    const QList<Failure>& failures() const { return m_failures; }

    // Kind and judging sheet of a competition from its title and rule set, and the judges they
    // call for.
    struct SheetChoice {
        int art = 1;
        int sheet = 0;
        bool pferderichter = false;
        bool artisticrichter = false;
    };
    static SheetChoice sheetFor(const QString& titel, bool istLpo);
    // The performance class as stored, from the file's text.
    static QString leistungsklasse(int art, int version, const QString& lk);

    // Texts of the command.
    static const QString FrageNachnennungen;
    static const QString WarnungNichtNeon;
    static const QString WarnungVersion1;
    static const QString ZuGross;
    static const QString WarnungAnderesTurnier;
    static const QString InfoPruefungen;
    static const QString InfoNachnennungen;
    static const QString InfoVollstaendig;
    // The import log in the data folder: the rows of the last run that were not taken over.
    static const QString LogFileName;

private:
    struct Conf {
        QString mitNeon, veranstalter, datumText, vnr;
    };
    Conf readConf();
    void writeOrganiser(const NeonFile& file);
    void writeCompetitions(const NeonFile& file, Mode mode);
    void secondPhase(const NeonFile& file, Mode mode);
    void horsesAndLungers(const NeonFile& file, Mode mode);
    void feeItems(const NeonFile& file);
    void participants(const NeonFile& file, Mode mode);
    void entries(const NeonFile& file, int art, const QSet<std::int64_t>& placed);
    void fees(const NeonFile& file, int art, const QSet<std::int64_t>& placed);
    void headNumbers(Mode mode);
    void fail(int line, const QString& what, const QString& text);
    QString failureReport() const;
    void writeLog(const QString& path, bool ok, const QString& error) const;

    Transaction& m_tr;
    NeonImportHost& m_host;
    Options m_options;
    QList<Failure> m_failures;
    int m_done = 0;
    int m_total = 0;
};
