#pragma once

#include "forms/QuerySource.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the participants window reads of the options dialog, filled by the program from its
// options when the window is made.
struct TeilnehmerOptionen {
    bool ErsterBuchstabeGross = true;     // "Erster Buchstabe immer groß"
    bool JahrgangAutomatisch = true;      // 'Beim Jahrgang "19/20" automatisch voranstellen'
    bool AutoGruppeVerein = true;         // "Verein" under "Autovervollständigen (Gruppen)"
    bool AutoEinzelVerein = true;         // ... "(Einzel)"
    bool AutoDoppelVerein = true;         // ... "(Doppel)"
    bool AutoGruppeNamen = false;         // "Nachnamen" under "Autovervollständigen (Gruppen)"
    bool GrunddatenLokalVerwenden = true; // "Verwenden" of the local base data
    bool GrunddatenLokalAuto = false;     // "Gruppen ohne Nachfragen speichern"
    // "Startnummern (Einzel / Doppel)": "Für jede Prüfung neu vergeben" rather than
    // "Einmal pro Teilnehmer".
    bool StartnummerProPruefung = false;
    QStringList Landesverbaende; // the options' regional associations
};

// The participant records (table DATEN) as the participants window lists and writes them.
namespace TeilnehmerDaten {

enum Art : int { Gruppe = 1, Einzel = 2, Doppel = 3 };

// The list: one row per participant of the kind and entry, one row with empty entry columns
// for a participant without entry. With a start number per competition the list reads the
// entry's start number in place of the participant's.
// The participant's own columns of DATEN, as the lists and the printouts read them.
const QStringList& DatenSpalten();

QString SqlListe(bool startnummerProPruefung);
// The first rows of the list (":ART_ID" in `params`) as its grid shows them, by competition
// number with the rows without one first: the rows of the competitions with the smallest
// numbers, whole competitions, until at least `zeilen` rows are taken; the grid orders the rows
// within them itself. `anzahl` is set to the number of rows of the whole list.
QueryResult ListeAnfang(QuerySource& source, const QVariantMap& params, bool startnummerProPruefung,
                        int zeilen, int& anzahl);
// The same for one participant (":ID").
QString SqlRefresh(bool startnummerProPruefung);
// The DATEN columns the window writes; without STARTNR when the entries carry the numbers.
QStringList Spalten(bool startnummerProPruefung);

// "execute procedure GETSTARTNR" for a new participant of the kind (INDATEN "1").
extern const QString SqlGetStartNr;
extern const QString SqlTeilnehmerLoeschen;

// The fields that must be filled before a record of the kind is saved.
QStringList Pflichtfelder(int art);
// The order in which the required check walks the fields.
QStringList PruefReihenfolge();
// The label of a field in the window ("Verein", "Name (2. Voltigierer)", ...).
QString Beschriftung(const QString& field);

// The classes offered per kind.
QStringList Klassen(int art);

// The value pairs that the swap of a pair's vaulters exchanges.
QList<QPair<QString, QString>> DoppelTausch();

// A class of blanks only counts as no class.
QString KlasseBereinigt(const QString& klasse);

extern const QString FrageLoeschen;

// The mail program's link for an address: "mailto:" and the address percent-encoded, so that
// nothing in the address can add recipients, headers or a body. Empty for an empty address.
QUrl MailtoUrl(const QString& address);

} // namespace TeilnehmerDaten
