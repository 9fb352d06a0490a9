#pragma once

#include "administration/NeonImport.h"
#include "data/TournamentFiles.h"

#include <functional>

class AltF4HotKey;
class TDataMod;
class TfrmMain;

// The main window's command "NeOn" (hint "NeOn Schnittstellendatei einlesen"): the NeOn import
// with the main window's state, its message boxes, a file dialog, the status line's progress and
// the competitions dialog. The jobs it sends at the end (62, 63, 64, 71) also make the horse and
// lunger lookups read again.
//
//     NeonCommand neon(frmMain, dataModule, hotKey);   // connects the command "miNeOn"
//     neon.competitionsDialog = [&] { windows.open("miPruefungen"); };
//     neon.sendJob = [&](int job) { changeJobs.SendJob(job, nullptr); };
class NeonCommand : public NeonImportHost, private TournamentFilesFeedback {
public:
    static const QString Hint;
    static const QString Filter;
    static const QString StatusText;
    static constexpr int StatusPrio = 6;

    NeonCommand(TfrmMain& main, TDataMod& dm, AltF4HotKey* hotKey);

    // Required before the first run.
    std::function<bool()> neueDaten;          // a new tournament; false after a database error
    std::function<void()> competitionsDialog; // the competitions dialog, modal
    std::function<void(int job)> sendJob;
    std::function<void()> refreshLookups; // horse and lunger lookups read again
    std::function<bool()> startnummernProTeilnehmer;
    // The file dialog; replaced by tests.
    std::function<QString()> fileDialog;

    void miNEONClick();

    // NeonImportHost
    bool DatenSindNeu() const override;
    void setDatenSindNeu(bool value) override;
    QString AktuelleDatei() const override;
    bool warningQuestion(const QString& text) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    QString chooseFile() override;
    void newTournament() override;
    void editCompetitions() override;
    void busy(bool on) override;
    void progress(int done, int total) override;
    void showEvent(const QString& veranstalter, const QString& datumText) override;
    void afterImport(const QList<int>& jobs) override;

private:
    void statusText(const QString& text) override;

    TfrmMain& m_main;
    TDataMod& m_dm;
    AltF4HotKey* m_hotKey;
    int m_busy = 0;
};
