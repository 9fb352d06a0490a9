#pragma once

#include "scoring/ErgebnisAusgabe.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class NotenVorleser;
class QAction;
class QWidget;
class Report;
class TfrmBasisFensterNoteneingabe;

// What the output side of score entry needs of the running program.
struct NoteneingabeAusgabeUmgebung {
    // The main window's command of that name ("miVorlesen", "miTauschA", ...).
    std::function<QAction*(const QString&)> Aktion;
    // The role button "Normaler Arbeitsplatz" is down.
    std::function<bool()> IstNormal;
    // The window is the active working window (the ribbon commands serve it).
    std::function<bool(const QWidget*)> IstAktiv;
    // The chat's send field receives these lines and the chat opens.
    std::function<void(const QStringList&)> ChatText;
    // The print position dialog: (AuswahlArt, PositionX) after OK, nothing when cancelled.
    std::function<std::optional<std::pair<int, int>>()> DruckPosition;
    // Prints the prepared report on the printer.
    std::function<void(Report&)> Drucken;
    QString SoundDir;
    QString TemplatesDir;
};

// The output side of a score-entry window: reading the scores aloud, the result into the chat,
// swapping two judges' scores, the result print-out and the ribbon commands that start them.
class TNoteneingabeAusgabe : public QObject {
    Q_OBJECT
public:
    static const QString FrageTauschen;

    TNoteneingabeAusgabe(TfrmBasisFensterNoteneingabe* window, NoteneingabeAusgabeUmgebung umgebung);
    ~TNoteneingabeAusgabe() override;

    // Reading aloud is offered: an audio output exists and the spoken scores are installed.
    bool blKannLesen = false;

    // The window became active: the commands serve it and are enabled as the workplace allows.
    void Aktivieren();
    // After every layout update and tab change: the swap commands.
    void TauschenAktualisieren();

    void miNotenVorlesenClick();
    void miErgebnisSendenClick();
    void miTauschClick(int position);
    void miErgebnisDruckenClick();

    // The judging sheet of the current entry: the entry (plDaten), the judges' scores and the
    // result (plResult) and one row per judge with the judge's name and protocol (plPrint).
    void WertnotenBerichtDaten(Report& report);

    // The current entry with its judges' scores and the combined result.
    ErgebnisEintrag Eintrag() const;
    NotenVorleser& Vorleser() { return *m_vorleser; }

private:
    QAction* aktion(const QString& name) const;

    TfrmBasisFensterNoteneingabe* m_window;
    NoteneingabeAusgabeUmgebung m_umgebung;
    NotenVorleser* m_vorleser;
    QList<QMetaObject::Connection> m_bindungen;
};
