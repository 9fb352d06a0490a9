#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct QueryResult;
struct ReportData;

// The participants window's printouts: the participant list of a kind (templates "Tng.rtm",
// "Tne.rtm", "Tnd.rtm") with its pipelines "Teilnehmerdaten", "Veranstaltungsdaten" and
// "Daten", and a participant's fee receipt ("Quittung.rtm", pipeline "plQuittung"). The queries
// run on the window's transaction; the data come out as the texts the report prints.
namespace TeilnehmerDruck {

// "Templates/Tng.rtm", "Templates/Tne.rtm", "Templates/Tnd.rtm" below the program folder.
QString Vorlage(int art);
extern const QString VorlageQuittung;

// The print query: one row per entry of a participant of the kind (":ART_ID"); participants
// without an entry are not printed. With a start number per competition the entry's number.
QString SqlDruck(bool startnummerProPruefung);
extern const QString SqlVeranstaltung;
// "SELECT * from Daten where Art_ID = :Art_ID".
extern const QString SqlDaten;
// The receipt: one row per fee item above 0 of the participant ":ID".
extern const QString SqlQuittung;

// A field of "Teilnehmerdaten" in pipeline order with its name in the designer for the kind, and
// whether the designer offers it for the kind.
struct Feld {
    QString name;
    QString anzeige;
    bool angeboten = false;
};
QList<Feld> Felder(int art);

// The pipelines as the report reads them: the query's rows with the computed fields and the
// display formats (date "dd. MMMM yyyy", start numbers "000", amounts "#,##0.00").
ReportData Teilnehmerdaten(const QueryResult& r, int art);
ReportData Veranstaltungsdaten(const QueryResult& r);
ReportData Daten(const QueryResult& r, int art);
ReportData Quittung(const QueryResult& r);
// The competitions of the participant list, once each in print order: a template may group the
// rows by them (the list's rows are nested under "Teilnehmerdaten" by PRUEFUNG_ID).
ReportData Pruefungen(const ReportData& teilnehmerdaten);
// The vaulters of each row of the participant list that have a name, in their order, under the
// row's key "ZEILE" (participant "." competition): a template lists them without the blank lines
// of the empty places (nested under "Teilnehmerdaten" by ZEILE).
ReportData Voltigierer(const ReportData& teilnehmerdaten);

// "SM " or "CVN " and the event place.
QString Typ(const QVariant& istSm, const QString& ort);
// Computed per row of the participant list.
QStringList Voltis(int art, const QVariantMap& row);

} // namespace TeilnehmerDruck
