#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DataModLookups;
class QuerySource;
class TDataMod;
class TfrmMain;
class QWidget;

// The commands the main window runs itself, beside the windows of the window table:
// "Aktualisieren" (F5), "Noteneingabe reparieren", "E-Mail an alle Ansprechpartner" and the
// font commands of the context "Tabelle" on the active data window's grid.
class ProgramCommands {
public:
    static const QString SqlReparieren;
    static const QString NoteneingabeRepariert;

    ProgramCommands(TfrmMain& main, TDataMod& dataMod, DataModLookups& lookups);

    // The ranking selection: the chosen rankings (it recalculates them), none when cancelled.
    // "FN-Meldebögen" and "Presse-Übersicht" are enabled while there is one.
    using RangfolgenAuswahl = std::function<std::optional<QList<int>>()>;
    void setRangfolgenWaehlen(RangfolgenAuswahl waehlen);
    ProgramCommands(const ProgramCommands&) = delete;
    ProgramCommands& operator=(const ProgramCommands&) = delete;

    // Enables and connects the commands.
    void connectAll();

    void Aktualisieren();
    void NoteneingabeReparieren();
    void EmailAnAlleAnsprechpartner();
    void FNMeldeboegenDrucken();
    // "Presse-Übersicht": the chosen rankings' first places in the preview.
    void PresseDrucken();
    // At a judge's table no results are opened while a score-entry window is open (warning).
    bool RichterTischPruefung() const;

    // Score-entry windows (national and FEI).

private:
    void fontCommands();
    // The rankings chosen for a result printout (after the judge-table check); none when refused
    // or cancelled.
    std::optional<QList<int>> ErgebnisRangfolgen();
    // The lookup transaction, committed with retaining so that it reads what was saved meanwhile.
    QuerySource& AktuelleLookups();
    TfrmMain& m_main;
    TDataMod& m_dataMod;
    DataModLookups& m_lookups;
    RangfolgenAuswahl m_rangfolgenWaehlen;
    bool m_aktualisierenLaeuft = false;
};
