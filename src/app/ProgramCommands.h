#pragma once

#include <QString>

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

    ProgramCommands(TfrmMain& main, TDataMod& dataMod);
    ProgramCommands(const ProgramCommands&) = delete;
    ProgramCommands& operator=(const ProgramCommands&) = delete;

    // Enables and connects the commands.
    void connectAll();

    void Aktualisieren();
    void NoteneingabeReparieren();
    void EmailAnAlleAnsprechpartner();

    // Score-entry windows (national and FEI).
    static bool istNoteneingabe(const QWidget* window);

private:
    void fontCommands();
    TfrmMain& m_main;
    TDataMod& m_dataMod;
    bool m_aktualisierenLaeuft = false;
};
